// The accuracy scorer: its figures worked by hand on a tiny month, the
// forms it refuses, the threshold check that the accuracy test relies on
// (it must fail on a worse autoscaler), and the confidence plot.
#include "score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "file.h"
#include "support/png_read.h"
#include "support/tempdir.h"
#include "text.h"

namespace {

const char* const kTruthHeader = "file,inum,day,hour,minute,param,value,dl,scalable\n";
const char* const kCsvHeader = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";

// Ten ionograms: foF2 scalable on eight (6.0 MHz), not on two (A); hmF2 on
// the same eight (300 km).
std::string tiny_truth() {
  std::string t = kTruthHeader;
  for (int k = 1; k <= 10; ++k) {
    const bool scalable = k <= 8;
    t += vx::format("JUN93.01,%d,1,0,0,foF2,%s,%s,%d\n", k, scalable ? "6.000" : "",
                    scalable ? "" : "A", scalable ? 1 : 0);
    t += vx::format("JUN93.01,%d,1,0,0,hmF2,%s,%s,%d\n", k, scalable ? "300.0" : "",
                    scalable ? "" : "A", scalable ? 1 : 0);
  }
  return t;
}

// The autoscaler's answers: foF2 errors of +0.01 (1-4, confidence 0.9),
// +0.3 (5, 0.9), +0.7 (6, 0.5), none (7, 8), and a value on unscalable 9;
// hmF2 errors of 1, 2, 3, 4, 20 km with bands of +-5 km on 1-5.
std::string tiny_csv(double shift = 0) {
  std::string c = kCsvHeader;
  const double foF2[] = {6.01, 6.01, 6.01, 6.01, 6.3, 6.7, -1, -1, 5.0, -1};
  const double conf[] = {0.9, 0.9, 0.9, 0.9, 0.9, 0.5, 0, 0, 0.3, 0};
  const double hmF2[] = {301, 302, 303, 304, 320, -1, -1, -1, -1, -1};
  for (int k = 1; k <= 10; ++k) {
    const double v = foF2[k - 1];
    c += vx::format("JUN93.01,%d,1,0,0,foF2,%s,,,%.2f\n", k,
                    v > 0 ? vx::format("%.3f", v + shift).c_str() : "", conf[k - 1]);
    const double h = hmF2[k - 1];
    if (h > 0) {
      c += vx::format("JUN93.01,%d,1,0,0,hmF2,%.1f,,,0.70\n", k, h);
      c += vx::format("JUN93.01,%d,1,0,0,hmF2lo,%.1f,,,0.70\n", k, h - 5);
      c += vx::format("JUN93.01,%d,1,0,0,hmF2hi,%.1f,,,0.70\n", k, h + 5);
    }
  }
  return c;
}

vxscore::Score score_of(const std::string& truth, const std::string& csv) {
  std::string why;
  const auto t = vxscore::parse_truth(truth, &why);
  const auto s = vxscore::parse_scaled(csv, &why);
  EXPECT_TRUE(t && s) << why;
  return t && s ? vxscore::score(*t, *s) : vxscore::Score{};
}

TEST(Score, FiguresOfATinyMonthByHand) {
  const vxscore::Score s = score_of(tiny_truth(), tiny_csv());
  const vxscore::Figures* f = s.find("foF2");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->scalable, 8);
  EXPECT_EQ(f->given, 6);
  EXPECT_EQ(f->within, 5);  // 0.7 MHz is out
  EXPECT_DOUBLE_EQ(f->availability(), 75.0);
  EXPECT_DOUBLE_EQ(f->within_share(), 62.5);
  // One column is 2^(1/128) = 0.54 %: 6.01 is within (0.24 columns), 6.3 not.
  EXPECT_EQ(f->one_column, 4);
  EXPECT_EQ(f->unscalable, 2);
  EXPECT_EQ(f->withheld, 1);
  EXPECT_DOUBLE_EQ(f->no_value_share(), 50.0);
  // Confidence: five values at 0.9 (all within), one at 0.5 (out).
  EXPECT_EQ(f->confident, 5);
  EXPECT_EQ(f->confident_within, 5);
  EXPECT_EQ(f->bins[4].given, 5);
  EXPECT_EQ(f->bins[2].given, 1);
  EXPECT_EQ(f->bins[2].within, 0);
  EXPECT_NEAR(f->rmse, std::sqrt((4 * 0.0001 + 0.09 + 0.49) / 6), 1e-9);

  const vxscore::Figures* h = s.find("hmF2");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->given, 5);
  // |errors| 1, 2, 3, 4, 20: the median 3, the 95th percentile between 4 and
  // 20 at 0.95 * 4 = 3.8 ranks: 4 + 0.8 * 16.
  EXPECT_DOUBLE_EQ(h->median_abs, 3);
  EXPECT_NEAR(h->p95_abs, 16.8, 1e-9);
  // The +-5 km band holds the truth on 1-4 (of the eight scalable).
  EXPECT_EQ(h->banded, 5);
  EXPECT_EQ(h->band_holds, 4);
  EXPECT_DOUBLE_EQ(h->band_share(), 50.0);
  EXPECT_EQ(*vxscore::figure(*h, "median_abs"), 3);
  EXPECT_FALSE(vxscore::figure(*s.find("hmE"), "median_abs"));  // nothing given
}

