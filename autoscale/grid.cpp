#include "grid.h"

#include <algorithm>
#include <cmath>

#include "dayfile.h"

namespace vx::autoscale {

double column_frequency(double column) {
  return std::exp2(column / kColumnsPerOctave);
}
double frequency_column(double mhz) {
  return kColumnsPerOctave * std::log2(mhz);
}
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

bool EchoGrid::empty() const {
  return std::all_of(cells_.begin(), cells_.end(), [](std::uint64_t w) { return w == 0; });
}

EchoGrid grid_from_echoes(std::span<const std::uint8_t> echo_data, int ilcol, int iheight,
                          int offset_units) {
  EchoGrid grid;
  if (iheight <= 0) return grid;
  // The display draws a height byte sh pixels tall and starts the stream
  // offset_units - (offset_units + 5) / 8 pixels above the frame's bottom; after
  // every byte or run, a position above the frame's top less 3 pixels goes on
  // at the bottom of the next column. The first byte is drawn before any such
  // wrap.
  const long sh = iheight < 38 ? 14 : 7;
  const long frame = static_cast<long>(iheight) * sh;
  const long start = offset_units - (offset_units + 5) / 8;
  const long cell_rows = sh / 7;
  const long limit = frame - 3;
  for_each_echo(echo_data, ilcol, iheight, [&](long column, int height_byte, int cell) {
    const long slot = (column - ilcol) * iheight + height_byte;
    const long position = start + sh * slot;
    long wraps = 0;
    if (slot > 0 && position > limit) wraps = (position - limit + frame - 1) / frame;
    const long x = ilcol - 1 + wraps;
    const long row = position - wraps * frame + cell * cell_rows;
    if (x < 0 || x >= kColumns || row < 0 || row >= kRows) return;
    for (long r = row; r < row + cell_rows && r < kRows; ++r)
      grid.set(static_cast<int>(x), static_cast<int>(r));
  });
  return grid;
}

}  // namespace vx::autoscale
