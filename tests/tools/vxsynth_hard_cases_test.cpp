// The hard cases of real recordings in vxsynth's pictures, read back through
// the suite's own echo decoder: what each does to the echoes, and the busy
// mix that spreads them over a month.
#include <gtest/gtest.h>

#include <cmath>

#include "synth_support.h"

namespace {

using namespace vx::synth;
using synthtest::Picture;

// A day of clean pictures with the given hard-case options, read back.
struct MadeDay {
  synthtest::Day day;
  std::vector<synthtest::IonogramTruth> truth;
};
MadeDay make(std::vector<std::string> options, const std::string& name = "JUN93.05") {
  vxtest::TempDir dir;
  options.insert(options.end(), {"--dir", dir.path(), "--truth", dir / "t.csv", name});
  const auto r = synthtest::vxsynth(options);
  EXPECT_EQ(r.status, 0) << r.err;
  return {synthtest::read_day(dir / name),
          synthtest::truth_by_ionogram(synthtest::read_truth(dir / "t.csv"))};
}

const std::vector<std::string> kHourlyClean = {"--clean", "--interval", "60"};
std::vector<std::string> hourly_clean_with(const char* option) {
  std::vector<std::string> options = kHourlyClean;
  options.emplace_back(option);
  return options;
}

// A fade-out: not one echo on the picture, and every parameter B.
TEST(Blackout, LeavesNoEchoAndEveryParameterB) {
  const MadeDay d = make(hourly_clean_with("--blackout"));
  ASSERT_EQ(d.day.ionos.size(), 24u);
  for (std::size_t k = 0; k < d.day.ionos.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(Picture(d.day.ionos[k]).count(), 0);
    for (const auto& [param, row] : d.truth[k]) {
      EXPECT_EQ(row.letter, "B") << param;
      EXPECT_EQ(row.scalable, 0) << param;
    }
  }
}

// A blanketing Es layer: the flat Es trace and its second hop from fmin to
// foEs, and nothing of the layers above it.
TEST(BlanketingEs, HidesEverythingAboveTheEsTrace) {
  const MadeDay d = make(hourly_clean_with("--blanketing-es"));
  for (std::size_t k = 0; k < d.day.ionos.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const Picture pic(d.day.ionos[k]);
    const auto& t = d.truth[k];
    ASSERT_EQ(t.at("foEs").scalable, 1);
    EXPECT_EQ(t.at("foF2").letter, "A");
    EXPECT_EQ(t.at("hF").letter, "A");
    EXPECT_NEAR(pic.highest_column(), column_of(t.at("foEs").number()), 1);
    EXPECT_NEAR(pic.lowest_column(), column_of(t.at("fmin").number()), 1);
    // Every echo is the Es trace (two cells thick) or its second hop.
    const int es_cell = pic.lowest(pic.lowest_column());
    for (int c = 1; c <= kLastColumn; ++c)
      for (int p = 0; p < pic.ncells(); ++p)
        if (pic.at(c, p)) {
          const bool first = p == es_cell || p == es_cell + 1;
          const bool second = std::abs(p - 2 * es_cell) <= 1;
          ASSERT_TRUE(first || second) << "column " << c << " cell " << p;
        }
  }
}

// Spread F: the clean picture with more echoes above the F trace, none in
// other columns, so foF2 and h'F stay where they were, now lettered F.
TEST(SpreadF, AddsEchoesAboveTheFTraceOnly) {
  const MadeDay plain = make(kHourlyClean);
  const MadeDay spread = make(hourly_clean_with("--spread-f"));
  ASSERT_EQ(plain.day.ionos.size(), spread.day.ionos.size());
  long added = 0;
  for (std::size_t k = 0; k < plain.day.ionos.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const Picture a(plain.day.ionos[k]), b(spread.day.ionos[k]);
    for (int c = 1; c <= kLastColumn; ++c) {
      for (int p = 0; p < a.ncells(); ++p) {
        ASSERT_LE(a.at(c, p), b.at(c, p)) << "an echo lost, column " << c;
        if (b.at(c, p) && !a.at(c, p)) {
          ++added;
          ASSERT_GE(a.lowest(c), 0) << "spread in a column without echoes, " << c;
          ASSERT_GT(p, a.lowest(c));
          // At most 150 km above an echo of the trace.
          int below = p;
          while (below > 0 && !a.at(c, below)) --below;
          ASSERT_LE(p - below, height_cell(150, a.iheight) + 1) << "column " << c;
        }
      }
    }
    EXPECT_EQ(b.highest_column(), a.highest_column());
    for (const char* param : {"foF2", "hF", "M3000"}) {
      EXPECT_EQ(spread.truth[k].at(param).value, plain.truth[k].at(param).value) << param;
      EXPECT_EQ(spread.truth[k].at(param).letter, "F") << param;
      EXPECT_EQ(spread.truth[k].at(param).scalable, 1) << param;
    }
  }
  EXPECT_GT(added, 24 * 100);
}

// Strong interference: a few bands of columns lit at every height, the rest
// of the picture as it was.
TEST(StrongInterference, LightsWholeColumnsAndNothingElse) {
  const MadeDay plain = make(kHourlyClean);
  const MadeDay jammed = make(hourly_clean_with("--strong-interference"));
  for (std::size_t k = 0; k < plain.day.ionos.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const Picture a(plain.day.ionos[k]), b(jammed.day.ionos[k]);
    int full = 0;
    for (int c = 1; c <= kLastColumn; ++c) {
      int lit = 0;
      for (int p = 0; p < b.ncells(); ++p) lit += b.at(c, p);
      if (lit == b.ncells()) {
        ++full;
        continue;
      }
      for (int p = 0; p < a.ncells(); ++p) ASSERT_EQ(a.at(c, p), b.at(c, p)) << "column " << c;
    }
    EXPECT_GE(full, 2);
    EXPECT_LE(full, 5 * 6);
  }
}

// F1 as a ledge has a cusp: h' shoots up just above foF1. As an inflection
// the trace climbs through foF1 smoothly, and foF1 is L, not scalable.
TEST(F1Inflection, TraceHasNoCuspAtFoF1) {
  for (const int hour : {9, 12, 15}) {
    SCOPED_TRACE(hour);
    const Layers ledge = layers_at({1993, 6, 5, hour, 0}, kDefaultSeed);
    ASSERT_GT(ledge.foF1, 0);
    Layers inflection = ledge;
    inflection.f1_inflection = true;
    const Profile p_ledge = profile_of(ledge), p_inflection = profile_of(inflection);
    // Steepest rise of h' between two frequencies 1 % apart around foF1.
    auto steepest = [&](const Profile& p) {
      double most = 0;
      for (double f = 0.9 * ledge.foF1; f < 1.1 * ledge.foF1; f *= 1.002) {
        const auto h0 = virtual_height(p, f), h1 = virtual_height(p, f * 1.01);
        if (h0 && h1) most = std::max(most, *h1 - *h0);
      }
      return most;
    };
    EXPECT_GT(steepest(p_ledge), 60.0);
    EXPECT_LT(steepest(p_inflection), 25.0);
    // The F region's profile rises all the way from the F1 heights to the F2 peak.
    for (double h = ledge.hmF1 - 20; h < ledge.hmF2; h += 1) {
      const auto i = static_cast<std::size_t>((h - p_inflection.h0) / p_inflection.dh);
      ASSERT_GT(p_inflection.fn2[i + 1], p_inflection.fn2[i]) << h << " km";
    }
    const Truth t = truth_of(sweep_of(inflection));
    EXPECT_FALSE(t[static_cast<std::size_t>(Parameter::foF1)].scalable);
    EXPECT_EQ(t[static_cast<std::size_t>(Parameter::foF1)].letter, 'L');
    EXPECT_TRUE(truth_of(sweep_of(ledge))[static_cast<std::size_t>(Parameter::foF1)].scalable);
  }
}

// On the picture: the ledge's cusp is a column whose ordinary echoes run up
// a long way; with the inflection no column between the E cusp and the F2
// cusp holds such a run.
TEST(F1Inflection, PictureHasNoTallColumnAtFoF1) {
  Parts ordinary_only;
  ordinary_only.extraordinary = ordinary_only.second_hop = ordinary_only.sporadic = false;
  ordinary_only.noise = ordinary_only.interference = false;
  for (const int hour : {9, 12, 15}) {
    SCOPED_TRACE(hour);
    Layers layers = layers_at({1993, 6, 5, hour, 0}, kDefaultSeed);
    auto tallest_run = [&](const Layers& l) {
      const Picture pic(make_ionogram(sweep_of(l), 64, ordinary_only, 3), 1, 64);
      int tallest = 0;
      for (int c = column_of(l.foE) + 3; c < column_of(0.95 * l.foF2); ++c) {
        int cells = 0;
        for (int p = 0; p < pic.ncells(); ++p) cells += pic.at(c, p);
        tallest = std::max(tallest, cells);
      }
      return tallest;
    };
    const int ledge = tallest_run(layers);
    layers.f1_inflection = true;
    const int inflection = tallest_run(layers);
    EXPECT_GT(ledge, height_cell(100, 64)) << "the ledge's cusp";
    EXPECT_LT(inflection, height_cell(25, 64)) << "no cusp";
  }
}

// The busy mix: the same bytes every time, the ordinary day's bytes nowhere,
// and over a month spread F nights, fade-outs and F1 inflections on some days
// and not on others.
TEST(BusyMix, IsSeededAndComesInDaysAndEpisodes) {
  vxtest::TempDir a, b;
  for (const auto* dir : {&a, &b})
    ASSERT_EQ(synthtest::vxsynth({"--dir", dir->path(), "--busy", "--days", "12", "--truth",
                                  *dir / "t.csv", "JUN93"})
                  .status,
              0);
  EXPECT_EQ(vxtest::read_text(a / "t.csv"), vxtest::read_text(b / "t.csv"));
  EXPECT_EQ(vxtest::read_file(a / "JUN93.07"), vxtest::read_file(b / "JUN93.07"));
  const auto truth = synthtest::truth_by_ionogram(synthtest::read_truth(a / "t.csv"));
  ASSERT_EQ(truth.size(), 12u * 96);
  int spread_days = 0, fadeout_days = 0, inflection_days = 0;
  for (int day = 0; day < 12; ++day) {
    int spread = 0, fadeout = 0, inflection = 0, run = 0, longest_fadeout = 0;
    for (int k = 0; k < 96; ++k) {
      const auto& t = truth[static_cast<std::size_t>(day * 96 + k)];
      spread += t.at("foF2").letter == "F";
      inflection += t.at("foF1").letter == "L";
      const bool out = t.at("fmin").letter == "B";
      fadeout += out;
      run = out ? run + 1 : 0;
      longest_fadeout = std::max(longest_fadeout, run);
    }
    // A fade-out is one episode of half an hour to an hour and a quarter.
    if (fadeout > 0) {
      EXPECT_EQ(longest_fadeout, fadeout) << "day " << day + 1;
      EXPECT_LE(fadeout, 5) << "day " << day + 1;
    }
    spread_days += spread > 0;
    fadeout_days += fadeout > 0;
    inflection_days += inflection > 0;
  }
  for (const int days : {spread_days, fadeout_days, inflection_days}) {
    EXPECT_GE(days, 2);
    EXPECT_LE(days, 11);
  }
}

// --busy-days puts the mix on those days of a month and leaves the others as
// an ordinary run makes them.
TEST(BusyMix, OnChosenDaysLeavesTheOthersAlone) {
  vxtest::TempDir plain, mixed;
  ASSERT_EQ(
      synthtest::vxsynth({"--dir", plain.path(), "--days", "4", "--count", "24", "JUN93"}).status,
      0);
  ASSERT_EQ(synthtest::vxsynth({"--dir", mixed.path(), "--days", "4", "--count", "24",
                                "--busy-days", "2,4", "JUN93"})
                .status,
            0);
  for (const char* name : {"JUN93.01", "JUN93.03"})
    EXPECT_EQ(vxtest::read_file(plain / name), vxtest::read_file(mixed / name)) << name;
  for (const char* name : {"JUN93.02", "JUN93.04"})
    EXPECT_NE(vxtest::read_file(plain / name), vxtest::read_file(mixed / name)) << name;
}

}  // namespace
