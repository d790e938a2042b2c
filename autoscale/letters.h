// The URSI letters and the confidence of each value: what the traces found
// say about how surely it was read.
//
//   A  blanketed: no F trace of the right shape above a sporadic E line
//   B  no trace at all (total absorption)
//   F  spread F: a moderate spread is read at its inner (lower) edge with U;
//      a severe one, running well past the cusp, gives no foF2 nor M(3000)
//   G  the layer is absent (no trace of it)
//   S  interference hides where the trace starts (fmin)
//   D/E the value lies past the sounder's range
#pragma once

#include "autoscale.h"
#include "context.h"
#include "e_region.h"
#include "f_region.h"

namespace vx::autoscale {

// A value with its confidence (clamped to 0..1), U below the rules' level.
Value value_of(double x, double confidence, const Rules& rules);
// No value, with the descriptive letter that says why.
Value none_with(Descriptor d);

// The confidence of foF2 from what the F trace showed, 0..1.
double f2_confidence(const FTrace& f, const Rules& rules);

// Letters the whole scaling needs once every value is read: a frequency past
// the sounder's range is written as the range's end with D, D (or E, E).
void settle_letters(Scaling& s);

}  // namespace vx::autoscale
