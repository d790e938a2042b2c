// Counts, medians and quartiles of one hour over the days of a month, with the
// letters they carry.
#include <gtest/gtest.h>

#include <ostream>

#include "hourly.h"

namespace vxtab {
namespace {

// An entry written as in the bulletin: "123UA" (value, qualifying, descriptive),
// "    C" (a letter alone) or "" (nothing).
Entry parse(const std::string& text) {
  Entry e;
  if (text.empty()) return e;
  const std::string value = text.substr(0, 3);
  if (value.find_first_not_of(' ') != std::string::npos) e.units = std::stoi(value);
  e.qualifying = text.size() > 3 ? text[3] : ' ';
  e.descriptive = text.size() > 4 ? text[4] : ' ';
  return e;
}

struct HourCase {
  const char* name;
  std::vector<std::string> column;
  int count;
  const char* median;
  const char* upper_quartile;
  const char* lower_quartile;
};

// Named in the test list by its case.
void PrintTo(const HourCase& c, std::ostream* os) {
  *os << c.name;
}

class HourStatisticsTest : public ::testing::TestWithParam<HourCase> {};

TEST_P(HourStatisticsTest, CountMedianAndQuartilesCarryTheirLetters) {
  const HourCase& c = GetParam();
  std::vector<Entry> entries;
  for (const std::string& s : c.column) entries.push_back(parse(s));
  const HourStatistics s = hour_statistics(entries);
  EXPECT_EQ(s.count, c.count);
  EXPECT_EQ(entry_text(s.median), c.median);
  EXPECT_EQ(entry_text(s.upper_quartile), c.upper_quartile);
  EXPECT_EQ(entry_text(s.lower_quartile), c.lower_quartile);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, HourStatisticsTest,
    ::testing::Values(
        // Odd count: the middle value.
        HourCase{"odd", {" 82  ", " 90  ", " 85  "}, 3, " 85  ", " 90  ", " 82  "},
        // Even count: the mean of the two middle values, rounded down (85+88)/2.
        HourCase{"even", {" 80  ", " 85  ", " 88  ", " 95  "}, 4, " 86  ", " 88  ", " 80  "},
        // Exactly half carry U: no letter.
        HourCase{"half_u", {" 80U ", " 85  ", " 88U ", " 95  "}, 4, " 86  ", " 88  ", " 80  "},
        // More than half carry U: the median is U whichever values are in the middle.
        HourCase{
            "more_than_half_u", {" 80U ", " 85  ", " 88U ", " 95U "}, 4, " 86U ", " 88U ", " 80U "},
        // Descriptive letters mixed: F on two of three is a majority, A on one is not.
        HourCase{"mixed_descriptive", {"120 F", "130 A", "125 F"}, 3, "125 F", "130 F", "120 F"},
        // Both letters decided independently: U on 3 of 5, F on 2 of 5.
        HourCase{"independent_letters",
                 {" 50UF", " 60U ", " 70UF", " 80  ", " 90  "},
                 5,
                 " 70U ",
                 " 80U ",
                 " 60U "},
        // Letter-only entries do not count, and their letters do not vote.
        HourCase{"letter_only",
                 {"    C", "    C", "    C", " 70  ", " 72 F"},
                 2,
                 " 71  ",
                 " 72  ",
                 " 70  "},
        // A letter on a letter-only entry does not make a majority of the values.
        HourCase{"letters_without_values_do_not_vote",
                 {"    G", "    G", " 40 G", " 42  ", " 44  "},
                 3,
                 " 42  ",
                 " 44  ",
                 " 40  "},
        // An empty hour: count 0, median blank.
        HourCase{"empty", {"", "    C", ""}, 0, "     ", "     ", "     "},
        // One value: it is everything.
        HourCase{"single", {"", "101UA", ""}, 1, "101UA", "101UA", "101UA"},
        // Quartile ranks ceil(n/4) and ceil(3n/4): n = 7 gives ranks 2 and 6.
        HourCase{"quartile_ranks_seven",
                 {" 10  ", " 20  ", " 30  ", " 40  ", " 50  ", " 60  ", " 70  "},
                 7,
                 " 40  ",
                 " 60  ",
                 " 20  "},
        // Two values: the mean (3+4)/2 rounded down is 3.
        HourCase{"rounded_down", {"  3  ", "  4  "}, 2, "  3  ", "  4  ", "  3  "}),
    [](const ::testing::TestParamInfo<HourCase>& p) { return std::string(p.param.name); });

TEST(HourStatistics, DecilesAndRangeFollowTheSameRanks) {
  std::vector<Entry> entries;
  for (int v = 1; v <= 20; ++v) entries.push_back(Entry{v * 10, ' ', ' ', std::nullopt});
  const HourStatistics s = hour_statistics(entries);
  EXPECT_EQ(*s.upper_decile.units, 180);  // rank ceil(18) = 18
  EXPECT_EQ(*s.lower_decile.units, 20);   // rank ceil(2) = 2
  EXPECT_EQ(*s.upper_quartile.units, 150);
  EXPECT_EQ(*s.lower_quartile.units, 50);
  EXPECT_EQ(*s.range, 100);
}

}  // namespace
}  // namespace vxtab
