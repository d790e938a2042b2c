// The F2 peak of the reported profile: hmF2 and ymF2 refitted, after the
// traces are read, in the manner of a real-height inversion (peak_fit.h),
// from the ordinary trace's echoes the F-region fit took. The critical
// frequencies and the values read off the traces (foF2, foF1, h'F,
// M(3000)F2) stay as they are; the profile's peak, its band and the
// tabulated profile take the new fit where it holds.
#pragma once

#include "autoscale.h"
#include "context.h"
#include "f_region.h"

namespace vx::autoscale {

void fit_f2_peak(const Context& ctx, const FTrace& f, Scaling& s);

}  // namespace vx::autoscale
