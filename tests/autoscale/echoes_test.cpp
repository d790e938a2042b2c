// A column's runs: its set cells from the lowest up, cells fewer than `gap`
// empty rows apart in one run, whether a stretch of cells lies within one
// 64-row word of the grid, fills one, or crosses from one into the next.
#include "echoes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using vx::autoscale::column_runs;
using vx::autoscale::EchoGrid;
using vx::autoscale::for_each_column_run;
using vx::autoscale::kRows;
using EchoRun = vx::autoscale::Run;

struct RunsCase {
  const char* what;
  std::vector<std::pair<int, int>> stretches;  // set rows lo..hi of the column
  int gap;
  std::vector<std::pair<int, int>> runs;  // expected runs lo..hi
};

std::vector<std::pair<int, int>> bounds(const std::vector<EchoRun>& runs) {
  std::vector<std::pair<int, int>> out;
  for (const EchoRun& r : runs) out.emplace_back(r.lo, r.hi);
  return out;
}

TEST(ColumnRuns, FindsTheRunsOfAColumnAcrossItsWords) {
  const std::vector<RunsCase> cases = {
      {"an empty column", {}, 0, {}},
      {"one cell", {{5, 5}}, 0, {{5, 5}}},
      {"the lowest and the highest cell",
       {{0, 0}, {kRows - 1, kRows - 1}},
       0,
       {{0, 0}, {kRows - 1, kRows - 1}}},
      {"a stretch up to a word's last row", {{60, 63}}, 0, {{60, 63}}},
      {"a stretch across two words", {{62, 65}}, 0, {{62, 65}}},
      {"a whole word", {{64, 127}}, 0, {{64, 127}}},
      {"three whole words and a cell on", {{0, 192}}, 0, {{0, 192}}},
      {"the whole column", {{0, kRows - 1}}, 0, {{0, kRows - 1}}},
      {"cells apart stay apart without a gap", {{10, 12}, {14, 15}}, 0, {{10, 12}, {14, 15}}},
      {"one empty row bridged", {{10, 12}, {14, 15}}, 1, {{10, 15}}},
      {"two empty rows not bridged by one", {{10, 12}, {15, 15}}, 1, {{10, 12}, {15, 15}}},
      {"two empty rows bridged by two", {{10, 12}, {15, 15}}, 2, {{10, 15}}},
      {"a gap bridged across a word's edge", {{60, 62}, {65, 70}}, 2, {{60, 70}}},
      {"several stretches of one word",
       {{1, 1}, {3, 4}, {8, 20}, {40, 40}},
       0,
       {{1, 1}, {3, 4}, {8, 20}, {40, 40}}},
  };
  for (const RunsCase& c : cases) {
    SCOPED_TRACE(c.what);
    EchoGrid grid;
    for (const auto& [lo, hi] : c.stretches)
      for (int r = lo; r <= hi; ++r) grid.set(7, r);
    EXPECT_EQ(bounds(column_runs(grid, 7, c.gap)), c.runs);
    std::vector<EchoRun> visited;
    for_each_column_run(grid, 7, c.gap, [&](const EchoRun& r) { visited.push_back(r); });
    EXPECT_EQ(bounds(visited), c.runs);
    // The neighbouring columns are untouched.
    EXPECT_TRUE(column_runs(grid, 6, c.gap).empty());
    EXPECT_TRUE(column_runs(grid, 8, c.gap).empty());
  }
}

TEST(ColumnRuns, AColumnOutsideTheGridHasNone) {
  EchoGrid grid;
  grid.set(0, 3);
  EXPECT_TRUE(column_runs(grid, -1, 0).empty());
  EXPECT_TRUE(column_runs(grid, vx::autoscale::kColumns, 0).empty());
  int visits = 0;
  for_each_column_run(grid, -1, 0, [&](const EchoRun&) { ++visits; });
  EXPECT_EQ(visits, 0);
}

}  // namespace
