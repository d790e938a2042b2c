// A busy day for the benchmarks: 288 ionograms, one every 5 minutes, each with
// E and F traces (and their second hops) that follow the time of day, sporadic
// noise and a few interference columns, coded as the recorder codes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxbench {

struct BusyDay {
  std::vector<std::uint8_t> bytes;  // the whole day file
  int ionograms = 0;
  std::size_t echo_bytes = 0;  // coded echo data of all ionograms
};

BusyDay make_busy_day(int ionograms = 288, int interval_minutes = 5, unsigned seed = 1993);

// Writes the day file as DIR/JUN93.05 in a fresh temporary directory and
// returns the directory.
std::string write_busy_day(const BusyDay& day);

}  // namespace vxbench
