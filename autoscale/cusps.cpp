#include "cusps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "autoscale.h"
#include "trace_fit.h"

namespace vx::autoscale {

namespace {

// The trace that ends in the run `start` of column `column`, followed down
// in frequency echo to echo: into a run of the three columns before that
// reaches up to within a climb of this one's foot (below a cusp the trace
// drops steeply toward lower frequencies) and starts no more than a wobble
// above it. Where several do, the one that joins this one best (the
// smallest gap between them, then the nearest start): where the
// extraordinary trace crosses the ordinary one the ordinary trace goes on.
// Returns each echo column taken, from the start down.
std::vector<ClimbStep> follow_down(const Context& ctx, const ColumnRuns& usable, int column,
                                   const Run& start, int from) {
  const Rules& rules = ctx.rules;
  std::vector<ClimbStep> lows = {{column, start.lo, start.hi}};
  Run cur = start;
  int c = column;
  auto gap = [](const Run& a, const Run& b) {
    return a.hi < b.lo ? b.lo - a.hi : (a.lo > b.hi ? a.lo - b.hi : 0);
  };
  while (static_cast<int>(lows.size()) < rules.cusp_follow_columns) {
    // Over the three columns (a trace has gaps): the run that joins best,
    // the nearer column first where two join alike. In the cusp's own steep
    // column the trace may be broken into pieces one over the other: a piece
    // below in the same column goes on down too.
    const Run* next = nullptr;
    int at = -1;
    // Where the echo of a column is tall the trace climbs that much within
    // the column, and may drop as far to the one before; across empty
    // columns, as far for each.
    const int drop = std::max(rules.cusp_climb_rows, cur.thickness());
    for (int d = 0; d <= 3 && c - d >= from; ++d)
      for (const Run& r : usable[static_cast<std::size_t>(c - d)]) {
        if (r.hi < cur.lo - drop || r.lo > cur.lo + rules.follow_rise_rows) continue;
        if (d == 0 && r.hi >= cur.lo) continue;  // this one, or one above it
        if (!next || gap(r, cur) < gap(*next, cur) ||
            (gap(r, cur) == gap(*next, cur) && c - d == at &&
             std::abs(r.lo - cur.lo) < std::abs(next->lo - cur.lo))) {
          next = &r;
          at = c - d;
        }
      }
    if (!next) break;
    cur = *next;
    // A piece below in the same column is one echo column with it.
    if (at == c)
      lows.back().lo = cur.lo;
    else
      lows.push_back({at, cur.lo, cur.hi});
    c = at;
  }
  return lows;
}

// A run that stops: no run of the next columns goes on from it (one
// reaching its height, or starting a little above it, up to the steep rise
// of a cusp), across a gap of up to gap_columns (a trace's gaps are 1-3
// columns). A trace that runs into another (the extraordinary trace into the
// ordinary one where they cross) goes on in it.
bool stops(const ColumnRuns& usable, int c, const Run& r, int gap_columns) {
  for (int d = 1; d <= gap_columns + 1 && c + d < kColumns; ++d)
    for (const Run& s : usable[static_cast<std::size_t>(c + d)])
      if (s.hi >= r.lo - 3 && s.lo <= r.hi + 30) return false;
  return true;
}

}  // namespace

std::vector<Cusp> find_cusps(const Context& ctx, const ColumnRuns& usable, int from, int to) {
  const Rules& rules = ctx.rules;
  std::vector<Cusp> found;
  from = std::max(0, from);
  to = std::min(kColumns - 1, to);
  const int rise = static_cast<int>(std::lround(height_row(rules.cusp_rise_km)));
  const int top_margin =
      static_cast<int>(std::lround(height_row(kHighestKm - rules.picture_top_margin_km)));
  for (int c = from; c <= to; ++c)
    for (const Run& r : usable[static_cast<std::size_t>(c)]) {
      if (!stops(usable, c, r, rules.cusp_gap_columns)) continue;
      Cusp k;
      k.stop = c;
      const std::vector<ClimbStep> down = follow_down(ctx, usable, c, r, from);
      k.followed = static_cast<int>(down.size());
      if (k.followed < rules.cusp_min_followed) continue;
      const auto lowest = [](auto from_step, auto to_step) {
        int low = kRows;
        for (auto it = from_step; it != to_step; ++it) low = std::min(low, it->lo);
        return low;
      };
      k.foot_row = lowest(down.begin(), down.end());
      std::vector<ClimbStep> climbed;
      k.column = climb_cusp(ctx.echoes.unspeckled, c, r.hi, rules.cusp_climb_rows,
                            rules.cusp_gap_columns, &k.top_row, &climbed);
      k.top_row = std::max(k.top_row, r.hi);
      // A cusp climbs steeply: the rise over the trace's last columns into it
      // (a trace rising slowly over a hundred columns and stopping is none).
      const auto steep = std::min<std::ptrdiff_t>(rules.cusp_steep_columns,
                                                  static_cast<std::ptrdiff_t>(down.size()));
      if (k.top_row - lowest(down.begin(), down.begin() + steep) < rise) continue;
      k.trace.assign(down.rbegin(), down.rend());
      k.trace.insert(k.trace.end(), climbed.begin(), climbed.end());
      k.off_top = k.top_row >= top_margin;
      found.push_back(k);
    }
  // Stops that climb into the same cusp (a thick trace's runs end one after
  // the other), or a few columns apart, are one: the one followed furthest.
  std::sort(found.begin(), found.end(),
            [](const Cusp& a, const Cusp& b) { return a.column < b.column; });
  std::vector<Cusp> cusps;
  for (const Cusp& k : found) {
    if (!cusps.empty() && k.column - cusps.back().column <= rules.same_cusp_columns) {
      Cusp& last = cusps.back();
      if (k.followed > last.followed ||
          (k.followed == last.followed && k.climb_rows() > last.climb_rows()))
        last = k;
      continue;
    }
    cusps.push_back(k);
  }
  return cusps;
}

}  // namespace vx::autoscale
