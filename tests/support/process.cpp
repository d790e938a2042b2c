/*
 * Runs programs for tests in three ways: run_main calls a main inside this process, start_program
 * spawns a child and leaves it to the caller, and run sees a child through to its end. In run,
 * three pipes join the child to a poll loop that feeds its input and collects its output until
 * both output streams close or the time limit passes; waitpid then gives the status. The shell
 * helpers go through popen.
 */
#include "support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vxtest {

RunResult run_main(int (*main)(int, char**), const std::string& program, const vx::os::Ops& ops,
                   std::vector<std::string> args) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change from here on.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  RunResult r;
  {
    vx::os::ScopedOps scoped(ops);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.status = main(static_cast<int>(args.size()), argv.data());
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
  }
  return r;
}

pid_t start_program(const std::string& program, const std::string& dir,
                    const std::vector<std::string>& args, bool own_group) {
  std::vector<std::string> all = {bin(program)};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : all) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (own_group) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's own pid becomes the group id, so kill(-pid) reaches it and its
    // descendants.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  // posix_spawn does not search PATH, hence the full path from bin(), and it returns the error
  // number instead of setting errno.
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

std::string bin(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  return std::string(VX_BIN_DIR) + "/" + program;
}

bool have_faketime() {
  return std::system("command -v faketime >/dev/null 2>&1") == 0;
}

std::string shell_output(const std::string& command, int* status) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (f == nullptr) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  const int st = pclose(f);
  // This is a wait status, not an exit code: exit 3 arrives as 768. When popen fails, *status
  // keeps its old value.
  if (status != nullptr) *status = st;
  return out;
}

std::string shell_answer(const std::string& command, int* status) {
  std::string out = shell_output(command, status);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

RunResult run(const RunSpec& job) {
  RunResult res;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return res;

  std::vector<std::string> argv_s;
  if (job.faketime) {
    argv_s = {"faketime", job.faketime_at};
  }
  argv_s.push_back(bin(job.program));
  for (const auto& a : job.args) argv_s.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // If the child kept its copy of in[1], its standard input would never reach the end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // A group of its own lets the time limit kill the program together with faketime and anything
    // it forked.
    setpgid(0, 0);
    if (!job.cwd.empty() && chdir(job.cwd.c_str()) != 0) _exit(126);
    // The programs choose their display from the environment; tests run headless.
    setenv("VARNOX_DISPLAY", "headless", 1);
    // Set after VARNOX_DISPLAY, so a job's env can override the headless default.
    for (const auto& [k, v] : job.env) setenv(k.c_str(), v.c_str(), 1);
    // The test ignores SIGPIPE; the program starts as from a shell.
    signal(SIGPIPE, SIG_DFL);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // While this process held out[1] or err[1], reads would never report the end of the output and
  // the loop would run to its limit.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Writing to a program that has already exited then fails with EPIPE instead of ending the test
  // process.
  signal(SIGPIPE, SIG_IGN);

  // Feed the input while reading the output, so neither side can block the other.
  std::size_t fed = 0;
  int in_fd = in[1];
  if (job.input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // POLLOUT promises only some room; a blocking write of a long input could stall while the
    // child waits for its output to be read.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(job.limit_seconds);
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    // Wakes after at most 200 ms, so the deadline is checked even when the child is silent.
    const int r = poll(fds, static_cast<nfds_t>(n), 200);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      res.killed = true;
      break;
    }
    if (r <= 0) continue;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t w = write(in_fd, job.input.data() + fed, job.input.size() - fed);
        if (w > 0) fed += static_cast<std::size_t>(w);
        // Any other error, such as EPIPE, counts as everything fed: the rest is dropped and the
        // pipe closed.
        if (w < 0 && errno != EAGAIN) fed = job.input.size();
        if (fed >= job.input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[8192];
      // A hang-up with no data left also comes here; read then returns 0, which marks the stream
      // as closed.
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      std::string& dst = fds[i].fd == out[0] ? res.out : res.err;
      if (got > 0) {
        dst.append(buf, static_cast<std::size_t>(got));
      } else {
        (fds[i].fd == out[0] ? out_open : err_open) = false;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out[0]);
  close(err[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  // Exit 3 gives 3; death by SIGKILL gives 128 + 9 = 137.
  if (WIFEXITED(st))
    res.status = WEXITSTATUS(st);
  else if (WIFSIGNALED(st))
    res.status = 128 + WTERMSIG(st);
  return res;
}

RunSpec program_run(const std::string& program, const std::string& dir,
                    std::vector<std::string> args, std::string input, int limit_seconds) {
  RunSpec job;
  job.program = program;
  job.args = std::move(args);
  job.input = std::move(input);
  job.cwd = dir;
  job.limit_seconds = limit_seconds;
  return job;
}

}  // namespace vxtest
