// The programs on a real terminal (a pseudo-terminal, with the terminal
// backend): while they wait for a key the terminal is in raw mode, and after
// they end it is back as it was found, echo and line mode on, whatever the
// end: the operator's own, a status 1 end, a hangup (the end of a terminal's
// input), Ctrl+C, a termination and a crash signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/dayfile_builder.h"
#include "support/session.h"
#include "support/tempdir.h"

namespace vxtest {
namespace {

// A program waiting for a key on the terminal, and how to end it normally.
struct Waiting {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::string typed_to_end;  // typed at the wait: the operator's own end
};

const Waiting kWaiting[] = {
    // The ionogram prompt; Esc ends the file, n the program.
    {"varnox", "varnox", {"JUN93.05"}, "\x1b"},
    // After the listing of one file, "Next Day ?"; any key but Return ends.
    {"vxshow", "vxshow", {"JUN93.06"}, "x"},
    // After the 20 trusted ionograms, the search prompt; Esc ends.
    {"vxmend", "vxmend", {"JUN93.05"}, "\x1b"},
    // After the month, "Another Month to process ?"; n ends.
    {"vxsite", "vxsite", {"JUN93"}, "n"},
};

void PrintTo(const Waiting& w, std::ostream* os) {
  *os << w.name;
}

struct End {
  const char* name;
  int signal;         // sent to the program while it waits, 0: typed
  std::string typed;  // typed while it waits (after typed_to_end if `own`)
  bool own;           // the operator's own end: typed_to_end first
  int status;         // exit status, or 128 + the signal
};

void PrintTo(const End& e, std::ostream* os) {
  *os << e.name;
}

const End kEnds[] = {
    {"OperatorsEnd", 0, "", true, 0},
    {"CtrlC", 0, "\x03", false, 128 + SIGINT},
    {"Hangup", SIGHUP, "", false, 128 + SIGHUP},
    {"Terminated", SIGTERM, "", false, 128 + SIGTERM},
    {"SegmentationFault", SIGSEGV, "", false, 128 + SIGSEGV},
    {"Abort", SIGABRT, "", false, 128 + SIGABRT},
};

void lay_out(const TempDir& d) {
  // 25 ionograms: vxmend trusts 20 and then asks before searching on.
  write_file(d / "JUN93.05", simple_day(25));
  // 5 ionograms: vxshow lists them all without a pause.
  write_file(d / "JUN93.06", simple_day(5));
}

// A run of `program` in `d` on a pseudo-terminal, given 30 seconds.
SessionSpec on_terminal(const std::string& program, const std::vector<std::string>& args,
                        const TempDir& d) {
  SessionSpec job;
  job.program = program;
  job.args = args;
  job.cwd = d.path();
  job.terminal = true;
  job.limit_seconds = 30;
  return job;
}

// The settings that echo and line mode are made of.
void expect_same_settings(const termios& got, const termios& want) {
  EXPECT_EQ(got.c_lflag, want.c_lflag);
  EXPECT_EQ(got.c_iflag, want.c_iflag);
  EXPECT_EQ(got.c_oflag, want.c_oflag);
  EXPECT_EQ(got.c_cflag, want.c_cflag);
  EXPECT_EQ(got.c_cc[VMIN], want.c_cc[VMIN]);
  EXPECT_EQ(got.c_cc[VTIME], want.c_cc[VTIME]);
  EXPECT_TRUE(got.c_lflag & ECHO);
  EXPECT_TRUE(got.c_lflag & ICANON);
}

class Restored : public ::testing::TestWithParam<std::tuple<Waiting, End>> {};

TEST_P(Restored, EchoAndLineModeAreBackAfterTheEnd) {
  const auto& [w, e] = GetParam();
  TempDir d;
  lay_out(d);
  SessionSpec job = on_terminal(w.program, w.args, d);
  // The sanitizers report what they catch; a crash signal sent from outside is
  // no fault of the program's to report.
  job.env = {{"ASAN_OPTIONS", "handle_segv=0:handle_abort=0"}};
  Session s(job);
  ASSERT_TRUE(s.started());
  const termios before = s.initial_settings();
  ASSERT_TRUE(before.c_lflag & ECHO);

  ASSERT_TRUE(s.wait_for_key_read()) << "the program ended or hung before its wait";
  const termios during = s.terminal_settings();
  EXPECT_FALSE(during.c_lflag & ECHO) << "not in raw mode while waiting";
  EXPECT_FALSE(during.c_lflag & ICANON) << "not in raw mode while waiting";

  if (e.own) {
    ASSERT_TRUE(s.send(w.typed_to_end));
    // varnox asks whether to go on with another file.
    if (w.program == "varnox") {
      ASSERT_TRUE(s.wait_for_key_read());
      ASSERT_TRUE(s.send("n"));
    }
  }
  if (!e.typed.empty()) {
    ASSERT_TRUE(s.send(e.typed));
  }
  if (e.signal != 0) s.signal(e.signal);
  const RunResult r = s.finish();
  ASSERT_FALSE(r.killed) << r.out;
  EXPECT_EQ(r.status, e.status) << r.out;
  expect_same_settings(s.terminal_settings(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Robust, Restored, ::testing::Combine(::testing::ValuesIn(kWaiting), ::testing::ValuesIn(kEnds)),
    [](const ::testing::TestParamInfo<Restored::ParamType>& p) {
      return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
    });

// Ends with status 1: a day file vxmend cannot open (it ends before any key
// is read), Esc at vxmend's date warning, and an empty day file for vxsite.
struct StatusOne {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::string typed;  // at the wait, "" when the program does not wait
};

void PrintTo(const StatusOne& c, std::ostream* os) {
  *os << c.name;
}

class RestoredAfterStatus1 : public ::testing::TestWithParam<StatusOne> {};

TEST_P(RestoredAfterStatus1, EchoAndLineModeAreBack) {
  const StatusOne& c = GetParam();
  TempDir d;
  lay_out(d);
  write_file(d / "JUN93.07", simple_day(3));  // dated 5 June: a wrong date for day 07
  write_file(d / "JUN93.09", day_file(file_header(0, 9), {}));
  const SessionSpec job = on_terminal(c.program, c.args, d);
  Session s(job);
  ASSERT_TRUE(s.started());
  const termios before = s.initial_settings();
  if (!c.typed.empty()) {
    ASSERT_TRUE(s.wait_for_key_read());
    EXPECT_FALSE(s.terminal_settings().c_lflag & ECHO);
    ASSERT_TRUE(s.send(c.typed));
  }
  const RunResult r = s.finish();
  ASSERT_FALSE(r.killed) << r.out;
  EXPECT_EQ(r.status, 1) << r.out;
  expect_same_settings(s.terminal_settings(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Robust, RestoredAfterStatus1,
    ::testing::Values(StatusOne{"VxmendNoSuchFile", "vxmend", {"JUN93.04"}, ""},
                      StatusOne{"VxmendEscAtTheDateWarning", "vxmend", {"JUN93.07"}, "\x1b"},
                      StatusOne{"VxsiteEmptyFile", "vxsite", {"JUN93"}, ""}),
    [](const ::testing::TestParamInfo<StatusOne>& p) { return std::string(p.param.name); });

// Keys from the terminal, output into a pipe whose reader has gone (as in
// "vxshow JUN93 | head" once head has ended): the first output ends the
// program with SIGPIPE, and the terminal is given back all the same.
TEST(RestoredAfterBrokenPipe, EveryProgram) {
  for (const Waiting& w : kWaiting) {
    SCOPED_TRACE(w.name);
    TempDir d;
    lay_out(d);
    SessionSpec job = on_terminal(w.program, w.args, d);
    job.output_to_closed_pipe = true;
    Session s(job);
    ASSERT_TRUE(s.started());
    const termios before = s.initial_settings();
    const RunResult r = s.finish();
    ASSERT_FALSE(r.killed) << r.out;
    EXPECT_EQ(r.status, 128 + SIGPIPE) << r.out;
    expect_same_settings(s.terminal_settings(), before);
  }
}

// A real hangup: the terminal goes away under the waiting program (its input
// has ended). The program ends by itself rather than spinning on a terminal
// that is gone; the terminal itself cannot be looked at any more.
TEST(TerminalHungUp, EveryProgramEnds) {
  for (const Waiting& w : kWaiting) {
    SCOPED_TRACE(w.name);
    TempDir d;
    lay_out(d);
    SessionSpec job = on_terminal(w.program, w.args, d);
    Session s(job);
    ASSERT_TRUE(s.wait_for_key_read());
    s.hang_up();
    const RunResult r = s.finish();
    EXPECT_FALSE(r.killed) << r.out;
    EXPECT_NE(r.status, 0) << r.out;
  }
}

}  // namespace
}  // namespace vxtest
