// The ionosphere model of vxsynth: group-path integral, diurnal variation, and
// the run-length coding of its pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "synth_support.h"

namespace {

using namespace vx::synth;

// A profile made by hand: fN^2 = fn2(h) on the model's grid.
template <class F>
Profile profile(F fn2) {
  Profile p;
  for (double h = p.h0; h <= kAxisKm; h += p.dh) p.fn2.push_back(fn2(h));
  return p;
}

// With fN^2 rising linearly from h0, the group path to the reflection point is
// twice the true distance: h' = h0 + 2 (hr - h0).
TEST(VirtualHeight, LinearProfileGivesTwiceTheTrueDepth) {
  const double a = 0.05;  // MHz^2 per km
  const Profile p = profile([&](double h) { return a * (h - 60); });
  for (const double f : {0.5, 1.0, 2.0, 3.3, 4.5}) {
    const double hr = 60 + f * f / a;
    ASSERT_TRUE(virtual_height(p, f).has_value()) << f;
    EXPECT_NEAR(*virtual_height(p, f), 60 + 2 * (hr - 60), 1e-6) << f;
  }
}

// A parabolic layer of critical frequency fc, peak hm and half-thickness ym,
// with nothing below it, has h'(f) = hb + (ym / 2) (f / fc) ln((fc + f) / (fc - f)),
// hb = hm - ym: the trace starts at the layer's base and rises without bound
// towards fc.
TEST(VirtualHeight, ParabolicLayerFollowsItsClosedForm) {
  const double fc = 6.0, hm = 300, ym = 100, hb = hm - ym;
  const Profile p = profile([&](double h) {
    const double z = (h - hm) / ym;
    return std::abs(z) < 1 ? fc * fc * (1 - z * z) : 0.0;
  });
  struct Case {
    double ratio;
    double tolerance_km;  // the 1 km grid, coarser near the peak
  };
  for (const Case c : {Case{0.2, 0.2}, Case{0.5, 0.3}, Case{0.8, 0.5}, Case{0.95, 1.5}}) {
    const double f = c.ratio * fc;
    const double exact = hb + ym / 2 * (f / fc) * std::log((fc + f) / (fc - f));
    ASSERT_TRUE(virtual_height(p, f).has_value()) << f;
    EXPECT_NEAR(*virtual_height(p, f), exact, c.tolerance_km) << f;
  }
  EXPECT_FALSE(virtual_height(p, fc * 1.001).has_value()) << "a wave above fc escapes";
}

// The traces rise steeply at the critical frequency: the cusp.
TEST(VirtualHeight, RisesSteeplyAtTheCriticalFrequency) {
  Layers L;
  L.foF2 = 8.0;
  L.hmF2 = 300;
  const Profile p = profile_of(L);
  // Kilometres of virtual height per MHz, far from and near to foF2.
  const double far =
      (*virtual_height(p, 0.7 * L.foF2) - *virtual_height(p, 0.6 * L.foF2)) / (0.1 * L.foF2);
  const double near =
      (*virtual_height(p, 0.995 * L.foF2) - *virtual_height(p, 0.985 * L.foF2)) / (0.01 * L.foF2);
  EXPECT_GT(near, 5 * far);
  EXPECT_GT(*virtual_height(p, 0.995 * L.foF2), L.hmF2);
}

// The diurnal variation asked of the model, over many days and seeds: foF2
// low at night (2-4 MHz) and high at noon (8-11 MHz), foE about 3-3.5 MHz at
// noon and gone at night, F1 only by day, fmin about 1 MHz at night and
// 1.5-2 MHz at noon.
TEST(Layers, VaryThroughTheDayAsAnIonosphereDoes) {
  struct Case {
    int hour;
    double foF2_lo, foF2_hi;
    double foE_lo, foE_hi;  // 0, 0: no E layer
    bool f1;
    double fmin_lo, fmin_hi;
  };
  const Case cases[] = {
      {0, 2.0, 4.0, 0, 0, false, 0.9, 1.1},      {2, 2.0, 4.0, 0, 0, false, 0.9, 1.1},
      {22, 2.0, 4.0, 0, 0, false, 0.9, 1.1},     {12, 8.0, 11.0, 3.0, 3.5, true, 1.5, 2.0},
      {13, 8.0, 11.0, 3.0, 3.5, true, 1.5, 2.0},
  };
  for (const Case& c : cases) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      const Layers L = layers_at({1993, 6, static_cast<int>(seed), c.hour, 0}, seed);
      SCOPED_TRACE(testing::Message() << "hour " << c.hour << " seed " << seed);
      EXPECT_GE(L.foF2, c.foF2_lo);
      EXPECT_LE(L.foF2, c.foF2_hi);
      EXPECT_GE(L.foE, c.foE_lo);
      EXPECT_LE(L.foE, c.foE_hi);
      EXPECT_EQ(L.foF1 > 0, c.f1);
      if (c.f1) {
        EXPECT_GT(L.foF1, L.foE);
        EXPECT_LT(L.foF1, L.foF2);
      }
      EXPECT_GE(L.fmin, c.fmin_lo);
      EXPECT_LE(L.fmin, c.fmin_hi);
    }
  }
}

