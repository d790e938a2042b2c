// vxauto's CSV is whole or not there, and never replaces what it reads or
// what it did not write: the day files read (under any spelling of their
// names), folders, other files; a link left where a temporary file might go;
// runs at once writing one CSV; a full disk; a kill in the middle of the write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "autoscale_csv.h"
#include "os.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "vxauto.h"

namespace {

namespace fs = std::filesystem;
using vxtest::Bytes;

vxtest::RunResult run_in(const std::string& dir, std::vector<std::string> args) {
  return vxtest::run(vxtest::program_run("vxauto", dir, std::move(args)));
}

// Day files of the synthetic model: `count` ionograms of day `day`.
void make_day(const std::string& dir, int day, int count = 12, int seed = 1993) {
  const std::string name = "JUN93." + std::string(day < 10 ? "0" : "") + std::to_string(day);
  const vxtest::RunResult r = vxtest::run(vxtest::program_run(
      "vxsynth", dir,
      {"--dir", dir, "--count", std::to_string(count), "--seed", std::to_string(seed), name}));
  ASSERT_EQ(r.status, 0) << r.err;
}

// The names in a folder, hidden ones too, sorted.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const char* const kEarlierCsv =
    "file,inum,day,hour,minute,param,value,ql,dl,conf\n"
    "JUN93.01,1,1,0,0,foE,,,B,0.00\n";

struct SpellingCase {
  const char* what;
  std::string target;
};

// `--csv JUN93.02` on a month replaced that day file with the CSV; so did any
// other name of it.
TEST(VxautoTarget, NeverADayFileItReads) {
  vxtest::TempDir dir;
  make_day(dir.path(), 1);
  make_day(dir.path(), 2);
  fs::create_directory(dir / "sub");
  fs::create_symlink("JUN93.02", dir / "link.csv");
  fs::create_hard_link(dir / "JUN93.02", dir / "hard.csv");
  const Bytes day1 = vxtest::read_file(dir / "JUN93.01");
  const Bytes day2 = vxtest::read_file(dir / "JUN93.02");
  const std::vector<SpellingCase> cases = {
      {"the name", "JUN93.02"},
      {"another spelling", "./sub/../JUN93.02"},
      {"the whole path", dir / "JUN93.02"},
      {"letter case as the day-file lookup takes it", "jun93.02"},
      {"a symbolic link to it", "link.csv"},
      {"a hard link to it", "hard.csv"},
  };
  const std::vector<std::string> before = names_in(dir.path());
  for (const SpellingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const vxtest::RunResult r = run_in(dir.path(), {"JUN93", "--csv", c.target});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vxauto: cannot write " + c.target +
                         ": it is the day file JUN93.02, which vxauto reads\n");
    EXPECT_EQ(vxtest::read_file(dir / "JUN93.01"), day1);
    EXPECT_EQ(vxtest::read_file(dir / "JUN93.02"), day2);
    EXPECT_EQ(names_in(dir.path()), before);
  }
  // A day named alone is one of the days read too.
  const vxtest::RunResult alone = run_in(dir.path(), {"JUN93.01", "--csv", "JUN93.01"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err,
            "vxauto: cannot write JUN93.01: it is the day file JUN93.01, which vxauto "
            "reads\n");
  EXPECT_EQ(vxtest::read_file(dir / "JUN93.01"), day1);
}

struct ForeignCase {
  const char* what;
  const char* target;
  std::string content;  // written as the target first (none for a folder)
  const char* why;
};

TEST(VxautoTarget, NeverAFolderOrAFileItDidNotWrite) {
  const std::string header = "file,inum,day,hour,minute,param,value,ql,dl,conf";
  const std::string not_written =
      "it is not a CSV that vxauto wrote (its first line is not " + header + ")";
  const std::vector<ForeignCase> cases = {
      {"a folder", "out", "", "it is a folder"},
      {"a folder named with its slash", "out/", "", "it is a folder"},
      {"a results table", "VARNOX.DAT",
       "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY\r\n  5  12:00     3.25\r\n", nullptr},
      {"an empty file", "out.csv", std::string(), nullptr},
      {"another program's CSV", "truth.csv",
       "file,inum,day,hour,minute,param,value,dl,scalable\nJUN93.01,1,1,0,0,foE,,G,0\n", nullptr},
      {"the header with CR LF", "dos.csv", header + "\r\nJUN93.01,1,1,0,0,foE,,,B,0.00\r\n",
       nullptr},
      {"the header with more after it", "more.csv", header + ",extra\n", nullptr},
      {"the header cut short", "cut.csv", header.substr(0, 20), nullptr},
  };
  for (const ForeignCase& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    make_day(dir.path(), 1);
    const bool folder = std::string(c.why == nullptr ? "" : c.why) == "it is a folder";
    if (folder)
      fs::create_directory(dir / "out");
    else
      vxtest::write_text(dir / c.target, c.content);
    const std::vector<std::string> before = names_in(dir.path());
    const vxtest::RunResult r = run_in(dir.path(), {"JUN93.01", "--csv", c.target});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("vxauto: cannot write ") + c.target + ": " +
                         (c.why != nullptr ? c.why : not_written) + "\n");
    EXPECT_EQ(names_in(dir.path()), before);
    if (folder)
      EXPECT_TRUE(fs::is_empty(dir / "out"));
    else
      EXPECT_EQ(vxtest::read_text(dir / c.target), c.content);
  }
}

