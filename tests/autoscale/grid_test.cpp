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

}  // namespace
