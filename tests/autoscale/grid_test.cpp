// The grid of an ionogram is placed as varnox's display places the echoes:
// column ilcol - 1 at the picture's left edge, seven rows to a 64-byte height
// byte, fourteen (two to a cell) to a 32-byte one, the offset moving echoes up
// and a column's top on into the next column.
#include "grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "dayfile.h"

namespace {

using vx::autoscale::EchoGrid;
using vx::autoscale::grid_from_echoes;

struct Cell {
  int column, row;
};

struct PlacementCase {
  const char* what;
  std::vector<std::uint8_t> data;
  int ilcol, iheight, offset_units;
  std::vector<Cell> cells;  // every set cell, in column then row order
};

std::vector<Cell> set_cells(const EchoGrid& g) {
  std::vector<Cell> out;
  for (int c = 0; c < vx::autoscale::kColumns; ++c)
    for (int r = 0; r < vx::autoscale::kRows; ++r)
      if (g.test(c, r)) out.push_back({c, r});
  return out;
}

TEST(IonogramGrid, PlacesEchoesAsTheDisplayDraws) {
  const std::vector<PlacementCase> cases = {
      {"lowest cell of the first slot", {0x80, 0, 0}, 1, 64, 0, {{0, 0}}},
      {"bit 6 of slot 3", {0, 3, 0x40, 0, 0}, 1, 64, 0, {{0, 22}}},
      {"slot 64 opens the second column", {0, 64, 0x80, 0, 0}, 1, 64, 0, {{1, 0}}},
      {"ilcol 10 starts at picture column 9", {0x02, 0, 0}, 10, 64, 0, {{9, 6}}},
      {"a run across two columns", {0, 130, 0x80, 0, 0}, 1, 64, 0, {{2, 14}}},
      {"offset 8 raises by 7 rows", {0x80, 0, 0}, 1, 64, 8, {{0, 7}}},
      {"offset 8 moves the top slot into the next column", {0, 63, 0x80, 0, 0}, 1, 64, 8, {{1, 0}}},
      {"offset 512: one column to the right (the first byte above the frame)",
       {0x80, 0x80, 0, 0},
       1,
       64,
       512,
       {{1, 7}}},
      {"offset -31 (code 1) lowers by 28 rows", {0, 3, 0x80, 0x80, 0, 0}, 1, 64, -31, {{0, 0}}},
      {"32-byte column: 14 rows a byte, 2 rows a cell",
       {0, 2, 0xC0, 0, 0},
       1,
       32,
       0,
       {{0, 28}, {0, 29}, {0, 30}, {0, 31}}},
      {"bit 0 is no cell", {0x01, 0, 0}, 1, 64, 0, {}},
      {"a height count of 0 has no columns", {0x80, 0, 0}, 1, 0, 0, {}},
  };
  for (const PlacementCase& k : cases) {
    SCOPED_TRACE(k.what);
    const EchoGrid g = grid_from_echoes(k.data, k.ilcol, k.iheight, k.offset_units);
    const std::vector<Cell> got = set_cells(g);
    ASSERT_EQ(got.size(), k.cells.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].column, k.cells[i].column);
      EXPECT_EQ(got[i].row, k.cells[i].row);
    }
  }
}

TEST(IonogramGrid, FrequencyAndHeightScales) {
  // 128 columns to the octave from 1 MHz at the left edge; 56 rows to 100 km.
  EXPECT_DOUBLE_EQ(vx::autoscale::column_frequency(0), 1.0);
  EXPECT_DOUBLE_EQ(vx::autoscale::column_frequency(128), 2.0);
  EXPECT_DOUBLE_EQ(vx::autoscale::column_frequency(384), 8.0);
  EXPECT_EQ(vx::autoscale::column_of(16.0), 512);
  EXPECT_DOUBLE_EQ(vx::autoscale::row_height(56), 100.0);
  EXPECT_DOUBLE_EQ(vx::autoscale::height_row(800), 448.0);
}

struct CopyRowsCase {
  const char* what;
  int column, lo, hi;
  std::vector<Cell> cells;  // the cells set afterwards
};

TEST(IonogramGrid, CopiesTheSetCellsOfARowRange) {
  // The source: column 3 rows 10, 11, 63, 64, 65 and 447; column 4 row 11.
  EchoGrid from;
  for (int r : {10, 11, 63, 64, 65, 447}) from.set(3, r);
  from.set(4, 11);
  const std::vector<CopyRowsCase> cases = {
      {"rows within one word", 3, 9, 10, {{3, 10}}},
      {"rows across two words", 3, 11, 64, {{3, 11}, {3, 63}, {3, 64}}},
      {"one row at a word's edge", 3, 63, 63, {{3, 63}}},
      {"the whole column",
       3,
       0,
       vx::autoscale::kRows - 1,
       {{3, 10}, {3, 11}, {3, 63}, {3, 64}, {3, 65}, {3, 447}}},
      {"rows past the frame clipped", 3, 440, 900, {{3, 447}}},
      {"rows below the frame clipped", 3, -20, 10, {{3, 10}}},
      {"an empty range", 3, 12, 11, {}},
      {"rows with no set cell", 3, 12, 62, {}},
      {"only the column named", 4, 0, 100, {{4, 11}}},
      {"a column outside the frame", -1, 0, 100, {}},
  };
  for (const CopyRowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    EchoGrid to;
    to.copy_rows(from, c.column, c.lo, c.hi);
    const std::vector<Cell> got = set_cells(to);
    ASSERT_EQ(got.size(), c.cells.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].column, c.cells[i].column);
      EXPECT_EQ(got[i].row, c.cells[i].row);
    }
  }
  // Cells already set stay set.
  EchoGrid to;
  to.set(3, 200);
  to.copy_rows(from, 3, 9, 10);
  EXPECT_TRUE(to.test(3, 200));
  EXPECT_TRUE(to.test(3, 10));
}

}  // namespace