TEST(Score, RefusesWhatIsNotOfItsForm) {
  struct Case {
    const char* what;
    std::string truth, csv;
  };
  const Case cases[] = {
      {"truth header", "file,inum,param,value\n", tiny_csv()},
      {"truth fields", std::string(kTruthHeader) + "JUN93.01,1,1,0,0,foF2,6.0,,1,7\n", tiny_csv()},
      {"truth value", std::string(kTruthHeader) + "JUN93.01,1,1,0,0,foF2,six,,1\n", tiny_csv()},
      {"csv header", tiny_truth(), "file,inum,param,value\n"},
      {"csv confidence", tiny_truth(),
       std::string(kCsvHeader) + "JUN93.01,1,1,0,0,foF2,6.0,,,1.5\n"},
      {"csv parameter", tiny_truth(), std::string(kCsvHeader) + "JUN93.01,1,1,0,0,fXX,6.0,,,0.5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const bool both = vxscore::parse_truth(c.truth, &why) && vxscore::parse_scaled(c.csv, &why);
    EXPECT_FALSE(both);
    EXPECT_FALSE(why.empty());
  }
}

// The check the accuracy test makes: the autoscaler's figures against the
// thresholds of its model and month. A perfect answer passes; the same
// answers lowered (foF2 shifted by 0.6 MHz) fail, with the figure named.
TEST(Score, ThresholdsFailWhenTheAutoscalerGetsWorse) {
  const std::string table =
      "model,month,param,figure,threshold,goal\n"
      "tiny,normal,foF2,within,60,98\n"
      "tiny,normal,foF2,availability,70,95\n"
      "tiny,normal,hmF2,median_abs,3.5,2\n"
      "tiny,normal,hmF2,band_holds,-,90\n"
      "other,normal,foF2,within,100,98\n";
  std::string why;
  const auto thresholds = vxscore::parse_thresholds(table, &why);
  ASSERT_TRUE(thresholds) << why;
  ASSERT_EQ(thresholds->size(), 5u);

  const vxscore::Score today = score_of(tiny_truth(), tiny_csv());
  EXPECT_TRUE(vxscore::check_thresholds(today, *thresholds, "tiny", "normal").empty());

  const vxscore::Score worse = score_of(tiny_truth(), tiny_csv(0.6));
  const std::vector<std::string> failures =
      vxscore::check_thresholds(worse, *thresholds, "tiny", "normal");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "foF2 within: 0.00 (threshold 60, goal 98)");
  // A lower-is-better figure fails above its threshold.
  const auto strict = vxscore::parse_thresholds(
      "model,month,param,figure,threshold,goal\ntiny,normal,hmF2,median_abs,2.5,2\n", &why);
  ASSERT_TRUE(strict);
  EXPECT_EQ(vxscore::check_thresholds(today, *strict, "tiny", "normal"),
            std::vector<std::string>{"hmF2 median_abs: 3.00 (threshold 2.5, goal 2)"});
  // A figure with no data fails unless its threshold is "-".
  const auto no_data = vxscore::parse_thresholds(
      "model,month,param,figure,threshold,goal\ntiny,normal,hmE,availability,0,95\n", &why);
  ASSERT_TRUE(no_data);
  EXPECT_EQ(vxscore::check_thresholds(today, *no_data, "tiny", "normal").size(), 1u);
  // A table with an unknown figure is refused.
  EXPECT_FALSE(vxscore::parse_thresholds(
      "model,month,param,figure,threshold,goal\ntiny,normal,foF2,speed,1,2\n", &why));
}

// The project's threshold table: every model and month with every standard
// parameter's figures, and each figure's goal beside it.
TEST(Score, TheAccuracyTableCoversEveryModelAndMonth) {
  vx::File f = vx::File::open_read(std::string(VX_SOURCE_DIR) + "/tests/accuracy/thresholds.csv");
  ASSERT_TRUE(f.is_open());
  std::string text;
  char buf[4096];
  for (std::size_t got; (got = f.read(buf, sizeof buf)) > 0;) text.append(buf, got);
  std::string why;
  const auto thresholds = vxscore::parse_thresholds(text, &why);
  ASSERT_TRUE(thresholds) << why;
  for (const char* model : {"vxsynth", "autoscale_model", "ah_model"})
    for (const char* month : {"normal", "busy"})
      for (const char* param : {"foF2", "foE", "fmin", "foF1", "foEs", "hE", "hF", "M3000"})
        for (const char* figure : {"availability", "within", "no_value", "confident_within"}) {
          SCOPED_TRACE(testing::Message()
                       << model << " " << month << " " << param << " " << figure);
          const auto row = std::find_if(thresholds->begin(), thresholds->end(),
                                        [&](const vxscore::Threshold& t) {
                                          return t.model == model && t.month == month &&
                                                 t.param == param && t.figure == figure;
                                        });
          ASSERT_NE(row, thresholds->end());
          EXPECT_TRUE(row->goal.has_value());
          if (row->threshold && row->goal) {
            EXPECT_LE(*row->threshold, std::max(*row->goal, 100.0));
          }
        }
}

TEST(Score, ConfidencePlotIsAPicture) {
  vxtest::TempDir dir;
  const vxscore::Score s = score_of(tiny_truth(), tiny_csv());
  std::string why;
  ASSERT_TRUE(vxscore::plot_confidence({&s, &s}, "tiny", dir / "plot.png", &why)) << why;
  vxtest::RgbImage png;
  ASSERT_TRUE(vxtest::read_png(dir / "plot.png", png));
  EXPECT_EQ(png.width, 760);
  EXPECT_EQ(png.height, 480);
  // Drawn on: not all of it the white background.
  EXPECT_GT(std::count_if(png.pixels.begin(), png.pixels.end(),
                          [](std::uint32_t p) { return p != 0xFFFFFF; }),
            2000);
  // A folder that does not exist: refused with the reason.
  EXPECT_FALSE(vxscore::plot_confidence({&s}, "tiny", dir / "no/plot.png", &why));
  EXPECT_NE(why.find("no/plot.png"), std::string::npos) << why;
}

}  // namespace
