#include "platform/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>

namespace vx {

namespace {

// How long after an Esc the rest of an escape sequence may take to arrive.
constexpr int kEscapeWaitMs = 40;

// The terminal's settings as found, for the signal handlers.
struct termios g_saved;
int g_fd = -1;
volatile std::sig_atomic_t g_raw = 0;

struct termios raw_from(const struct termios& t) {
  struct termios raw = t;
  // No line editing or echo, no Ctrl+S/Q flow control, no Ctrl+O or Ctrl+V
  // swallowed by the terminal, Return read as CR; Ctrl+C still interrupts and
  // output still turns "\n" into CR LF.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void reapply_raw() {
  if (g_fd < 0) return;
  struct termios raw = raw_from(g_saved);
  tcsetattr(g_fd, TCSANOW, &raw);
  g_raw = 1;
}

void install_handlers();

void on_fatal(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void on_stop(int) {
  restore_terminal();
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
}

void on_continue(int) {
  reapply_raw();
  std::signal(SIGTSTP, on_stop);
}

// The signals that end a program unless it catches them: the operator's
// (Ctrl+C, Ctrl+Backslash), the system's (a hangup, a termination, the output's
// reader gone, as in "vxshow JUN93 | head", a CPU or file-size limit reached)
// and the crash signals. Each gives the terminal back before the program ends
// as the signal would have ended it.
constexpr int kEnding[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXCPU,
                           SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGABRT};

constexpr std::size_t kEndingCount = std::size(kEnding);
// What each of them did before, to be put back when the terminal is given back.
struct sigaction g_before[kEndingCount];

void install_handlers() {
  // A signal the program was started to ignore (nohup, or SIGPIPE ignored by
  // whoever started it) stays ignored.
  for (std::size_t i = 0; i < kEndingCount; ++i) {
    sigaction(kEnding[i], nullptr, &g_before[i]);
    if (g_before[i].sa_handler != SIG_IGN) std::signal(kEnding[i], on_fatal);
  }
  std::signal(SIGTSTP, on_stop);
  std::signal(SIGCONT, on_continue);
}

void remove_handlers() {
  for (std::size_t i = 0; i < kEndingCount; ++i) sigaction(kEnding[i], &g_before[i], nullptr);
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGCONT, SIG_DFL);
}

}  // namespace

void restore_terminal() {
  if (g_raw && g_fd >= 0) {
    tcsetattr(g_fd, TCSANOW, &g_saved);
    g_raw = 0;
  }
}

TerminalBackend::TerminalBackend(int fd) : fd_(fd) {
  if (!isatty(fd_) || tcgetattr(fd_, &g_saved) != 0) return;
  g_fd = fd_;
  install_handlers();
  reapply_raw();
  ok_ = g_raw != 0;
}

TerminalBackend::~TerminalBackend() {
  if (!ok_) return;
  restore_terminal();
  remove_handlers();
  g_fd = -1;
}

bool TerminalBackend::fill(int timeout_ms) {
  struct pollfd p {
    fd_, POLLIN, 0
  };
  for (;;) {
    const int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r == 0;  // timed out: nothing more for now, but not the end
    char chunk[256];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    buf_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

std::optional<KeyPress> TerminalBackend::wait_key(const Screen& screen) {
  present(screen);
  for (;;) {
    Decoded d = decode_terminal_key(buf_, false);
    if (d.status == Decode::need_more && !buf_.empty()) {
      // An Esc, or the start of a sequence: give the rest a moment to come.
      const std::size_t before = buf_.size();
      if (!fill(kEscapeWaitMs)) return std::nullopt;
      if (buf_.size() == before)
        d = decode_terminal_key(buf_, true);
      else
        continue;
    }
    if (d.status == Decode::key || d.status == Decode::invalid) {
      buf_.erase(0, d.used);
      if (d.status == Decode::invalid) continue;
      last_shift_ = d.key.shift;
      return d.key;
    }
    const std::size_t before = buf_.size();
    if (!fill(-1)) return std::nullopt;
    if (buf_.size() == before) return std::nullopt;
  }
}

bool TerminalBackend::key_waiting() {
  if (!buf_.empty()) return true;
  struct pollfd p {
    fd_, POLLIN, 0
  };
  return poll(&p, 1, 0) > 0;
}

void TerminalBackend::present(const Screen&) {}

void TerminalBackend::sound(int) {
  // The terminal's bell stands in for the speaker.
  const char bell = '\a';
  [[maybe_unused]] const ssize_t n = ::write(1, &bell, 1);
}

void TerminalBackend::delay(int ms) {
  struct timespec t {
    ms / 1000, static_cast<long>(ms % 1000) * 1000000L
  };
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace vx