// A sweep's true heights come out where an ionogram shows them: h'E about
// 100-110 km by day, h'F above the E layer, higher at night than at noon.
TEST(Sweep, TrueHeightsArePlausible) {
  const Sweep noon = sweep_of(layers_at({1993, 6, 5, 12, 0}, kDefaultSeed));
  const Sweep night = sweep_of(layers_at({1993, 6, 5, 1, 0}, kDefaultSeed));
  EXPECT_GT(noon.hE, 95);
  EXPECT_LT(noon.hE, 115);
  EXPECT_GT(noon.hF, 160);
  EXPECT_LT(noon.hF, 260);
  EXPECT_EQ(night.hE, 0);
  EXPECT_GT(night.hF, noon.hF);
  EXPECT_LT(night.hF, 350);
}

// ---------------------------------------------------------------------------
// Run-length coding, read back by the suite's decoder.

struct Events {
  std::vector<std::pair<std::uint32_t, std::uint8_t>> slots;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> runs;
  void slot(std::uint32_t s, std::uint8_t b) { slots.emplace_back(s, b); }
  void skip(std::uint32_t s, std::uint8_t n) { runs.emplace_back(s, n); }
};

void expect_codes(const Ionogram& ion) {
  const std::vector<std::uint8_t> coded = encode_echoes(ion);
  ASSERT_EQ(coded.size() % 16, 0u);
  ASSERT_GE(coded.size(), 16u);
  Events ev;
  ASSERT_EQ(vx::decode_echoes(coded, ev), vx::EchoEnd::marker);

  // Every slot with echoes comes back with its byte, bit 0 clear; every other
  // slot before the last echo lies in a run.
  std::size_t filled = 0;
  for (std::size_t s = 0; s < ion.slots.size(); ++s) filled += ion.slots[s] != 0;
  ASSERT_EQ(ev.slots.size(), filled);
  for (const auto& [s, b] : ev.slots) {
    EXPECT_EQ(b, ion.slots[s]) << "slot " << s;
    EXPECT_EQ(b & 1, 0) << "slot " << s;
  }
  // Runs are as long as they can be: a run short of 255 is never followed
  // directly by another run.
  for (std::size_t i = 0; i + 1 < ev.runs.size(); ++i) {
    const auto [s, n] = ev.runs[i];
    if (ev.runs[i + 1].first == s + n) {
      EXPECT_EQ(n, 255) << "run at slot " << s;
    }
  }
  // The marker ends the data in the last block; the rest of it is zeros.
  const std::size_t marker = ev.slots.size() + 2 * ev.runs.size();
  EXPECT_GE(marker + 2, coded.size() - 15);
  for (std::size_t i = marker; i < coded.size(); ++i) EXPECT_EQ(coded[i], 0) << i;
}

TEST(EncodeEchoes, CodesEveryPictureSoTheDecoderGetsItBack) {
  for (const int h : {64, 32}) {
    SCOPED_TRACE(h);
    Ionogram empty(h);
    expect_codes(empty);
    EXPECT_EQ(encode_echoes(empty), std::vector<std::uint8_t>(16, 0)) << "0 0 and padding";

    Ionogram ends(h);  // first and last cell of the picture
    ends.set(1, 0);
    ends.set(kLastColumn, ends.cells() - 1);
    expect_codes(ends);

    Ionogram full(h);
    for (int c = 1; c <= kLastColumn; ++c)
      for (int p = 0; p < full.cells(); ++p) full.set(c, p);
    expect_codes(full);
    for (const std::uint8_t b : full.slots) EXPECT_EQ(b, 0xFE);

    for (const int gap : {254, 255, 256, 510, 511}) {  // runs of exactly and just past 255
      Ionogram g(h);
      g.set(1, 0);
      g.set(1 + (gap + 1) / h, ((gap + 1) % h) * 7);
      expect_codes(g);
    }

    vx::synth::Rng rng(7);
    for (int k = 0; k < 20; ++k) {
      Ionogram r(h);
      const int n = rng.below(3000);
      for (int i = 0; i < n; ++i) r.set(1 + rng.below(kColumns), rng.below(r.cells()));
      expect_codes(r);
    }
  }
}

// A cell lands in height byte p / 7 at bit 7 - p % 7, as the decoder reads it,
// and heights map onto the 800 km axis: 100 km is cell 56 of a full column
// and cell 28 of a half-height one.
TEST(Ionogram, CellsSitWhereTheDecoderFindsThem) {
  for (const int h : {64, 32}) {
    for (const int p : {0, 6, 7, 100, cells_of(h) - 1}) {
      Ionogram ion(h);
      ion.set(300, p);
      const std::vector<std::uint8_t> coded = encode_echoes(ion);
      const synthtest::Picture pic(coded, 1, h);
      EXPECT_EQ(pic.count(), 1);
      EXPECT_TRUE(pic.at(300, p)) << h << " " << p;
    }
  }
  EXPECT_EQ(height_cell(100, 64), 56);
  EXPECT_EQ(height_cell(100, 32), 28);
  EXPECT_EQ(column_of(1.0), 1);
  EXPECT_NEAR(column_frequency(65), 1.41, 0.005);
  EXPECT_NEAR(column_frequency(577), 22.6, 0.05);
  EXPECT_EQ(column_of(22.6), 577);
}

}  // namespace
