// The E region's three traces, told apart by their physics:
//   the ordinary E trace rises from its foot h'E into a cusp at foE (its
//     group delay grows without bound as f nears the layer's peak);
//   the extraordinary E trace is reflected at the same levels, at fx (fx - fH)
//     = fo^2, so it lies at about the same heights shifted to higher
//     frequencies, ending in its own cusp at fxE;
//   sporadic E is flat (a thin layer has no group delay to speak of), shows
//     its second and third hops at 2h' and 3h', may rise out of the E cusp and
//     run on past foE, and goes partly transparent toward foEs, so its line
//     has gaps but keeps its height.
#pragma once

#include <vector>

#include "autoscale.h"
#include "context.h"
#include "profile.h"
#include "trace_fit.h"

namespace vx::autoscale {

struct ETrace {
  bool found = false;
  Layer layer;           // foE, hmE, ymE of the fitted parabola
  int cusp_column = -1;  // the last column of the trace
  double foE = 0;        // read against the columns
  double hE_km = 0;      // h'E: the foot of the ordinary trace
  bool x_confirmed = false;
  double rms_rows = 0;
  std::vector<FitPoint> points;
};

struct EsLine {
  bool found = false;
  int row = 0;              // its height
  int first = 0, last = 0;  // columns
  int thickness = 1;        // rows, the thickest run on the line
  int hop_row = 0;          // its second hop
  std::vector<TraceCell> cells;
};

struct ERegion {
  ETrace e;
  EsLine es;
};

ERegion find_e_region(const Context& ctx, int fmin_column);

}  // namespace vx::autoscale
