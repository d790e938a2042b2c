// The cusps of the F traces, found by following the echoes as the eye does.
//
// As f nears a layer's critical frequency the group delay of the wave that
// is reflected just under the layer's peak grows without bound: the trace
// climbs steeply out of sight. Each place an F trace stops after such a
// climb is a cusp: of a layer's ordinary trace (at foF1 or foF2) or of its
// extraordinary one (at fx of them). The trace is followed down-left from
// where it stops, echo to echo (how far, and how much it climbed, tell a
// cusp from a speck or the edge of a gap), and up-right into its steep
// columns in the echoes the speck cleaning left out, across the gaps a
// trace has (how far it really goes). The pairing (polarisation.h) then
// labels each cusp ordinary or extraordinary, and the profile fit checks the
// one taken for foF2: the candidate comes from the echoes, the fit does not
// choose it.
#pragma once

#include <vector>

#include "context.h"

namespace vx::autoscale {

struct Cusp {
  int stop = -1;               // the column where the cleaned trace stops
  int column = -1;             // the last column the climb reaches
  int top_row = 0;             // the highest row it reaches there
  int foot_row = 0;            // the lowest echo of the trace followed down-left from the stop
  int followed = 0;            // echo columns of that trace
  bool off_top = false;        // the climb runs out of the picture's top
  bool extraordinary = false;  // labelled the extraordinary cusp of an ordinary one
  int partner = -1;            // the index of its pair (ordinary or extraordinary), -1: none
  // The trace climbing into it, column by column in frequency order: the
  // echoes followed down from the stop (the last of them the stop), then
  // the columns climbed.
  std::vector<ClimbStep> trace;
  int climb_rows() const { return top_row - foot_row; }
};

// The cusps of the traces in `usable` (the F echoes) whose stops lie in
// columns from..to, in column order; stops a few columns apart that climb
// into the same cusp are one.
// rise_km: how far a cusp's trace climbs over its last columns (the F
// layers' rules.cusp_rise_km; the thin E layer's less).
std::vector<Cusp> find_cusps(const Context& ctx, const ColumnRuns& usable, int from, int to,
                             double rise_km);

// The F1 cusp, where the F1 trace ends its climb and the F2 trace starts
// again above it, coming down from the ledge's retardation (the two meet at
// the cusp's top, so the F1 trace does not stop there as a trace that runs
// out does). Each trace starting in the sixty columns from `from` is
// followed up in frequency as the eye follows it, never coming down by more
// than a wobble (the F2 trace's descent is another trace), and the first
// that climbs steeply into its end, clear of the F2 cusp at `f2_column`, is
// the F1 trace. Its cusp's column is -1 where there is none.
Cusp find_f1_cusp(const Context& ctx, const ColumnRuns& usable, int from, int f2_column);

}  // namespace vx::autoscale
