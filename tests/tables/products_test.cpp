// The products of a small month, byte for byte: the bulletin tables, the IIWG
// record, the hourly records, and the tidy CSV read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "characteristics.h"
#include "file.h"
#include "support/tempdir.h"
#include "text.h"
#include "vxtab.h"

namespace vxtab {
namespace {

// Day 1: the autoscaler at 00:00, 06:05 and 18:09, the operator at 12:00 (over
// the autoscaler's own 12:00). Day 2: every six hours, the operator at 12:00.
// Day 3: the autoscaler's foF2 at 12:00 is a letter alone. Nothing else.
const char* const kResults =
    "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
    "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"
    "\r\nDay  Hr:Min     foE     foF "
    "\r\n  1  12:00     3.25    7.85UA"
    "\r\n  2  12:00     3.30 A  7.95UF";

const char* const kAuto =
    "file,inum,day,hour,minute,param,value,ql,dl,conf\n"
    "JUN93.01,1,1,0,0,foF2,3.10,,,0.90\n"
    "JUN93.01,1,1,0,0,foE,,,G,0.20\n"
    "JUN93.01,2,1,6,5,foF2,5.04,,,0.85\n"
    "JUN93.01,3,1,12,0,foF2,7.00,U,,0.50\n"
    "JUN93.01,4,1,18,9,foF2,6.00,,,0.70\n"
    "JUN93.02,1,2,0,0,foF2,3.30,,,0.90\n"
    "JUN93.02,2,2,6,0,foF2,5.20,U,,0.60\n"
    "JUN93.02,4,2,18,0,foF2,6.25,,,0.80\n"
    "JUN93.03,3,3,12,0,foF2,,,F,0.30\n";

class ProductsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vxtest::write_text(dir / "VARNOX.DAT", kResults);
    vxtest::write_text(dir / "vxauto.csv", kAuto);
    std::string out, err;
    const vx::ExitStatus status = run_vxtab({"JUN93", "--results", dir / "VARNOX.DAT", "--auto",
                                             dir / "vxauto.csv", "--out", dir.path(), "--no-plots"},
                                            out, err);
    ASSERT_EQ(status, vx::ExitStatus::success) << err;
    EXPECT_EQ(err, "vxtab: station code unknown (give --code or a station file)\n");
  }
  std::vector<std::string> lines_of(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(vxtest::read_text(dir / name));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  vxtest::TempDir dir;
};

// A day with no ionogram in the half: twelve C entries.
// A row of a half: the label, twelve entries (blank where none is given) and
// the closing label.
std::string half_row(const std::string& label, const std::map<int, std::string>& entries,
                     const std::string& closing) {
  std::string row = label;
  for (int h = 0; h < 12; ++h) row += " " + (entries.count(h) ? entries.at(h) : "     ");
  return row + closing;
}

// 24 IIWG items of 5 characters, blank where none is given.
std::string hours24(const std::map<int, std::string>& items, const std::string& blank = "     ") {
  std::string line;
  for (int h = 0; h < 24; ++h) line += items.count(h) ? items.at(h) : blank;
  return line;
}

std::string c_row(int day) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", day);
  std::string row = text;
  for (int h = 0; h < 12; ++h) row += "     C";
  return row + "  " + text;
}

