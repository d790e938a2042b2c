#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/screen.h"

namespace {

class Pty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int master_ = -1, slave_ = -1;
  vx::Screen screen_;
};

TEST_F(Pty, RawModeWhileRunningAndTheSettingsGivenBackAfter) {
  termios before{};
  tcgetattr(slave_, &before);
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    vx::TerminalBackend t(slave_);
    ASSERT_TRUE(t.ok());
    termios during{};
    tcgetattr(slave_, &during);
    EXPECT_FALSE(during.c_lflag & ICANON);
    EXPECT_FALSE(during.c_lflag & ECHO);
    EXPECT_FALSE(during.c_lflag & IEXTEN);  // Ctrl+O and Ctrl+V reach the program
    EXPECT_FALSE(during.c_iflag & IXON);
    EXPECT_TRUE(during.c_lflag & ISIG);  // Ctrl+C still interrupts
  }
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST_F(Pty, KeysAndSequencesAsTheProgramsSeeThem) {
  vx::TerminalBackend t(slave_);
  type("a\r\x1b[1;5D\x1b[1;2B\x0f");
  EXPECT_EQ(t.wait_key(screen_), vx::char_key('a'));
  EXPECT_EQ(t.wait_key(screen_), vx::char_key(13));
  EXPECT_EQ(t.wait_key(screen_), vx::ext_key(vx::key::CtrlLeft));
  EXPECT_EQ(t.wait_key(screen_), vx::ext_key(vx::key::Down, true));
  EXPECT_TRUE(t.shift_held());
  EXPECT_EQ(t.wait_key(screen_), vx::char_key(vx::key::CtrlO));
  EXPECT_FALSE(t.shift_held());
  EXPECT_FALSE(t.key_waiting());
  type("x");
  EXPECT_TRUE(t.key_waiting());  // keys typed ahead are waiting on a terminal
}

TEST_F(Pty, ALoneEscIsTheEscKey) {
  vx::TerminalBackend t(slave_);
  type("\x1b");
  EXPECT_EQ(t.wait_key(screen_), vx::char_key(27));
  type("\x1b[6~");
  EXPECT_EQ(t.wait_key(screen_), vx::ext_key(vx::key::PageDown));
}

TEST_F(Pty, NotATerminal) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  vx::TerminalBackend t(p[0]);
  EXPECT_FALSE(t.ok());
  close(p[0]);
  close(p[1]);
}

// A program on the terminal ended by a signal: the terminal is given back
// before the signal ends it, as the signal would have ended it. SIGPIPE comes
// when the output goes into a pipe whose reader has ended; SIGXFSZ and SIGXCPU
// when a resource limit is reached.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, GivesTheTerminalBackAndEndsTheProgram) {
  const int sig = GetParam();
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  const pid_t pid = fork();
  if (pid == 0) {
    vx::TerminalBackend t(slave);
    if (!t.ok()) _exit(100);
    termios during{};
    tcgetattr(slave, &during);
    if (during.c_lflag & ECHO) _exit(101);
    raise(sig);
    _exit(102);  // not reached: the signal ends the program
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(st)) << "exit status " << WEXITSTATUS(st);
  EXPECT_EQ(WTERMSIG(st), sig);
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(master);
  close(slave);
}

INSTANTIATE_TEST_SUITE_P(Terminal, EndingSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGXCPU,
                                           SIGSEGV, SIGABRT));

// A signal the program was started to ignore (nohup, or SIGPIPE ignored by
// whoever started it) stays ignored while the terminal is in use, and every
// signal is handled as before once it has been given back.
TEST_F(Pty, SignalsIgnoredAtTheStartStayIgnored) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    {
      vx::TerminalBackend t(slave_);
      if (!t.ok()) _exit(100);
      raise(SIGPIPE);
      raise(SIGHUP);
    }
    struct sigaction pipe_now {
    }, term_now{};
    sigaction(SIGPIPE, nullptr, &pipe_now);
    sigaction(SIGTERM, nullptr, &term_now);
    _exit(pipe_now.sa_handler == SIG_IGN && term_now.sa_handler == SIG_DFL ? 7 : 103);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 7);
}

}  // namespace
