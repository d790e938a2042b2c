#include "traces.h"

#include <algorithm>
#include <cmath>

namespace vx::autoscale {

namespace {

// More separate echoes in one column than the hops of both waves of three
// layers and a sporadic E layer can make.
constexpr int kInterferenceRuns = 10;
// Rows within which a cell of a neighbouring column counts as the same trace.
constexpr int kNeighbourRows = 4;
// Runs at least this tall stand on their own (a cusp rises steeply in one
// column); shorter ones need echoes in neighbouring columns.
constexpr int kSelfSupportingRows = 4;

bool any_near(const Ionogram& grid, int column, int lo, int hi) {
  for (int r = std::max(0, lo - kNeighbourRows); r <= std::min(kRows - 1, hi + kNeighbourRows); ++r)
    if (grid.test(column, r)) return true;
  return false;
}

// A hop: the run starts at k times the height of a lower run (k = 2, 3),
// within a cell or two and the spread of the thicker run.
bool is_multiple_of(const Run& upper, const Run& lower) {
  if (lower.lo < height_row(60)) return false;
  for (int k = 2; k <= 3; ++k) {
    const double expected = k * lower.lo;
    const double tolerance = 3 + 0.03 * expected;
    if (std::abs(upper.lo - expected) <= tolerance) return true;
  }
  return false;
}

}  // namespace

std::vector<Run> column_runs(const Ionogram& grid, int column, int gap) {
  std::vector<Run> runs;
  int r = 0;
  while (r < kRows) {
    if (!grid.test(column, r)) {
      ++r;
      continue;
    }
    Run run{r, r};
    int empty = 0;
    for (int s = r + 1; s < kRows; ++s) {
      if (grid.test(column, s)) {
        run.hi = s;
        empty = 0;
      } else if (++empty > gap) {
        break;
      }
    }
    runs.push_back(run);
    r = run.hi + 1;
  }
  return runs;
}

Echoes sort_echoes(const Ionogram& grid) {
  Echoes out;
  out.columns.resize(kColumns);
  out.interference.assign(kColumns, false);

  Ionogram clean = grid;
  for (int c = 0; c < kColumns; ++c) {
    if (grid.count(c) == 0) continue;
    const std::vector<Run> raw = column_runs(grid, c, 0);
    if (static_cast<int>(raw.size()) >= kInterferenceRuns) {
      out.interference[static_cast<std::size_t>(c)] = true;
      clean.clear_column(c);
    }
  }

  // Speckle: a short run needs echoes near it in two of the four columns around
  // it (a trace may miss a column or two, an isolated cell has none).
  Ionogram kept;
  for (int c = 0; c < kColumns; ++c) {
    if (clean.count(c) == 0) continue;
    for (const Run& run : column_runs(clean, c, 1)) {
      bool keep = run.thickness() >= kSelfSupportingRows;
      if (!keep) {
        int support = 0;
        for (int d : {-2, -1, 1, 2})
          if (any_near(clean, c + d, run.lo, run.hi)) ++support;
        keep = support >= 2;
      }
      if (!keep) continue;
      for (int r = run.lo; r <= run.hi; ++r)
        if (clean.test(c, r)) kept.set(c, r);
    }
  }

  for (int c = 0; c < kColumns; ++c) {
    if (kept.count(c) == 0) continue;
    std::vector<Run> runs = column_runs(kept, c, 2);
    for (std::size_t i = 0; i < runs.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (!runs[j].hop && is_multiple_of(runs[i], runs[j])) runs[i].hop = true;
    out.columns[static_cast<std::size_t>(c)] = std::move(runs);
  }
  return out;
}

}  // namespace vx::autoscale