TEST(VxautoTarget, ACsvItWroteIsReplacedWhole) {
  vxtest::TempDir dir;
  make_day(dir.path(), 1);
  ASSERT_EQ(run_in(dir.path(), {"JUN93.01", "--csv", "fresh.csv"}).status, 0);
  vxtest::write_text(dir / "out.csv", kEarlierCsv);
  const vxtest::RunResult r = run_in(dir.path(), {"JUN93.01", "--csv", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(vxtest::read_text(dir / "out.csv"), vxtest::read_text(dir / "fresh.csv"));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"JUN93.01", "fresh.csv", "out.csv"}));
}

// A link left in the folder under the old temporary name was followed and its
// target overwritten.
TEST(VxautoCsvWrite, ALeftoverLinkIsNeverFollowed) {
  vxtest::TempDir dir;
  make_day(dir.path(), 1);
  vxtest::write_text(dir / "victim.txt", "kept\n");
  fs::create_symlink("victim.txt", dir / "out.csv.part");
  fs::create_symlink("victim.txt", dir / ".out.csv.part");
  const vxtest::RunResult r = run_in(dir.path(), {"JUN93.01", "--csv", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vxtest::read_text(dir / "victim.txt"), "kept\n");
  EXPECT_TRUE(fs::is_symlink(dir / "out.csv.part"));
  EXPECT_EQ(fs::read_symlink(dir / "out.csv.part"), "victim.txt");
  EXPECT_EQ(vxtest::read_text(dir / "out.csv").rfind(vx::autoscale_csv_header_line(), 0), 0u);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".out.csv.part", "JUN93.01", "out.csv",
                                                            "out.csv.part", "victim.txt"}));
}

