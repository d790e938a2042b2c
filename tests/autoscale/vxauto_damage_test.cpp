// vxauto on damaged day files: it reads them as vxmend reads them to repair
// them, so it scales every ionogram that `vxmend NAME -1` recovers and nothing
// that is not an ionogram (no day 130, no 00:189, no thousands of ionograms
// made of zeros), and it names the damage where vxshow names it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "autoscale_csv.h"
#include "dayfile.h"
#include "support/dayfile_builder.h"
#include "support/process.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using vxtest::Bytes;

// An ionogram as the CSV and the day files name it: number and time.
using Ionogram = std::tuple<int, int, int>;

vxtest::RunResult run_in(const std::string& dir, const std::string& program,
                         std::vector<std::string> args, std::string input = "") {
  return vxtest::run(vxtest::program_run(program, dir, std::move(args), std::move(input)));
}

constexpr int kCount = 40;
const std::vector<std::string> kDay = {"--count", std::to_string(kCount), "--seed", "4711"};

// JUN93.05 of the synthetic model with the damage given (vxsynth's options).
void make_day(const std::string& dir, const std::vector<std::string>& damage) {
  std::vector<std::string> args = {"--dir", dir};
  args.insert(args.end(), kDay.begin(), kDay.end());
  args.insert(args.end(), damage.begin(), damage.end());
  args.push_back("JUN93.05");
  const vxtest::RunResult r = run_in(dir, "vxsynth", args);
  ASSERT_EQ(r.status, 0) << r.err;
}

// The ionograms of an intact day file, walked from its header.
std::vector<Ionogram> walked(const Bytes& b) {
  std::vector<Ionogram> out;
  vx::Record r;
  std::memcpy(r.data(), b.data(), 16);
  const vx::fhead fh = vx::decode_fhead(r);
  std::size_t off = 16;
  for (int k = 0; k < fh.fnum && off + 16 <= b.size(); ++k) {
    std::memcpy(r.data(), b.data() + off, 16);
    const vx::ihead h = vx::decode_ihead(r);
    out.emplace_back(h.inum, h.ihour, h.iminute);
    off += 16 + 16 * static_cast<std::size_t>(std::max<int>(h.isize, 0));
  }
  return out;
}

// Byte offsets of the headers of the intact day.
std::vector<std::size_t> header_offsets(const Bytes& b) {
  std::vector<std::size_t> out;
  std::size_t off = 16;
  while (off + 16 <= b.size()) {
    out.push_back(off);
    off += 16 + 16 * static_cast<std::size_t>(vx::get_i16(b.data() + off + 8));
  }
  return out;
}

// The ionograms of vxauto's CSV, in its order.
std::vector<Ionogram> in_csv(const std::string& text) {
  const vx::AutoscaleCsv csv = vx::read_autoscale_csv(text);
  EXPECT_TRUE(csv.problems.empty());
  std::vector<Ionogram> out;
  for (const vx::AutoscaleRow& row : csv.rows)
    if (row.param == vx::kAutoscaleParams.front().name)
      out.emplace_back(row.inum, row.hour, row.minute);
  return out;
}

