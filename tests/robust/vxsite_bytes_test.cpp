// vxsite on real processes changes bytes 6 and 7 of each day file's header
// and no other byte of any file: whole directories are compared before and
// after, for a whole month of recordings with other months' files, repaired
// copies and files that are no day files beside them. A file it may not write
// (run as an unprivileged user: root ignores file modes), a full disk and a
// write the system refuses leave every file as it was, and are reported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "dayfile.h"
#include "file.h"
#include "robust_support.h"
#include "support/dayfile_builder.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "text.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, Bytes>;

// Every file under dir, by its path relative to dir.
Tree snapshot(const std::string& dir) {
  Tree t;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    t[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
  }
  return t;
}

// The differences between two trees, byte by byte, for a readable failure.
std::string differences(const Tree& want, const Tree& got) {
  std::string d;
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end()) {
      d += name + ": missing\n";
      continue;
    }
    if (it->second.size() != bytes.size())
      d += name + vx::format(": size %zu, not %zu\n", it->second.size(), bytes.size());
    const std::size_t n = std::min(bytes.size(), it->second.size());
    int shown = 0;
    for (std::size_t i = 0; i < n && shown < 8; ++i) {
      if (bytes[i] == it->second[i]) continue;
      d += name + vx::format(": byte %zu is %d, not %d\n", i, it->second[i], bytes[i]);
      ++shown;
    }
  }
  for (const auto& [name, bytes] : got)
    if (!want.contains(name)) d += name + ": made by the program\n";
  return d;
}

