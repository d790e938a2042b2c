/*
 * Pins down how day-file names such as JUN93.05 are split, read and rewritten, with the month and
 * year in the base name and the day in the extension. Two ways of reading stand side by side. The
 * lenient one answers for any name, with 0 where it finds no number and with days outside a month;
 * the strict one gives nothing unless the whole name fits. Reading and setting a day must undo
 * each other, since stepping goes through names like JUN93.-1 and back. The cases work on strings
 * alone and need no files.
 */
#include "names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "text.h"

namespace {

struct SplitCase {
  std::string path, drive, dir, name, ext;
};

TEST(PathSplitting, DosAndPosixForms) {
  // The drive keeps its colon, the folder its last separator and the extension its dot. The
  // extension starts at the last dot of the final component: JUN93..01 splits into JUN93. and .01,
  // while the dot in a.b/JUN93 belongs to the folder.
  const std::vector<SplitCase> cases = {
      {"JUN93.05", "", "", "JUN93", ".05"},
      {"JUN93", "", "", "JUN93", ""},
      {"D:\\DATA\\JUN93.09", "D:", "\\DATA\\", "JUN93", ".09"},
      {"D:JUN93.09", "D:", "", "JUN93", ".09"},
      {"/data/1993/JUN93.05", "", "/data/1993/", "JUN93", ".05"},
      {"data/JUN93.", "", "data/", "JUN93", "."},
      {"JUN93..01", "", "", "JUN93.", ".01"},
      {"a.b/JUN93", "", "a.b/", "JUN93", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const vx::PathParts p = vx::fnsplit(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
    // Joining must give back the exact path, even the lone dot of "data/JUN93.".
    EXPECT_EQ(vx::fnmerge(p), c.path) << c.path;
  }
}

TEST(PathSplitting, LongPathsAreKeptWhole) {
  // The folder part comes to 503 characters, so a buffer of a few hundred would cut it.
  const std::string dir = "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/";
  const std::string path = dir + "JUN93.05";
  const vx::PathParts p = vx::fnsplit(path);
  EXPECT_EQ(p.dir, dir);
  std::string name = path;
  vx::setday(name, 6);
  EXPECT_EQ(name, dir + "JUN93.06");
}

TEST(DayNumbers, ReadFromTheExtension) {
  // A missing or unreadable number gives 0, the same answer as for JUN93.00, so 0 does not tell
  // the two apart.
  const std::vector<std::pair<std::string, int>> cases = {
      {"JUN93.05", 5},  {"JUN93", 0},     {"JUN93.00", 0},           {"JUN93.X", 0},
      {"JUN93.31", 31}, {"JUN93.5", 5},   {"D:\\DATA\\JUN93.09", 9}, {"nJUN93.12", 12},
      {"JUN93.", 0},    {"JUN93.-1", -1}, {"/x.7/JUN93", 0}};
  for (const auto& [name, day] : cases) EXPECT_EQ(vx::getday(name), day) << name;
}

TEST(DayNumbers, AnotherDaysName) {
  // The day is padded to two digits and not checked against the month: 32, 100 and -1 are all
  // written. A name without an extension gains one.
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"D:\\DATA\\JUN93.09", 10, "D:\\DATA\\JUN93.10"},
      {"/data/1993/JUN93.05", 4, "/data/1993/JUN93.04"},
      {"JUN93.01", 0, "JUN93.00"},
      {"JUN93.31", 32, "JUN93.32"},
      {"JUN93", 1, "JUN93.01"},
      {"JUN93.00", -1, "JUN93.-1"},
      {"JUN93.99", 100, "JUN93.100"},
  };
  for (const auto& [from, day, want] : cases) {
    std::string name = from;
    vx::setday(name, day);
    EXPECT_EQ(name, want) << from << " day " << day;
  }
  // Stepping past the ends and back finds the same names again.
  std::string name = "JUN93.00";
  // From 0 the day goes to -1, giving JUN93.-1, which must read as -1 for the next line to return
  // to 00.
  vx::setday(name, vx::getday(name) - 1);
  vx::setday(name, vx::getday(name) + 1);
  EXPECT_EQ(name, "JUN93.00");
}

TEST(DayNumbers, StepToTheDayBeforeOrAfter) {
  // Numbers too large for an int are first held to its range: 99999999999 reads as 2147483647, and
  // adding 1 must not overflow, so that value is written.
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"JUN93.05", 1, "JUN93.06"},
      {"JUN93.05", -1, "JUN93.04"},
      {"/data/JUN93.31", 1, "/data/JUN93.32"},
      {"JUN93.00", -1, "JUN93.-1"},
      {"JUN93", 1, "JUN93.01"},
      // Day numbers at the ends of the range step no further.
      {"JUN93.2147483647", 1, "JUN93.2147483647"},
      {"JUN93.-2147483648", -1, "JUN93.-2147483648"},
      {"JUN93.99999999999", 1, "JUN93.2147483647"},
      {"JUN93.-99999999999", -1, "JUN93.-2147483648"},
      {"JUN93.2147483647", -1, "JUN93.2147483646"},
  };
  for (const auto& [from, step, want] : cases) {
    std::string name = from;
    vx::stepday(name, step);
    EXPECT_EQ(name, want) << from << " step " << step;
  }
}

