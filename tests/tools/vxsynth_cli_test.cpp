// vxsynth's command line: what it refuses, and files it cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "os.h"
#include "support/process.h"
#include "synth_support.h"

namespace {

// Bad arguments: status 2, a message saying what is wrong, the usage, and no
// file written.
TEST(Arguments, BadOnesGiveStatus2AndSayWhy) {
  struct Bad {
    std::vector<std::string> args;
    const char* says;
  };
  const Bad cases[] = {
      {{}, "no NAME given"},
      {{"--count", "4"}, "no NAME given"},
      {{"--frobnicate", "JUN93.05"}, "unknown option --frobnicate"},
      {{"JUN93.05", "--station"}, "--station needs a value"},
      {{"JUN93.05", "JUN93.06"}, "more than one NAME"},
      {{"JUN9.05"}, "'JUN9.05' is not a day-file name"},
      {{"XYZ93.05"}, "'XYZ93.05' is not a day-file name"},
      {{"JUN93.5"}, "'JUN93.5' is not a day-file name"},
      {{"JUN93-05"}, "'JUN93-05' is not a day-file name"},
      {{"../JUN93.05"}, "'../JUN93.05' is not a day-file name"},
      {{"JUN93.32"}, "the day must be 01 to 31"},
      {{"JUN93.00"}, "the day must be 01 to 31"},
      {{"--station", "256", "JUN93.05"}, "--station 256: the site number must be 0 to 255"},
      {{"--station", "-1", "JUN93.05"}, "--station -1"},
      {{"--interval", "0", "JUN93.05"}, "--interval 0"},
      {{"--interval", "15m", "JUN93.05"}, "--interval 15m"},
      {{"--count", "1441", "JUN93.05"}, "--count 1441"},
      {{"--start", "24:00", "JUN93.05"}, "--start 24:00"},
      {{"--start", "7:5", "JUN93.05"}, "--start 7:5"},
      {{"--start", "0700", "JUN93.05"}, "--start 0700"},
      {{"--count", "100", "--interval", "15", "JUN93.05"}, "run past midnight"},
      {{"--start", "23:50", "--count", "2", "--interval", "10", "JUN93.05"}, "run past midnight"},
      {{"--days", "3", "JUN93.05"}, "--days applies to a month name"},
      {{"--days", "32", "JUN93"}, "--days 32"},
      {{"--seed", "-1", "JUN93.05"}, "--seed -1"},
      {{"--seed", "18446744073709551616", "JUN93.05"}, "--seed 18446744073709551616"},
      {{"--offset", "300", "JUN93.05"}, "--offset 300"},
      {{"--height", "48", "JUN93.05"}, "--height 48: the height must be 32 or 64"},
      {{"--half", "0", "JUN93.05"}, "--half 0"},
      {{"--half", "2,,3", "JUN93.05"}, "--half 2,,3"},
      {{"--half", "97", "JUN93.05"}, "--half 97: the day has only 96 ionograms"},
      {{"--busy-days", "2", "JUN93.05"}, "--busy-days applies to a month name"},
      {{"--busy-days", "0", "JUN93"}, "--busy-days 0: give days 1 to 31"},
      {{"--busy-days", "2,x", "JUN93"}, "--busy-days 2,x"},
      {{"--busy-days", "31", "JUN93"}, "--busy-days 31: the run has only 30 days"},
      {{"--busy-days", "5", "--days", "4", "JUN93"}, "--busy-days 5: the run has only 4 days"},
      {{"--busy", "--lose", "16:1", "JUN93"}, "apply to one day file, not a month"},
  };
  for (const Bad& b : cases) {
    vxtest::TempDir dir;
    std::vector<std::string> args = {"--dir", dir.path()};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const auto r = synthtest::vxsynth(args);
    SCOPED_TRACE(b.says);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string("vxsynth: ")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: vxsynth"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(vxtest::file_exists(dir / "JUN93.05"));
  }
}

TEST(Arguments, HelpShowsTheUsage) {
  for (const char* h : {"--help", "-h"}) {
    const auto r = synthtest::vxsynth({h});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: vxsynth [options] NAME\n", 0), 0u) << r.out;
    for (const char* option :
         {"--fset FIELD=V", "--noisy", "--blanketing-es", "--spread-f", "--blackout",
          "--strong-interference", "--f1-inflection", "--busy ", "--busy-days D[,D..]",
          "file,inum,day,hour,minute,param,value,dl,scalable"})
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

// Files that cannot be written: status 2 and a message naming the file.
TEST(Output, ThatCannotBeWrittenIsNamed) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "plain", "not a directory");
  struct Case {
    std::vector<std::string> args;
    std::string names;
  };
  const Case cases[] = {
      {{"--dir", dir / "plain", "--count", "1", "JUN93.05"}, dir / "plain"},
      {{"--dir", dir / "plain/sub", "--count", "1", "JUN93.05"}, dir / "plain/sub"},
      {{"--dir", dir.path(), "--truth", dir / "none/t.csv", "--count", "1", "JUN93.05"},
       dir / "none/t.csv"},
      {{"--dir", dir.path(), "--truth", dir.path(), "--count", "1", "JUN93.05"}, dir.path()},
  };
  for (const Case& c : cases) {
    const auto r = synthtest::vxsynth(c.args);
    SCOPED_TRACE(c.names);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("vxsynth: cannot"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
  }
}

// A disk that fills while the day file is written.
ssize_t full_disk(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

// vxsynth run in this process with the system-call table `ops`: its status,
// and what it said on standard error.
vxtest::RunResult run_in_process(const vx::os::Ops& ops, std::vector<std::string> args) {
  return vxtest::run_main(vxsynth_main, "vxsynth", ops, std::move(args));
}

TEST(Output, AFullDiskIsReported) {
  vxtest::TempDir dir;
  vx::os::Ops ops = vx::os::system_ops();
  ops.write = full_disk;
  const vxtest::RunResult r =
      run_in_process(ops, {"--dir", dir.path(), "--count", "2", "JUN93.05"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("vxsynth: cannot write " + dir / "JUN93.05"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(std::strerror(ENOSPC)), std::string::npos) << r.err;
}

// The output folder is made through the system-call table: a folder the
// system refuses to make, or cannot look at, is reported with the system's
// reason, and nothing is written.
TEST(Output, AFolderThatCannotBeMadeIsReportedWithTheReason) {
  struct Case {
    const char* name;
    const char* dir;      // under the test's directory
    const char* refused;  // the folder whose mkdir or stat fails
    bool stat_fails;      // else mkdir fails
    int reason;
    const char* made;  // a folder made before the failure, or ""
  };
  const Case cases[] = {
      {"refused", "out", "out", false, EACCES, ""},
      {"second level full", "a/b", "a/b", false, ENOSPC, "a"},
      {"first of two refused", "c/d", "c", false, EROFS, ""},
      {"cannot be looked at", "e", "e", true, EIO, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TempDir dir;
    const std::string refused = dir / c.refused;
    vx::os::Ops ops = vx::os::system_ops();
    int mkdir_calls = 0;
    if (c.stat_fails) {
      ops.stat = [&](const char* path, struct stat* st) {
        if (refused == path) {
          errno = c.reason;
          return -1;
        }
        return ::stat(path, st);
      };
    } else {
      ops.mkdir = [&](const char* path, mode_t mode) {
        ++mkdir_calls;
        if (refused == path) {
          errno = c.reason;
          return -1;
        }
        return ::mkdir(path, mode);
      };
    }
    const vxtest::RunResult r =
        run_in_process(ops, {"--dir", dir / c.dir, "--count", "1", "JUN93.05"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vxsynth: cannot make the directory " + (dir / c.dir) + ": " +
                         std::strerror(c.reason) + "\n");
    if (!c.stat_fails) {
      EXPECT_GE(mkdir_calls, 1);
    }
    if (*c.made != 0) {
      EXPECT_TRUE(std::filesystem::is_directory(dir / c.made));
    }
    EXPECT_FALSE(vxtest::file_exists(dir / c.dir)) << "the refused folder is there";
  }
}

// Another program may make the folder between the look and the mkdir: a folder
// that is there when mkdir says it exists is used.
TEST(Output, AFolderMadeMeanwhileIsUsed) {
  vxtest::TempDir dir;
  vx::os::Ops ops = vx::os::system_ops();
  ops.mkdir = [](const char* path, mode_t mode) {
    ::mkdir(path, mode);
    errno = EEXIST;
    return -1;
  };
  const vxtest::RunResult r =
      run_in_process(ops, {"--dir", dir / "x/y", "--count", "1", "JUN93.05"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(vxtest::file_exists(dir / "x/y/JUN93.05"));
}

// The folders a --dir names, made or refused on a real file system: a file or
// a link to a file on the way is "not a directory", a dangling link "exists",
// and "." and ".." are stepped over.
TEST(Output, FoldersOnTheWayAreMadeOrRefusedWithTheReason) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "afile", "");
  std::filesystem::create_symlink("nowhere", dir / "dangling");
  std::filesystem::create_symlink("afile", dir / "filelink");
  struct Case {
    const char* dir;
    const char* says;  // after "cannot make the directory DIR", or "" when made
    const char* made;  // the folder the day file lands in
  };
  const Case cases[] = {
      {"afile", ": Not a directory", ""},
      {"afile/sub", ": Not a directory", ""},
      {"filelink/q", ": Not a directory", ""},
      {"dangling", ": File exists", ""},
      {"dangling/x", ": File exists", ""},
      {"new/", "", "new"},
      {"n2/./x/../y", "", "n2/y"},
      {"n3//z/", "", "n3/z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const auto r = synthtest::vxsynth({"--dir", dir / c.dir, "--count", "1", "JUN93.05"});
    EXPECT_FALSE(r.killed);
    if (*c.says != 0) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "vxsynth: cannot make the directory " + (dir / c.dir) + c.says + "\n");
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(vxtest::file_exists(dir / c.made + "/JUN93.05"));
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "n2/x"));
}

// A folder name longer than the system allows is refused with its reason, as
// any other folder the system will not make (the program does not abort).
TEST(Output, AFolderNameTooLongIsRefusedWithTheReason) {
  vxtest::TempDir dir;
  const std::string too_long = dir / (std::string(300, 'l') + "/x");
  const auto r = synthtest::vxsynth({"--dir", too_long, "--count", "1", "JUN93.05"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "vxsynth: cannot make the directory " + too_long + ": " +
                       std::strerror(ENAMETOOLONG) + "\n");
}

// Names are kept as typed, in either case, and the directory is made.
TEST(Output, NamesAreKeptAsTypedAndTheDirectoryIsMade) {
  vxtest::TempDir dir;
  const auto r = synthtest::vxsynth({"--dir", dir / "a/b", "--count", "1", "jun93.07"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto d = synthtest::read_day(dir / "a/b/jun93.07");
  EXPECT_EQ(d.fh.fmonth, 6);
  EXPECT_EQ(d.fh.fday, 7);
  EXPECT_EQ(d.ionos.size(), 1u);
}

}  // namespace
