// Small ionograms drawn by hand for the autoscaler's tests: traces of
// parabolic layers, their extraordinary copies and hops, Es lines,
// interference columns, and the run-length coding of such a grid.
#pragma once

#include <cstdint>
#include <vector>

#include "grid.h"
#include "physics.h"
#include "profile.h"

namespace vxtest {

using vx::autoscale::EchoGrid;

struct ParabolicLayer {
  double fc = 6, hm = 300, ym = 80;
};

// The last picture column whose frequency lies below fc: where the ordinary
// trace of a layer of critical frequency fc ends.
inline int last_column_below(double fc) {
  int c = 0;
  while (vx::autoscale::column_frequency(c + 1) < fc) ++c;
  return c;
}

// The ordinary trace of the layer from `from_mhz` to its cusp, `thick` rows
// thick, h' scaled by `hops` (2 for the second hop); heights beyond the picture
// are left out.
inline void draw_ordinary(EchoGrid& g, const ParabolicLayer& l, double from_mhz, int thick,
                          double hops = 1) {
  using namespace vx::autoscale;
  for (int c = column_of(from_mhz); c < kColumns; ++c) {
    const double f = column_frequency(c);
    if (f >= l.fc) break;
    const double h = hops * parabolic_virtual_height(f, l.fc, l.hm, l.ym);
    if (h >= 790) continue;
    const int row = static_cast<int>(height_row(h));
    for (int r = row; r < row + thick; ++r) g.set(c, r);
  }
}

// The extraordinary copy: at fx the echo of the level where fo' = sqrt(fx (fx -
// fH)), a little higher (more group delay), one row thick.
inline void draw_extraordinary(EchoGrid& g, const ParabolicLayer& l, double gyro_mhz) {
  using namespace vx::autoscale;
  for (int c = 0; c < kColumns; ++c) {
    const double fo = ordinary_frequency(column_frequency(c), gyro_mhz);
    if (fo <= 1.2 || fo >= l.fc) continue;
    const double h = 1.03 * parabolic_virtual_height(fo, l.fc, l.hm, l.ym);
    if (h < 790) g.set(c, static_cast<int>(height_row(h)));
  }
}

// The F trace of a profile (its E layer's retardation included) from
// `from_mhz` to its cusp, `thick` rows thick, and its extraordinary copy one
// row thick at the height of the ordinary echo of the same level, 3 % higher.
inline void draw_profile_f(EchoGrid& g, const vx::autoscale::Profile& p, double from_mhz, int thick,
                           double gyro_mhz) {
  using namespace vx::autoscale;
  for (int c = column_of(from_mhz); c < kColumns; ++c) {
    const double h = p.group_height(column_frequency(c));
    if (h < 0) break;
    if (h >= 790) continue;
    const int row = static_cast<int>(height_row(h));
    for (int r = row; r < row + thick; ++r) g.set(c, r);
  }
  for (int c = 0; c < kColumns; ++c) {
    const double fo = ordinary_frequency(column_frequency(c), gyro_mhz);
    if (fo <= from_mhz) continue;
    const double h = p.group_height(fo);
    if (h < 0) break;
    if (1.03 * h < 790) g.set(c, static_cast<int>(height_row(1.03 * h)));
  }
}

// A flat trace (sporadic E) at `km`, two rows thick, over columns first..last.
inline void draw_flat(EchoGrid& g, double km, int first, int last) {
  const int row = static_cast<int>(vx::autoscale::height_row(km));
  for (int c = first; c <= last; ++c) {
    g.set(c, row);
    g.set(c, row + 1);
  }
}

// Run-length coded echo data of a grid, as a day file holds it with ilcol 1,
// 64 height bytes a column and no offset: picture column x is file column
// x + 1, row p is bit 7 - p % 7 of height byte p / 7.
inline std::vector<std::uint8_t> encode_grid(const EchoGrid& g) {
  using namespace vx::autoscale;
  std::vector<std::uint8_t> out;
  int empty = 0;
  for (int c = 0; c < 577; ++c)
    for (int slot = 0; slot < 64; ++slot) {
      std::uint8_t b = 0;
      for (int j = 0; j < 7; ++j)
        if (g.test(c, slot * 7 + j)) b = static_cast<std::uint8_t>(b | (0x80 >> j));
      if (b == 0) {
        ++empty;
        continue;
      }
      while (empty > 0) {
        const int n = empty > 255 ? 255 : empty;
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(n));
        empty -= n;
      }
      out.push_back(b);
    }
  out.push_back(0);
  out.push_back(0);
  out.resize((out.size() + 15) / 16 * 16, 0);
  return out;
}

}  // namespace vxtest
