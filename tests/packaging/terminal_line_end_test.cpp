// When standard output is a terminal, a program that stops mid-line ends the
// line, so that the shell's prompt starts on its own; through a pipe the
// output stays byte for byte as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/session.h"
#include "support/tempdir.h"

namespace {

struct Case {
  const char* program;
  std::vector<std::string> args;
  const char* keys;
  const char* last_text;  // what the program itself writes last
};

const Case kCases[] = {
    // "x" at "Next Day ?" ends vxshow.
    {"vxshow", {"JUN93.05"}, "x", "  Next Day ? "},
    // Three ionograms where twenty are trusted: the file ends among them.
    {"vxmend", {"JUN93.05"}, "", "\n##File Ends"},
    // "x" at the name prompt ends varnox.
    {"varnox", {}, "x\r", "Enter file name to analyse: "},
};

void lay_out(const vxtest::TempDir& dir) {
  vxtest::RunSpec make;
  make.program = "vxsynth";
  make.args = {"--count", "3", "--dir", dir.path(), "JUN93.05"};
  ASSERT_EQ(vxtest::run(make).status, 0);
}

TEST(TerminalLineEnd, AProgramEndingMidLineEndsTheLineOnATerminal) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    vxtest::TempDir dir;
    lay_out(dir);
    vxtest::SessionSpec job;
    job.program = c.program;
    job.args = c.args;
    job.cwd = dir.path();
    job.env = {{"VARNOX_DISPLAY", "terminal"}};
    job.terminal = true;
    job.limit_seconds = 30;
    vxtest::Session session(job);
    ASSERT_TRUE(session.started());
    if (*c.keys != '\0') {
      ASSERT_TRUE(session.wait_for_key_read());
      ASSERT_TRUE(session.send(c.keys));
    }
    const vxtest::RunResult r = session.finish();
    ASSERT_FALSE(r.killed);
    const std::size_t last = r.out.rfind(c.last_text);
    ASSERT_NE(last, std::string::npos) << r.out;
    // After the program's last words, whatever gives the terminal back, then
    // the line end (the terminal shows it as CR LF).
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n") << r.out.substr(last);
  }
}

TEST(TerminalLineEnd, ThroughAPipeTheOutputEndsAsTheProgramLeftIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    vxtest::TempDir dir;
    lay_out(dir);
    vxtest::RunSpec job;
    job.program = c.program;
    job.args = c.args;
    job.cwd = dir.path();
    job.input = std::string(c.keys) == "x\r" ? "x\n" : c.keys;
    job.env = {{"VARNOX_DISPLAY", "headless"}};
    const vxtest::RunResult r = vxtest::run(job);
    const std::string tail = c.last_text;
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  }
}

}  // namespace
