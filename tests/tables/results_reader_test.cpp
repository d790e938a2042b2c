// Reading VARNOX.DAT: header blocks decide the columns, the month's rows are
// taken, the last row of an ionogram wins, and every line that cannot be taken
// is reported with its number.
#include <gtest/gtest.h>

#include <ostream>

#include "readers.h"
#include "vxtab_test_kit.h"

namespace vxtab {
namespace {

const ScaledValue& operator_value(const StationMonth& m, int day, int hour, int minute,
                                  Characteristic c) {
  const Ionogram& g = m.ionograms.at((day - 1) * 1440 + hour * 60 + minute);
  return *g.operator_values[static_cast<std::size_t>(index_of(c))];
}

std::string problems_of(const StationMonth& m) {
  std::string out;
  for (const Problem& p : m.problems) out += std::to_string(p.line) + ": " + p.what + "\n";
  return out;
}

// Two header blocks of different layer sets, LF line ends, a repeated row, a
// foreign line, a row of another month, and a row cut short at the end.
const char* const kTwoBlocks =
    "\n"
    "VARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.\n"
    "       DATA for  JUNE  1993.   FH(120km)= 1.450\n"
    "Day  Hr:Min     foE     foF \n"
    "  5  12:00     3.25 A  7.85  \n"
    "  5  12:00     3.30    7.90UF\n"  // line 6: saved again, this one wins
    "this is not a results line\n"     // line 7: foreign
    "\n"
    "VARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.\n"
    "       DATA for  JUNE  1993.   FH(120km)= 1.450\n"
    "Day  Hr:Min     foE     foF    fmin     h1      H2    M3000 \n"
    "  5  13:00     3.40    8.10    1.60   101.8   250.0    3.12  \n"
    "                               FH(120km) changed to 1.500.\n"
    "  6  00:15     0.00    4.10 E  1.20    95.0   260.3 D  2.95  \n"
    "\n"
    "VARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.\n"
    "       DATA for  JULY  1993.   FH(120km)= 1.450\n"
    "Day  Hr:Min     foE     foF \n"
    "  5  12:00     9.99    9.99  \n"  // another month: not taken, not a problem
    "\n"
    "VARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.\n"
    "       DATA for  JUNE  1993.   FH(120km)= 1.450\n"
    "Day  Hr:Min     foE     foF \n"
    "  7  10:00     3.1";  // line 24: cut in the middle of a value

TEST(ResultsReader, HeaderBlocksDecideTheColumnsAndTheLastRowWins) {
  StationMonth m = june_1993();
  const ReadTally tally = read_results_table(kTwoBlocks, "VARNOX.DAT", m);
  // Every line once: 4 blank, 12 header-block lines and the note, 4 rows
  // taken (one of them replaced), the July row passed over, 2 reported.
  EXPECT_EQ(tally.lines, 24);
  EXPECT_EQ(tally.blank, 4);
  EXPECT_EQ(tally.structure, 13);
  EXPECT_EQ(tally.taken, 4);
  EXPECT_EQ(tally.other_months, 1);
  EXPECT_EQ(tally.reported, 2);
  ASSERT_EQ(m.ionograms.size(), 3u);  // 5 12:00, 5 13:00, 6 00:15
  const ScaledValue& foe = operator_value(m, 5, 12, 0, Characteristic::foE);
  EXPECT_EQ(foe.value_text, "3.30");
  EXPECT_EQ(foe.qualifying, ' ');
  EXPECT_EQ(foe.descriptive, ' ');
  const ScaledValue& fof2 = operator_value(m, 5, 12, 0, Characteristic::foF2);
  EXPECT_DOUBLE_EQ(*fof2.value, 7.90);
  EXPECT_EQ(fof2.qualifying, 'U');
  EXPECT_EQ(fof2.descriptive, 'F');
  // The first block had only foE and foF: the row holds nothing else.
  const Ionogram& noon = m.ionograms.at(4 * 1440 + 12 * 60);
  EXPECT_FALSE(noon.operator_values[static_cast<std::size_t>(index_of(Characteristic::fmin))]);
  // The second block's seven columns: h1 is h'E, H2 is h'F, fEs absent.
  EXPECT_DOUBLE_EQ(*operator_value(m, 5, 13, 0, Characteristic::hE).value, 101.8);
  EXPECT_DOUBLE_EQ(*operator_value(m, 5, 13, 0, Characteristic::hF).value, 250.0);
  EXPECT_DOUBLE_EQ(*operator_value(m, 5, 13, 0, Characteristic::M3000).value, 3.12);
  EXPECT_DOUBLE_EQ(*operator_value(m, 5, 13, 0, Characteristic::fmin).value, 1.60);
  const ScaledValue& hf = operator_value(m, 6, 0, 15, Characteristic::hF);
  EXPECT_EQ(hf.qualifying, ' ');
  EXPECT_EQ(hf.descriptive, 'D');
  EXPECT_EQ(operator_value(m, 6, 0, 15, Characteristic::foF2).descriptive, 'E');
  EXPECT_EQ(m.station_name, "NORVIK BAY  N.R.");
  EXPECT_EQ(m.station_number, 1);
  EXPECT_EQ(problems_of(m),
            "7: not a line of the results table\n"
            "24: row cut short\n");
}

TEST(ResultsReader, TheLaterFileWinsAnIonogramBothHold) {
  const std::string block =
      "\nVARNOX.DATA for  Station  1 =  N  Scaled on: 7-MARCH-1996.\n"
      "       DATA for  JUNE  1993.   FH(120km)= 1.450\n"
      "Day  Hr:Min     foE     foF \n";
  StationMonth m = june_1993();
  read_results_table(block + "  5  12:00     3.25    7.85  \n  5  13:00     3.40    8.00  \n",
                     "first", m);
  read_results_table(block + "  5  12:00     3.20    7.70 A\n", "second", m);
  EXPECT_EQ(operator_value(m, 5, 12, 0, Characteristic::foF2).value_text, "7.70");
  EXPECT_EQ(operator_value(m, 5, 12, 0, Characteristic::foF2).descriptive, 'A');
  EXPECT_EQ(operator_value(m, 5, 13, 0, Characteristic::foF2).value_text, "8.00");
  EXPECT_TRUE(m.problems.empty());
}

TEST(ResultsReader, CrLfAndLfReadAlike) {
  std::string dos;
  for (const char c : std::string(kTwoBlocks)) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  StationMonth lf = june_1993(), crlf = june_1993();
  read_results_table(kTwoBlocks, "a", lf);
  read_results_table(dos, "a", crlf);
  ASSERT_EQ(lf.ionograms.size(), crlf.ionograms.size());
  EXPECT_EQ(operator_value(crlf, 5, 12, 0, Characteristic::foF2).value_text, "7.90");
  EXPECT_EQ(operator_value(crlf, 5, 12, 0, Characteristic::foF2).descriptive, 'F');
  EXPECT_EQ(problems_of(lf), problems_of(crlf));
}

struct BadLine {
  const char* name;
  const char* row;
  const char* problem;
};

// Named in the test list by its case.
void PrintTo(const BadLine& c, std::ostream* os) {
  *os << c.name;
}

class ResultsBadLineTest : public ::testing::TestWithParam<BadLine> {};

// Each damaged row under good headings is reported on its own line (5) and
// takes nothing into the month.
TEST_P(ResultsBadLineTest, IsReportedAndSkipped) {
  const std::string text =
      std::string("\nVARNOX.DATA for  Station  1 =  X  Scaled on: 1-JAN -1996.\n") +
      "       DATA for  JUNE  1993.   FH(120km)= 1.450\n" + "Day  Hr:Min     foE     foF \n" +
      GetParam().row + "\n";
  StationMonth m = june_1993();
  read_results_table(text, "VARNOX.DAT", m);
  EXPECT_TRUE(m.ionograms.empty());
  EXPECT_EQ(problems_of(m), std::string("5: ") + GetParam().problem + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ResultsBadLineTest,
    ::testing::Values(
        BadLine{"letters_in_value", "  5  12:00     3.x5    7.85  ", "unreadable foE value"},
        BadLine{"too_long", "  5  12:00     3.25    7.85      1.60  ",
                "row longer than its column headings"},
        BadLine{"lower_case_pair", "  5  12:00     3.25ua  7.85  ", "unreadable letters of foE"},
        BadLine{"day_31_of_june", " 31  12:00     3.25    7.85  ",
                "row with an impossible day or time"},
        BadLine{"hour_24", "  5  24:00     3.25    7.85  ", "row with an impossible day or time"},
        BadLine{"foE_above_range", "  5  12:00    10.25    7.85  ", "foE value out of range"},
        BadLine{"garbage", "\x01\x02\xff", "not a line of the results table"}),
    [](const ::testing::TestParamInfo<BadLine>& p) { return std::string(p.param.name); });

TEST(ResultsReader, RowsWithoutHeadingsAndUnknownHeadingsAreReported) {
  const char* text =
      "  5  12:00     3.25    7.85  \n"  // 1: before any block
      "VARNOX.DATA for  Station  2 =  Y  Scaled on: 1-JAN -1996.\n"
      "       DATA for  JUNE  1993.   FH(120km)= 1.450\n"
      "Day  Hr:Min     foE     fXY \n"    // 4: a heading no layer has
      "  5  12:00     3.25    7.85  \n";  // 5: under a refused heading line
  StationMonth m = june_1993();
  read_results_table(text, "R", m);
  EXPECT_TRUE(m.ionograms.empty());
  EXPECT_EQ(problems_of(m),
            "1: row without column headings above it\n"
            "4: unknown column heading 'fXY'\n"
            "5: row without column headings above it\n");
}

TEST(ResultsReader, ARowOfNoCursorNamesAnIonogramWithoutValues) {
  // A save with no cursor active: headings without columns, rows of the day
  // and time alone (the second without its trailing blanks).
  const char* text =
      "VARNOX.DATA for  Station  2 =  Y  Scaled on: 1-JAN -1996.\n"
      "       DATA for  JUNE  1993.   FH(120km)= 1.450\n"
      "Day  Hr:Min \n"
      "  5  12:00   \n"
      "  5  12:15\n"
      "  5  12:30     3.25  \n";  // 6: a value where no column is
  StationMonth m = june_1993();
  read_results_table(text, "R", m);
  ASSERT_EQ(m.ionograms.size(), 2u);
  const Ionogram& noon = m.ionograms.at(4 * 1440 + 720);
  EXPECT_TRUE(noon.in_results);
  for (const auto& v : noon.operator_values) EXPECT_FALSE(v.has_value());
  EXPECT_EQ(problems_of(m), "6: row longer than its column headings\n");
}

TEST(ResultsReader, AStationLineWithoutItsDataLineTakesNoRows) {
  const char* text =
      "VARNOX.DATA for  Station  2 =  Y  Scaled on: 1-JAN -1996.\n"
      "       DATA for  SMARCH  1993.   FH(120km)= 1.450\n"  // 2: no such month
      "Day  Hr:Min     foE \n"                               // 3
      "  5  12:00     3.25  \n";                             // 4
  StationMonth m = june_1993();
  read_results_table(text, "R", m);
  EXPECT_TRUE(m.ionograms.empty());
  EXPECT_EQ(problems_of(m),
            "2: data line with an unknown month or year: SMARCH 1993.\n"
            "3: column headings outside a header block\n"
            "4: row without column headings above it\n");
}

}  // namespace
}  // namespace vxtab