// What vxmend recovers: the ionograms of its repaired copy.
std::vector<Ionogram> recovered_by_vxmend(const std::string& dir) {
  const vxtest::RunResult r = run_in(dir, "vxmend", {"JUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 0) << r.err;
  return walked(vxtest::read_file(dir + "/nJUN93.05"));
}

// The ionogram vxshow's check of the month names for the day, or 0.
int named_by_vxshow(const std::string& dir) {
  const vxtest::RunResult r = run_in(dir, "vxshow", {"JUN93"});
  std::smatch m;
  static const std::regex error("Error at i,inum,lnum= *([0-9]+),");
  return std::regex_search(r.out, m, error) ? std::stoi(m[1]) : 0;
}

struct DamageCase {
  const char* what;
  // Damage as vxsynth makes it; OFF(k, n) is replaced by byte n of ionogram
  // k's header in the intact day.
  std::vector<std::string> damage;
  // The ionogram the report names (vxshow names it too when `vxshow_names`).
  int named;
  bool vxshow_names;
  const char* cause;
};

std::string placed(const std::string& option, const std::vector<std::size_t>& offsets) {
  static const std::regex off("OFF\\(([0-9]+),([0-9]+)\\)");
  std::smatch m;
  if (!std::regex_search(option, m, off)) return option;
  const std::size_t at = offsets.at(std::stoul(m[1]) - 1) + std::stoul(m[2]);
  return m.prefix().str() + std::to_string(at) + m.suffix().str();
}

// On a sample-month day with lost bytes vxauto stopped at the damage and lost
// the ionograms vxmend recovers behind it.
TEST(VxautoDamage, EveryIonogramVxmendRecoversIsScaled) {
  const std::vector<DamageCase> cases = {
      {"40 bytes lost in echo data",
       {"--lose", "OFF(10,300):40"},
       11,
       true,
       "its header is not where ionogram 10 ends"},
      {"5 bytes inserted in echo data",
       {"--insert", "OFF(20,100):5"},
       21,
       true,
       "its header is not where ionogram 20 ends"},
      {"a header cut in two",
       {"--lose", "OFF(15,4):8"},
       15,
       true,
       "its header is not where ionogram 14 ends"},
      {"lost and inserted bytes",
       {"--lose", "OFF(5,40):3", "--insert", "OFF(30,200):17"},
       6,
       true,
       "its header is not where ionogram 5 ends"},
      {"a header garbled to day 130",
       {"--set", "12:iday=130"},
       12,
       false,
       "its header is not where ionogram 11 ends"},
      {"a number repeated",
       {"--duplicate", "12"},
       12,
       false,
       "its header is not where ionogram 11 ends"},
      {"a time that runs backwards",
       {"--backwards", "12"},
       12,
       false,
       "its header is not where ionogram 11 ends"},
      {"the file cut inside echo data",
       {"--truncate", "OFF(33,200)"},
       33,
       false,
       "the file ends inside its echo data"},
  };
  vxtest::TempDir intact;
  make_day(intact.path(), {});
  const Bytes clean = vxtest::read_file(intact / "JUN93.05");
  const std::vector<std::size_t> offsets = header_offsets(clean);
  ASSERT_EQ(offsets.size(), static_cast<std::size_t>(kCount));
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    std::vector<std::string> damage;
    for (const std::string& d : c.damage) damage.push_back(placed(d, offsets));
    make_day(dir.path(), damage);
    const Bytes day = vxtest::read_file(dir / "JUN93.05");
    const vxtest::RunResult r = run_in(dir.path(), "vxauto", {"JUN93.05"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<Ionogram> scaled = in_csv(vxtest::read_text(dir / "vxauto.csv"));
    const std::vector<Ionogram> recovered = recovered_by_vxmend(dir.path());
    EXPECT_EQ(scaled, recovered);
    // More than the walk up to the damage gives.
    EXPECT_GE(scaled.size(), static_cast<std::size_t>(c.named));
    EXPECT_EQ(r.err, "vxauto: JUN93.05: ionogram " + std::to_string(c.named) + " is damaged (" +
                         c.cause + "); the " + std::to_string(scaled.size()) +
                         " ionograms found as vxmend finds them were scaled. Try: vxmend "
                         "JUN93.05 -1\n");
    if (c.vxshow_names) {
      EXPECT_EQ(named_by_vxshow(dir.path()), c.named);
    }
    EXPECT_EQ(vxtest::read_file(dir / "JUN93.05"), day);
  }
}

// A header dated another day than its name: every ionogram is searched for,
// as vxmend does, and all of this intact day are found.
TEST(VxautoDamage, AMisdatedFileHeaderIsSearchedThrough) {
  vxtest::TempDir dir;
  make_day(dir.path(), {"--header-day", "9"});
  const vxtest::RunResult r = run_in(dir.path(), "vxauto", {"JUN93.05"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "vxauto: JUN93.05: its file header is dated 9/6/1993, not as its name; every ionogram "
            "was searched for as vxmend searches. Try: vxmend JUN93.05 -1\n");
  const std::vector<Ionogram> scaled = in_csv(vxtest::read_text(dir / "vxauto.csv"));
  EXPECT_EQ(scaled.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(scaled, recovered_by_vxmend(dir.path()));
}

// A copy of a day kept under a name that gives no date is dated by its own
// file header, and scaled whole like the original; a name that gives another
// date still decides, as for vxmend.
TEST(VxautoDamage, ACopyUnderANameWithNoDateIsDatedByItsHeader) {
  vxtest::TempDir dir;
  make_day(dir.path(), {});
  const Bytes day = vxtest::read_file(dir / "JUN93.05");
  for (const char* copy : {"JUN93.05.bak", "JUN93.copy"}) {
    SCOPED_TRACE(copy);
    vxtest::write_file(dir / copy, day);
    const vxtest::RunResult r =
        run_in(dir.path(), "vxauto", {copy, "--csv", std::string(copy) + ".csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(in_csv(vxtest::read_text(dir / (std::string(copy) + ".csv"))), walked(day));
  }
}

// Headers with an impossible day or time are never taken: the rows had day
// 130 and 00:189. (vxmend keeps the ionogram whose minute is 189 for the
// operator to see; the autoscaler cannot place it in the day.)
TEST(VxautoDamage, NoRowsOfAnImpossibleDayOrTime) {
  vxtest::TempDir dir;
  make_day(dir.path(), {"--set", "7:iday=130", "--set", "20:iminute=189", "--set", "30:ihour=24"});
  const vxtest::RunResult r = run_in(dir.path(), "vxauto", {"JUN93.05"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = vxtest::read_text(dir / "vxauto.csv");
  const vx::AutoscaleCsv csv = vx::read_autoscale_csv(text);
  EXPECT_TRUE(csv.problems.empty());
  std::vector<Ionogram> scaled = in_csv(text);
  EXPECT_EQ(scaled.size(), static_cast<std::size_t>(kCount - 3));
  for (const vx::AutoscaleRow& row : csv.rows) {
    EXPECT_EQ(row.day, 5);
    EXPECT_LT(row.hour, 24);
    EXPECT_LT(row.minute, 60);
  }
  std::vector<Ionogram> recovered = recovered_by_vxmend(dir.path());
  std::erase_if(recovered, [](const Ionogram& i) { return std::get<2>(i) == 189; });
  EXPECT_EQ(scaled, recovered);
}

// A file header that counts 32767 ionograms, and nothing but zeros behind it:
// the walk made 261,944 rows of ionograms that are not there and took about a
// GiB. No header is found in zeros.
TEST(VxautoDamage, ACountOverZerosMakesNoIonograms) {
  vxtest::TempDir dir;
  Bytes bytes = vxtest::day_file(vxtest::file_header(32767), {});
  bytes.resize(bytes.size() + (1u << 20), 0);
  vxtest::write_file(dir / "JUN93.05", bytes);
  const vxtest::RunResult r = run_in(dir.path(), "vxauto", {"JUN93.05"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "vxauto: JUN93.05: ionogram 1 is damaged (its header is not an ionogram header of "
            "this day); no ionogram header was found in it. Try: vxmend JUN93.05 -1\n"
            "vxauto: no ionogram to read in JUN93.05\n");
  EXPECT_FALSE(vxtest::file_exists(dir / "vxauto.csv"));
}

// A day whose header counts fewer ionograms than follow it: all are scaled (as
// vxmend's copy keeps them, with the true count), and the count is reported.
TEST(VxautoDamage, ACountTooLowIsReportedAndEveryIonogramScaled) {
  vxtest::TempDir dir;
  make_day(dir.path(), {"--fset", "fnum=30"});
  const vxtest::RunResult r = run_in(dir.path(), "vxauto", {"JUN93.05"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "vxauto: JUN93.05: its file header counts 30 ionograms, 40 follow it and were "
            "scaled. Try: vxmend JUN93.05 -1\n");
  EXPECT_EQ(in_csv(vxtest::read_text(dir / "vxauto.csv")), recovered_by_vxmend(dir.path()));
}

struct EndCase {
  const char* what;
  std::size_t keep;  // bytes of the intact day kept (0: all)
  Bytes appended;
  int scaled;
  std::string err;
};

// Where the file ends short of its count, the report names the first
// ionogram missing and says how the file ends; bytes behind every ionogram
// the header counts are no damage (the walk never reads them).
TEST(VxautoDamage, TheEndOfTheFileIsNamedWhereItCuts) {
  vxtest::TempDir intact;
  make_day(intact.path(), {});
  const Bytes clean = vxtest::read_file(intact / "JUN93.05");
  const std::vector<std::size_t> at = header_offsets(clean);
  const std::string tail =
      "; the 5 ionograms found as vxmend finds them were scaled. Try: vxmend "
      "JUN93.05 -1\n";
  const std::vector<EndCase> cases = {
      {"at a header",
       at[5],
       {},
       5,
       "vxauto: JUN93.05: ionogram 6 is damaged (the file ends before it, of the 40 its header "
       "counts)" +
           tail},
      {"inside a header",
       at[5] + 7,
       {},
       5,
       "vxauto: JUN93.05: ionogram 6 is damaged (the bytes where it should begin, to the end of "
       "the file, are no ionogram)" +
           tail},
      {"bytes behind the last", 0, Bytes(40, 0x1A), kCount, ""},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    Bytes day = c.keep == 0 ? clean : Bytes(clean.begin(), clean.begin() + c.keep);
    day.insert(day.end(), c.appended.begin(), c.appended.end());
    vxtest::write_file(dir / "JUN93.05", day);
    const vxtest::RunResult r = run_in(dir.path(), "vxauto", {"JUN93.05"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(in_csv(vxtest::read_text(dir / "vxauto.csv")).size(),
              static_cast<std::size_t>(c.scaled));
  }
}

// An intact day whose first ionogram is of half resolution and the others of
// full: every one is scaled, and nothing is reported. (vxmend -1 expects every
// header to have the height of the first, and recovers the two of half
// resolution alone.)
TEST(VxautoDamage, AFirstIonogramOfHalfResolutionHidesNoOther) {
  vxtest::TempDir dir;
  make_day(dir.path(), {"--half", "1,7"});
  const vxtest::RunResult r = run_in(dir.path(), "vxauto", {"JUN93.05"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<Ionogram> scaled = in_csv(vxtest::read_text(dir / "vxauto.csv"));
  EXPECT_EQ(scaled, walked(vxtest::read_file(dir / "JUN93.05")));
  EXPECT_EQ(scaled.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(recovered_by_vxmend(dir.path()).size(), 2u);
}

}  // namespace
