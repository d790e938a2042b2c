// A file that cannot be opened or read: the console's message stays as it
// was, and standard error gets one line with the system's reason. A day that
// stops varnox at a damaged ionogram: standard error names the ionogram and
// the repair.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tempdir.h"

namespace {

using vxtest::RunResult;

RunResult run_in(const vxtest::TempDir& dir, const std::string& program,
                 const std::vector<std::string>& args, const std::string& keys) {
  vxtest::RunSpec job;
  job.program = program;
  job.args = args;
  job.input = keys;
  job.cwd = dir.path();
  job.env = {{"VARNOX_DISPLAY", "headless"}};
  job.limit_seconds = 30;
  RunResult r = vxtest::run(job);
  EXPECT_FALSE(r.killed) << program << " hung";
  return r;
}

// A synthetic day of `count` ionograms in `dir`, with vxsynth's damage options.
void make_day(const vxtest::TempDir& dir, const std::string& name, int count,
              const std::vector<std::string>& damage = {}) {
  std::vector<std::string> args{"--count", std::to_string(count), "--dir", dir.path()};
  args.insert(args.end(), damage.begin(), damage.end());
  args.push_back(name);
  ASSERT_EQ(run_in(dir, "vxsynth", args, "").status, 0);
}

TEST(Reasons, FilesThatCannotBeOpenedOrReadGetTheSystemsReasonOnStderr) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* keys;
    bool directory;  // the name is a directory, else it does not exist
    const char* console;
    const char* err;
  };
  const Case cases[] = {
      {"varnox",
       {"JUN93.05"},
       "x\n",
       false,
       "\nCan't access data file JUN93.05  ",
       "varnox: JUN93.05: No such file or directory\n"},
      {"varnox",
       {"JUN93.05"},
       "x\n",
       true,
       "\nError in file info.",
       "varnox: JUN93.05: Is a directory\n"},
      {"vxshow",
       {"JUN93.05"},
       "x",
       false,
       "\nCan't access file JUN93.05 ",
       "vxshow: JUN93.05: No such file or directory\n"},
      {"vxshow",
       {"JUN93.05"},
       "x",
       true,
       "\nCan't read Header for JUN93.05",
       "vxshow: JUN93.05: Is a directory\n"},
      {"vxmend",
       {"JUN93.05"},
       "",
       false,
       "\nCan't open file JUN93.05",
       "vxmend: JUN93.05: No such file or directory\n"},
      {"vxmend",
       {"JUN93.05"},
       "",
       true,
       "\nCan't open file JUN93.05",
       "vxmend: JUN93.05: Is a directory\n"},
      {"vxsite",
       {"JUN93"},
       "n",
       true,
       "\n#### Can't open file JUN93.05  ",
       "vxsite: JUN93.05: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.directory ? " on a directory" : " on no file"));
    vxtest::TempDir dir;
    if (c.directory) std::filesystem::create_directory(dir / "JUN93.05");
    const RunResult r = run_in(dir, c.program, c.args, c.keys);
    EXPECT_NE(r.out.find(c.console), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("No such file"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Is a directory"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(Reasons, ReadableDayFilesGiveNothingOnStderr) {
  vxtest::TempDir dir;
  make_day(dir, "JUN93.05", 3);
  for (const char* program : {"vxshow", "vxmend"}) {
    const RunResult r = run_in(dir, program, {"JUN93.05"}, "x");
    EXPECT_EQ(r.err, "") << program;
    EXPECT_NE(r.out.find("JUN93.05"), std::string::npos) << program << r.out;
  }
}

// The bytes of a day file, cut to `length`.
void cut(const std::string& path, std::size_t length) {
  vxtest::Bytes bytes = vxtest::read_file(path);
  ASSERT_LT(length, bytes.size());
  bytes.resize(length);
  vxtest::write_file(path, bytes);
}

// Where ionogram 2's header begins: after the 16-byte file header, ionogram
// 1's header and its echo data (isize blocks of 16 bytes, the header's bytes 8
// and 9).
std::size_t second_header(const vxtest::Bytes& day) {
  const std::size_t isize = day[16 + 8] | (day[16 + 9] << 8);
  return 16 + 16 + 16 * isize;
}

TEST(Reasons, VarnoxStoppedByADamagedIonogramNamesItAndTheRepair) {
  // The listing stops at ionogram 2's header, cut in half: the file-error
  // prompt takes a key, then "x" at the name prompt ends varnox.
  {
    vxtest::TempDir dir;
    make_day(dir, "JUN93.05", 3);
    cut(dir / "JUN93.05", second_header(vxtest::read_file(dir / "JUN93.05")) + 8);
    const RunResult r = run_in(dir, "varnox", {"JUN93.05"}, "xx\n");
    EXPECT_NE(r.out.find("\n ##File error 41,  PageDn(Up) for Next(prev) file"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.err,
              "varnox: JUN93.05: ionogram 2 cannot be read whole; the day file is damaged. Try: "
              "vxmend JUN93.05 -1\n");
    EXPECT_EQ(r.status, 0) << r.out;
  }
  // The listing is whole, but ionogram 3's echo data end 100 bytes early:
  // loading it by number stops, and "n" at the closing prompt ends varnox.
  {
    vxtest::TempDir dir;
    make_day(dir, "JUN93.05", 3);
    cut(dir / "JUN93.05", vxtest::read_file(dir / "JUN93.05").size() - 100);
    const RunResult r = run_in(dir, "varnox", {"JUN93.05"}, "3\nn");
    EXPECT_NE(r.out.find("\nError 41 in ANALYSE()"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "varnox: JUN93.05: ionogram 3 cannot be read whole; the day file is damaged. Try: "
              "vxmend JUN93.05 -1\n");
    EXPECT_EQ(r.status, 0) << r.out;
  }
}

}  // namespace
