// vxmend on real processes never writes the day file it checks: not when it
// only checks, not when it writes a repaired copy, not in month mode, and not
// when the copy's name leads back to the checked file. The file's bytes, its
// inode and its modification time are the same afterwards. When the current
// directory cannot be written (an operator without rights there; the tests
// run as root, whom file modes do not stop) or the disk is full, the repaired
// copy's and the check report's failures are reported by name and the exit
// status is not 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "file.h"
#include "robust_support.h"
#include "support/process.h"
#include "support/tempdir.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

// What shows that a file was written: its bytes, and the inode and time of
// the last change of its data (rewriting the same bytes still moves it).
struct Seen {
  Bytes bytes;
  ino_t ino = 0;
  long long mtime_ns = 0;
  bool operator==(const Seen&) const = default;
};

Seen seen(const std::string& path) {
  Seen s;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return s;
  s.bytes = read_file(path);
  s.ino = st.st_ino;
  s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

void synth(const std::string& dir, const std::string& name, const std::vector<std::string>& more) {
  RunSpec s;
  s.program = "vxsynth";
  s.args = {"--dir", dir, "--count", "24"};
  s.args.insert(s.args.end(), more.begin(), more.end());
  s.args.push_back(name);
  const RunResult r = run(s);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

RunResult vxmend(const std::string& cwd, const std::vector<std::string>& args,
                 const std::string& keys = "") {
  RunSpec s = program_run("vxmend", cwd, args, keys);
  return run(s);
}

// ---------------------------------------------------------------------------
// The checked file stays as it was.

struct Damage {
  const char* name;
  std::vector<std::string> options;  // vxsynth's damage options for JUN93.05
};

void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

struct Mode {
  const char* name;
  std::vector<std::string> args;  // after the program's name
  std::string keys;
  bool copy;  // a repaired copy nJUN93.05 is written
};

void PrintTo(const Mode& m, std::ostream* os) {
  *os << m.name;
}

const Damage kDamages[] = {
    {"Intact", {}},
    {"BytesLost", {"--lose", "3000:5"}},
    {"BytesInserted", {"--insert", "5000:11"}},
    {"Cut", {"--truncate", "20007"}},
    {"HeaderDated2DaysLate", {"--header-day", "7"}},
    {"TimeRunsBackwards", {"--backwards", "9"}},
    {"NumberTwice", {"--duplicate", "12"}},
    {"AllTogether",
     {"--backwards", "20", "--duplicate", "6", "--lose", "2000:3", "--insert", "9000:30"}},
};

const Mode kModes[] = {
    {"CheckAll", {"JUN93.05", "0"}, "x", false},
    {"CheckWithPrompts", {"JUN93.05"}, "x x 1", false},
    {"WriteOneTrusted", {"JUN93.05", "-1"}, "1", true},
    {"WriteTwentyTrusted", {"JUN93.05", "-20"}, "1", true},
    {"Month", {"JUN93"}, "", false},
    {"MonthWithWriteCount", {"JUN93", "-1"}, "", false},
};

class Untouched : public ::testing::TestWithParam<std::tuple<Damage, Mode>> {};

TEST_P(Untouched, TheCheckedFilesStayAsTheyWere) {
  const auto& [damage, mode] = GetParam();
  TempDir d;
  synth(d.path(), "JUN93.05", damage.options);
  synth(d.path(), "JUN93.06", {});
  const Seen before5 = seen(d / "JUN93.05"), before6 = seen(d / "JUN93.06");

  const RunResult r = vxmend(d.path(), mode.args, mode.keys);
  ASSERT_FALSE(r.killed) << r.out;
  EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << r.out;
  EXPECT_EQ(seen(d / "JUN93.05"), before5) << r.out;
  EXPECT_EQ(seen(d / "JUN93.06"), before6) << r.out;
  EXPECT_EQ(file_exists(d / "nJUN93.05"), mode.copy) << r.out;
  // A file that ends among the trusted ionograms leaves the copy unfinished.
  if (mode.copy && r.status == 0) {
    EXPECT_NE(r.out.find("\n\t##Saved to File: nJUN93.05."), std::string::npos) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Robust, Untouched,
                         ::testing::Combine(::testing::ValuesIn(kDamages),
                                            ::testing::ValuesIn(kModes)),
                         [](const ::testing::TestParamInfo<Untouched::ParamType>& p) {
                           return std::string(std::get<0>(p.param).name) + "_" +
                                  std::get<1>(p.param).name;
                         });

// The repaired copy's name already names the checked file, through a hard or
// a symbolic link: the copy is refused and the checked file kept.
TEST(UntouchedCopyName, ALinkToTheCheckedFileIsNotWrittenThrough) {
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    TempDir d;
    synth(d.path(), "JUN93.05", {"--lose", "3000:5"});
    if (hard)
      ASSERT_EQ(link((d / "JUN93.05").c_str(), (d / "nJUN93.05").c_str()), 0);
    else
      ASSERT_EQ(symlink("JUN93.05", (d / "nJUN93.05").c_str()), 0);
    const Seen before = seen(d / "JUN93.05");
    const RunResult r = vxmend(d.path(), {"JUN93.05", "-1"}, "1");
    ASSERT_FALSE(r.killed);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("\nCan't create file nJUN93.05: it is the file being checked"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(seen(d / "JUN93.05"), before);
  }
}

// Checking a repaired copy in write mode makes a copy of the copy beside it;
// a name typed in other letters than the file's writes a copy of that name.
TEST(UntouchedCopyName, CopiesOfCopiesAndNamesInOtherLetters) {
  TempDir d;
  synth(d.path(), "JUN93.05", {"--insert", "4000:7"});
  ASSERT_EQ(vxmend(d.path(), {"JUN93.05", "-1"}, "1").status, 0);
  const Seen original = seen(d / "JUN93.05"), copy = seen(d / "nJUN93.05");

  const RunResult again = vxmend(d.path(), {"nJUN93.05", "-1"}, "1");
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(seen(d / "nJUN93.05"), copy);
  // A clean copy comes out of the second repair as it went in.
  EXPECT_EQ(read_file(d / "nnJUN93.05"), copy.bytes);

  const RunResult lower = vxmend(d.path(), {"jun93.05", "-1"}, "1");
  EXPECT_EQ(lower.status, 0) << lower.out;
  EXPECT_TRUE(file_exists(d / "njun93.05"));
  EXPECT_EQ(seen(d / "JUN93.05"), original);
  EXPECT_EQ(seen(d / "nJUN93.05"), copy);
}

// ---------------------------------------------------------------------------
// A current directory that cannot be written.

struct Refused {
  const char* name;
  std::vector<std::string> args;
  std::string keys;
  std::string message;
};

void PrintTo(const Refused& c, std::ostream* os) {
  *os << c.name;
}

class NotWritable : public ::testing::TestWithParam<Refused> {};

TEST_P(NotWritable, TheFailureIsReportedAndTheStatusIsNot0) {
  const Refused& c = GetParam();
  if (const std::string why = why_no_other_user(); !why.empty()) GTEST_SKIP() << why;
  TempDir bin, d;
  open_to_all(d.path());  // the operator may read it, not write into it
  synth(d.path(), "JUN93.05", {"--lose", "3000:5"});
  synth(d.path(), "JUN93.06", {});
  const Seen before = seen(d / "JUN93.05");

  RunSpec s = program_run("vxmend", d.path(), c.args, c.keys);
  const RunResult r = run(as_nobody(s, bin));
  ASSERT_FALSE(r.killed) << r.out;
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.out.find("##Saved to File"), std::string::npos) << r.out;
  EXPECT_EQ(seen(d / "JUN93.05"), before);
  EXPECT_FALSE(file_exists(d / "nJUN93.05"));
  EXPECT_FALSE(file_exists(d / "ScanFix.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Robust, NotWritable,
    ::testing::Values(Refused{"RepairedCopy",
                              {"JUN93.05", "-1"},
                              "1",
                              "\nCan't create file nJUN93.05: Permission denied"},
                      Refused{"RepairedCopyFiveTrusted",
                              {"JUN93.05", "-5"},
                              "1",
                              "\nCan't create file nJUN93.05: Permission denied"},
                      Refused{"Report",
                              {"JUN93"},
                              "",
                              "\nCan't open report file ScanFix.txt: Permission denied"}),
    [](const ::testing::TestParamInfo<Refused>& p) { return std::string(p.param.name); });

// A check report that exists but may not be written, in a directory the
// operator may write: the report is refused, nothing is added to it.
TEST(NotWritableReport, AnExistingReportThatMayNotBeWritten) {
  if (const std::string why = why_no_other_user(); !why.empty()) GTEST_SKIP() << why;
  TempDir bin, d;
  synth(d.path(), "JUN93.05", {});
  ASSERT_EQ(chmod(d.path().c_str(), 0777), 0);
  write_text(d / "ScanFix.txt", "\r\n\t    SCANFIX:  VxMend run for month MAY93.");
  const Seen report = seen(d / "ScanFix.txt");

  RunSpec s = program_run("vxmend", d.path(), {"JUN93"});
  const RunResult r = run(as_nobody(s, bin));
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("\nCan't open report file ScanFix.txt: Permission denied"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(seen(d / "ScanFix.txt"), report);
}

// ---------------------------------------------------------------------------
// A disk that fills up.

TEST(FullDisk, TheRepairedCopyThatCannotBeWrittenIsReported) {
  // The checked file elsewhere, the copy made on a disk of 16 kB, which holds
  // only a part of it.
  SmallDisk disk(16);
  if (!disk.failure().empty()) GTEST_SKIP() << "no small disk here: " << disk.failure();
  TempDir d;
  synth(d.path(), "JUN93.05", {"--lose", "3000:5"});
  ASSERT_GT(read_file(d / "JUN93.05").size(), 32u * 1024);
  const Seen before = seen(d / "JUN93.05");

  const RunResult r = vxmend(disk.path(), {d / "JUN93.05", "-1"}, "1");
  ASSERT_FALSE(r.killed) << r.out;
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("\nCan't write file nJUN93.05: No space left on device"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("##Saved to File"), std::string::npos) << r.out;
  EXPECT_EQ(seen(d / "JUN93.05"), before);
}

TEST(FullDisk, TheReportThatCannotBeWrittenIsReported) {
  SmallDisk disk(64);
  if (!disk.failure().empty()) GTEST_SKIP() << "no small disk here: " << disk.failure();
  TempDir d;
  synth(d.path(), "JUN93.05", {});
  const Seen before = seen(d / "JUN93.05");
  ASSERT_TRUE(disk.fill());

  const RunResult r = vxmend(disk.path(), {d / "JUN93"});
  ASSERT_FALSE(r.killed) << r.out;
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("\nCan't write report file ScanFix.txt: No space left on device"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(seen(d / "JUN93.05"), before);
}

}  // namespace
}  // namespace vxtest
