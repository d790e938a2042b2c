// The autoscaler's CSV, the merging of the two sources, and the rule that
// picks each hour's ionogram.
#include <gtest/gtest.h>

#include <ostream>

#include "hourly.h"
#include "readers.h"
#include "vxtab_test_kit.h"

namespace vxtab {
namespace {

constexpr const char* kHeader = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";

// Joins the reports in the order they were recorded, one "line: text" each, so a single comparison
// checks the line numbers, the wording, the order and that nothing else was reported.
std::string problems_of(const StationMonth& m) {
  std::string out;
  for (const Problem& p : m.problems) out += std::to_string(p.line) + ": " + p.what + "\n";
  return out;
}

// The table keeps a row of entries per characteristic and day, indexed by hour from 0. The text is
// five characters wide: three for the number, right-aligned, then the qualifying and the
// descriptive letter, each blank when absent. "218U " has a qualifying letter, "326 A" a
// descriptive one.
std::string hour_text(const HourlyTable& t, Characteristic c, int day, int hour) {
  return entry_text(t.day(c, day)[static_cast<std::size_t>(hour)]);
}

// Puts good and bad rows for the same ionogram in one file, to show that a bad row is dropped on
// its own and neither stops the reading nor disturbs values already taken.
TEST(AutoscalerCsv, RowsAreTakenAndBadRowsReportedByLine) {
  const std::string csv = std::string(kHeader) +
                          "JUN93.05,1,5,12,0,foF2,8.72,,,0.93\n"   // 2
                          "JUN93.05,1,5,12,0,foF1,,,L,0.40\n"      // 3: letter alone
                          "JUN93.05,1,5,12,0,foE,3.26,U,,0.71\n"   // 4
                          "JUN93.05,1,5,12,0,fXX,3.26,,,0.71\n"    // 5: unknown param
                          "JUN93.05,1,5,12,0,foE,3.2.6,,,0.71\n"   // 6: not a number
                          "JUN93.05,1,5,12,0,foE,3.26,u,,0.71\n"   // 7: lower-case letter
                          "JUN93.05,1,5,12,0,foE,3.26,,,1.5\n"     // 8: confidence above 1
                          "JUN93.05,1,5,12,0,foE,3.26,,\n"         // 9: a field short
                          "JUL93.05,1,5,12,0,foE,3.26,,,0.5\n"     // 10: another month
                          "JUN93.31,1,31,12,0,foE,3.26,,,0.5\n"    // 11: no 31 June
                          "JUN93.05,2,5,12,5,hF,231.4,,,0.88\r\n"  // 12: CR LF
                          "JUN93.05,1,5,12,0,foF2,8.80,,,0.95\n";  // 13: again: wins
  StationMonth m = june_1993();
  read_autoscaler_csv(csv, "vxauto.csv", m);
  EXPECT_EQ(problems_of(m),
            "5: row with an unknown parameter 'fXX'\n"
            "6: row with an unreadable or impossible foE value\n"
            "7: row with letters that are not one letter A to Z\n"
            "8: row with a confidence outside 0 to 1\n"
            "9: row with 9 fields instead of 10\n"
            "11: row with an impossible day or time\n");
  // The accepted rows fall at two times, 12:00 and 12:05. The refused row for day 31 and the July
  // row leave no ionogram behind.
  ASSERT_EQ(m.ionograms.size(), 2u);
  // Ionograms are keyed by minutes since the start of the month: day 5 has four whole days before
  // it, 4 * 1440 = 5760, and 12:00 adds 720, giving 6480.
  const Ionogram& noon = m.ionograms.at(4 * 1440 + 720);
  EXPECT_TRUE(noon.in_auto);
  EXPECT_FALSE(noon.in_results);
  EXPECT_EQ(noon.merged(Characteristic::foF2)->value_text, "8.80");
  EXPECT_EQ(noon.merged(Characteristic::foF2)->confidence, "0.95");
  // A letter alone still makes an entry: the pointer is valid and the value inside it is empty.
  // That differs from a characteristic with no entry, for which merged() gives a null pointer.
  EXPECT_FALSE(noon.merged(Characteristic::foF1)->value);
  EXPECT_EQ(noon.merged(Characteristic::foF1)->descriptive, 'L');
  EXPECT_EQ(noon.merged(Characteristic::foE)->qualifying, 'U');
  // Key 725 is 12:05. This row ends in CR LF, so the carriage return must not spoil its last
  // field, the confidence.
  EXPECT_EQ(m.ionograms.at(4 * 1440 + 725).merged(Characteristic::hF)->value_text, "231.4");
}

TEST(AutoscalerCsv, AForeignHeaderStopsTheFileWithOneReport) {
  StationMonth m = june_1993();
  read_autoscaler_csv("file,day,value\nJUN93.05,1,5,12,0,foE,3.26,,,0.71\n", "x.csv", m);
  EXPECT_TRUE(m.ionograms.empty());
  EXPECT_EQ(problems_of(m), "1: not the autoscaler's CSV header; the file is not read\n");
}

// The start of a results table block. Its rows carry just a day and a time, so the month comes
// from this heading and has to agree with june_1993(). Each test adds its own column line and row.
constexpr const char* kNoonBlock =
    "\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.\n"
    "       DATA for  JUNE  1993.   FH(120km)= 1.450\n";

// The autoscaler offers six values for 12:00 and the operator's row for the same minute has just
// foE and foF. The row overrides more than the columns it fills: a layer left out counts as the
// operator's decision that there is no value.
TEST(Merging, TheOperatorsRowDecidesEveryLayerVarnoxScales) {
  StationMonth m = june_1993();
  read_autoscaler_csv(std::string(kHeader) +
                          "JUN93.05,1,5,12,0,foF2,8.72,,,0.93\n"
                          "JUN93.05,1,5,12,0,foE,3.10,,,0.93\n"
                          "JUN93.05,1,5,12,0,hF,240.0,,,0.93\n"
                          "JUN93.05,1,5,12,0,foF1,4.61,,,0.80\n"
                          "JUN93.05,1,5,12,0,foEs,5.476,,,0.75\n"
                          "JUN93.05,1,5,12,0,hEs,105.0,,,0.75\n",
                      "vxauto.csv", m);
  read_results_table(std::string(kNoonBlock) +
                         "Day  Hr:Min     foE     foF \n"
                         "  5  12:00     3.25 A  8.60  \n",
                     "VARNOX.DAT", m);
  const Ionogram& g = m.ionograms.at(4 * 1440 + 720);
  // The table's foF column supplies foF2, so 8.60 replaces the autoscaler's 8.72.
  EXPECT_EQ(g.merged(Characteristic::foF2)->value_text, "8.60");
  EXPECT_EQ(g.merged(Characteristic::foF2)->source, Source::operator_scaled);
  EXPECT_EQ(g.merged(Characteristic::foE)->descriptive, 'A');
  // The layers the operator left off: no value, not the autoscaler's.
  for (Characteristic c : {Characteristic::hF, Characteristic::foEs, Characteristic::hEs,
                           Characteristic::fmin, Characteristic::M3000, Characteristic::hE})
    EXPECT_EQ(g.merged(c), nullptr) << info(c).name;
  // varnox has no foF1: the autoscaler's stands, as its own.
  ASSERT_NE(g.merged(Characteristic::foF1), nullptr);
  EXPECT_EQ(g.merged(Characteristic::foF1)->value_text, "4.61");
  EXPECT_EQ(g.merged(Characteristic::foF1)->source, Source::autoscaler);
}

// The operator's precedence works per ionogram, not per day: a row at 13:00 leaves the
// autoscaler's values at 12:00 untouched.
TEST(Merging, WithoutTheOperatorsRowTheAutoscalersValuesStand) {
  StationMonth m = june_1993();
  read_autoscaler_csv(std::string(kHeader) + "JUN93.05,1,5,12,0,foEs,5.476,,,0.75\n" +
                          "JUN93.05,1,5,12,0,hEs,105.0,,,0.75\n" +
                          "JUN93.05,1,5,13,0,foEs,5.10,,,0.70\n",
                      "vxauto.csv", m);
  // The operator saved another ionogram of the day only.
  read_results_table(std::string(kNoonBlock) +
                         "Day  Hr:Min     foE     foF \n"
                         "  5  13:00     3.25    8.60  \n",
                     "VARNOX.DAT", m);
  const Ionogram& noon = m.ionograms.at(4 * 1440 + 720);
  ASSERT_NE(noon.merged(Characteristic::foEs), nullptr);
  EXPECT_EQ(noon.merged(Characteristic::foEs)->value_text, "5.476");
  EXPECT_EQ(noon.merged(Characteristic::foEs)->source, Source::autoscaler);
  ASSERT_NE(noon.merged(Characteristic::hEs), nullptr);
  EXPECT_EQ(noon.merged(Characteristic::hEs)->value_text, "105.0");
  // Key 780 is 13:00. The autoscaler's 5.10 was read for that time, but the operator's row there
  // has no fEs, so the merged result is empty.
  EXPECT_EQ(m.ionograms.at(4 * 1440 + 780).merged(Characteristic::foEs), nullptr);
}

// An exception to the rule that the operator's row decides: the table here gives fEs but no
// height, so the autoscaler's hEs is kept beside the operator's foEs. Where the operator gives no
// foEs, the autoscaler's height is dropped with it.
TEST(Merging, TheAutoscalersEsHeightGoesWithTheOperatorsFoEs) {
  StationMonth m = june_1993();
  read_autoscaler_csv(std::string(kHeader) + "JUN93.05,1,5,12,0,foEs,5.476,,,0.75\n" +
                          "JUN93.05,1,5,12,0,hEs,105.0,,,0.75\n",
                      "vxauto.csv", m);
  read_results_table(std::string(kNoonBlock) +
                         "Day  Hr:Min     foF     fEs \n"
                         "  5  12:00     8.60    5.40  \n",
                     "VARNOX.DAT", m);
  const Ionogram& g = m.ionograms.at(4 * 1440 + 720);
  EXPECT_EQ(g.merged(Characteristic::foEs)->value_text, "5.40");
  EXPECT_EQ(g.merged(Characteristic::foEs)->source, Source::operator_scaled);
  ASSERT_NE(g.merged(Characteristic::hEs), nullptr);
  EXPECT_EQ(g.merged(Characteristic::hEs)->source, Source::autoscaler);
}

// foF2 of day 5 at the given times (every row with the minute as its value
// in tenths, so that the chosen ionogram shows in the entry).
StationMonth ionograms_at(const std::vector<std::pair<int, int>>& times) {
  // With no times the CSV is just the header, which must be accepted without a report for the
  // "no_ionogram" case. Adding 10 to the minute keeps the value nonzero and two digits long:
  // minute 57 becomes 67.0 MHz and prints as 670 in units of 0.1 MHz, minute 0 becomes 10.0 and
  // prints as 100.
  std::string csv = kHeader;
  for (const auto& [hour, minute] : times)
    csv += "JUN93.05,1,5," + std::to_string(hour) + "," + std::to_string(minute) + ",foF2," +
           std::to_string(minute + 10) + ".0,,,0.9\n";
  StationMonth m = june_1993();
  read_autoscaler_csv(csv, "vxauto.csv", m);
  // A rejected row would quietly remove an ionogram from the case and let the hour rule be tested
  // on other times than those listed.
  EXPECT_TRUE(m.problems.empty());
  return m;
}

// The times are hour and minute pairs on day 5; hour_12 is the full five-character entry expected
// for 12:00, blanks included.
struct HourRuleCase {
  const char* name;
  std::vector<std::pair<int, int>> times;
  const char* hour_12;
};

// Named in the test list by its case.
void PrintTo(const HourRuleCase& c, std::ostream* os) {
  *os << c.name;
}

class HourRuleTest : public ::testing::TestWithParam<HourRuleCase> {};

// Each case looks at the same entry, 12:00 on day 5, and the number found there tells which minute
// was chosen.
TEST_P(HourRuleTest, PicksTheIonogramOfTheHour) {
  const HourlyTable t = hourly_table(ionograms_at(GetParam().times));
  EXPECT_EQ(hour_text(t, Characteristic::foF2, 5, 12), GetParam().hour_12);
}

// In the tie case 11:55 and 12:05 are both 5 minutes away and 650 shows that minute 55 was taken.
// Where nothing lies within 7 minutes, the entry is blank if some ionogram falls in 12:00 to 12:59
// and C if none does. The last argument names the tests, so case names must be unique and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Times, HourRuleTest,
    ::testing::Values(
        // The full hour wins over a nearer-looking neighbour.
        HourRuleCase{"full_hour", {{11, 58}, {12, 0}, {12, 2}}, "100  "},
        // None at the full hour: the nearest within 7 minutes.
        HourRuleCase{"nearest_after", {{11, 50}, {12, 4}}, "140  "},
        HourRuleCase{"nearest_before", {{11, 57}, {12, 5}}, "670  "},
        // Two as near: the earlier.
        HourRuleCase{"tie_takes_earlier", {{11, 55}, {12, 5}}, "650  "},
        // Exactly 7 minutes still counts; 8 does not.
        HourRuleCase{"seven_minutes", {{12, 7}}, "170  "},
        // 8 minutes: no value, but the recorder ran in that hour: empty.
        HourRuleCase{"eight_minutes_in_the_hour", {{12, 8}}, "     "},
        // Only in the hour before (11:52 is 8 minutes early): nothing in 12:00-12:59, so C.
        HourRuleCase{"nothing_in_the_hour", {{11, 52}}, "    C"},
        // A day without any ionogram: C.
        HourRuleCase{"no_ionogram", {}, "    C"}),
    [](const ::testing::TestParamInfo<HourRuleCase>& p) { return std::string(p.param.name); });

// The month has no autoscaler data at all, so the blank at 12 can come just from the operator's
// row at 12:30.
TEST(HourRule, TheOperatorsIonogramsCountAsRecorded) {
  StationMonth m = june_1993();
  read_results_table(
      "\nVARNOX.DATA for  Station  1 =  N  Scaled on: 7-MARCH-1996.\n"
      "       DATA for  JUNE  1993.   FH(120km)= 1.450\n"
      "Day  Hr:Min     foE \n"
      "  5  12:30     3.25  \n",
      "VARNOX.DAT", m);
  const HourlyTable t = hourly_table(m);
  // foF2 was not scaled at 12:30, and 12:30 stands for no full hour: empty, not C.
  EXPECT_EQ(hour_text(t, Characteristic::foF2, 5, 12), "     ");
  // foE was scaled at 12:30, yet its 3.25 is not used: 30 minutes is outside the window, so the
  // hour stays blank as for foF2.
  EXPECT_EQ(hour_text(t, Characteristic::foE, 5, 12), "     ");
  // No ionogram lies in 13:00 to 13:59, hence C, although the one at 12:30 is on the same day.
  EXPECT_EQ(hour_text(t, Characteristic::foE, 5, 13), "    C");
}

TEST(HourRule, TheWindowStaysInsideTheDay) {
  // 23:56 of day 4 is 4 minutes before 00:00 of day 5, but on another day.
  StationMonth m = june_1993();
  read_autoscaler_csv(std::string(kHeader) + "JUN93.04,1,4,23,56,foF2,5.0,,,0.9\n", "a", m);
  const HourlyTable t = hourly_table(m);
  // Day 5 has no ionogram of its own, so its first hour gets C rather than the 50 that the 5.0 MHz
  // of the evening before would give.
  EXPECT_EQ(hour_text(t, Characteristic::foF2, 5, 0), "    C");
  // 23:56 is 56 minutes after 23:00, too far to supply a value, but it lies within that hour and
  // so turns C into a blank.
  EXPECT_EQ(hour_text(t, Characteristic::foF2, 4, 23), "     ");
}

// The stored value keeps the CSV's precision; rounding to the unit happens when the hourly table
// is made. The unit differs per characteristic: 8.76 MHz becomes 88 in tenths, 3.26 MHz becomes
// 326 in hundredths.
TEST(HourRule, ValuesBecomeWholeUnitsOfTheCharacteristic) {
  StationMonth m = june_1993();
  read_autoscaler_csv(std::string(kHeader) +
                          "JUN93.05,1,5,12,0,foF2,8.76,,,0.9\n"   // 0.1 MHz: 88
                          "JUN93.05,1,5,12,0,foF1,4.505,,,0.9\n"  // 0.01 MHz: a half rounds up, 451
                          "JUN93.05,1,5,12,0,foE,3.26,,A,0.9\n"   // 0.01 MHz: 326
                          "JUN93.05,1,5,12,0,hE,107.4,,,0.9\n"    // km: 107
                          "JUN93.05,1,5,12,0,hF,217.9,U,,0.9\n"   // km: 218
                          "JUN93.05,1,5,12,0,M3000,3.31,,,0.9\n"  // 0.01: 331
                          "JUN93.05,1,5,12,0,foEs,,,G,0.9\n"      // a letter alone
                          "JUN93.05,1,5,12,0,fmin,1.92,,,0.9\n",  // 0.1 MHz: 19
                      "a", m);
  const HourlyTable t = hourly_table(m);
  EXPECT_EQ(hour_text(t, Characteristic::foF2, 5, 12), " 88  ");
  EXPECT_EQ(hour_text(t, Characteristic::foF1, 5, 12), "451  ");
  EXPECT_EQ(hour_text(t, Characteristic::foE, 5, 12), "326 A");
  EXPECT_EQ(hour_text(t, Characteristic::hE, 5, 12), "107  ");
  EXPECT_EQ(hour_text(t, Characteristic::hF, 5, 12), "218U ");
  EXPECT_EQ(hour_text(t, Characteristic::M3000, 5, 12), "331  ");
  // A letter without a value leaves the three number places blank and keeps the descriptive letter
  // in the last one.
  EXPECT_EQ(hour_text(t, Characteristic::foEs, 5, 12), "    G");
  EXPECT_EQ(hour_text(t, Characteristic::fmin, 5, 12), " 19  ");
}

// 1.25 is exact in binary but 8.65 and 4.115 are not, so scaling and rounding the double directly
// could land on either side of the half. The decimal text decides: 86.5 becomes 87, 12.5 becomes
// 13 and 411.5 becomes 412.
TEST(HourRule, HalvesWrittenInDecimalRoundUp) {
  // 8.65 and 1.25 MHz in 0.1 MHz, 4.115 in 0.01 MHz: halves, whatever their
  // nearest binary value.
  StationMonth m = june_1993();
  read_autoscaler_csv(std::string(kHeader) +
                          "JUN93.05,1,5,12,0,foF2,8.65,,,0.9\n"
                          "JUN93.05,1,5,12,0,fmin,1.25,,,0.9\n"
                          "JUN93.05,1,5,12,0,foF1,4.115,,,0.9\n"
                          "JUN93.05,1,5,12,0,foEs,3.04,,,0.9\n",
                      "a", m);
  const HourlyTable t = hourly_table(m);
  EXPECT_EQ(hour_text(t, Characteristic::foF2, 5, 12), " 87  ");
  EXPECT_EQ(hour_text(t, Characteristic::fmin, 5, 12), " 13  ");
  EXPECT_EQ(hour_text(t, Characteristic::foF1, 5, 12), "412  ");
  // The counter-example: 3.04 MHz is 30.4 tenths, below the half, and goes down to 30, so the rule
  // does not round everything up.
  EXPECT_EQ(hour_text(t, Characteristic::foEs, 5, 12), " 30  ");
}

}  // namespace
}  // namespace vxtab
