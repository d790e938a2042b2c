// A display that is named but has no X server behind it: the program says so
// in one line on standard error, naming the display and why, and goes on in
// the terminal.
#ifdef VX_HAVE_SDL

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "file.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "text.h"

namespace {

TEST(WindowFallback, ADisplayWithNoServerIsSaidInOneLine) {
  // A display number no server here has.
  int number = 997;
  while (number < 1100 && access(vx::format("/tmp/.X11-unix/X%d", number).c_str(), F_OK) == 0)
    ++number;
  const std::string display = vx::format(":%d", number);
  vxtest::TempDir dir;
  const std::string err = dir / "stderr.txt";
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 24;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("VARNOX_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("VARNOX_TERMINAL_GRAPHICS", "text", 1);
    // No session bus here (SDL's D-Bus library would start one), and under the
    // sanitizers a system library's leak is not the program's.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("LSAN_OPTIONS", "suppressions=" VX_SOURCE_DIR "/tests/lsan.supp", 0);
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    const std::string bin = vxtest::bin("vxpicture");
    execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Reads the terminal until `what` has come (within 20 s).
  std::string out;
  auto read_until = [&](const std::string& what) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out.find(what) == std::string::npos && std::chrono::steady_clock::now() < limit) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out.find(what) != std::string::npos;
  };
  EXPECT_TRUE(read_until("for the picture. ")) << out;
  ASSERT_EQ(write(master, " ", 1), 1);
  EXPECT_TRUE(read_until("\x1b[1;1H\x1b[7mvxpicture")) << "no text picture";
  ASSERT_EQ(write(master, "\x1b", 1), 1);
  int st = 0;
  // Its end, within 20 s, reading what it still writes.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool ended = false;
  while (!(ended = waitpid(pid, &st, WNOHANG) == pid) && std::chrono::steady_clock::now() < limit) {
    pollfd p{master, POLLIN, 0};
    char buf[4096];
    if (poll(&p, 1, 50) > 0 && read(master, buf, sizeof buf) <= 0) usleep(10000);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(vxtest::read_text(err), "vxpicture: no window on DISPLAY=" + display +
                                        " (no display server answers there): the terminal is "
                                        "used instead.\n");
}

}  // namespace

#endif
