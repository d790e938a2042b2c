// One ionogram as the operator sees it on varnox's picture: a grid of echo
// cells, frequency column by height row, with the file's echo offset applied
// the way the display applies it.
//
// Column 0 is the picture's left edge (x = 40), where the day file's column 1
// (1 MHz) lands without an offset; the frequency scale is 128 columns to the
// octave. Row 0 is the bottom of the frame; 56 rows are 100 km whatever the
// height bytes per column (a cell of a 32-byte column covers two rows).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::autoscale {

inline constexpr int kColumns = 577;  // x = 40..616, the frame of the picture
inline constexpr int kRows = 448;     // 800 km at 0.56 rows per km
inline constexpr double kRowsPerKm = 0.56;
inline constexpr double kColumnsPerOctave = 128.0;

// Frequency (MHz) at the middle of picture column x, and the column of f.
double column_frequency(double column);
double frequency_column(double mhz);  // fractional
int column_of(double mhz);            // nearest
// Virtual height (km) of a row, and the row of a height.
inline double row_height(double row) {
  return row / kRowsPerKm;
}
inline double height_row(double km) {
  return km * kRowsPerKm;
}

class EchoGrid {
 public:
  EchoGrid() : cells_(static_cast<std::size_t>(kColumns) * kWords, 0) {}

  bool test(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return false;
    return (word(column, row) >> (row & 63) & 1u) != 0;
  }
  void set(int column, int row) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return;
    cells_[index(column, row)] |= std::uint64_t{1} << (row & 63);
  }
  void clear(int column, int row) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return;
    cells_[index(column, row)] &= ~(std::uint64_t{1} << (row & 63));
  }
  // Set cells of one column.
  int count(int column) const;
  // The column's cells as bits, row r at bit r % 64 of word r / 64.
  static constexpr int kWords = kRows / 64;
  const std::uint64_t* column_words(int column) const {
    return cells_.data() + static_cast<std::size_t>(column) * kWords;
  }
  void clear_column(int column);
  // Sets the cells of rows lo..hi of the column that are set in `from`.
  void copy_rows(const EchoGrid& from, int column, int lo, int hi);
  bool empty() const;

  // The day it was recorded, carried through for the reports.
  int day = 0, hour = 0, minute = 0;

 private:
  static std::size_t index(int column, int row) {
    return static_cast<std::size_t>(column) * kWords + static_cast<std::size_t>(row >> 6);
  }
  std::uint64_t word(int column, int row) const { return cells_[index(column, row)]; }
  std::vector<std::uint64_t> cells_;
};

// The grid of one ionogram's echo data (the bytes after its header), with the
// display's placement: ilcol and iheight from the header, offset_units the
// echo offset the display applies (see vx::analysis_offset), a positive
// offset moving the echoes up and a column's top slots on into the next
// column as the display moves them.
EchoGrid grid_from_echoes(std::span<const std::uint8_t> echo_data, int ilcol, int iheight,
                          int offset_units);

}  // namespace vx::autoscale
