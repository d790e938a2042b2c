// The autoscaler's accuracy, held as a test: a normal and a busy month of
// each of the three ionosphere models, made with fixed seeds, autoscaled by
// the real vxauto and scored against their truth; every figure of
// thresholds.csv must be reached. The thresholds stand a little below what
// the autoscaler reaches today, the goals beside them; a change that loses
// accuracy fails here.
//
// The months: vxsynth 30 days, the second model and the Appleton-Hartree
// model 15 days (their ionograms take longer to make), an ionogram every 15
// minutes; vxsynth's default seed 1993, autoscale_model's 42, ah_model's 19.
// Each month's tables are printed, so the log of a run holds today's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "file.h"
#include "score.h"
#include "support/process.h"
#include "support/tempdir.h"

namespace {

struct Month {
  const char* model;
  const char* month;
  int days;
};

std::string read_text(const std::string& path) {
  vx::File f = vx::File::open_read(path);
  std::string text;
  char buf[1 << 16];
  for (std::size_t got; (got = f.read(buf, sizeof buf)) > 0;) text.append(buf, got);
  return text;
}

// The month's day files and truth in dir.
vxtest::RunResult make_month(const Month& m, const vxtest::TempDir& dir) {
  const std::string model = m.model;
  const bool busy = std::string(m.month) == "busy";
  const std::string days = std::to_string(m.days);
  const std::string bench = std::string(VX_BIN_DIR) + "/../bench/";
  vxtest::RunSpec command;
  command.cwd = dir.path();
  command.limit_seconds = 300;
  if (model == "vxsynth") {
    command.program = vxtest::bin("vxsynth");
    command.args = {"JUN93", "--days", days, "--truth", "truth.csv"};
  } else {
    command.program = bench + model;
    command.args = {".", "JUN93", days, "--truth", "truth.csv"};
  }
  if (busy) command.args.push_back("--busy");
  return vxtest::run(command);
}

void PrintTo(const Month& m, std::ostream* os) {
  *os << m.model << ", " << m.month << " month, " << m.days << " days";
}

class Accuracy : public testing::TestWithParam<Month> {};

TEST_P(Accuracy, ReachesItsThresholds) {
  const Month& m = GetParam();
  std::string why;
  const auto thresholds = vxscore::parse_thresholds(
      read_text(std::string(VX_SOURCE_DIR) + "/tests/accuracy/thresholds.csv"), &why);
  ASSERT_TRUE(thresholds) << why;

  vxtest::TempDir dir;
  const vxtest::RunResult made = make_month(m, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  vxtest::RunSpec scale;
  scale.program = vxtest::bin("vxauto");
  scale.args = {"JUN93", "--csv", "vxauto.csv"};
  scale.cwd = dir.path();
  scale.limit_seconds = 300;
  const vxtest::RunResult scaled = vxtest::run(scale);
  ASSERT_EQ(scaled.status, 0) << scaled.err;

  const auto truth = vxscore::read_truth(dir / "truth.csv", &why);
  ASSERT_TRUE(truth) << why;
  const auto csv = vxscore::read_scaled(dir / "vxauto.csv", &why);
  ASSERT_TRUE(csv) << why;
  const vxscore::Score s = vxscore::score(*truth, *csv);
  std::printf("%s\n", vxscore::tables(s, std::string("### ") + m.model + ", " + m.month +
                                             " month, " + std::to_string(m.days) + " days")
                          .c_str());
  const std::vector<std::string> failures =
      vxscore::check_thresholds(s, *thresholds, m.model, m.month);
  std::string all;
  for (const std::string& f : failures) all += "  " + f + "\n";
  EXPECT_TRUE(failures.empty()) << m.model << ", " << m.month << " month, below its thresholds:\n"
                                << all;
  // Every model and month has its thresholds in the table.
  EXPECT_TRUE(std::any_of(thresholds->begin(), thresholds->end(), [&](const vxscore::Threshold& t) {
    return t.model == m.model && t.month == m.month && t.threshold;
  }));
}

INSTANTIATE_TEST_SUITE_P(
    Months, Accuracy,
    testing::Values(Month{"vxsynth", "normal", 30}, Month{"vxsynth", "busy", 30},
                    Month{"autoscale_model", "normal", 15}, Month{"autoscale_model", "busy", 15},
                    Month{"ah_model", "normal", 15}, Month{"ah_model", "busy", 15}),
    [](const testing::TestParamInfo<Month>& month) {
      return std::string(month.param.model) + "_" + month.param.month;
    });

}  // namespace
