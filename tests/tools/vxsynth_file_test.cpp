// vxsynth writes valid day files: the headers where the walk finds them, the
// fields a reader checks, times in order, coded data ending inside their
// blocks; whole months; the same bytes again for the same arguments.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/text_search.h"
#include "synth_support.h"
#include "text.h"

namespace {

using synthtest::Day;
using synthtest::read_day;
using synthtest::vxsynth;

// Tallies what the echo decoder reports, so that the test can work out how many bytes the coded
// data took: a slot counts for one byte and a run for two.
struct Events {
  std::size_t slots = 0, runs = 0;
  void slot(std::uint32_t, std::uint8_t) { ++slots; }
  void skip(std::uint32_t, std::uint8_t) { ++runs; }
};

// One set of options with the header values it must produce. Nothing derives one from the other,
// so a change to args needs the matching change to the expected fields. The test itself adds --dir
// and the NAME.
struct FileCase {
  const char* label;
  std::vector<std::string> args;
  int count;
  int site, offset;
  int start, interval;    // minutes
  // Ionogram numbers start at 1, which leaves 0 free to stand for all of them.
  std::vector<int> half;  // ionograms with 32-byte columns; {0}: all
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FileCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.label;
}

class ValidDayFile : public testing::TestWithParam<FileCase> {};

TEST_P(ValidDayFile, HasEveryHeaderWhereTheWalkFindsIt) {
  const FileCase& c = GetParam();
  vxtest::TempDir dir;
  std::vector<std::string> args = {"--dir", dir.path()};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("JUN93.05");
  const auto r = vxsynth(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // The file is read back through the suite's own header walk, so a wrong block count in one
  // header also throws off where the next one is looked for.
  const Day d = read_day(dir / "JUN93.05");
  EXPECT_EQ(d.fh.fnum, c.count);
  EXPECT_EQ(d.fh.fsize, d.size);
  EXPECT_EQ(d.fh.fsite, c.site);
  EXPECT_EQ(d.fh.fofset, c.offset);
  EXPECT_EQ(d.fh.fyear, 1993);
  EXPECT_EQ(d.fh.fmonth, 6);
  EXPECT_EQ(d.fh.fday, 5);
  // For rest_of_day, 1370 minutes give hour 22 and minute 50.
  EXPECT_EQ(d.fh.fhour, c.start / 60);
  EXPECT_EQ(d.fh.fminute, c.start % 60);
  EXPECT_EQ(d.fh.fflags, 9);
  ASSERT_EQ(d.end, vx::WalkEnd::complete);
  // An assertion, since the loop below indexes ionos up to the expected count.
  ASSERT_EQ(static_cast<int>(d.ionos.size()), c.count);
  EXPECT_EQ(d.next, d.size) << "nothing after the last ionogram";

  // Starts below zero so that a first ionogram at 00:00 still counts as later.
  int last_time = -1;
  for (int k = 1; k <= c.count; ++k) {
    const synthtest::Iono& io = d.ionos[static_cast<std::size_t>(k - 1)];
    const vx::ihead& h = io.h;
    SCOPED_TRACE(k);
    EXPECT_EQ(io.offset % 16, 0);
    EXPECT_EQ(h.inum, k);
    EXPECT_EQ(h.ilcol, 1);
    EXPECT_EQ(h.ircol, 577);
    const bool half = (c.half.size() == 1 && c.half[0] == 0) ||
                      std::find(c.half.begin(), c.half.end(), k) != c.half.end();
    EXPECT_EQ(h.iheight, half ? 32 : 64);
    EXPECT_GE(h.isize, 1);
    EXPECT_LT(h.isize, vx::synth::kMaxBlocks);
    EXPECT_EQ(h.imonth, 6);
    EXPECT_EQ(h.iday, 5);
    // Times run from the start in equal steps: in station_offset_times the 20th ionogram falls at
    // 390 + 19 * 10 = 580, which is 09:40.
    EXPECT_EQ(h.ihour * 60 + h.iminute, c.start + (k - 1) * c.interval);
    EXPECT_GT(h.ihour * 60 + h.iminute, last_time);
    last_time = h.ihour * 60 + h.iminute;
    EXPECT_EQ(h.isecond, 0);
    EXPECT_EQ(h.iflags, 9);
    // The data end with 0 0 in the last of their blocks, zeros after it.
    Events ev;
    // The counts give the end of the data only if decoding stopped at the marker, hence the
    // assertion.
    ASSERT_EQ(vx::decode_echoes(io.data, ev), vx::EchoEnd::marker);
    // One byte a slot, two a run and two for the marker. With 20 slots and 5 runs the end is 32:
    // two blocks (32 bytes) pass since 32 > 16, but three (48 bytes) fail since 32 is not above
    // 32, as the last block would be wholly unused.
    const std::size_t end = ev.slots + 2 * ev.runs + 2;
    EXPECT_GT(end, io.data.size() - 16);
    for (std::size_t i = end; i < io.data.size(); ++i) EXPECT_EQ(io.data[i], 0);
  }
}

// The label becomes part of the test's name, so each must be unique and hold just letters, digits
// and underscores. Where no --count is given, the expected count is what fits before midnight:
// 1440 / 15 = 96 by default, and 22:50, 23:10, 23:30 and 23:50 for rest_of_day.
INSTANTIATE_TEST_SUITE_P(
    Options, ValidDayFile,
    testing::Values(
        FileCase{"defaults", {}, 96, 1, 0, 0, 15, {}},
        FileCase{"station_offset_times",
                 {"--station", "24", "--offset", "132", "--start", "06:30", "--interval", "10",
                  "--count", "20"},
                 20,
                 24,
                 132,
                 390,
                 10,
                 {}},
        FileCase{"rest_of_day", {"--start", "22:50", "--interval", "20"}, 4, 1, 0, 1370, 20, {}},
        FileCase{"height32", {"--height", "32", "--count", "12"}, 12, 1, 0, 0, 15, {0}},
        FileCase{"half", {"--half", "2,5,12", "--count", "12"}, 12, 1, 0, 0, 15, {2, 5, 12}},
        FileCase{"busy", {"--busy", "--count", "24", "--interval", "60"}, 24, 1, 0, 0, 60, {}},
        FileCase{"noisy", {"--noisy", "--count", "24", "--interval", "60"}, 24, 1, 0, 0, 60, {}},
        FileCase{"every_hard_case",
                 {"--blanketing-es", "--spread-f", "--blackout", "--strong-interference",
                  "--f1-inflection", "--count", "24", "--interval", "60"},
                 24,
                 1,
                 0,
                 0,
                 60,
                 {}},
        FileCase{"clean_every_minute",
                 {"--clean", "--interval", "1", "--count", "1440"},
                 1440,
                 1,
                 0,
                 0,
                 1,
                 {}},
        FileCase{"empty", {"--count", "0", "--start", "08:00"}, 0, 1, 0, 480, 15, {}}),
    [](const testing::TestParamInfo<FileCase>& p) { return std::string(p.param.label); });

TEST(EmptyDayFile, IsTheFileHeaderAlone) {
  vxtest::TempDir dir;
  ASSERT_EQ(vxsynth({"--dir", dir.path(), "--count", "0", "JUN93.05"}).status, 0);
  EXPECT_EQ(vxtest::read_file(dir / "JUN93.05").size(), 16u);
}

// A month name makes every day of the month, each the same file as when that
// day is asked for alone; --days sets how many.
TEST(MonthMode, MakesEveryDayOfTheMonth) {
  struct Case {
    std::vector<std::string> args;
    const char* base;
    int days;
  };
  // The days cover a leap February, a plain one, and a --days that goes past the calendar: 31 for
  // June gives a JUN93.31. The base keeps the case typed, as the file names must.
  const Case cases[] = {
      {{"--count", "2", "JUN93"}, "JUN93", 30},
      {{"--count", "2", "FEB92"}, "FEB92", 29},
      {{"--count", "2", "feb93"}, "feb93", 28},
      {{"--count", "2", "--days", "31", "JUN93"}, "JUN93", 31},
      {{"--count", "2", "--days", "3", "DEC99"}, "DEC99", 3},
  };
  for (const Case& c : cases) {
    vxtest::TempDir dir;
    std::vector<std::string> args = {"--dir", dir.path(), "--truth", dir / "t.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = vxsynth(args);
    ASSERT_EQ(r.status, 0) << r.err;
    int files = 0;
    // Everything but the truth table counts, so a stray file left in the folder fails the test
    // too.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      files += e.path().filename() != "t.csv";
    EXPECT_EQ(files, c.days) << c.base;
    for (int day = 1; day <= c.days; ++day) {
      const std::string name = std::string(c.base) + vx::format(".%02d", day);
      SCOPED_TRACE(name);
      const Day d = read_day(dir / name);
      EXPECT_EQ(d.fh.fday, day);
      ASSERT_EQ(d.ionos.size(), 2u);
      EXPECT_EQ(d.ionos[1].h.iday, day);
    }
    // Twelve truth rows, one per parameter (the eight standard ones, h'Es
    // and the three of the profile), for each ionogram of the month, after
    // the header line.
    const std::string truth = vxtest::read_text(dir / "t.csv");
    // Counting newlines requires the last row to end with one. For 30 days that is 1 + 12 * 2 * 30
    // = 721.
    EXPECT_EQ(vxtest::occurrences(truth, "\n"), 1 + 12 * 2 * c.days);

    // Day 03 exists in every case, the shortest having three days. The case's own arguments can't
    // be reused here, because --days is refused with a day name.
    vxtest::TempDir one;
    const std::string name = std::string(c.base) + ".03";
    ASSERT_EQ(vxsynth({"--dir", one.path(), "--count", "2", name}).status, 0);
    EXPECT_EQ(vxtest::read_file(one / name), vxtest::read_file(dir / name));
  }
}

// The same arguments give the same bytes; another seed gives other noise.
TEST(Reproducibility, SameArgumentsSameBytesOtherSeedOtherNoise) {
  // Each run writes the same file name, so each needs its own folder.
  vxtest::TempDir a, b, c, d;
  ASSERT_EQ(vxsynth({"--dir", a.path(), "--truth", a / "t.csv", "JUN93.05"}).status, 0);
  ASSERT_EQ(vxsynth({"--dir", b.path(), "--truth", b / "t.csv", "JUN93.05"}).status, 0);
  ASSERT_EQ(vxsynth({"--dir", c.path(), "--seed", "1993", "JUN93.05"}).status, 0);
  ASSERT_EQ(vxsynth({"--dir", d.path(), "--seed", "77", "--truth", d / "t.csv", "JUN93.05"}).status,
            0);
  const auto fa = vxtest::read_file(a / "JUN93.05");
  EXPECT_EQ(fa, vxtest::read_file(b / "JUN93.05"));
  EXPECT_EQ(vxtest::read_text(a / "t.csv"), vxtest::read_text(b / "t.csv"));
  EXPECT_EQ(fa, vxtest::read_file(c / "JUN93.05")) << "1993 is the default seed";

  const Day da = read_day(a / "JUN93.05");
  const Day dd = read_day(d / "JUN93.05");
  ASSERT_EQ(da.ionos.size(), dd.ionos.size());
  // Decoded echo cells are compared rather than file bytes, so a difference in the headers alone
  // would not count as other noise.
  int differ = 0;
  for (std::size_t k = 0; k < da.ionos.size(); ++k) {
    const synthtest::Picture pa(da.ionos[k]), pd(dd.ionos[k]);
    differ += pa.cells != pd.cells;
  }
  EXPECT_EQ(differ, static_cast<int>(da.ionos.size())) << "every ionogram's noise differs";
  EXPECT_NE(vxtest::read_text(a / "t.csv"), vxtest::read_text(d / "t.csv"));
}

// The build's sample month: JUN93.01 to JUN93.30 with its truth table.
TEST(SampleMonth, IsInTheBuildTree) {
  // This reads files already in the build tree and makes none, so it fails if the sample month has
  // not been built.
  const std::string dir = std::string(VX_BIN_DIR) + "/../sample";
  for (int day = 1; day <= 30; ++day) {
    const Day d = read_day(dir + vx::format("/JUN93.%02d", day));
    EXPECT_EQ(d.fh.fnum, 96);
    EXPECT_EQ(d.fh.fsite, 1);
    EXPECT_EQ(d.fh.fday, day);
  }
  EXPECT_FALSE(vxtest::file_exists(dir + "/JUN93.31"));
  const std::string truth = vxtest::read_text(dir + "/JUN93.truth.csv");
  // 30 days of 96 ionograms with 12 rows each, plus the header line: 34561 lines.
  EXPECT_EQ(vxtest::occurrences(truth, "\n"), 1 + 12 * 30 * 96);
}

}  // namespace
