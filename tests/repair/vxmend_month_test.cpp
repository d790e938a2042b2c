// vxmend in month mode: the walk over days .01 to .31, the console summary of
// each day, and the lines appended to ScanFix.txt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mend_fixture.h"
#include "text.h"

namespace {

using mendtest::Dir;
using mendtest::kUsage;
using testing::HasSubstr;
using testing::Not;
using vxtest::Bytes;
using vxtest::day_file;
using vxtest::file_header;
using vxtest::Iono;

// The ionograms of day d of June 1993, numbered from 1.
std::vector<Iono> of_day(int d, int n, int isize = 4) {
  // isize counts the 16-byte blocks of echo data behind each 16-byte ionogram header, so the
  // default of 4 makes records of 80 bytes. The offsets that tests give to lose() are worked out
  // from this size.
  auto l = mendtest::ionograms(n, isize);
  for (Iono& io : l) io.h.iday = static_cast<std::uint8_t>(d);
  return l;
}

Bytes day(int d, int n, int isize = 4) {
  // The same d goes into the file header and into the ionograms, so the two agree. Tests that want
  // a wrong header call day_file themselves with another day.
  return day_file(file_header(n, d), of_day(d, n, isize));
}

std::string name(int d) {
  return vx::format("JUN93.%02d", d);
}

// ScanFix.txt as written with DOS line ends, read back with "\n".
std::string report(const Dir& d) {
  // Line ends are checked here as well as converted, so each test that reads the report also tests
  // them. The checks are EXPECT_ because a fatal ASSERT_ can't be used in a function that returns
  // a value.
  std::string s;
  for (std::uint8_t b : d.bytes("ScanFix.txt")) s += static_cast<char>(b);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Drops a CR only when a LF follows. A CR that stands alone, or is the last byte, falls
    // through to the check below.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    EXPECT_NE(s[i], '\r') << "a CR without its LF at " << i;
    // Looks back in s, not in out, because the CR of a good pair has already been left out of out.
    if (s[i] == '\n') {
      EXPECT_TRUE(i > 0 && s[i - 1] == '\r') << "a LF without CR at " << i;
    }
    out += s[i];
  }
  return out;
}

// Report lines begin with their line break instead of ending with one. Expected texts can
// therefore be joined end to end, and the last line has no break behind it.
const std::string kHead = "\n\t    SCANFIX:  VxMend run for month JUN93.";

TEST(VxmendMonth, ConsoleAndReportOfASmallMonth) {
  Dir d;
  d.put(name(1), day(1, 4));
  d.put(name(3), day(3, 5));
  const auto r = d.run({"JUN93"});
  EXPECT_EQ(r.status, 0);
  // The comparison is exact, so it also proves that the missing days 2 and 4 to 31 leave nothing
  // on the console. They show up in the report alone.
  EXPECT_EQ(r.out, kUsage +
                       "\n  File= JUN93.01  of 1/6/1993,  Site# 1.     4 Ionograms.       \tHeader:"
                       "\n\t##FILE ENDS:  JUN93.01  has 4 Valid ionogs [from 4]"
                       "\n  File= JUN93.03  of 3/6/1993,  Site# 1.     5 Ionograms.       \tHeader:"
                       "\n\t##FILE ENDS:  JUN93.03  has 5 Valid ionogs [from 5]");
  std::string want = kHead + "\nJUN93.01 has 4 Valid ionogs [from 4] --O.K." +
                     "\nNo File: JUN93.02;" + "\nJUN93.03 has 5 Valid ionogs [from 5] --O.K.";
  // Days 4 to 31 missing: seven names to a line.
  for (int k = 4; k <= 31; ++k) {
    // Starts a new line at days 4, 11, 18 and 25: for k = 11, (11 - 3) % 7 is 1. The last line
    // then holds exactly seven names, 25 to 31.
    if ((k - 3) % 7 == 1) want += "\nNo File:";
    want += " " + name(k) + ";";
  }
  EXPECT_EQ(report(d), want);
  EXPECT_THAT(report(d), HasSubstr("\nNo File: JUN93.25; JUN93.26; JUN93.27; JUN93.28; JUN93.29; "
                                   "JUN93.30; JUN93.31;"));
}