TEST(MonthAndYear, ReadFromTheBaseName) {
  // One small n in front is passed over, then come three letters of month, and the rest is added
  // to 1900. So nov93 is read as ov9 and 3, giving month 0 and 1903, while the capital in NJUN93
  // is not skipped and leaves N93, which is no number.
  const std::vector<std::tuple<std::string, int, int>> cases = {
      {"JUN93", 6, 1993},  {"nJUN93", 6, 1993}, {"XYZ93", 0, 1993},
      {"nov93", 0, 1903},  {"NOV93", 11, 1993}, {"jun93", 6, 1993},
      {"NJUN93", 0, 1900}, {"DEC05", 12, 1905}, {"Ja", 0, 1900}};
  for (const auto& [name, m, y] : cases) {
    const vx::MonthYear my = vx::getmonth(name);
    EXPECT_EQ(my.month, m) << name;
    EXPECT_EQ(my.year, y) << name;
  }
}

TEST(MonthNames, TablesAsTheResultsTableWritesThem) {
  // Entry 0 is blank so that month numbers from 1 can index the headings directly.
  EXPECT_STREQ(vx::kMonthHeadings[0], "");
  EXPECT_STREQ(vx::kMonthHeadings[1], "JAN ");
  EXPECT_STREQ(vx::kMonthHeadings[3], "MARCH");
  EXPECT_STREQ(vx::kMonthHeadings[6], "JUNE");
  EXPECT_STREQ(vx::kMonthHeadings[8], "AUGUST");
  EXPECT_STREQ(vx::kMonthHeadings[12], "DEC ");
  EXPECT_EQ(vx::month_heading(5), "MAY ");
  // A month outside 1 to 12 is given as its number instead of reading past the table.
  EXPECT_EQ(vx::month_heading(13), "13");
  EXPECT_EQ(vx::month_heading(0), "0");
  // Unlike the headings, these two tables count from 0: November is entry 10 and day 31 is entry
  // 30.
  EXPECT_STREQ(vx::kMonthAbbreviations[10], "Nov");
  EXPECT_STREQ(vx::kDayDigits[0], "01");
  EXPECT_STREQ(vx::kDayDigits[30], "31");
}

TEST(Decimal, ReadAsTheCLibraryReadsIt) {
  // Leading blanks and a sign are taken, and reading stops at the first character that is no
  // digit. In "- 3" no digit follows the sign, so the value is 0; leading zeros do not mean octal,
  // and too large a number stops at the largest 64-bit long.
  const std::vector<std::pair<std::string, long>> cases = {
      {"-1", -1}, {"  42x", 42}, {"+7", 7},    {"x", 0},
      {"", 0},    {"- 3", 0},    {"0020", 20}, {"99999999999999999999999", 9223372036854775807L}};
  for (const auto& [text, v] : cases) EXPECT_EQ(vx::read_decimal(text), v) << text;
}

// The suite's day-file names in any letter case; nothing else is one.
TEST(DayFileNames, TheMonthInCapitalsAndTheDay) {
  struct Case {
    const char* name;
    std::optional<vx::DayFileName> day;
  };
  // The day needs exactly two digits from 01 to 31, and nothing may stand before the month or
  // after the day. The n in front that getmonth passes over is refused here.
  const std::vector<Case> cases = {
      {"JUN93.05", vx::DayFileName{"JUN93", 5}},
      {"jun93.05", vx::DayFileName{"JUN93", 5}},
      {"Jun93.31", vx::DayFileName{"JUN93", 31}},
      {"dec00.01", vx::DayFileName{"DEC00", 1}},
      {"nov93.10", vx::DayFileName{"NOV93", 10}},
      {"JUN93.00", std::nullopt},
      {"JUN93.32", std::nullopt},
      {"JUN93.5", std::nullopt},
      {"JUN93.005", std::nullopt},
      {"nJUN93.05", std::nullopt},
      {"JUN93.05.bak", std::nullopt},
      {"JUX93.05", std::nullopt},
      {"JUN9X.05", std::nullopt},
      {"JU793.05", std::nullopt},
      {"JUN93_05", std::nullopt},
      {"JUN93.csv", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::optional<vx::DayFileName> d = vx::day_file_name(k.name);
    // Must be an ASSERT: once both are known to agree, a present d means that k.day can be
    // dereferenced below.
    ASSERT_EQ(d.has_value(), k.day.has_value());
    if (!d) continue;
    EXPECT_EQ(d->month, k.day->month);
    EXPECT_EQ(d->day, k.day->day);
  }
  EXPECT_EQ(vx::month_name("jun93"), "JUN93");
  EXPECT_EQ(vx::month_name("JUN93"), "JUN93");
  EXPECT_EQ(vx::month_name("JUN9"), std::nullopt);
  EXPECT_EQ(vx::month_name("ABC93"), std::nullopt);
  EXPECT_EQ(vx::month_name("nJUN93"), std::nullopt);
}

}  // namespace
