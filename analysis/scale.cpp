// One-key stand-in for the scaling, until the scaling keyboard loop (cursors,
// layers, results table) is built in its place.
//
// It does no scaling at all: it only waits for the key that ends the scaling of
// an ionogram and returns what the scaling returns for the keys it does not
// handle itself, so that the selection loop can be driven through a whole day:
//   Esc              0    (leave the picture for the number prompt)
//   Return, Ctrl+R   -96  (the same ionogram, drawn afresh)
//   an extended key  its scan code (Up, Down, PageUp, ... choose the next one)
// Every other key is read past.
#include "platform/console.h"
#include "platform/keys.h"
#include "varnox.h"

namespace varnox {

int scale(Varnox&, int) {
  for (;;) {
    const int c = vx::getch();
    if (c == vx::key::Esc) return 0;
    if (c == vx::key::Return || c == vx::key::CtrlR) return -96;
    if (c == 0) return vx::getch();
  }
}

}  // namespace varnox
