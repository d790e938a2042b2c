// The ionogram loop of a surveyed day file: which ionogram comes next, from the
// key the scaling ended with or from a number the operator types.
#include <cstdint>

#include "graphics.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "varnox.h"

namespace varnox {
namespace {

// Navigation keys that choose the next ionogram without leaving the picture,
// and the selection codes the loader knows them by.
struct Step {
  int scan;
  int code;
};
constexpr Step kSteps[] = {
    {vx::key::Home, -90},          // the first
    {vx::key::Up, -98},            // the one before
    {vx::key::PageUp, -94},        // six before
    {vx::key::End, -99},           // the last
    {vx::key::Down, -97},          // the one after
    {vx::key::PageDown, -95},      // six after
    {vx::key::CtrlEnd, -101},      // the first of the next day
    {vx::key::CtrlPageDown, -93},  // 24 after
    {vx::key::CtrlHome, -102},     // the first of the previous day
    {vx::key::CtrlPageUp, -92},    // 24 before
    {vx::key::CtrlInsert, -104},   // the same number, previous day
    {vx::key::CtrlDelete, -103},   // the same number, next day
};

constexpr int kRedraw = -96;  // the last loaded ionogram, drawn afresh

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// A number typed digit by digit after its first digit, echoed; the first key
// that is not a digit ends it and is used up. Held in 16 bits.
int read_number(int first) {
  std::int16_t n = static_cast<std::int16_t>(first - '0');
  for (int i = vx::getche(); is_digit(i); i = vx::getche())
    n = static_cast<std::int16_t>(n * 10 + (i - '0'));
  return n;
}

}  // namespace

void beep(int herz) {
  vx::sound(herz);
  vx::delay(1000);
  vx::nosound();
}

int empty(iodes& d) {
  d.bufp.reset();
  d.length = 0;
  d.lcol = 1;
  d.rcol = 577;
  d.height = 64;
  d.age = 0;
  d.flags = 8;
  return 0;
}

int getinum(Varnox& v, int key) {
  if (v.gmode == 1) {
    if (key == kRedraw) {
      vx::restorecrtmode();
      v.gmode = 0;
      v.gramflag = kRedraw;
      return 0;
    }
    for (const Step& s : kSteps) {
      if (s.scan == key) {
        v.gramflag = s.code;
        return 0;
      }
    }
    vx::restorecrtmode();
    v.gmode = 0;
    vx::print("Getinum: KeyCode %d", key);
  }

  if (v.gmode == -1) {
    vx::print("\nEnter Ionogram #.  [Return= #1;  Esc= End;  PgDn(Up)=> Day+1(-1)] ");
    int c = vx::getche();
    if (c == 0) c = vx::getch();
    // The characters I and Q share the codes of PageUp and PageDown.
    if (c == vx::key::PageUp || c == vx::key::PageDown) return c;
    if (c == vx::key::Esc) return kEndFile;
    v.gramflag = is_digit(c) ? read_number(c) : 1;
    return 0;
  }

  vx::print("\nIonogram number [or q=Quit, r=Return] ? ");
  int c = vx::getche();
  if (c > 96) c -= 32;
  if (c == 'Q' || c == vx::key::Esc) return kEndFile;
  // r, Return, and an extended key's leading 0 (its scan code is left for the
  // display's flush of the type-ahead) show the last ionogram again.
  v.gramflag = is_digit(c) ? read_number(c) : kRedraw;
  return 0;
}

int analyse(Varnox& v) {
  int key = 0;
  v.gmode = -1;
  for (;;) {
    // Only the ionogram on show holds echo data, and none while a prompt waits.
    v.iode.bufp.reset();
    v.iode.length = 0;

    int er = getinum(v, key);
    if (v.dbug) {
      vx::print("GET%d/%d.", key, er);
      vx::getch();
    }
    if (er == kEndFile) {
      vx::closegraph();
      return er;
    }
    if (er == vx::key::PageUp || er == vx::key::PageDown) return er;
    if (er != 0) {
      empty(v.iode);
      vx::closegraph();
      return er;
    }

    er = load(v, v.iode);
    if (er != 0) {
      beep(400);
      vx::closegraph();
      return er;
    }
    cdisplay(v, v.iode);
    key = scale(v, 0);
    if (v.dbug) {
      vx::print("SCAL%d.", key);
      vx::getch();
    }
  }
}

}  // namespace varnox