// A few ionograms of a synthetic day, as the ionosonde records them.
void synth_day(const std::string& dir, const std::string& name,
               const std::vector<std::string>& more) {
  RunSpec s;
  s.program = "vxsynth";
  s.args = {"--dir", dir, "--count", "6", "--seed", std::to_string(name.size() * 7 + name.back())};
  s.args.insert(s.args.end(), more.begin(), more.end());
  s.args.push_back(name);
  const RunResult r = run(s);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

struct Month {
  std::vector<std::string> days;   // the day files vxsite walks
  std::vector<std::string> other;  // files it must not touch
};

// June 1993 with the day files vxsite walks (some with offsets and other
// stations, one whose ionograms are damaged), and beside them a July file, a
// repaired copy, the results table, the check report, a name like the month
// itself and a day typed with one digit.
Month lay_out_month(const std::string& dir) {
  Month m;
  for (int day : {1, 2, 3, 5, 8, 13, 21, 30, 31}) {
    const std::string name = vx::format("JUN93.%02d", day);
    std::vector<std::string> more;
    if (day == 3) more = {"--station", "24", "--offset", "96"};
    if (day == 13) more = {"--station", "0", "--offset", "47"};
    synth_day(dir, name, more);
    m.days.push_back(name);
  }
  synth_day(dir, "JUN93.08", {"--lose", "900:5", "--insert", "2000:3"});
  synth_day(dir, "JUL93.01", {});
  fs::copy_file(dir + "/JUN93.02", dir + "/nJUN93.02");
  m.other = {"JUL93.01", "nJUN93.02"};
  write_text(dir + "/VARNOX.DAT", "\r\nVARNOX.DATA for  Station  1");
  write_text(dir + "/ScanFix.txt", "\r\n\t    SCANFIX:  VxMend run for month JUN93.");
  write_file(dir + "/JUN93", simple_day(2));
  write_file(dir + "/JUN93.4", simple_day(2));
  for (const char* f : {"VARNOX.DAT", "ScanFix.txt", "JUN93", "JUN93.4"}) m.other.push_back(f);
  return m;
}

Tree with_header(Tree t, const std::vector<std::string>& days, int site, int code) {
  for (const auto& d : days) {
    if (site >= 0) t[d][6] = static_cast<std::uint8_t>(site);
    if (code >= 0) t[d][7] = static_cast<std::uint8_t>(code);
  }
  return t;
}

struct Change {
  const char* name;
  std::vector<std::string> args;  // after the month
  int site;                       // byte 6 afterwards, -1: as it was
  int code;                       // byte 7 afterwards, -1: as it was
};

void PrintTo(const Change& c, std::ostream* os) {
  *os << c.name;
}

class WholeMonth : public ::testing::TestWithParam<Change> {};

TEST_P(WholeMonth, OnlyBytes6And7OfTheDayFilesChange) {
  const Change& c = GetParam();
  TempDir d;
  const Month m = lay_out_month(d.path());
  const Tree before = snapshot(d.path());

  RunSpec s;
  s.program = "vxsite";
  s.args = {"JUN93"};
  s.args.insert(s.args.end(), c.args.begin(), c.args.end());
  s.input = "n";
  s.cwd = d.path();
  const RunResult r = run(s);
  ASSERT_FALSE(r.killed);
  EXPECT_EQ(r.status, 0) << r.out;
  for (const auto& day : m.days)
    EXPECT_NE(r.out.find("File= JUN93." + day.substr(6) + ","), std::string::npos) << day;

  const Tree after = snapshot(d.path());
  const Tree want = with_header(before, m.days, c.site, c.code);
  EXPECT_EQ(after, want) << differences(want, after);
}

INSTANTIATE_TEST_SUITE_P(Robust, WholeMonth,
                         ::testing::Values(Change{"ListOnly", {}, -1, -1},
                                           Change{"Site", {"6"}, 6, -1},
                                           Change{"HighestSite", {"255"}, 255, -1},
                                           Change{"Offset", {"0", "100"}, -1, 96},
                                           Change{"SiteAndOffset", {"16", "231"}, 16, 191},
                                           Change{"NegativeOffset", {"0", "-31"}, -1, 1}),
                         [](const ::testing::TestParamInfo<Change>& p) {
                           return std::string(p.param.name);
                         });

// ---------------------------------------------------------------------------
// Files vxsite may not write, as an operator without rights over them.

TEST(VxsiteNotWritable, AReadOnlyFileIsReportedAndKeptTheOthersChange) {
  if (const std::string why = why_no_other_user(); !why.empty()) GTEST_SKIP() << why;
  TempDir bin, d;
  open_to_all(d.path());
  const Month m = lay_out_month(d.path());
  // The operator owns the month's files, except day 05 (the archive's, which
  // they may read but not write) and day 21 (which they may not even read).
  for (const auto& f : m.days) ASSERT_EQ(chown((d / f).c_str(), kNobody, kNogroup), 0);
  ASSERT_EQ(chown((d / "JUN93.05").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod((d / "JUN93.05").c_str(), 0644), 0);
  ASSERT_EQ(chown((d / "JUN93.21").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod((d / "JUN93.21").c_str(), 0600), 0);
  const Tree before = snapshot(d.path());

  RunSpec s = program_run("vxsite", d.path(), {"JUN93", "6"}, "n");
  const RunResult r = run(as_nobody(s, bin));
  ASSERT_FALSE(r.killed);
  // Day 05 keeps its old number: the run ends with the error status.
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(
      r.out.find("\nNo Data on JUN93.04\n#### Can't open file JUN93.05  \nNo Data on JUN93.06"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nNo Data on JUN93.14; JUN93.15; JUN93.16; JUN93.17; JUN93.18; JUN93.19; "
                       "JUN93.20; JUN93.21; JUN93.22"),
            std::string::npos)
      << r.out;

  std::vector<std::string> changed;
  for (const auto& f : m.days)
    if (f != "JUN93.05" && f != "JUN93.21") changed.push_back(f);
  const Tree want = with_header(before, changed, 6, -1);
  const Tree after = snapshot(d.path());
  EXPECT_EQ(after, want) << differences(want, after);
}

// ---------------------------------------------------------------------------
// A disk that is full, and a write the system refuses.

// A month of small hand-made days on a tmpfs that is then filled up. The
// header is rewritten in place, in bytes the file already has, so a full disk
// does not stop it: the rewrite must still change bytes 6 and 7 alone.
TEST(VxsiteFullDisk, RewritesInPlaceAndChangesNothingElse) {
  SmallDisk disk(64);
  if (!disk.failure().empty()) GTEST_SKIP() << "no small disk here: " << disk.failure();
  std::vector<std::string> days;
  for (int day : {1, 2, 9}) {
    const std::string name = vx::format("JUN93.%02d", day);
    // Every field of the header set, so that any byte rewritten shows.
    vx::fhead fh = file_header(4, day);
    fh.fsize = 0x0BADF00D;
    fh.fofset = 47;
    fh.fhour = 23;
    fh.fminute = 59;
    fh.fsecond = 58;
    fh.fflags = 0x39;
    std::vector<Iono> list;
    for (int k = 1; k <= 4; ++k) list.push_back(iono(k, 1, 15 * k, 3, day));
    write_file(disk / name, day_file(fh, list));
    days.push_back(name);
  }
  ASSERT_TRUE(disk.fill());
  const Tree before = snapshot(disk.path());

  RunSpec s = program_run("vxsite", disk.path(), {"JUN93", "13", "100"}, "n");
  const RunResult r = run(s);
  ASSERT_FALSE(r.killed);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("####"), std::string::npos) << r.out;
  const Tree want = with_header(before, days, 13, 96);
  const Tree after = snapshot(disk.path());
  EXPECT_EQ(after, want) << differences(want, after);
}

// The system refuses the rewrite itself: a file-size limit of 0 bytes (with
// the signal that goes with it ignored) makes every write fail with EFBIG.
// Each file is reported by name, the walk goes on, the exit status says that
// the change was not made, and no file has changed.
TEST(VxsiteRefusedWrite, EveryFileIsReportedAndKeptAsItWas) {
  TempDir d;
  const Month m = lay_out_month(d.path());
  const Tree before = snapshot(d.path());

  RunSpec s = program_run(
      "/bin/sh", d.path(),
      {"-c", "trap '' XFSZ; ulimit -f 0 && exec \"$0\" \"$@\"", bin("vxsite"), "JUN93", "6"}, "n");
  const RunResult r = run(s);
  ASSERT_FALSE(r.killed);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  for (const auto& f : m.days) {
    EXPECT_NE(r.out.find("; Change to 6.\n#### Header of " + f + " not rewritten: File too large."),
              std::string::npos)
        << f << "\n"
        << r.out;
  }
  const Tree after = snapshot(d.path());
  EXPECT_EQ(after, before) << differences(before, after);
}

}  // namespace
}  // namespace vxtest
