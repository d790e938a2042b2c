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
    // Over the next columns, across a gap a trace may have: the run that joins best,
    // the nearer column first where two join alike. In the cusp's own steep
    // column the trace may be broken into pieces one over the other: a piece
    // below in the same column goes on down too.
    const Run* next = nullptr;
    int at = -1;
    // Where the echo of a column is tall the trace climbs that much within
    // the column, and may drop as far to the one before; across empty
    // columns, as far for each.
    const int drop = std::max(rules.cusp_climb_rows, cur.thickness());
    for (int d = 0; d <= rules.cusp_gap_columns + 1 && c - d >= from; ++d)
      for (const Run& r : usable[static_cast<std::size_t>(c - d)]) {
        if (r.hi < cur.lo - drop * std::max(1, d) || r.lo > cur.lo + rules.follow_rise_rows)
          continue;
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

std::vector<Cusp> find_cusps(const Context& ctx, const ColumnRuns& usable, int from, int to,
                             double rise_km) {
  const Rules& rules = ctx.rules;
  std::vector<Cusp> found;
  from = std::max(0, from);
  to = std::min(kColumns - 1, to);
  const int rise = static_cast<int>(std::lround(height_row(rise_km)));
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
  // the other), or a few columns apart, are one: the one that stops nearest
  // the cusp (its trace is the cusp's own; one that climbed on from further
  // back may have come from another trace), then the one followed furthest.
  std::sort(found.begin(), found.end(),
            [](const Cusp& a, const Cusp& b) { return a.column < b.column; });
  std::vector<Cusp> cusps;
  // (Two traces stopping a few columns apart at heights far apart, the
  // ordinary cusp's top over the extraordinary trace's gap, are two; the
  // pieces of one steep column are one.)
  for (const Cusp& k : found) {
    if (!cusps.empty() && k.column - cusps.back().column <= rules.same_cusp_columns &&
        (k.column - cusps.back().column <= 1 ||
         std::abs(k.top_row - cusps.back().top_row) <= rules.same_cusp_rows)) {
      Cusp& last = cusps.back();
      const int climbed = k.column - k.stop, last_climbed = last.column - last.stop;
      if (climbed < last_climbed || (climbed == last_climbed && k.followed > last.followed))
        last = k;
      continue;
    }
    cusps.push_back(k);
  }
  return cusps;
}

namespace {

// How many of the next columns (cusp_look_ahead) a trace from this run
// reaches when it never comes down: each step into the highest run starting
// no lower than the last.
int rising_reach(const Context& ctx, const ColumnRuns& usable, int column, const Run& start) {
  const Rules& rules = ctx.rules;
  Run cur = start;
  int c = column;
  while (c < column + rules.cusp_look_ahead) {
    const Run* next = nullptr;
    int at = 0;
    for (int d = 1; d <= 2 && !next && c + d < kColumns; ++d)
      for (const Run& r : usable[static_cast<std::size_t>(c + d)]) {
        if (r.lo < cur.lo - 1 || r.lo > cur.hi + 3) continue;
        if (!next || r.lo > next->lo) {
          next = &r;
          at = c + d;
        }
      }
    if (!next) break;
    cur = *next;
    c = at;
  }
  return c - column;
}

// A trace followed up in frequency from a run as the eye follows it: into a
// run of the next three columns touching this one (where traces part the
// ordinary one is the upper, the extraordinary trace and a flat Es line stay
// below it; where they cross, the one that goes on rising the furthest),
// else one starting a few rows above; never into one starting more than
// follow_wobble_rows below (a trace coming down is another trace).
std::vector<ClimbStep> follow_up(const Context& ctx, const ColumnRuns& usable, int column,
                                 const Run& start) {
  const Rules& rules = ctx.rules;
  std::vector<ClimbStep> t = {{column, start.lo, start.hi}};
  Run cur = start;
  int c = column;
  for (;;) {
    const Run* best = nullptr;
    int best_column = 0;
    for (int d = 1; d <= 3 && !best && c + d < kColumns; ++d) {
      int best_reach = -1;
      for (const Run& r : usable[static_cast<std::size_t>(c + d)]) {
        if (r.hi < cur.lo - 1 || r.lo > cur.hi + 3 || r.lo < cur.lo - rules.follow_wobble_rows)
          continue;
        const int reach = rising_reach(ctx, usable, c + d, r);
        if (!best || reach > best_reach || (reach == best_reach && r.lo > best->lo)) {
          best = &r;
          best_reach = reach;
          best_column = c + d;
        }
      }
    }
    for (int d = 1; d <= 3 && !best && c + d < kColumns; ++d)
      for (const Run& r : usable[static_cast<std::size_t>(c + d)]) {
        if (r.lo <= cur.hi + 3 || r.lo > cur.hi + 8) continue;
        if (!best || r.lo < best->lo) {
          best = &r;
          best_column = c + d;
        }
      }
    if (!best) break;
    cur = *best;
    c = best_column;
    t.push_back({c, cur.lo, cur.hi});
  }
  return t;
}

}  // namespace

Cusp find_f1_cusp(const Context& ctx, const ColumnRuns& usable, int from, int f2_column) {
  const Rules& rules = ctx.rules;
  Cusp found;
  std::vector<std::vector<bool>> visited(kColumns);
  for (int c = 0; c < kColumns; ++c)
    visited[static_cast<std::size_t>(c)].assign(usable[static_cast<std::size_t>(c)].size(), false);
  const int rise = static_cast<int>(std::lround(height_row(rules.f1_cusp_rise_km)));
  for (int c = std::max(0, from); c < std::min(f2_column, from + rules.f1_start_columns); ++c) {
    const auto& runs = usable[static_cast<std::size_t>(c)];
    for (std::size_t i = 0; i < runs.size(); ++i) {
      // A start on a trace already followed gives the rest of it, never more.
      if (visited[static_cast<std::size_t>(c)][i]) continue;
      const std::vector<ClimbStep> t = follow_up(ctx, usable, c, runs[i]);
      for (const ClimbStep& step : t) {
        const auto& there = usable[static_cast<std::size_t>(step.column)];
        for (std::size_t j = 0; j < there.size(); ++j)
          if (there[j].lo == step.lo) visited[static_cast<std::size_t>(step.column)][j] = true;
      }
      const int end = t.back().column;
      if (static_cast<int>(t.size()) < rules.f1_min_columns ||
          end > f2_column - rules.f1_clear_columns)
        continue;
      // A cusp is steep: the trace's last columns climb by the rise.
      int before = kRows, top = 0;
      for (const ClimbStep& step : t)
        if (step.column >= end - rules.f1_steep_columns) before = std::min(before, step.lo);
      for (std::size_t k = t.size() >= 3 ? t.size() - 3 : 0; k < t.size(); ++k)
        top = std::max(top, t[k].hi);
      if (top - before < rise) continue;
      // The ordinary cusp comes before the extraordinary copy's.
      if (found.stop < 0 || end < found.stop) {
        found = Cusp{};
        found.stop = end;
        found.top_row = top;
        found.foot_row = before;
        found.followed = static_cast<int>(t.size());
        found.trace = t;
      }
    }
  }
  // Up its steep columns, in the echoes the speck cleaning left out (with no
  // gap crossed: just past the F1 cusp the F2 trace starts at its top).
  if (found.stop >= 0) {
    // At most f1_climb_columns on: a climb that goes further has run onto
    // the F2 trace rising beyond.
    std::vector<ClimbStep> climbed;
    climb_cusp(ctx.echoes.unspeckled, found.stop, found.top_row, rules.cusp_climb_rows, 0, nullptr,
               &climbed);
    found.column = found.stop;
    for (const ClimbStep& step : climbed) {
      if (step.column > found.stop + rules.f1_climb_columns) break;
      found.trace.push_back(step);
      found.column = step.column;
      found.top_row = std::max(found.top_row, step.hi);
    }
  }
  return found;
}

}  // namespace vx::autoscale