// Runs writing one CSV shared a temporary name: the CSV mixed two months, and
// runs failed with "No such file or directory". Each of eight runs at once,
// of eight different days, must succeed, and the CSV must be one run's whole.
TEST(VxautoCsvWrite, EightRunsAtOnceLeaveOneRunsWholeCsv) {
  constexpr int kRuns = 8;
  vxtest::TempDir shared;
  std::vector<std::unique_ptr<vxtest::TempDir>> days;
  std::vector<std::string> expected;
  for (int k = 0; k < kRuns; ++k) {
    days.push_back(std::make_unique<vxtest::TempDir>());
    make_day(days.back()->path(), k + 1, 24, 100 + k);
    const vxtest::RunResult solo = run_in(days.back()->path(), {"JUN93", "--csv", "solo.csv"});
    ASSERT_EQ(solo.status, 0) << solo.err;
    expected.push_back(vxtest::read_text(*days.back() / "solo.csv"));
  }
  const std::string target = shared / "month.csv";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<vxtest::RunResult> results(kRuns);
    std::vector<std::thread> runs;
    for (int k = 0; k < kRuns; ++k)
      runs.emplace_back([&, k] {
        results[static_cast<std::size_t>(k)] = run_in(days[k]->path(), {"JUN93", "--csv", target});
      });
    for (std::thread& t : runs) t.join();
    for (const vxtest::RunResult& r : results) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
    }
    const std::string csv = vxtest::read_text(target);
    EXPECT_NE(std::find(expected.begin(), expected.end(), csv), expected.end())
        << "the CSV is none of the runs' whole output (" << csv.size() << " bytes)";
    EXPECT_EQ(names_in(shared.path()), std::vector<std::string>{"month.csv"});
  }
}

// A disk that fills while the CSV is written: the operator is told, the
// earlier CSV stays, and no temporary file is left. In this process, the full
// disk made by the OS seam.
TEST(VxautoCsvWrite, AFullDiskLeavesTheEarlierCsv) {
  vxtest::TempDir dir;
  make_day(dir.path(), 5);
  const std::string csv = dir / "out.csv";
  vxtest::write_text(csv, kEarlierCsv);
  vx::os::Ops full = vx::os::system_ops();
  std::size_t room = 3000;  // bytes the disk still takes
  full.write = [&](int fd, const void* p, std::size_t n) -> ssize_t {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t w = std::min(n, room);
    room -= w;
    return vx::os::system_ops().write(fd, p, w);
  };
  const vxtest::RunResult r =
      vxtest::run_main(vxauto_main, "vxauto", full, {dir / "JUN93.05", "--csv", csv});
  const int status = r.status;
  const std::string& err = r.err;
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "vxauto: cannot write " + csv + ": " + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(vxtest::read_text(csv), kEarlierCsv);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"JUN93.05", "out.csv"}));
}

// Killed (SIGKILL) in the middle of writing the CSV: the earlier CSV is left as
// it was; what the run had written is in a hidden temporary file beside it,
// never under the CSV's name. The run is a child of this process whose OS seam
// kills it after the first part of the CSV.
TEST(VxautoCsvWrite, AKillInTheMiddleOfTheWriteLeavesTheEarlierCsv) {
  vxtest::TempDir dir;
  make_day(dir.path(), 5);
  const std::string csv = dir / "out.csv";
  vxtest::write_text(csv, kEarlierCsv);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    vx::os::Ops killed = vx::os::system_ops();
    int writes = 0;
    killed.write = [&](int fd, const void* p, std::size_t n) -> ssize_t {
      if (++writes == 2) ::raise(SIGKILL);
      return vx::os::system_ops().write(fd, p, n);
    };
    vx::os::ops() = killed;
    std::string name = dir / "JUN93.05", option = "--csv", out = csv;
    char program[] = "vxauto";
    std::vector<char*> argv = {program, name.data(), option.data(), out.data(), nullptr};
    ::_exit(vxauto_main(4, argv.data()));
  }
  int wstatus = 0;
  ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFSIGNALED(wstatus));
  EXPECT_EQ(WTERMSIG(wstatus), SIGKILL);
  EXPECT_EQ(vxtest::read_text(csv), kEarlierCsv);
  const std::vector<std::string> names = names_in(dir.path());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].rfind(".out.csv.", 0), 0u) << names[0];
  EXPECT_TRUE(names[0].ends_with(".tmp")) << names[0];
  EXPECT_EQ(vxtest::read_text(dir / names[0]), vx::autoscale_csv_header_line());
  EXPECT_EQ(names[1], "JUN93.05");
  EXPECT_EQ(names[2], "out.csv");
}

}  // namespace
