// The F region: the ordinary and extraordinary F traces told apart, and the
// true-height profile fitted to the whole ordinary trace.
//
// Each place where an F trace stops is tried as the ordinary cusp: the
// profile with that critical frequency (E layer below, valley, F1 ledge when
// there is one, F2) is fitted to the echoes, and scored by the echoes on its
// ordinary trace and on its extraordinary copy at fx = fH/2 + sqrt(fH^2/4 +
// fo^2). Taken for the extraordinary trace, the ordinary one leaves the
// fitted trace's copy on empty columns and its own curve on the sparser
// trace; so the labelling with the denser ordinary trace wins, and a sparse
// or missing extraordinary trace cannot flip it.
#pragma once

#include <vector>

#include "autoscale.h"
#include "context.h"
#include "cusps.h"
#include "e_region.h"
#include "profile.h"
#include "trace_fit.h"

namespace vx::autoscale {

struct FTrace {
  bool found = false;
  Profile profile;                          // e from the E trace, f1 and f2 fitted
  int first_column = -1, last_column = -1;  // the ordinary trace's echoes
  double foF2 = 0, foF1 = 0;                // MHz (foF1 0: no ledge)
  // The F1 cusp shows in the echoes: the F1 trace was followed into its
  // cusp, or the F2 trace climbs into a cusp of its own above it. A ledge
  // only the fit of the trace's shape asks for is an inflection, no cusp.
  bool f1_cusp_seen = false;
  bool cusp_seen = false;    // the fitted cusp lies in the last cusp column or the next
  bool x_confirmed = false;  // the extraordinary cusp lies where fx of foF2 puts it
  bool from_x = false;       // foF2 read from the extraordinary cusp
  bool unbounded = false;    // the cusp's fit found no minimum: read at the last cusp column
  double hF_km = 0;          // the trace's lowest echo
  double rms_rows = 0;
  int echoes = 0, missing = 0;
  bool spread = false, severe_spread = false;
  bool no_foot = false;                   // only the trace's top shows, above a sporadic E line
  double hmF2_sigma = 0, ymF2_sigma = 0;  // km, one standard error
  std::vector<FitPoint> points;
  std::vector<std::pair<int, int>> x_cells;  // the extraordinary echoes matched
  std::vector<Cusp> cusps;                   // the cusps the F traces climb into, labelled
  // The ordinary F2 trace as the echoes show it (above the F1 cusp), each
  // column's lowest row: the trace followed into the F2 cusp and the fit's
  // echoes; M(3000)F2 is read over it.
  std::vector<ClimbStep> f2_echoes;
};

FTrace find_f_region(const Context& ctx, const ERegion& e, int fmin_column);

// The fitted ordinary trace and its extraordinary copy, for the display.
std::vector<TracePoint> fitted_ordinary(const FTrace& f);
std::vector<TracePoint> fitted_extraordinary(const std::vector<TracePoint>& ordinary,
                                             double gyro_120);

}  // namespace vx::autoscale
