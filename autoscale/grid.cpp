/*
 * Maps frequency to picture column on a log scale, and fills and edits the echo bitmap.
 * grid_from_echoes starts with no cells set and clips each run of rows that place_echo_cells
 * reports. The column methods work on whole 64-bit words and ignore columns outside the picture.
 */
#include "grid.h"

#include <algorithm>
#include <cmath>

#include "echo_cells.h"

namespace vx::autoscale {

double column_frequency(double column) {
  return std::exp2(column / kColumnsPerOctave);
}
double frequency_column(double mhz) {
  return kColumnsPerOctave * std::log2(mhz);
}
// mhz must be above zero, since the logarithm has no finite value there; 3 MHz gives 202.88, so
// column 203.
int column_of(double mhz) {
  return static_cast<int>(std::lround(frequency_column(mhz)));
}

int EchoGrid::count(int column) const {
  if (column < 0 || column >= kColumns) return 0;
  int n = 0;
  for (int w = 0; w < kWords; ++w)
    n += __builtin_popcountll(
        cells_[static_cast<std::size_t>(column) * kWords + static_cast<std::size_t>(w)]);
  return n;
}

void EchoGrid::clear_column(int column) {
  if (column < 0 || column >= kColumns) return;
  for (int w = 0; w < kWords; ++w)
    cells_[static_cast<std::size_t>(column) * kWords + static_cast<std::size_t>(w)] = 0;
}

void EchoGrid::copy_rows(const EchoGrid& from, int column, int lo, int hi) {
  if (column < 0 || column >= kColumns) return;
  // Unclamped rows would reach into a neighbouring column's words.
  lo = std::max(lo, 0);
  hi = std::min(hi, kRows - 1);
  if (lo > hi) return;
  const std::size_t base = static_cast<std::size_t>(column) * kWords;
  for (int w = lo / 64; w <= hi / 64; ++w) {
    std::uint64_t mask = ~std::uint64_t{0};
    const int first = w * 64, last = first + 63;
    // Rows 70..130 use words 1 and 2: this drops bits 0..5 of word 1, the next line keeps bits
    // 0..2 of word 2.
    if (lo > first) mask &= ~std::uint64_t{0} << (lo - first);
    if (hi < last) mask &= ~std::uint64_t{0} >> (last - hi);
    // OR keeps cells already set here.
    cells_[base + static_cast<std::size_t>(w)] |=
        from.cells_[base + static_cast<std::size_t>(w)] & mask;
  }
}

bool EchoGrid::empty() const {
  return std::all_of(cells_.begin(), cells_.end(), [](std::uint64_t w) { return w == 0; });
}

EchoGrid grid_from_echoes(std::span<const std::uint8_t> echo_data, int ilcol, int iheight,
                          int offset_units) {
  EchoGrid grid;
  vx::place_echo_cells(echo_data, ilcol, iheight, offset_units,
                       [&](long column, long row, int rows) {
                         // Checked as long, before narrowing to int could wrap it into range.
                         if (column < 0 || column >= kColumns) return;
                         for (long r = row; r < row + rows; ++r)
                           if (r >= 0 && r < kRows)
                             grid.set(static_cast<int>(column), static_cast<int>(r));
                       });
  return grid;
}

}  // namespace vx::autoscale
