// The truth table vxsynth writes beside its day files: a row for each
// parameter of each ionogram, the value an operator could scale off the
// picture, the URSI descriptive letter and whether anything can be scaled.
#include <gtest/gtest.h>

#include <cmath>

#include "synth_support.h"

namespace {

using namespace vx::synth;

const TruthValue& truth_at(const Truth& truth, Parameter p) {
  return truth[static_cast<std::size_t>(p)];
}

// A tiny day, midnight and noon: the rows byte for byte. At midnight there is
// no E or F1 layer and no Es (G); at noon every layer is there. After the
// eight standard rows of each ionogram come h'Es and the profile's hmF2,
// ymF2 (twice the F2 layer's scale height of 40 km) and hmE.
TEST(TruthTable, RowsOfATinyDayByteForByte) {
  vxtest::TempDir dir;
  const auto r = synthtest::vxsynth({"--dir", dir.path(), "--clean", "--interval", "720", "--count",
                                     "2", "--truth", dir / "t.csv", "JUN93.05"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vxtest::read_text(dir / "t.csv"),
            "file,inum,day,hour,minute,param,value,dl,scalable\n"
            "JUN93.05,1,5,0,0,foE,,G,0\n"
            "JUN93.05,1,5,0,0,foF1,,G,0\n"
            "JUN93.05,1,5,0,0,foF2,3.250,,1\n"
            "JUN93.05,1,5,0,0,fmin,1.037,,1\n"
            "JUN93.05,1,5,0,0,foEs,,G,0\n"
            "JUN93.05,1,5,0,0,hE,,G,0\n"
            "JUN93.05,1,5,0,0,hF,265.8,,1\n"
            "JUN93.05,1,5,0,0,M3000,2.688,,1\n"
            "JUN93.05,1,5,0,0,hEs,,G,0\n"
            "JUN93.05,1,5,0,0,hmF2,332.0,,1\n"
            "JUN93.05,1,5,0,0,ymF2,80.0,,1\n"
            "JUN93.05,1,5,0,0,hmE,,G,0\n"
            "JUN93.05,2,5,12,0,foE,3.284,,1\n"
            "JUN93.05,2,5,12,0,foF1,4.590,,1\n"
            "JUN93.05,2,5,12,0,foF2,8.766,,1\n"
            "JUN93.05,2,5,12,0,fmin,1.932,,1\n"
            "JUN93.05,2,5,12,0,foEs,,G,0\n"
            "JUN93.05,2,5,12,0,hE,106.7,,1\n"
            "JUN93.05,2,5,12,0,hF,218.3,,1\n"
            "JUN93.05,2,5,12,0,M3000,2.837,,1\n"
            "JUN93.05,2,5,12,0,hEs,,G,0\n"
            "JUN93.05,2,5,12,0,hmF2,287.0,,1\n"
            "JUN93.05,2,5,12,0,ymF2,80.0,,1\n"
            "JUN93.05,2,5,12,0,hmE,115.0,,1\n");
}

// The same tiny day under a blanketing Es layer: only fmin, foEs and h'Es are
// left.
TEST(TruthTable, BlanketingEsLeavesOnlyFminAndFoEs) {
  vxtest::TempDir dir;
  const auto r =
      synthtest::vxsynth({"--dir", dir.path(), "--clean", "--blanketing-es", "--interval", "720",
                          "--count", "2", "--truth", dir / "t.csv", "JUN93.05"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vxtest::read_text(dir / "t.csv"),
            "file,inum,day,hour,minute,param,value,dl,scalable\n"
            "JUN93.05,1,5,0,0,foE,,G,0\n"
            "JUN93.05,1,5,0,0,foF1,,G,0\n"
            "JUN93.05,1,5,0,0,foF2,,A,0\n"
            "JUN93.05,1,5,0,0,fmin,1.037,,1\n"
            "JUN93.05,1,5,0,0,foEs,5.207,,1\n"
            "JUN93.05,1,5,0,0,hE,,G,0\n"
            "JUN93.05,1,5,0,0,hF,,A,0\n"
            "JUN93.05,1,5,0,0,M3000,,A,0\n"
            "JUN93.05,1,5,0,0,hEs,107.3,,1\n"
            "JUN93.05,1,5,0,0,hmF2,,A,0\n"
            "JUN93.05,1,5,0,0,ymF2,,A,0\n"
            "JUN93.05,1,5,0,0,hmE,,G,0\n"
            "JUN93.05,2,5,12,0,foE,,A,0\n"
            "JUN93.05,2,5,12,0,foF1,,A,0\n"
            "JUN93.05,2,5,12,0,foF2,,A,0\n"
            "JUN93.05,2,5,12,0,fmin,1.932,,1\n"
            "JUN93.05,2,5,12,0,foEs,10.949,,1\n"
            "JUN93.05,2,5,12,0,hE,,A,0\n"
            "JUN93.05,2,5,12,0,hF,,A,0\n"
            "JUN93.05,2,5,12,0,M3000,,A,0\n"
            "JUN93.05,2,5,12,0,hEs,109.0,,1\n"
            "JUN93.05,2,5,12,0,hmF2,,A,0\n"
            "JUN93.05,2,5,12,0,ymF2,,A,0\n"
            "JUN93.05,2,5,12,0,hmE,,A,0\n");
}

// The values are the model's own: the layers' peaks, the absorption limit,
// the lowest virtual heights of the sweep.
TEST(TruthOf, GivesTheModelsValuesOnAnOrdinarySweep) {
  for (const int hour : {0, 6, 9, 12, 15, 21}) {
    SCOPED_TRACE(hour);
    const Sweep s = sweep_of(layers_at({1993, 6, 5, hour, 0}, kDefaultSeed));
    const Layers& L = s.layers;
    const Truth t = truth_of(s);
    EXPECT_EQ(truth_at(t, Parameter::foF2).value, L.foF2);
    EXPECT_EQ(truth_at(t, Parameter::fmin).value, L.fmin);
    EXPECT_EQ(truth_at(t, Parameter::hF).value, s.hF);
    EXPECT_EQ(truth_at(t, Parameter::foE).scalable, L.foE > 0);
    EXPECT_EQ(truth_at(t, Parameter::foE).value, L.foE);
    EXPECT_EQ(truth_at(t, Parameter::hE).value, s.hE);
    EXPECT_EQ(truth_at(t, Parameter::foF1).value, L.foF1);
    EXPECT_EQ(truth_at(t, Parameter::foEs).value, L.es ? L.fEs : 0);
    for (const TruthValue& v : t) EXPECT_EQ(v.scalable, v.letter == 0);
  }
}

// hmF2, ymF2 and hmE from their definitions on the profile itself: the
// heights of the profile's F2 and E maxima, and the semi-thickness of the
// parabola with the profile's curvature at the F2 peak, sqrt(2 Nm / |N''|),
// here from second differences of the 1 km profile.
TEST(TruthOf, ProfileParametersFollowTheirDefinitions) {
  for (const int hour : {0, 9, 12, 15}) {
    SCOPED_TRACE(hour);
    const Sweep s = sweep_of(layers_at({1993, 6, 5, hour, 0}, kDefaultSeed));
    const Profile p = profile_of(s.layers);
    const Truth t = truth_of(s);
    const auto height_of = [&](std::size_t i) { return p.h0 + static_cast<double>(i) * p.dh; };
    std::size_t top = 0;
    for (std::size_t i = 1; i + 1 < p.fn2.size(); ++i)
      if (p.fn2[i] > p.fn2[top]) top = i;
    EXPECT_EQ(truth_at(t, Parameter::hmF2).value, height_of(top));
    const double curvature = (p.fn2[top + 1] - 2 * p.fn2[top] + p.fn2[top - 1]) / (p.dh * p.dh);
    EXPECT_NEAR(truth_at(t, Parameter::ymF2).value, std::sqrt(2 * p.fn2[top] / -curvature), 0.1);
    EXPECT_EQ(truth_at(t, Parameter::hmE).scalable, s.layers.foE > 0);
    if (s.layers.foE > 0) {
      // The E maximum: the highest point below 150 km.
      std::size_t e_top = 0;
      for (std::size_t i = 1; height_of(i) < 150; ++i)
        if (p.fn2[i] > p.fn2[e_top]) e_top = i;
      EXPECT_EQ(truth_at(t, Parameter::hmE).value, height_of(e_top));
    }
  }
}

// M(3000)F2: sec(phi) over 3000 km on the curved Earth, worked by hand for
// h' = 300 km: theta = 1500 / 6371 = 0.2354426 rad, d^2 = 6371^2 + 6671^2 -
// 2 * 6371 * 6671 * cos(theta) gives d = 1560.4762 km, sin(phi) = 6371 *
// sin(theta) / d = 0.9523889, sec(phi) = 3.2799155. At 100 km 5.4812486, at
// 500 km 2.4159253 (a flat Earth would give 5.10 at 300 km: the curvature
// matters).
TEST(Muf3000, SecantFollowsTheHandComputation) {
  EXPECT_NEAR(secant_3000(300), 3.2799155, 1e-6);
  EXPECT_NEAR(secant_3000(100), 5.4812486, 1e-6);
  EXPECT_NEAR(secant_3000(500), 2.4159253, 1e-6);
}

// MUF(3000)F2 is the largest f sec(phi) over the ordinary F2 trace on the
// picture; M3000 is it over foF2.
TEST(Muf3000, IsTheLargestMufOfTheF2TraceOverFoF2) {
  for (const int hour : {0, 4, 8, 12, 16, 20}) {
    SCOPED_TRACE(hour);
    const Sweep s = sweep_of(layers_at({1993, 6, 5, hour, 30}, kDefaultSeed));
    const Layers& L = s.layers;
    double muf = 0, f_at = 0, h_at = 0;
    for (int c = kFirstColumn; c <= kLastColumn; ++c)
      for (int j = 0; j < kSamples; ++j) {
        const Echo& e = s.o[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)];
        const double f = sample_frequency(c, j);
        if (e.h < 0 || e.e || f <= L.foF1 || e.h >= kAxisKm) continue;
        // The definition, written out: law of cosines, then the law of sines.
        const double R = 6371, theta = 1500 / R, rh = R + e.h;
        const double d = std::sqrt(R * R + rh * rh - 2 * R * rh * std::cos(theta));
        const double sin_phi = R * std::sin(theta) / d;
        const double candidate = f / std::sqrt(1 - sin_phi * sin_phi);
        if (candidate > muf) muf = candidate, f_at = f, h_at = e.h;
      }
    ASSERT_GT(muf, 0);
    EXPECT_NEAR(s.muf3000, muf, 1e-9);
    const Truth t = truth_of(s);
    EXPECT_NEAR(truth_at(t, Parameter::M3000).value, muf / L.foF2, 1e-12);
    // Near the top of the trace, where h' has begun to rise, not at its foot.
    EXPECT_GT(f_at, 0.8 * L.foF2);
    EXPECT_GT(h_at, s.hF + 20);
    EXPECT_GT(muf / L.foF2, 2.3);
    EXPECT_LT(muf / L.foF2, 3.6);
  }
}

// The reasons for no value, case by case, on one daytime sweep.
TEST(TruthOf, LettersSayWhyNothingCanBeScaled) {
  const SweepTime noon{1993, 6, 5, 12, 0};
  const Layers day = layers_at(noon, kDefaultSeed);
  ASSERT_GT(day.foE, 0);
  ASSERT_GT(day.foF1, 0);
  struct Case {
    const char* name;
    void (*change)(Layers&);
    Parameter parameter;
    bool scalable;
    char letter;
  };
  const Case cases[] = {
      {"fade-out", [](Layers& l) { l.blackout = true; }, Parameter::fmin, false, 'B'},
      {"fade-out foF2", [](Layers& l) { l.blackout = true; }, Parameter::foF2, false, 'B'},
      {"fade-out M3000", [](Layers& l) { l.blackout = true; }, Parameter::M3000, false, 'B'},
      {"blanketing foE", [](Layers& l) { l.es = l.blanketing = true, l.fEs = 12; }, Parameter::foE,
       false, 'A'},
      {"blanketing hF", [](Layers& l) { l.es = l.blanketing = true, l.fEs = 12; }, Parameter::hF,
       false, 'A'},
      {"blanketing foEs", [](Layers& l) { l.es = l.blanketing = true, l.fEs = 12; },
       Parameter::foEs, true, 0},
      {"inflection", [](Layers& l) { l.f1_inflection = true; }, Parameter::foF1, false, 'L'},
      {"inflection leaves foF2", [](Layers& l) { l.f1_inflection = true; }, Parameter::foF2, true,
       0},
      {"spread foF2", [](Layers& l) { l.spread_km = 80; }, Parameter::foF2, true, 'F'},
      {"spread hF", [](Layers& l) { l.spread_km = 80; }, Parameter::hF, true, 'F'},
      {"spread M3000", [](Layers& l) { l.spread_km = 80; }, Parameter::M3000, true, 'F'},
      {"spread leaves foE", [](Layers& l) { l.spread_km = 80; }, Parameter::foE, true, 0},
      {"jammed foF2",
       [](Layers& l) {
         l.jammed = {{column_of(l.foF2) - 1, column_of(l.foF2) + 2}};
       },
       Parameter::foF2, false, 'S'},
      {"jammed foF2 takes M3000",
       [](Layers& l) {
         l.jammed = {{column_of(l.foF2) - 1, column_of(l.foF2) + 2}};
       },
       Parameter::M3000, false, 'S'},
      {"jammed elsewhere",
       [](Layers& l) {
         l.jammed = {{500, 505}};
       },
       Parameter::foF2, true, 0},
      {"E absent", [](Layers& l) { l.foE = 0; }, Parameter::foE, false, 'G'},
      {"E absorbed", [](Layers& l) { l.foE = 0, l.e_absorbed = true; }, Parameter::hE, false, 'B'},
      {"F1 absent", [](Layers& l) { l.foF1 = 0; }, Parameter::foF1, false, 'G'},
      {"below the sweep", [](Layers& l) { l.fmin = 0.9; }, Parameter::fmin, false, 'E'},
      {"above the sweep", [](Layers& l) { l.fEs = 23, l.es = true; }, Parameter::foEs, false, 'D'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layers layers = day;
    c.change(layers);
    const TruthValue v = truth_at(truth_of(sweep_of(layers)), c.parameter);
    EXPECT_EQ(v.scalable, c.scalable);
    EXPECT_EQ(v.letter, c.letter);
    if (!v.scalable) {
      EXPECT_EQ(v.value, 0);
    }
  }
}

// Over a busy month every letter of the hard cases turns up, a value is
// written exactly when it is scalable, and the values lie in the sweep.
TEST(TruthTable, BusyMonthHasEveryLetterAndValuesOnlyWhereScalable) {
  vxtest::TempDir dir;
  const auto r = synthtest::vxsynth({"--dir", dir.path(), "--busy", "--interval", "30", "--days",
                                     "10", "--truth", dir / "t.csv", "JUN93"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = synthtest::read_truth(dir / "t.csv");
  ASSERT_EQ(rows.size(), 10u * 48 * kParameters);
  std::map<std::string, int> letters;
  for (const auto& row : rows) {
    ++letters[row.param + ":" + row.letter];
    EXPECT_EQ(row.value.empty(), row.scalable == 0) << row.param;
    const bool frequency = row.param != "hE" && row.param != "hF" && row.param != "M3000" &&
                           row.param != "hEs" && row.param != "hmF2" && row.param != "ymF2" &&
                           row.param != "hmE";
    if (row.scalable == 1 && frequency) {
      EXPECT_GE(row.number(), lowest_sounder_frequency());
      EXPECT_LE(row.number(), highest_sounder_frequency());
    }
  }
  for (const char* seen : {"foF2:A", "foF2:B", "foF2:F", "foF1:L", "foF1:G", "foE:G", "hF:F",
                           "M3000:A", "foF2:", "foF1:", "foEs:"})
    EXPECT_GT(letters[seen], 0) << seen;
  EXPECT_EQ(letters["foF2:L"], 0);
}

}  // namespace