TEST_F(ProductsTest, BulletinTableOfFoF2) {
  const std::vector<std::string> lines = lines_of("JUN93.bulletin.txt");
  std::vector<std::string> expected = {
      "JUNE 1993  station NORVIK BAY  N.R.  code unknown  foF2  URSI code 00  unit 0.1 MHz  "
      "time meridian unknown",
      "scaling Automatic, Mixed",
      "",
      "DAY  00    01    02    03    04    05    06    07    08    09    10    11    DAY",
      "  1  31       C     C     C     C     C  50       C     C     C     C     C    1",
      "  2  33       C     C     C     C     C  52U      C     C     C     C     C    2",
      c_row(3)};
  for (int day = 4; day <= 30; ++day) expected.push_back(c_row(day));
  const std::vector<std::string> closing_am = {
      "CNT   2     0     0     0     0     0     2     0     0     0     0     0    CNT",
      half_row("MED", {{0, " 32  "}, {6, " 51  "}}, "  MED"),
      half_row(" UQ", {{0, " 33  "}, {6, " 52  "}}, "   UQ"),
      half_row(" LQ", {{0, " 31  "}, {6, " 50  "}}, "   LQ"),
      "",
      "DAY  12    13    14    15    16    17    18    19    20    21    22    23    DAY",
      "  1  79UA     C     C     C     C     C           C     C     C     C     C    1",
      "  2  80UF     C     C     C     C     C  63       C     C     C     C     C    2",
      "  3     F     C     C     C     C     C     C     C     C     C     C     C    3"};
  expected.insert(expected.end(), closing_am.begin(), closing_am.end());
  for (int day = 4; day <= 30; ++day) expected.push_back(c_row(day));
  const std::vector<std::string> closing_pm = {
      "CNT   2     0     0     0     0     0     1     0     0     0     0     0    CNT",
      half_row("MED", {{0, " 79U "}, {6, " 63  "}}, "  MED"),
      half_row(" UQ", {{0, " 80U "}, {6, " 63  "}}, "   UQ"),
      half_row(" LQ", {{0, " 79U "}, {6, " 63  "}}, "   LQ"),
      "",
      ""};
  expected.insert(expected.end(), closing_pm.begin(), closing_pm.end());
  ASSERT_GE(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  // The next table is M(3000)F2's, and all eight follow in the order of their codes.
  EXPECT_EQ(
      lines[expected.size()],
      "JUNE 1993  station NORVIK BAY  N.R.  code unknown  M(3000)F2  URSI code 03  unit 0.01  "
      "time meridian unknown");
  EXPECT_EQ(lines.size(), vxtab::kCharacteristicCount * expected.size() - 2);
}

TEST_F(ProductsTest, BulletinTableOfFoEKeepsLettersAndLetterOnlyEntries) {
  const std::vector<std::string> lines = lines_of("JUN93.bulletin.txt");
  auto at = std::find(lines.begin(), lines.end(),
                      "JUNE 1993  station NORVIK BAY  N.R.  code unknown  foE  URSI code 20  unit "
                      "0.01 MHz  time meridian unknown");
  ASSERT_NE(at, lines.end());
  const auto first = at - lines.begin();
  EXPECT_EQ(lines[first + 4],
            "  1     G     C     C     C     C     C           C     C     C     C     C    1");
  EXPECT_EQ(lines[first + 3 + 31],
            "CNT   0     0     0     0     0     0     0     0     0     0     0     0    CNT");
  EXPECT_EQ(lines[first + 3 + 32], half_row("MED", {}, "  MED"));
  // The second half: the operator's values at noon, and their statistics.
  EXPECT_EQ(lines[first + 40],
            "  1 325       C     C     C     C     C           C     C     C     C     C    1");
  EXPECT_EQ(lines[first + 41],
            "  2 330 A     C     C     C     C     C           C     C     C     C     C    2");
  EXPECT_EQ(lines[first + 70],
            "CNT   2     0     0     0     0     0     0     0     0     0     0     0    CNT");
  EXPECT_EQ(lines[first + 71], half_row("MED", {{0, "327  "}}, "  MED"));
}

TEST_F(ProductsTest, IiwgRecord) {
  const std::vector<std::string> lines = lines_of("JUN93.iiwg");
  ASSERT_EQ(lines.size(), 1u + 2 + 3 + 36 + vxtab::kCharacteristicCount * (30 + 6));
  EXPECT_EQ(lines[0],
            std::string("NORVIK BAY  N.R.              ?????              Automatic Mixed     ") +
                "unknown                       ");
  std::string counts = "1993   6  30   9 720";
  for (int d = 0; d < 25; ++d) counts += "  24";
  EXPECT_EQ(lines[1], counts);
  EXPECT_EQ(lines[2], "  24  24  24  24  24");
  EXPECT_EQ(lines[3],
            "foF2      M(3000)F2 foF1      h'F       foE       h'E       foEs      h'Es      "
            "fmin      ");
  EXPECT_EQ(lines[4],
            "0.1 MHz   0.01      0.01 MHz  km        0.01 MHz  km        0.1 MHz   km        "
            "0.1 MHz   ");
  EXPECT_EQ(lines[5], "000310162024303442");
  EXPECT_EQ(lines[6],
            "000000010000020000030000040000050000060000070000080000090000100000110000"
            "120000130000140000150000160000170000180000190000");
  EXPECT_EQ(lines[7].substr(0, 24), "200000210000220000230000");
  // foF2, day 1, then day 3, then the statistics after the 30 days.
  const std::size_t fof2 = 42;
  EXPECT_EQ(lines[fof2],
            " 31      C    C    C    C    C 50      C    C    C    C    C 79UA    C    C"
            "    C    C    C         C    C    C    C    C");
  EXPECT_EQ(lines[fof2 + 2],
            "    C    C    C    C    C    C    C    C    C    C    C    C    F    C"
            "    C    C    C    C    C    C    C    C    C    C");
  EXPECT_EQ(lines[fof2 + 1],
            hours24({{0, " 33  "}, {6, " 52U "}, {12, " 80UF"}, {18, " 63  "}}, "    C"));
  for (int day = 4; day <= 30; ++day)
    EXPECT_EQ(lines[fof2 + static_cast<std::size_t>(day) - 1], hours24({}, "    C")) << day;
  // The sample times: the 24 full hours of each of the 30 days, 20 to a line.
  std::string times;
  for (std::size_t i = 6; i < fof2; ++i) {
    EXPECT_EQ(lines[i].size(), 120u) << i;  // 720 times of 6 characters: 36 full lines
    times += lines[i];
  }
  ASSERT_EQ(times.size(), 720u * 6);
  for (std::size_t k = 0; k < 720; ++k)
    EXPECT_EQ(times.substr(k * 6, 6), vx::format("%02zu0000", k % 24)) << k;
  // Medians, counts with ranges (upper minus lower quartile), quartiles, deciles.
  EXPECT_EQ(lines[fof2 + 30], hours24({{0, " 32  "}, {6, " 51  "}, {12, " 79U "}, {18, " 63  "}}));
  EXPECT_EQ(lines[fof2 + 31],
            hours24({{0, " 2  2"}, {6, " 2  2"}, {12, " 2  1"}, {18, " 1  0"}}, " 0   "));
  EXPECT_EQ(lines[fof2 + 32], hours24({{0, " 33  "}, {6, " 52  "}, {12, " 80U "}, {18, " 63  "}}));
  EXPECT_EQ(lines[fof2 + 33], hours24({{0, " 31  "}, {6, " 50  "}, {12, " 79U "}, {18, " 63  "}}));
  EXPECT_EQ(lines[fof2 + 34], lines[fof2 + 32]);  // two values: rank ceil(1.8) is the upper
  EXPECT_EQ(lines[fof2 + 35], lines[fof2 + 33]);  // and rank ceil(0.2) the lower
  // M(3000)F2's values follow: none, and C where nothing was recorded.
  EXPECT_EQ(lines[fof2 + 36],
            hours24({{0, "     "}, {6, "     "}, {12, "     "}, {18, "     "}}, "    C"));
}

TEST_F(ProductsTest, HourlyRecords) {
  const std::vector<std::string> lines = lines_of("JUN93.hourly.txt");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(vxtab::kCharacteristicCount) * 30);
  EXPECT_EQ(lines[0],
            "?????00930601 031     C    C    C    C    C 050     C    C    C    C    CU079A"
            "    C    C    C    C    C         C    C    C    C    C");
  EXPECT_EQ(lines[1],
            "?????00930602 033     C    C    C    C    CU052     C    C    C    C    CU080F"
            "    C    C    C    C    C 063     C    C    C    C    C");
  EXPECT_EQ(lines[4 * 30].substr(0, 13 + 5 * 13),
            "?????20930601    G    C    C    C    C    C     "
            "    C    C    C    C    C 325 ");
}