// Days 1, 2 and 5 to 31 present, day 2 damaged.
TEST(VxmendMonth, AMonthWithADamagedDay) {
  Dir d;
  for (int k = 1; k <= 31; ++k) {
    if (k == 3 || k == 4) continue;
    Bytes b = day(k, 6, 10);
    // With isize 10 an ionogram takes 16 + 160 = 176 bytes, so the cut is at 16 + 352 + 50 = 418,
    // which is 34 bytes into the echo data of the third. No header is touched: all 6 ionograms
    // still count, and the loss shows as one break.
    if (k == 2) b = mendtest::lose(b, 16 + 176 * 2 + 50, 5);  // bytes lost in the third
    d.put(name(k), b);
  }
  const auto r = d.run({"JUN93"});
  EXPECT_EQ(r.status, 0);
  const std::string rep = report(d);
  EXPECT_TRUE(rep.starts_with(kHead + "\nJUN93.01 has 6 Valid ionogs [from 6] --O.K." +
                              "\nJUN93.02 has 6 Valid ionogs [from 6] -- 1 breaks." +
                              "\nNo File: JUN93.03; JUN93.04;" +
                              "\nJUN93.05 has 6 Valid ionogs [from 6] --O.K."))
      << rep;
  EXPECT_TRUE(rep.ends_with("\nJUN93.31 has 6 Valid ionogs [from 6] --O.K.")) << rep;
  // 31 days less the two missing and the damaged one.
  EXPECT_EQ(vxtest::occurrences(rep, "--O.K."), 28);
  EXPECT_THAT(r.out,
              HasSubstr("\n\t##FILE ENDS:  JUN93.02  has 6 Valid ionogs [from 6] -- 1 breaks."
                        "\n  File= JUN93.05"));
  // No rows, headings or prompts in month mode.
  EXPECT_TRUE(mendtest::rows(r.out).empty());
  EXPECT_THAT(r.out, Not(HasSubstr("inum:")));
  EXPECT_THAT(r.out, Not(HasSubstr("Seek for")));
}

TEST(VxmendMonth, MissingFirstDay) {
  Dir d;
  d.put(name(3), day(3, 2));
  const auto r = d.run({"JUN93"});
  EXPECT_EQ(r.status, 0);
  // The first day is treated differently from later ones: when it is missing it gets a console
  // message and a summary with zero counts, while the missing day 2 is just named in the report.
  EXPECT_TRUE(r.out.starts_with(kUsage + "\nCan't open file JUN93.01"
                                         "\n\t##FILE ENDS:  JUN93.01  has 0 Valid ionogs [from 0]"
                                         "\n  File= JUN93.03"))
      << r.out;
  // Day 1 has its own line with no verdict behind it and is not in the "No File:" list, which
  // begins with day 2.
  EXPECT_TRUE(report(d).starts_with(kHead + "\nJUN93.01 has 0 Valid ionogs [from 0]" +
                                    "\nNo File: JUN93.02;" +
                                    "\nJUN93.03 has 2 Valid ionogs [from 2] --O.K."))
      << report(d);
}

TEST(VxmendMonth, TenMissingDaysInARow) {
  Dir d;
  for (int k : {1, 2, 13}) d.put(name(k), day(k, 3));
  const auto r = d.run({"JUN93"});
  EXPECT_EQ(r.status, 0);
  // Days 3 to 12 fill one line of seven names and start a second with three. Day 13 ends that run,
  // so day 14 opens a fresh line instead of filling up the unfinished one.
  EXPECT_TRUE(report(d).starts_with(
      kHead + "\nJUN93.01 has 3 Valid ionogs [from 3] --O.K." +
      "\nJUN93.02 has 3 Valid ionogs [from 3] --O.K." +
      "\nNo File: JUN93.03; JUN93.04; JUN93.05; JUN93.06; JUN93.07; JUN93.08; JUN93.09;" +
      "\nNo File: JUN93.10; JUN93.11; JUN93.12;" + "\nJUN93.13 has 3 Valid ionogs [from 3] --O.K." +
      "\nNo File: JUN93.14;"))
      << report(d);
}

