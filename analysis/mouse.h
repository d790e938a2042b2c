// The mouse in the scaling, where the display has one. It adds nothing the
// keys cannot do: a click on the plot moves the current cursor as the arrow
// keys would, one column (or row) at a time, until it stands at the pixel
// clicked; a click on a cursor's letter at the top makes that layer current,
// as Space would in as many presses; the wheel comes as Right and Left.
#pragma once

#include "platform/backend.h"
#include "platform/console.h"

namespace varnox {

struct Varnox;

// What a click did to the scaling.
enum class ClickResult {
  nothing,  // off the plot, or no current cursor to place
  placed,   // the current cursor moved to the pixel clicked
  chosen,   // the layer whose letter was clicked is now current
};

ClickResult act_on_click(Varnox& v, vx::ScreenPoint at);
// The click the display has just given as a key, acted on; false where the
// display gave none (a pipe's key of that code is an unknown key as before).
bool act_on_last_click(Varnox& v);

// Holds the mouse for the scaling while it lives.
class MouseWhileScaling {
 public:
  MouseWhileScaling() { vx::take_mouse(true); }
  ~MouseWhileScaling() { vx::take_mouse(false); }
  MouseWhileScaling(const MouseWhileScaling&) = delete;
  MouseWhileScaling& operator=(const MouseWhileScaling&) = delete;
};

}  // namespace varnox
