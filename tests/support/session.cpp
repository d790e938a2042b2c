#include "support/session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vxtest {

namespace {

using Clock = std::chrono::steady_clock;

// A file that is gone from the directory at once; the child writes into it.
int anonymous_file() {
  char name[] = "/tmp/vxsession-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) unlink(name);
  return fd;
}

std::string read_all(int fd) {
  std::string s;
  // The child's descriptors share this file's offset, which its writes have moved to the end, so
  // rewind first.
  if (fd < 0 || lseek(fd, 0, SEEK_SET) < 0) return s;
  char buf[8192];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

// The one child of a process, or 0 when it has none or several.
pid_t only_child(pid_t p) {
  std::ifstream in("/proc/" + std::to_string(p) + "/task/" + std::to_string(p) + "/children");
  std::vector<pid_t> kids;
  pid_t k;
  while (in >> k) kids.push_back(k);
  return kids.size() == 1 ? kids[0] : 0;
}

// True when the process sits in a system call that waits for its keyboard: a
// read of standard input, or a poll before such a read.
bool waits_in_read(pid_t p) {
  std::ifstream in("/proc/" + std::to_string(p) + "/syscall");
  std::string first, arg0;
  if (!(in >> first >> arg0)) return false;  // "running", or no such file
  char* end = nullptr;
  const long nr = std::strtol(first.c_str(), &end, 10);
  if (end == first.c_str()) return false;
  const bool stdin_read = nr == SYS_read && std::strtoul(arg0.c_str(), nullptr, 16) == 0;
  // Some architectures have only ppoll and pselect6, so the older calls are tested where their
  // numbers exist.
  bool polling = nr == SYS_ppoll || nr == SYS_pselect6;
#ifdef SYS_poll
  polling = polling || nr == SYS_poll;
#endif
#ifdef SYS_select
  polling = polling || nr == SYS_select;
#endif
  return stdin_read || polling;
}

}  // namespace

Session::Session(const SessionSpec& job) : spec_(job) {
  std::vector<std::string> argv_s;
  if (job.faketime) argv_s = {"faketime", job.faketime_at};
  argv_s.push_back(bin(job.program));
  for (const auto& a : job.args) argv_s.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (job.terminal && job.output_to_closed_pipe) {
    if (pipe(out_pipe) != 0) return;
    // The reader goes before the program exists: were it closed only after the
    // fork, a program that starts quickly while this process waits for the
    // processor would write its first output into a pipe that still has a
    // reader, and then wait for a key that never comes.
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  if (job.terminal) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      if (out_pipe[1] >= 0) close(out_pipe[1]);
      return;
    }
    tcgetattr(slave_, &initial_);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
  } else {
    if (pipe(in_pipe) != 0) return;
    out_file_ = anonymous_file();
    err_file_ = anonymous_file();
    in_ = in_pipe[1];
  }

  pid_ = fork();
  if (pid_ == 0) {
    if (job.terminal) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      for (int fd : {0, 1, 2}) dup2(slave_, fd);
      close(slave_);
      close(master_);
      if (job.output_to_closed_pipe) {
        dup2(out_pipe[1], 1);
        close(out_pipe[1]);
      }
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("VARNOX_DISPLAY", "terminal", 1);
    } else {
      setpgid(0, 0);
      dup2(in_pipe[0], 0);
      dup2(out_file_, 1);
      dup2(err_file_, 2);
      for (int fd : {in_pipe[0], in_pipe[1], out_file_, err_file_}) close(fd);
      setenv("VARNOX_DISPLAY", "headless", 1);
    }
    if (!job.cwd.empty() && chdir(job.cwd.c_str()) != 0) _exit(126);
    for (const auto& [k, v] : job.env) setenv(k.c_str(), v.c_str(), 1);
    // The test ignores SIGPIPE; the program starts as from a shell.
    ::signal(SIGPIPE, SIG_DFL);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (!job.terminal) close(in_pipe[0]);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  ::signal(SIGPIPE, SIG_IGN);
}

