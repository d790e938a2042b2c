// End to end on synthetic data: vxsynth makes a day file and the table of the
// true parameters behind it; the test reads the picture varnox draws, finds the
// edges of the ordinary E and F traces as an operator would, moves the foE and
// foF cursors onto them with keys, saves, and compares the values in
// VARNOX.DAT with the truth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "varnox_support.h"

namespace vxtest {
namespace {

constexpr int kEcho = 9;
constexpr int kYmax = 478;
// Rows of the picture below and above 160 km: E echoes below, F echoes above.
constexpr int kRow160km = kYmax - 90;

struct Truth {
  double foE = 0, foF2 = 0;
};

// foE and foF2 of the ionogram at hour:minute, from vxsynth's CSV, a row per
// parameter (file,inum,day,hour,minute,param,value,dl,scalable).
Truth truth_at(const std::string& csv, int hour, int minute) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  Truth truth;
  int found = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    if (f.size() < 7 || std::atoi(f[3].c_str()) != hour || std::atoi(f[4].c_str()) != minute)
      continue;
    if (f[5] == "foE") truth.foE = std::atof(f[6].c_str()), ++found;
    if (f[5] == "foF2") truth.foF2 = std::atof(f[6].c_str()), ++found;
  }
  if (found != 2) ADD_FAILURE() << "no truth rows for " << hour << ":" << minute << " in\n" << csv;
  return truth;
}

// The right edge of a trace between two rows: the ordinary trace is two cells
// thick and drawn in every column, the extraordinary one a cell thick and
// missing from about three columns in ten, so the trace's edge is the last
// column of the last run of eight columns with two or more echo pixels.
int trace_edge(const vx::Raster& r, int top, int bottom) {
  int edge = -1, run = 0;
  for (int x = 41; x < 616; ++x) {
    int n = 0;
    for (int y = top; y <= bottom; ++y) n += r.at(x, y) == kEcho ? 1 : 0;
    run = n >= 2 ? run + 1 : 0;
    if (run >= 8) edge = x;
  }
  return edge;
}

// The column of a cursor's solid line: the one with most pixels of its colour
// (or its colour over an echo) between the rows.
int cursor_column(const vx::Raster& r, int colour, int top, int bottom) {
  int best = -1, most = 0;
  for (int x = 41; x < 616; ++x) {
    int n = 0;
    for (int y = top; y <= bottom; ++y) {
      const int c = r.at(x, y);
      n += (c == colour || c == (colour ^ kEcho)) ? 1 : 0;
    }
    if (n > most) most = n, best = x;
  }
  return best;
}

// Keys that move a frequency cursor from column `from` to column `to`.
std::string moves(int from, int to) {
  std::string s;
  const int d = to - from;
  const int eights = std::abs(d) / 8, ones = std::abs(d) % 8;
  for (int i = 0; i < eights; ++i) s += d > 0 ? "<Ctrl+Right> " : "<Ctrl+Left> ";
  for (int i = 0; i < ones; ++i) s += d > 0 ? "<Right> " : "<Left> ";
  return s;
}

class ScaledAgainstTruth : public ::testing::TestWithParam<const char*> {};

TEST_P(ScaledAgainstTruth, FoEAndFoFWithinTwoColumns) {
  const std::string start = GetParam();
  const int hour = std::atoi(start.substr(0, 2).c_str());
  const int minute = std::atoi(start.substr(3, 2).c_str());
  TempDir dir;
  RunSpec synth;
  synth.program = "vxsynth";
  synth.args = {"--dir",   dir.path(), "--start",         start,     "--count", "1",
                "--clean", "--truth",  dir / "truth.csv", "JUN93.05"};
  const RunResult made = run(synth);
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const Truth truth = truth_at(read_text(dir / "truth.csv"), hour, minute);
  ASSERT_GT(truth.foE, 0.0) << "a daytime ionogram has an E layer";

  // The picture, as the operator sees it before touching a key.
  const RunResult looked =
      run_varnox(dir, {"JUN93.05"}, "<Return> <Esc> q n", {{"VARNOX_SNAPSHOT", dir.path()}});
  ASSERT_EQ(looked.status, 0) << looked.out;
  const vx::Raster picture = snapshot(dir.path(), 1);
  const int f_edge = trace_edge(picture, 31, kRow160km);
  const int e_edge = trace_edge(picture, kRow160km + 1, kYmax - 1);
  ASSERT_GT(f_edge, 0);
  ASSERT_GT(e_edge, 0);

  // The cursors onto the edges (foE starts at column 233, foF at 425), then
  // Down saves the row.
  const std::string shots = dir / "shots";
  ASSERT_EQ(::system(("mkdir " + shots).c_str()), 0);
  const RunResult scaled = run_varnox(
      dir, {"JUN93.05"},
      "<Return> <F1> " + moves(233, e_edge) + "<F2> " + moves(425, f_edge) + "<Down> <Esc> q n",
      {{"VARNOX_SNAPSHOT", shots}});
  ASSERT_EQ(scaled.status, 0) << scaled.out;
  // The lines sit on the edges in the picture before the Down.
  const int n = count_snapshots(shots);
  const vx::Raster before_down = snapshot(shots, n - 1);
  EXPECT_EQ(cursor_column(before_down, 2, 143, kYmax - 1), e_edge);
  EXPECT_EQ(cursor_column(before_down, 4, 31, kYmax - 1), f_edge);

  // The row: day, time, foE, foF.
  const std::string table = read_text(dir / "VARNOX.DAT");
  const std::size_t row = table.rfind("\r\n");
  ASSERT_NE(row, std::string::npos) << table;
  std::istringstream cells(table.substr(row + 2));
  int day = 0;
  std::string time;
  double foE = 0, foF = 0;
  cells >> day >> time >> foE >> foF;
  EXPECT_EQ(day, 5);
  EXPECT_EQ(time, start);
  // Two columns are a factor exp(2 / 184.665), 1.09 %; the written values carry
  // two decimals.
  const double two_columns = std::exp(2.0 / 184.665) - 1.0;
  EXPECT_LE(std::abs(foF - truth.foF2), truth.foF2 * two_columns + 0.005)
      << "foF " << foF << " against foF2 " << truth.foF2 << " (edge column " << f_edge << ")";
  EXPECT_LE(std::abs(foE - truth.foE), truth.foE * two_columns + 0.005)
      << "foE " << foE << " against " << truth.foE << " (edge column " << e_edge << ")";
}

INSTANTIATE_TEST_SUITE_P(Synthetic, ScaledAgainstTruth,
                         ::testing::Values("08:00", "12:00", "14:00", "16:00"), [](const auto& p) {
                           std::string s = p.param;
                           return "at" + s.substr(0, 2) + s.substr(3, 2);
                         });

}  // namespace
}  // namespace vxtest
