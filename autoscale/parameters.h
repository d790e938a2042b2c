// The parameters read from the traces found: each value as the URSI rules
// scale it, from the fitted traces and profile, before its letters and
// confidence are settled (letters.h).
#pragma once

#include "autoscale.h"
#include "context.h"
#include "e_region.h"
#include "f_region.h"

namespace vx::autoscale {

// fmin: the lowest column from which a trace runs on (echoes near the same
// height in most of the next columns); -1 when no trace shows at all.
int find_fmin(const Context& ctx);

// The values of one ionogram from its E and F regions (fmin_column >= 0).
void read_parameters(const Context& ctx, int fmin_column, const ERegion& e, const FTrace& f,
                     Scaling& s);

}  // namespace vx::autoscale