Session::~Session() {
  if (pid_ > 0 && !reaped_) {
    // Both kills are needed: the group does not exist until the child has run setsid or setpgid,
    // and the second reaches it before then.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int st;
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {in_, master_, slave_, out_file_, err_file_})
    if (fd >= 0) close(fd);
}

// A write may take only part of the bytes, so it repeats from where it stopped. With SIGPIPE
// ignored, a vanished reader shows as a failed write and gives false.
bool Session::send(const std::string& bytes) {
  const int fd = spec_.terminal ? master_ : in_;
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// Only the first poll waits up to timeout_ms; after a read the timeout drops to 0, so the rest is
// taken only as far as it is ready.
void Session::drain(int timeout_ms) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  while (poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN)) {
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    tty_out_.append(buf, static_cast<std::size_t>(n));
    timeout_ms = 0;
  }
}

bool Session::ended() {
  if (reaped_) return true;
  int st = 0;
  const pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r != pid_) return false;
  reaped_ = true;
  if (WIFEXITED(st))
    status_ = WEXITSTATUS(st);
  else if (WIFSIGNALED(st))
    status_ = 128 + WTERMSIG(st);
  return true;
}

pid_t Session::program_pid() const {
  if (pid_ <= 0) return 0;
  if (!spec_.faketime) return pid_;
  return only_child(pid_);
}

bool Session::wait_for_key_read() {
  if (pid_ <= 0) return false;
  const auto deadline = Clock::now() + std::chrono::seconds(spec_.limit_seconds);
  // The state must be seen twice in a row: a terminal program polls briefly
  // after an Esc to tell it from the start of a key's sequence.
  int seen = 0;
  while (Clock::now() < deadline) {
    // A program blocked on a full terminal buffer would never get to its next read, so its output
    // is taken first.
    drain(0);
    if (ended()) return false;
    int pending = 0;
    // The slave side counts what the program has yet to read; on the master it would be the
    // program's output.
    const int queue = spec_.terminal ? slave_ : in_;
    if (ioctl(queue, FIONREAD, &pending) != 0) pending = 0;
    const pid_t prog = program_pid();
    if (pending == 0 && prog > 0 && waits_in_read(prog)) {
      if (++seen >= 2) return true;
    } else {
      seen = 0;
    }
    // On a terminal the two sightings lie at least 60 ms apart, to outlast the short poll after an
    // Esc.
    std::this_thread::sleep_for(std::chrono::milliseconds(spec_.terminal ? 60 : 5));
  }
  return false;
}

void Session::signal(int sig) {
  const pid_t p = program_pid();
  // A pid of 0 would send the signal to the test's own process group.
  if (p > 0) kill(p, sig);
}

void Session::hang_up() {
  if (master_ < 0) return;
  // What the program has written so far cannot be read once the master is closed.
  drain(0);
  close(master_);
  master_ = -1;
}

RunResult Session::finish() {
  RunResult res;
  if (pid_ <= 0) return res;
  if (in_ >= 0) {
    // Closing the write end gives the program end of input, so one waiting for a key can finish.
    close(in_);
    in_ = -1;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(spec_.limit_seconds);
  while (!ended()) {
    if (Clock::now() > deadline) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      killed_ = true;
      int st;
      while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
      status_ = 128 + SIGKILL;
      break;
    }
    drain(20);
    // Without a master drain returns at once, and this pause keeps the loop from spinning.
    if (master_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Takes what was written between the last drain and the end. The slave held open here keeps that
  // output readable.
  drain(0);
  res.status = status_;
  res.killed = killed_;
  if (spec_.terminal) {
    res.out = tty_out_;
  } else {
    res.out = read_all(out_file_);
    res.err = read_all(err_file_);
  }
  return res;
}

termios Session::terminal_settings() const {
  termios t{};
  // Works after the program has ended because slave_ stays open; without a terminal the result is
  // all zeros.
  if (slave_ >= 0) tcgetattr(slave_, &t);
  return t;
}

}  // namespace vxtest
