// Where each echo cell of an ionogram lands on the picture: the one placement
// of the echoes that the display draws and the autoscaler reads.
//
// The picture's column 0 is the frame's left edge (the day file's column 1);
// a column holds column_bytes height bytes ("slots") of 7 cells each, drawn
// 7 pixels to a slot (14 for a column shorter than 38 bytes, a cell then
// 2 pixels tall), from the frame's bottom up. The echo offset moves the
// stream up by offset_units - (offset_units + 5) / 8 pixels; after every
// slot, or run of empty slots, a position above the frame's top less 3
// pixels goes on at the foot of the next column (several columns for a long
// run). Rows count pixels up from the frame's bottom.
#pragma once

#include <cstdint>
#include <span>

#include "dayfile.h"

namespace vx {

struct EchoGeometry {
  int slot_pixels = 7;  // 7, or 14 for a column shorter than 38 bytes
  int cell_pixels = 1;  // 1, or 2
  int frame_rows = 0;   // column_bytes * slot_pixels
};
EchoGeometry echo_geometry(int column_bytes);

// Calls cell(column, row, rows) for every echo cell, in the order of the
// data: the picture column, the row of its lowest pixel, and the pixels it
// is tall (cell_pixels). A column of no height places nothing.
template <class Cell>
void place_echo_cells(std::span<const std::uint8_t> data, int first_column, int column_bytes,
                      int offset_units, Cell&& cell) {
  if (column_bytes <= 0) return;
  const EchoGeometry g = echo_geometry(column_bytes);
  struct Pen {
    long column, row;
    long frame, limit;
    int slot_pixels, cell_pixels;
    Cell& cell;
    void next_columns() {
      while (row > limit) {
        row -= frame;
        ++column;
      }
    }
    void slot(std::uint32_t, std::uint8_t cells) {
      for (int c = 0; c < kCellsPerSlot; ++c) {
        if (cell_set(cells, c)) cell(column, row, cell_pixels);
        row += cell_pixels;
      }
      next_columns();
    }
    void skip(std::uint32_t, std::uint8_t n) {
      row += static_cast<long>(n) * slot_pixels;
      next_columns();
    }
  };
  Pen pen{first_column - 1,
          offset_units - (offset_units + 5) / 8,
          g.frame_rows,
          g.frame_rows - 3,
          g.slot_pixels,
          g.cell_pixels,
          cell};
  decode_echoes(data, pen);
}

}  // namespace vx
