// A busy day for the benchmarks, made by vxsynth: 288 ionograms, one every 5
// minutes, with E and F traces, second hops, the extraordinary trace, sporadic
// E, much noise and interference (vxsynth --noisy).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxbench {

struct BusyDay {
  std::vector<std::uint8_t> bytes;  // the whole day file
  int ionograms = 0;
  std::size_t echo_bytes = 0;  // echo data of all ionograms, in whole blocks
};

// The busy day `day` of June 1993 (JUN93.05 by default).
BusyDay make_busy_day(int interval_minutes = 5, int day = 5);

// Writes the bytes as dir/name; exits with a message when it cannot.
void write_day(const std::string& dir, const std::string& name,
               const std::vector<std::uint8_t>& bytes);

// Writes the day file as DIR/JUN93.05 in a fresh temporary directory and
// returns the directory.
std::string write_busy_day(const BusyDay& day);

}  // namespace vxbench
