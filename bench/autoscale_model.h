// An ionosphere model of its own for measuring the autoscaler, independent of
// vxsynth: parabolic E, F1 and F2 layers whose plasma densities add, virtual
// heights from a numerical group-path integral, an extraordinary trace, hops,
// sporadic E that may blanket, spread F, absorption, gaps, speckle and
// interference, each drawn with its own thickness and chance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"

namespace vxmodel {

// Parameter order: foE, foF1, foF2, fmin, foEs, hE, hF, M3000, then h'Es and
// the profile's hmF2, ymF2 (the semi-thickness of the F2 peak) and hmE.
inline constexpr int kParams = 12;
inline constexpr const char* kParamNames[kParams] = {"foE", "foF1",  "foF2", "fmin", "foEs", "hE",
                                                     "hF",  "M3000", "hEs",  "hmF2", "ymF2", "hmE"};

struct Truth {
  // Value < 0: none. scalable: whether a scaler should give a value.
  double value[kParams] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool scalable[kParams] = {};
  char dl[kParams] = {};
};

struct Sweep {
  std::vector<std::uint8_t> echo_data;  // run-length coded, whole blocks
  Truth truth;
};

// One ionogram at hour (0..24) of a day; busy adds much noise, interference,
// spread F and blanketing.
Sweep make_sweep(double hour, int day, bool busy, std::uint64_t seed);

// Writes a month of day files (an ionogram every interval minutes) into dir as
// NAME.01 ..., with the truth in long form, each file whole or not at all.
// Nothing, or the file that could not be written.
std::optional<vx::FileError> write_month(const std::string& dir, const std::string& base, int days,
                                         int interval, bool busy, std::uint64_t seed,
                                         const std::string& truth_path);

}  // namespace vxmodel
