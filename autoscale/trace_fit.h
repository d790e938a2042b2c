// Fitting a layer's modelled trace to the echoes: the model's group heights
// are compared with the picture column by column, the echo nearest the model
// in each column is taken when it lies within the tolerance, and the model's
// unknowns (heights and thicknesses, linear in h' for fixed critical
// frequencies) are solved for by least squares; matching and solving are
// repeated until the echoes taken settle. Because the model predicts where
// the trace goes on, the fit bridges gaps and interference columns.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "context.h"
#include "polarisation.h"

namespace vx::autoscale {

// h'(column) = offset + theta . basis (km), for columns first..last.
struct LinearTrace {
  int first = 0, last = -1;
  int unknowns = 2;
  std::vector<double> offset;                // [c - first], km
  std::vector<std::array<double, 3>> basis;  // [c - first]
  std::vector<bool> valid;                   // [c - first]
};

// An echo taken onto a fitted trace.
struct FitPoint {
  int column = 0;
  double row = 0;             // the row fitted (the echo's lowest cell, or the
                              // nearest cell of a tall cusp run)
  int lo = 0, hi = 0;         // the run
  double weight = 1;          // 1, or small for a steep cusp column
  bool x_of_another = false;  // has an ordinary partner to its left, off this trace
};

struct TraceFit {
  bool ok = false;
  std::array<double, 3> theta{};
  std::vector<double> km;  // the fitted h' per column first..last (< 0: none)
  std::vector<FitPoint> points;
  int first_matched = -1, last_matched = -1;
  int missing = 0;
  int missing_at_cusp = 0;                   // of those, in the last eight columns before the cusp
  int x_matched = 0, x_last = -1;            // extraordinary echoes on the mapped curve
  int x_last_top = -1;                       // the highest row of the last of them
  std::vector<std::pair<int, int>> x_cells;  // their columns and lowest rows
  // Echoes taken that the other labelling explains: they have an ordinary
  // partner of the same level to their left, off this trace's own curve, so
  // they are more likely the extraordinary copy of another trace.
  int o_partners = 0;
  double rms_rows = 0;
  double score = -1e9;
};

// Fits the model to the usable echoes, starting from theta0.
TraceFit fit_trace(const Context& ctx, const ColumnRuns& usable, const LinearTrace& model,
                   std::array<double, 3> theta0, const XMap& x, int iterations);

// Solves the weighted least squares of h' = offset + theta . basis over the
// points; false when the points do not fix the unknowns.
bool solve_trace(const LinearTrace& m, const std::vector<FitPoint>& points,
                 std::array<double, 3>& theta);
// The weighted sum of squared misfits (km^2) of the points.
double residual_km2(const LinearTrace& m, const std::vector<FitPoint>& points,
                    const std::array<double, 3>& theta);
// The critical frequency (MHz) whose model fits the points best, searched in
// eighths of a column from lo_col to hi_col; theta takes that model's fit.
double best_critical_frequency(const std::vector<FitPoint>& points, double lo_col, double hi_col,
                               const std::function<LinearTrace(double)>& model_for,
                               std::array<double, 3>& theta);

// The cusp column of a fitted trace: of its last few columns, the one whose
// echo reaches highest (a cusp is where the trace climbs out of sight; an
// echo of the next column that reaches less high is not the same trace's).
int cusp_column(const TraceFit& fit, int columns);

// Near its cusp a thin trace climbs more rows a column than the cleaning of
// specks lets pass as one trace: from the cusp column, the trace goes on into
// the next columns while the grid's echoes there (interference removed,
// specks kept) climb on, each within climb_rows above the last, across gaps
// of up to gap_columns empty columns. Returns the last column reached.
// (reached_top, when given, takes the highest row the climb reached; steps
// each column climbed into, with the echo it landed on.)
int climb_cusp(const EchoGrid& grid, int column, int top_row, int climb_rows, int gap_columns,
               int* reached_top = nullptr, std::vector<ClimbStep>* steps = nullptr);

// The echo columns where a trace stops: a run with no run in the next
// columns that goes on from it (at or a little above it), candidates for a
// cusp.
std::vector<int> trace_ends(const ColumnRuns& usable, int from, int to);

}  // namespace vx::autoscale
