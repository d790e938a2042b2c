// Every program of the suite, run as built: --help and -h print the usage on
// standard output with status 0, --version the suite's version, an unknown
// "--" option is refused with status 2 and nothing on standard output, and a
// day file whose name begins with "--" is reached as ./--name.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tempdir.h"

namespace {

using vxtest::RunResult;
using vxtest::RunSpec;

// Splits the VX_CLI_PROGRAMS string at white space, so the option tests cover whatever it lists.
// An empty list would let their loops pass without running anything, which the test of the five
// names rules out.
std::vector<std::string> programs() {
  std::istringstream words(VX_CLI_PROGRAMS);
  std::vector<std::string> names;
  for (std::string w; words >> w;) names.push_back(w);
  return names;
}

RunResult run_with(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd = "") {
  RunSpec job;
  job.program = program;
  job.args = args;
  job.cwd = cwd;
  job.env = {{"VARNOX_DISPLAY", "headless"}};
  job.limit_seconds = 30;
  RunResult r = vxtest::run(job);
  // ASSERT_ macros need a function returning void, so a hang is only recorded here and the caller
  // still gets the result.
  EXPECT_FALSE(r.killed) << program << " hung";
  return r;
}

TEST(ProgramOptions, TheSuiteHasItsFivePrograms) {
  const auto names = programs();
  // Only a missing name fails; a further program in the list is accepted.
  for (const char* name : {"varnox", "vxmend", "vxshow", "vxsite", "vxsynth"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(ProgramOptions, HelpAndHPrintTheUsageAndEndWithZero) {
  for (const std::string& program : programs()) {
    SCOPED_TRACE(program);
    const RunResult help = run_with(program, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: " + program + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.out.back(), '\n');
    EXPECT_EQ(help.err, "");
    // varnox reads -h as a short argument of its own (the help file, then
    // the name prompt: see the varnox tests).
    if (program == "varnox") continue;
    const RunResult h = run_with(program, {"-h"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, help.out);
    EXPECT_EQ(h.err, "");
  }
}

TEST(ProgramOptions, VersionIsTheSuitesVersion) {
  for (const std::string& program : programs()) {
    SCOPED_TRACE(program);
    const RunResult r = run_with(program, {"--version"});
    EXPECT_EQ(r.status, 0);
    // The adjacent literals join before the + applies, so VX_EXPECTED_VERSION has to be a string
    // literal.
    EXPECT_EQ(r.out, program + " (VARNOX) " VX_EXPECTED_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(ProgramOptions, UnknownLongOptionIsRefusedWithStatusTwo) {
  for (const std::string& program : programs()) {
    SCOPED_TRACE(program);
    // A fresh directory for each program, used as its working directory, so a JUN93.05 found there
    // can only come from this run.
    vxtest::TempDir dir;
    const RunResult r = run_with(program, {"--frobnicate", "JUN93.05"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--frobnicate"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unknown option"), std::string::npos) << r.err;
    // Nothing was made of the argument that followed it.
    EXPECT_FALSE(vxtest::file_exists(dir / "JUN93.05"));
  }
}

TEST(ProgramOptions, DayFileNamedWithTwoDashesIsReachedThroughDotSlash) {
  vxtest::TempDir dir;
  ASSERT_EQ(run_with("vxsynth", {"--count", "2", "--dir", dir.path(), "JUN93.05"}).status, 0);
  const vxtest::Bytes day = vxtest::read_file(dir / "JUN93.05");
  // Both names hold the same bytes, so the two listings may differ only in the name shown.
  vxtest::write_file(dir / "--JUN93.05", day);
  const RunResult plain = run_with("vxshow", {"JUN93.05"}, dir.path());
  const RunResult dashed = run_with("vxshow", {"./--JUN93.05"}, dir.path());
  EXPECT_EQ(dashed.status, plain.status);
  std::string expected = plain.out;
  const std::string name_line = " File= JUN93.05 ";
  // Checked first because replace() throws when given npos.
  ASSERT_NE(expected.find(name_line), std::string::npos) << expected;
  // Only the first match changes, and the line grows by the four characters "./--"; all other
  // output must be identical.
  expected.replace(expected.find(name_line), name_line.size(), " File= ./--JUN93.05 ");
  EXPECT_EQ(dashed.out, expected);
}

}  // namespace