TEST(VxmendMonth, AFebruaryEndsWithOneLineForDays29To31) {
  Dir d;
  for (int k = 1; k <= 28; ++k) {
    auto l = of_day(k, 2, 1);
    // of_day builds June records, so the month has to be changed to match the FEB94 file header.
    for (Iono& io : l) io.h.imonth = 2;
    d.put(vx::format("FEB94.%02d", k), day_file(file_header(2, k, 2, 1994), l));
  }
  const auto r = d.run({"FEB94"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      report(d).ends_with("\nFEB94.28 has 2 Valid ionogs [from 2] --O.K."
                          "\nNo File: FEB94.29; FEB94.30; FEB94.31;"))
      << report(d);
  // The 28 days present leave no such line, and the walk goes on to day 31 whatever the month's
  // length.
  EXPECT_EQ(vxtest::occurrences(report(d), "No File:"), 1);
}

TEST(VxmendMonth, TwoRunsLeaveTwoSectionsTheOlderFirst) {
  Dir d;
  d.put(name(1), day(1, 2));
  ASSERT_EQ(d.run({"JUN93"}).status, 0);
  const std::string first = report(d);
  // The second run finds day 2 as well.
  d.put(name(2), day(2, 3));
  ASSERT_EQ(d.run({"JUN93"}).status, 0);
  const std::string both = report(d);
  // Fatal on purpose: substr below throws if both is shorter than first.
  ASSERT_TRUE(both.starts_with(first));
  const std::string second = both.substr(first.size());
  EXPECT_TRUE(second.starts_with(kHead + "\nJUN93.01 has 2 Valid ionogs [from 2] --O.K." +
                                 "\nJUN93.02 has 3 Valid ionogs [from 3] --O.K." +
                                 "\nNo File: JUN93.03;"))
      << second;
  EXPECT_EQ(vxtest::occurrences(both, "SCANFIX"), 2);
}

// What stands behind a day's line.
TEST(VxmendMonth, ReportLineEndings) {
  struct Case {
    const char* what;
    Bytes file;
    std::string line;
  };
  // These four ionograms of day 1 are shared by the cases, so what varies is the file header or,
  // in the two altered copies, one field set in every ionogram.
  auto l = of_day(1, 4);
  auto heights16 = l;
  for (Iono& io : heights16) io.h.iheight = 16;
  auto flags11 = l;
  for (Iono& io : flags11) io.h.iflags = 11;
  const Case cases[] = {
      {"intact", day(1, 4), "has 4 Valid ionogs [from 4] --O.K."},
      {"count differs, no breaks", day_file(file_header(10, 1), l), "has 4 Valid ionogs [from 10]"},
      {"header dated the day after", day_file(file_header(4, 2), l),
       "has 4 Valid ionogs [from 4] --O.K."},
      // A bad header is no break in month mode.
      {"bad header", day_file(file_header(4, 9), l),
       "has 4 Valid ionogs [from 4] --O.K. Bad File Header"},
      {"bad header, count differs", day_file(file_header(7, 9), l),
       "has 4 Valid ionogs [from 7] Bad File Header"},
      // Nothing is trusted in month mode: height 16 or flags 11 never pass.
      {"height 16", day_file(file_header(4, 1), heights16), "has 0 Valid ionogs [from 4]"},
      {"flags 11", day_file(file_header(4, 1), flags11), "has 0 Valid ionogs [from 4]"},
      {"empty", {}, "has 0 Valid ionogs [from 0] Bad File Header"},
      {"lost bytes", mendtest::lose(day(1, 4, 6), 16 + 112 + 20, 3),
       "has 4 Valid ionogs [from 4] -- 1 breaks."},
  };
  for (const Case& c : cases) {
    Dir d;
    d.put(name(1), c.file);
    const auto r = d.run({"JUN93"});
    EXPECT_EQ(r.status, 0) << c.what;
    // The "No File:" line for day 2 is part of the expected text, so anything extra behind the
    // verdict of day 1 makes the case fail.
    EXPECT_TRUE(report(d).starts_with(kHead + "\nJUN93.01 " + c.line + "\nNo File: JUN93.02;"))
        << c.what << "\n"
        << report(d);
    // Cut after the "]" because the console does not repeat all that the report adds: "--O.K."
    // stands in the report only.
    EXPECT_THAT(r.out,
                HasSubstr("\n\t##FILE ENDS:  JUN93.01  " + c.line.substr(0, c.line.find(']') + 1)))
        << c.what;
  }
}

TEST(VxmendMonth, ABadHeaderIsReportedWithoutAPause) {
  Dir d;
  // The header says day 9 while the file name and the ionograms say day 1. No keys are given to
  // the run, and day 2 must follow directly.
  d.put(name(1), day_file(file_header(4, 9), of_day(1, 4)));
  d.put(name(2), day(2, 4));
  const auto r = d.run({"JUN93"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Header:\n\t##### Expect Yr,Mn,Dy=1993,6,1;  Header=> 1993,6,9.\n"
                               "\n\t##FILE ENDS:  JUN93.01  has 4 Valid ionogs [from 4]\n"
                               "  File= JUN93.02"));
}

// A file too short for a header is judged by the header read before it.
TEST(VxmendMonth, AShortFileKeepsTheHeaderReadBefore) {
  Dir d;
  d.put(name(1), day(1, 3));
  // An empty file leaves the header of day 1 in place, so its date and its count of 3 are shown
  // again. Day 1 is then compared with the expected day 2 and is refused, although a header dated
  // one day late passes in ReportLineEndings.
  d.put(name(2), {});
  const auto r = d.run({"JUN93"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("File= JUN93.02  of 1/6/1993,  Site# 1.     3 Ionograms."));
  EXPECT_THAT(r.out, HasSubstr("Expect Yr,Mn,Dy=1993,6,2;  Header=> 1993,6,1."));
  EXPECT_THAT(report(d), HasSubstr("\nJUN93.02 has 0 Valid ionogs [from 3] Bad File Header"));
}

// The number of the last accepted header carries over from one day to the
// next: a day whose first ionogram repeats it loses that ionogram.
TEST(VxmendMonth, TheLastNumberCarriesOverToTheNextDay) {
  Dir d;
  // A single ionogram makes the last number of day 1 equal to the first of day 2, both being 1.
  // With more ionograms in day 1 the numbers would differ and nothing would be lost, as in the
  // other tests.
  d.put(name(1), day(1, 1));
  d.put(name(2), day(2, 3));
  const auto r = d.run({"JUN93"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(report(d), HasSubstr("\nJUN93.01 has 1 Valid ionogs [from 1] --O.K."
                                   "\nJUN93.02 has 2 Valid ionogs [from 3] -- 1 breaks."));
}

// A count has no effect in month mode; nothing is written but the report.
TEST(VxmendMonth, ACountChangesNothing) {
  Dir plain, counted;
  for (Dir* d : {&plain, &counted}) {
    d->put(name(1), day(1, 4));
    // Records are 16 + 96 = 112 bytes here, so offset 200 lies in the echo data of the second
    // ionogram. The damage gives both runs a break to report.
    d->put(name(2), mendtest::lose(day(2, 4, 6), 200, 3));
  }
  const auto a = plain.run({"JUN93"});
  // In single-day mode -1 leads to a repaired copy with "n" before the name; the list of files
  // below shows that none is made here.
  const auto b = counted.run({"JUN93", "-1"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(report(plain), report(counted));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(counted.root()))
    names.push_back(e.path().filename().string());
  // directory_iterator gives the names in no specified order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"JUN93.01", "JUN93.02", "ScanFix.txt"}));
}

// Any extension shorter than three characters names a month; the first name
// is the argument with .01 behind it, the later ones are formed from its base.
TEST(VxmendMonth, ShortExtensionsNameTheMonth) {
  // JUN93.01 exists but is not opened: the first names tried are "JUN93..01" and "JUN93.5.01". Day
  // 2 is found because its name is formed from the base JUN93.
  for (const std::string arg : {"JUN93.", "JUN93.5"}) {
    Dir d;
    d.put(name(1), day(1, 2));
    d.put(name(2), day(2, 2));
    const auto r = d.run({arg});
    EXPECT_EQ(r.status, 0) << arg;
    EXPECT_THAT(r.out, HasSubstr("\nCan't open file " + arg + ".01")) << arg;
    EXPECT_TRUE(report(d).starts_with(kHead + "\n" + arg + ".01 has 0 Valid ionogs [from 0]" +
                                      "\nJUN93.02 has 2 Valid ionogs [from 2] --O.K."))
        << report(d);
  }
}

TEST(VxmendMonth, ADirectoryInTheNameIsKeptAndTheReportIsWrittenHere) {
  Dir d;
  std::filesystem::create_directory(d.path("data"));
  vxtest::write_file(d.path("data/JUN93.01"), day(1, 2));
  const auto r = d.run({"data/JUN93"});
  EXPECT_EQ(r.status, 0);
  // The directory stays in front of the names of missing days too, not just of the file that was
  // read.
  EXPECT_TRUE(report(d).starts_with(kHead + "\ndata/JUN93.01 has 2 Valid ionogs [from 2] --O.K." +
                                    "\nNo File: data/JUN93.02;"))
      << report(d);
  EXPECT_FALSE(vxtest::file_exists(d.path("data/ScanFix.txt")));
}

}  // namespace
