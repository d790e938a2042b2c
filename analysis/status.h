// The live readout of the scaling: the status line shown with the picture and
// the window's title, made from the state of the run. Nothing here draws on
// the picture; a display without a status line or a title ignores them.
#pragma once

#include "status_line.h"

namespace varnox {

struct Varnox;

// The day file (its name without the folders), the ionogram's date, time and
// number of the day, each active cursor's value with its qualifying letters
// (the current one marked), the save flag and what just happened.
vx::StatusLine readout_of(const Varnox& v);

// The readout and, when it has changed, the title ("varnox - JUN93.05 -
// 05/06/93 12:00") passed to the display.
void show_readout(Varnox& v);

// At the start of an ionogram's scaling: whether a step came back to the
// picture on show, left as it was. Such a step has gone nowhere, and the
// event says so ("last ionogram of the day", or the first when it is the
// first).
bool note_step_nowhere(Varnox& v);

}  // namespace varnox
