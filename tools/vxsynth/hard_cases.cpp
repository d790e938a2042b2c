// The hard cases of real recordings, laid over the ordinary ionosphere of a
// sweep: blanketing sporadic E, spread F, short-wave fade-outs, strong
// interference and an F1 layer that is only an inflection of the profile.
//
// Alone, each case is put on every sweep where it can happen. In the busy mix
// they come as they do at a mid-latitude station: spread F on some nights,
// a fade-out of half an hour to an hour and a quarter on some days, F1 as an
// inflection in the mornings and evenings of some days, and blanketing Es and
// strong interference on single sweeps.
#include <algorithm>
#include <cmath>

#include "synth.h"

namespace vx::synth {

namespace {

// Keys of the random streams of the hard cases, apart from the ordinary ones.
constexpr std::uint64_t kDayStream = 0x4841524444415953ull;    // "HARDDAYS"
constexpr std::uint64_t kSweepStream = 0x4841524453574550ull;  // "HARDSWEP"

// The frequency of the extraordinary echo that matches the ordinary one at fo:
// fx = fH / 2 + sqrt(fH^2 / 4 + fo^2).
double extraordinary_of(double fo) {
  return kGyroMHz / 2 + std::sqrt(kGyroMHz * kGyroMHz / 4 + fo * fo);
}

}  // namespace

void add_hard_cases(Layers& layers, const SweepTime& t, const HardCases& wanted,
                    std::uint64_t seed) {
  if (!wanted.any()) return;
  const std::uint64_t day_key = static_cast<std::uint64_t>(t.year) * 10000u +
                                static_cast<std::uint64_t>(t.month) * 100u +
                                static_cast<std::uint64_t>(t.day);
  const int minute_of_day = t.hour * 60 + t.minute;
  Rng day(mix(mix(seed, day_key), kDayStream));
  Rng sweep(mix(mix(seed, day_key), kSweepStream + static_cast<std::uint64_t>(minute_of_day)));

  bool blanketing = wanted.blanketing_es;
  bool spread = wanted.spread_f;
  bool blackout = wanted.blackout;
  bool jammed = wanted.strong_interference;
  bool inflection = wanted.f1_inflection;
  // Every draw is made whatever is asked for, so one case does not move another.
  const bool spread_night = day.chance(0.6);
  const bool fadeout_day = day.chance(0.5);
  const double fadeout_start = day.uniform(8 * 60, 16 * 60);
  const double fadeout_minutes = day.uniform(30, 75);
  const bool weak_f1_day = day.chance(0.5);
  const bool blanketing_here = sweep.chance(0.08);
  const bool jammed_here = sweep.chance(0.12);
  if (wanted.busy_mix) {
    spread = spread || (spread_night && layers.cos_zenith < -0.1);
    blackout = blackout || (fadeout_day && minute_of_day >= fadeout_start &&
                            minute_of_day < fadeout_start + fadeout_minutes);
    inflection = inflection || (weak_f1_day && layers.cos_zenith < 0.8);
    blanketing = blanketing || blanketing_here;
    jammed = jammed || jammed_here;
  }

  const double spread_km = sweep.uniform(40, 150);
  const double blanketing_margin = sweep.uniform(0.2, 1.5);
  const double blanketing_height = sweep.uniform(100, 110);
  if (spread) layers.spread_km = spread_km;
  layers.blackout = blackout;
  layers.f1_inflection = inflection && layers.foF1 > 0;
  if (blanketing) {
    // Dense enough to hide the F2 layer's extraordinary echoes as well.
    layers.es = true;
    layers.blanketing = true;
    layers.fEs = std::min(extraordinary_of(layers.foF2) + blanketing_margin,
                          highest_sounder_frequency() - 0.5);
    layers.hEs = blanketing_height;
  }
  if (jammed) {
    // Two to five broadcast bands, two to six columns wide.
    const int bands = 2 + sweep.below(4);
    for (int b = 0; b < bands; ++b) {
      const int width = 2 + sweep.below(5);
      const int first = kFirstColumn + sweep.below(kColumns - width);
      layers.jammed.push_back({first, first + width - 1});
    }
  }
}

}  // namespace vx::synth
