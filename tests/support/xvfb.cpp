/*
 * Forks and execs the server, then reads the display number it writes to a pipe, up to the
 * newline; the caller gets the still running process to kill.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace vxtest {

pid_t start_xvfb(const std::string& screen, std::string& display) {
  int p[2];
  if (pipe(p) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    close(p[0]);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(p[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, a server that dies ends the pipe, so the read stops at once
  // instead of waiting out the 20 seconds.
  close(p[1]);
  if (pid < 0) {
    close(p[0]);
    return -1;
  }
  std::string number;
  pollfd pf{p[0], POLLIN, 0};
  while (poll(&pf, 1, 20000) > 0) {
    char c;
    if (read(p[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(p[0]);
  if (number.empty()) {
    kill(-pid, SIGKILL);
    return -1;
  }
  display = ":" + number;
  return pid;
}

}  // namespace vxtest
