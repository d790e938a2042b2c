#include "echoes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "rules.h"

namespace vx::autoscale {

namespace {

bool any_near(const EchoGrid& grid, int column, int lo, int hi, int rows) {
  if (column < 0 || column >= kColumns) return false;
  // The rows lo - rows .. hi + rows of the column, a word at a time.
  const int from = std::max(0, lo - rows), to = std::min(kRows - 1, hi + rows);
  if (from > to) return false;
  const std::uint64_t* words = grid.column_words(column);
  for (int w = from / 64; w <= to / 64; ++w) {
    std::uint64_t bits = words[w];
    const int first = w * 64, last = first + 63;
    if (from > first) bits &= ~std::uint64_t{0} << (from - first);
    if (to < last) bits &= ~std::uint64_t{0} >> (last - to);
    if (bits != 0) return true;
  }
  return false;
}

// A hop: the run starts at k times the height of a lower run (k = 2, 3),
// within a cell or two and the spread of the thicker run.
bool at_multiple(const Run& upper, const Run& lower, int k) {
  const double expected = k * lower.lo;
  const double tolerance = 3 + 0.03 * expected;
  return std::abs(upper.lo - expected) <= tolerance;
}
// The third hop is weaker than the second: a run at three times the height
// of a lower one is its hop only where the second hop shows too (a trace of
// its own that lies there by chance is not).
bool is_multiple_of(const Run& upper, const Run& lower, const std::vector<Run>& column,
                    double lowest_echo_km) {
  if (lower.lo < height_row(lowest_echo_km)) return false;
  if (at_multiple(upper, lower, 2)) return true;
  if (!at_multiple(upper, lower, 3)) return false;
  return std::any_of(column.begin(), column.end(),
                     [&](const Run& r) { return &r != &upper && at_multiple(r, lower, 2); });
}

// A transmitter on the ground is heard at every delay: its column holds
// echoes below the lowest height a layer reflects from, or over most of the
// frame from the E region to the top. Spread F, however many separate echoes
// it gives in one column, lies above the F trace's foot and within a few
// hundred kilometres of it (its second hop aside).
bool at_all_heights(std::span<const Run> runs, const Rules& rules) {
  if (runs.empty()) return false;
  // (Echoes, not one speck, below any layer: over a cloud of spread F the
  // noise leaves a speck low down now and then.)
  int low = 0;
  for (const Run& r : runs)
    if (r.lo < height_row(rules.lowest_layer_km)) ++low;
  if (low >= rules.interference_low_runs) return true;
  return runs.front().lo < height_row(rules.interference_bottom_km) &&
         runs.back().hi > height_row(rules.interference_top_km);
}

// A transmitter's band is a column or two wide, while spread F spreads the
// whole trace: a column of many separate echoes whose neighbours two to four
// columns away mostly lack them stands alone, and is interference whatever
// heights it reaches.
bool stands_alone(const std::vector<int>& separate, int column, int interference_runs) {
  int busy = 0;
  for (int d : {-4, -3, -2, 2, 3, 4}) {
    const int n = column + d;
    if (n >= 0 && n < kColumns && 2 * separate[static_cast<std::size_t>(n)] >= interference_runs)
      ++busy;
  }
  return busy < 3;
}

}  // namespace

std::vector<Run> column_runs(const EchoGrid& grid, int column, int gap) {
  std::vector<Run> runs;
  for_each_column_run(grid, column, gap, [&](const Run& r) { runs.push_back(r); });
  return runs;
}

Echoes sort_echoes(const EchoGrid& grid, const Rules& rules) {
  Echoes out;
  out.columns.resize(kColumns);
  out.interference.assign(kColumns, false);

  EchoGrid clean = grid;
  std::vector<int> separate(kColumns, 0);
  // Each column's separate runs, found once, all columns' in one list.
  std::vector<Run> raw_list;
  std::vector<std::size_t> raw_first(kColumns + 1, 0);
  for (int c = 0; c < kColumns; ++c) {
    for_each_column_run(grid, c, 0, [&](const Run& r) { raw_list.push_back(r); });
    raw_first[static_cast<std::size_t>(c) + 1] = raw_list.size();
    separate[static_cast<std::size_t>(c)] = static_cast<int>(
        raw_first[static_cast<std::size_t>(c) + 1] - raw_first[static_cast<std::size_t>(c)]);
  }
  auto raw_runs = [&](int c) {
    return std::span<const Run>(
        raw_list.data() + raw_first[static_cast<std::size_t>(c)],
        raw_first[static_cast<std::size_t>(c) + 1] - raw_first[static_cast<std::size_t>(c)]);
  };
  for (int c = 0; c < kColumns; ++c) {
    if (separate[static_cast<std::size_t>(c)] < rules.interference_runs) continue;
    if (at_all_heights(raw_runs(c), rules) || stands_alone(separate, c, rules.interference_runs)) {
      out.interference[static_cast<std::size_t>(c)] = true;
      clean.clear_column(c);
    }
  }
  // A transmitter heard without a break: one unbroken run from below any
  // layer's height up into the F region, which no echo gives.
  for (int c = 0; c < kColumns; ++c) {
    const std::span<const Run> raw = raw_runs(c);
    if (out.interference[static_cast<std::size_t>(c)] || raw.empty()) continue;
    if (raw.front().lo < height_row(rules.lowest_layer_km) &&
        raw.front().hi > height_row(rules.interference_bottom_km)) {
      out.interference[static_cast<std::size_t>(c)] = true;
      clean.clear_column(c);
    }
  }

  out.unspeckled = clean;

  // Speckle: a short run needs echoes near it in two of the four columns around
  // it (a trace may miss a column or two, an isolated cell has none).
  EchoGrid kept;
  std::vector<Run> closed;
  for (int c = 0; c < kColumns; ++c) {
    if (out.interference[static_cast<std::size_t>(c)]) continue;
    // The column's runs with single empty rows closed (the grid of a column
    // not taken for interference is the raw one).
    closed.clear();
    for (const Run& r : raw_runs(c)) {
      if (!closed.empty() && r.lo - closed.back().hi - 1 <= 1)
        closed.back().hi = r.hi;
      else
        closed.push_back(r);
    }
    for (const Run& run : closed) {
      bool keep = run.thickness() >= rules.self_supporting_rows;
      if (!keep) {
        int support = 0;
        for (int d : {-2, -1, 1, 2})
          if (any_near(clean, c + d, run.lo, run.hi, rules.neighbour_rows)) ++support;
        keep = support >= 2;
      }
      if (!keep) continue;
      kept.copy_rows(clean, c, run.lo, run.hi);
    }
  }

  // Clumps: runs linked to runs of the next columns (a trace may miss one or
  // two, and slopes a few rows a column) make up the traces; a group that
  // spans only a few columns is a clump of specks, not a layer's trace. A tall
  // run stays: the top of a cusp stands alone, far above the column before.
  // All columns' runs in one list, column after column: run i of column c
  // is node first_node[c] + i.
  std::vector<Run> nodes;
  std::vector<int> first_node(kColumns + 1, 0);
  for (int c = 0; c < kColumns; ++c) {
    for_each_column_run(kept, c, 2, [&](const Run& r) { nodes.push_back(r); });
    first_node[static_cast<std::size_t>(c) + 1] = static_cast<int>(nodes.size());
  }
  auto runs_of = [&](int c) {
    return std::span<const Run>(
        nodes.data() + first_node[static_cast<std::size_t>(c)],
        static_cast<std::size_t>(first_node[static_cast<std::size_t>(c) + 1] -
                                 first_node[static_cast<std::size_t>(c)]));
  };
  std::vector<int> parent(static_cast<std::size_t>(first_node[kColumns]));
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
  auto root = [&](int i) {
    while (parent[static_cast<std::size_t>(i)] != i)
      i = parent[static_cast<std::size_t>(i)] =
          parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    return i;
  };
  for (int c = 0; c < kColumns; ++c) {
    const std::span<const Run> here = runs_of(c);
    for (int d = 1; d <= 3 && c + d < kColumns; ++d) {
      const std::span<const Run> there = runs_of(c + d);
      const int rows = rules.neighbour_rows * d;
      // Both columns' runs are in height order: each run of this column
      // meets the runs of that one from the first that does not end below it.
      std::size_t start = 0;
      for (std::size_t i = 0; i < here.size(); ++i) {
        while (start < there.size() && there[start].hi < here[i].lo - rows) ++start;
        for (std::size_t j = start; j < there.size() && there[j].lo <= here[i].hi + rows; ++j)
          parent[static_cast<std::size_t>(
              root(first_node[static_cast<std::size_t>(c)] + static_cast<int>(i)))] =
              root(first_node[static_cast<std::size_t>(c + d)] + static_cast<int>(j));
      }
    }
  }
  std::vector<int> first_column(parent.size(), kColumns), last_column(parent.size(), -1);
  for (int c = 0; c < kColumns; ++c)
    for (std::size_t i = 0; i < runs_of(c).size(); ++i) {
      const auto g = static_cast<std::size_t>(
          root(first_node[static_cast<std::size_t>(c)] + static_cast<int>(i)));
      first_column[g] = std::min(first_column[g], c);
      last_column[g] = std::max(last_column[g], c);
    }

  for (int c = 0; c < kColumns; ++c) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < runs_of(c).size(); ++i) {
      const auto g = static_cast<std::size_t>(
          root(first_node[static_cast<std::size_t>(c)] + static_cast<int>(i)));
      const Run& r = runs_of(c)[i];
      if (last_column[g] - first_column[g] + 1 >= rules.clump_columns ||
          r.thickness() >= rules.self_supporting_rows)
        runs.push_back(r);
    }
    if (runs.empty()) continue;
    for (std::size_t i = 0; i < runs.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (!runs[j].hop && is_multiple_of(runs[i], runs[j], runs, rules.lowest_echo_km))
          runs[i].hop = true;
    out.columns[static_cast<std::size_t>(c)] = std::move(runs);
  }
  return out;
}

}  // namespace vx::autoscale
