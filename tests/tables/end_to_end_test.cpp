// From the recorder to the products: vxsynth makes a morning of a day, the
// operator scales two ionograms with varnox, the autoscaler's CSV covers the
// rest, and vxtab makes every product of the month from both.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "file.h"
#include "support/keyscript.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "text.h"

namespace vxtest {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(VxtabEndToEnd, OperatorAndAutoscalerIntoEveryProduct) {
  TempDir dir;
  RunSpec synth;
  synth.program = "vxsynth";
  synth.args = {"--dir", dir.path(), "--start", "11:45", "--count", "4", "JUN93.05"};
  ASSERT_EQ(run(synth).status, 0);

  // The operator: foE and foF on the first ionogram (11:45) and the second
  // (12:00), each saved by the Down that leaves it.
  RunSpec varnox;
  varnox.program = "varnox";
  varnox.args = {"JUN93.05"};
  varnox.input = keys("<Return> <F1> <F2> <Down> <Down> <Esc> q n");
  varnox.cwd = dir.path();
  varnox.limit_seconds = 30;
  const RunResult scaled = run(varnox);
  ASSERT_EQ(scaled.status, 0) << scaled.out << scaled.err;
  const std::string table = read_text(dir / "VARNOX.DAT");
  const std::vector<std::string> rows = lines_of(table);
  ASSERT_GE(rows.size(), 6u) << table;
  const std::string noon_row = rows[5].substr(0, rows[5].find('\r'));
  ASSERT_TRUE(noon_row.starts_with("  5  12:00   ")) << table;
  // The operator's foF at noon, in 0.1 MHz as the bulletin writes it.
  const double fof2 = std::stod(noon_row.substr(13 + 8, 6));
  const int fof2_units = static_cast<int>(std::lround(fof2 * 10 + 1e-9));

  // The autoscaler: every ionogram of the morning, foF2 0.3 MHz off the
  // operator's (so that the winner shows), and an h'F the operator left.
  std::string csv = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";
  const char* times[] = {"11,45", "12,0", "12,15", "12,30"};
  for (int i = 0; i < 4; ++i)
    csv += "JUN93.05," + std::to_string(i + 1) + ",5," + times[i] + ",foF2," +
           vx::format("%.2f", fof2 + 0.3) + ",,,0.9\nJUN93.05," + std::to_string(i + 1) + ",5," +
           times[i] + ",hF,231.0,,,0.8\n";
  write_text(dir / "vxauto.csv", csv);

  RunSpec vxtab;
  vxtab.program = "vxtab";
  vxtab.args = {"JUN93", "--code", "NV449", "--meridian", "105", "--out", "out"};
  vxtab.cwd = dir.path();
  ASSERT_EQ(::system(("mkdir " + dir / "out").c_str()), 0);
  const RunResult made = run(vxtab);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");

  // Bulletin, foF2's second half: day 5 has the operator's value at 12 and
  // nothing after the morning; the other days have no ionogram at all.
  const std::vector<std::string> bulletin = lines_of(read_text(dir / "out/JUN93.bulletin.txt"));
  ASSERT_GT(bulletin.size(), 80u);
  EXPECT_EQ(bulletin[0],
            "JUNE 1993  station NORVIK BAY  N.R.  code NV449  foF2  URSI code 00  unit 0.1 MHz  "
            "time meridian 105E");
  EXPECT_EQ(bulletin[1], "scaling Automatic, Mixed");
  EXPECT_EQ(bulletin[39],
            "DAY  12    13    14    15    16    17    18    19    20    21    22    23    DAY");
  EXPECT_EQ(bulletin[44],
            vx::format("  5 %3d       C     C     C     C     C     C     C     C     "
                       "C     C     C    5",
                       fof2_units));
  EXPECT_EQ(bulletin[70], vx::format("CNT   1     0     0     0     0     0     0     0     0     "
                                     "0     0     0    CNT"));
  EXPECT_EQ(bulletin[71], vx::format("MED %3d                                                     "
                                     "                 MED",
                                     fof2_units));
  // h'F: the autoscaler's 231 km, since the operator's rows hold no H2.
  const std::string iiwg = read_text(dir / "out/JUN93.iiwg");
  const std::vector<std::string> record = lines_of(iiwg);
  ASSERT_EQ(record.size(), 330u);
  EXPECT_EQ(record[0].substr(0, 39), "NORVIK BAY  N.R.              NV449 105");
  EXPECT_EQ(record[0].substr(49, 20), "Automatic Mixed     ");
  // foF2 day 5: hour 11 is empty (11:45 is too far from 11:00 to stand for
  // it, but the recorder ran in that hour), hour 12 the operator's.
  const std::string day5 = record[42 + 4];
  EXPECT_EQ(day5.substr(11 * 5, 10), vx::format("     %3d  ", fof2_units));
  const std::size_t hf = 42 + 3 * 36;
  EXPECT_EQ(record[hf + 4].substr(11 * 5, 10), "     231  ");

  // The CSV read back: the operator's foF2 at 11:45 and 12:00, the
  // autoscaler's at 12:15 and 12:30, h'F all the autoscaler's.
  const std::vector<std::string> values = lines_of(read_text(dir / "out/JUN93.values.csv"));
  ASSERT_EQ(values.size(), 1u + 4 * 3 - 2);  // foE only where the operator scaled it
  int by_operator = 0, by_autoscaler = 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    by_operator += values[i].find(",operator,") != std::string::npos;
    by_autoscaler += values[i].find(",autoscaler,") != std::string::npos;
  }
  EXPECT_EQ(by_operator, 4);
  EXPECT_EQ(by_autoscaler, 6);
  EXPECT_EQ(values[4], vx::format("NV449,1993-06-05,12:00,foF2,%.2f,,,operator,", fof2));

  // The pictures of the day and of the month.
  for (const char* name :
       {"out/JUN93-05.png", "out/JUN93-05.svg", "out/JUN93.png", "out/JUN93.svg"})
    EXPECT_GT(read_file(dir / name).size(), 10000u) << name;
  EXPECT_FALSE(file_exists(dir / "out/JUN93-04.png"));
}

}  // namespace
}  // namespace vxtest
