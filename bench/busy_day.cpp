#include "busy_day.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "dayfile.h"

namespace vxbench {
namespace {

constexpr int kColumns = 577;  // 1 MHz to 22.6 MHz, 128 columns to the octave
constexpr int kHeight = 64;    // height bytes a column, 12.5 km each

// Sets the echo cell of virtual height h (km) in a column of height bytes.
void echo_at(std::vector<std::uint8_t>& column, double h) {
  if (h < 0) return;
  const double cell = h / 12.5 * 7.0;  // 7 cells to a height byte
  const int c = static_cast<int>(cell);
  const int slot = c / 7;
  if (slot >= kHeight) return;
  column[static_cast<std::size_t>(slot)] |= static_cast<std::uint8_t>(0x80 >> (c % 7));
}

// Run-length coding of one ionogram's slots: nonzero bytes as they are, runs of
// empty slots as 0 n, the end marker 0 0, padded to whole blocks.
std::vector<std::uint8_t> code(const std::vector<std::uint8_t>& slots) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < slots.size()) {
    if (slots[i] != 0) {
      out.push_back(slots[i++]);
      continue;
    }
    int run = 0;
    while (i < slots.size() && slots[i] == 0 && run < 255) {
      ++run;
      ++i;
    }
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(run));
  }
  out.push_back(0);
  out.push_back(0);
  out.resize((out.size() + 15) / 16 * 16, 0);
  return out;
}

}  // namespace

BusyDay make_busy_day(int ionograms, int interval_minutes, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  BusyDay day;
  day.ionograms = ionograms;

  vx::fhead fh;
  fh.fnum = static_cast<std::int16_t>(ionograms);
  fh.fsite = 1;
  fh.fyear = 1993;
  fh.fmonth = 6;
  fh.fday = 5;
  fh.fflags = 9;
  const vx::Record r = vx::encode(fh);
  day.bytes.assign(r.begin(), r.end());

  for (int k = 1; k <= ionograms; ++k) {
    const int minutes = (k - 1) * interval_minutes;
    const double hour = minutes / 60.0;
    // Sun elevation stand-in: 1 at noon, 0 at night.
    const double sun = std::max(0.0, std::cos((hour - 12.0) / 12.0 * M_PI * 1.1));
    const double foE = 0.6 + 3.0 * std::pow(sun, 0.25);
    const double foF = 4.0 + 5.0 * sun + 0.8 * std::sin(hour / 3.0);

    std::vector<std::uint8_t> slots(static_cast<std::size_t>(kColumns) * kHeight, 0);
    for (int c = 1; c <= kColumns; ++c) {
      std::vector<std::uint8_t> column(kHeight, 0);
      const double f = std::pow(2.0, (c - 1) / 128.0);
      if (f < foE) {
        const double h = 100.0 + 18.0 / std::sqrt(1.0 - (f / foE) * (f / foE) + 0.01);
        for (int t = 0; t < 3; ++t) echo_at(column, h + t * 1.8);
        echo_at(column, 2 * h);
      }
      if (f > foE * 1.05 && f < foF) {
        const double h = 210.0 + 70.0 / std::sqrt(1.0 - (f / foF) * (f / foF) + 0.005);
        for (int t = 0; t < 4; ++t) echo_at(column, h + t * 1.8);
        echo_at(column, 2 * h);
        echo_at(column, 2 * h + 1.8);
        // The extraordinary trace, half the gyrofrequency higher.
        const double fx = foF + 0.7;
        if (f > foE * 1.2 && f < fx)
          echo_at(column, 215.0 + 70.0 / std::sqrt(1.0 - (f / fx) * (f / fx) + 0.005));
      }
      // Noise, and now and then an interference column.
      const bool interference = u(rng) < 0.02;
      for (int b = 0; b < kHeight; ++b) {
        if (u(rng) < (interference ? 0.6 : 0.03))
          column[static_cast<std::size_t>(b)] |=
              static_cast<std::uint8_t>(0x80 >> static_cast<int>(u(rng) * 7));
      }
      for (int b = 0; b < kHeight; ++b)
        slots[static_cast<std::size_t>((c - 1) * kHeight + b)] =
            column[static_cast<std::size_t>(b)] & 0xFE;
    }
    const std::vector<std::uint8_t> data = code(slots);
    if (data.size() > 18000) throw std::runtime_error("busy ionogram beyond the echo buffer");
    day.echo_bytes += data.size();

    vx::ihead ih;
    ih.inum = static_cast<std::int16_t>(k);
    ih.ilcol = 1;
    ih.ircol = kColumns;
    ih.iheight = kHeight;
    ih.isize = static_cast<std::int16_t>(data.size() / 16);
    ih.imonth = 6;
    ih.iday = 5;
    ih.ihour = static_cast<std::uint8_t>(minutes / 60 % 24);
    ih.iminute = static_cast<std::uint8_t>(minutes % 60);
    ih.iflags = 9;
    const vx::Record h = vx::encode(ih);
    day.bytes.insert(day.bytes.end(), h.begin(), h.end());
    day.bytes.insert(day.bytes.end(), data.begin(), data.end());
  }
  return day;
}

std::string write_busy_day(const BusyDay& day) {
  char tmpl[] = "/tmp/vxbench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("no temporary directory");
  const std::string dir = tmpl;
  const std::string path = dir + "/JUN93.05";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  const bool ok = std::fwrite(day.bytes.data(), 1, day.bytes.size(), f) == day.bytes.size();
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
  return dir;
}

}  // namespace vxbench