// The CSV as a scientist would load it: a header, then rows of nine fields.
TEST_F(ProductsTest, TidyCsvReadsBack) {
  const std::vector<std::string> lines = lines_of("JUN93.values.csv");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "station,date,time,param,value,ql,dl,source,conf");
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::stringstream in(lines[i]);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    if (lines[i].back() == ',') fields.emplace_back();
    ASSERT_EQ(fields.size(), 9u) << lines[i];
    rows.push_back(fields);
  }
  // Every ionogram with every parameter either source gave: day 1 00:00 foF2
  // and foE, 06:05, 12:00 foF2 and foE (the operator's), 18:09; day 2 00:00,
  // 06:00, 12:00 foF2 and foE, 18:00; day 3 12:00: twelve rows.
  ASSERT_EQ(rows.size(), 12u);
  const std::vector<std::string> noon_fof2 = {
      "NORVIK BAY  N.R.", "1993-06-01", "12:00", "foF2", "7.85", "U", "A", "operator", ""};
  EXPECT_EQ(rows[3], noon_fof2);
  const std::vector<std::string> foe_g = {
      "NORVIK BAY  N.R.", "1993-06-01", "00:00", "foE", "", "", "G", "autoscaler", "0.20"};
  EXPECT_EQ(rows[1], foe_g);
  const std::vector<std::string> late = {
      "NORVIK BAY  N.R.", "1993-06-01", "18:09", "foF2", "6.00", "", "", "autoscaler", "0.70"};
  EXPECT_EQ(rows[5], late);
  const std::vector<std::string> spread = {
      "NORVIK BAY  N.R.", "1993-06-03", "12:00", "foF2", "", "", "F", "autoscaler", "0.30"};
  EXPECT_EQ(rows[11], spread);
}

}  // namespace
}  // namespace vxtab
