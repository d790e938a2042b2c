// Real sixel terminals under a virtual X server, by screenshots: the program
// in an 80 x 24 terminal (xterm -ti vt340, mlterm) and in an xterm of 1920 x
// 1170 pixels (which draws no sixel image beyond 1000 x 1000) shows its whole
// picture below the status line, fitted with its shape kept, nothing cut off.
// VXTEST_SCREENSHOTS=DIR keeps each terminal's screenshot there.
#if defined(VX_HAVE_SDL) && defined(VX_HAVE_X11)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "file.h"
#include "png_write.h"
#include "raster.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/xvfb.h"
#include "text.h"

namespace {

bool installed(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// A process group this test started, killed at the end.
struct Group {
  pid_t pid = -1;
  ~Group() {
    if (pid > 0) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

pid_t start(const std::vector<std::string>& argv, const std::string& display) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// A colour as a terminal shows a sixel colour register: registers are given
// in percent, so each channel may be a step or two off.
bool near(std::uint32_t p, std::uint32_t want) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((p >> shift) & 0xFF),
              b = static_cast<int>((want >> shift) & 0xFF);
    if (a - b > 3 || b - a > 3) return false;
  }
  return true;
}

template <class F>
bool eventually(F done, int limit_ms = 20000) {
  for (int waited = 0; waited < limit_ms; waited += 100) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

struct TerminalCase {
  const char* name;
  const char* program;
  const char* window_class;
  std::vector<std::string> args;  // before the command it runs
  const char* screen = "1024x768x24";
};

class SixelTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(SixelTerminal, ShowsTheWholeFrame) {
  const TerminalCase& c = GetParam();
  for (const std::string tool : {"Xvfb", "xdotool", "import", c.program})
    if (!installed(tool)) GTEST_SKIP() << tool << " is not installed";
  vxtest::TempDir dir;
  const std::string shots = dir / "shots";
  ASSERT_EQ(std::system(("mkdir -p " + shots).c_str()), 0);

  std::string display;
  Group x;
  x.pid = vxtest::start_xvfb(c.screen, display);
  ASSERT_GT(x.pid, 0) << "Xvfb did not start";
  const std::string xdo = "DISPLAY=" + display + " xdotool ";
  ASSERT_TRUE(eventually([&] {
    return std::system((xdo + "getmouselocation >/dev/null 2>&1").c_str()) == 0;
  })) << "Xvfb did not start";

  const std::string run = "cd " + dir.path() +
                          " && VARNOX_DISPLAY=terminal VARNOX_SNAPSHOT=" + shots + " " +
                          vxtest::bin("vxpicture") + "; sleep 60";
  std::vector<std::string> argv = {c.program};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  argv.insert(argv.end(), {"-e", "sh", "-c", run});
  Group term;
  term.pid = start(argv, display);
  std::string window;
  ASSERT_TRUE(eventually([&] {
    window = vxtest::shell_answer(xdo + "search --onlyvisible --class " + c.window_class +
                                  " 2>/dev/null");
    window = window.substr(0, window.find('\n'));
    return !window.empty();
  })) << "no terminal window";
  // The terminal settles (its font, its size) before the first key.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // The key that starts the picture, given again each second until the
  // program has it (the terminal may not have the keyboard yet, or the program
  // may not have started reading); later ones are keys on the picture.
  int tries = 0;
  ASSERT_TRUE(eventually([&] {
    if (tries++ % 10 == 0) {
      vxtest::shell_answer(xdo + "windowfocus " + window + " 2>/dev/null");
      vxtest::shell_answer(xdo + "key --window " + window + " space 2>/dev/null");
    }
    return vxtest::file_exists(shots + "/screen-0001.png");
  })) << "the program did not show its picture";

  // The picture's frame is the one light grey rectangle (palette colour 7,
  // AAAAAA, as the sixel image sets it; the terminals' own colours are others): its bounding box
  // has the picture's shape, every side is whole, and it ends above the terminal's last row.
  const std::string png = dir / "terminal.png";
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  } box;
  vxtest::RgbImage img;
  auto frame_seen = [&] {
    std::remove(png.c_str());
    if (std::system(("DISPLAY=" + display + " timeout 10 import -window " + window + " " + png +
                     " 2>/dev/null")
                        .c_str()) != 0 ||
        !vxtest::read_png(png, img))
      return false;
    // Its sides are the rows and columns with long lines of that grey (the
    // terminal's own text, smoothed, has a few such pixels too).
    box = Box{};
    std::vector<int> in_row(static_cast<std::size_t>(img.height)),
        in_column(static_cast<std::size_t>(img.width));
    for (int y = 0; y < img.height; ++y)
      for (int xx = 0; xx < img.width; ++xx)
        if (near(img.pixels[static_cast<std::size_t>(y * img.width + xx)], 0xAAAAAA)) {
          ++in_row[static_cast<std::size_t>(y)];
          ++in_column[static_cast<std::size_t>(xx)];
        }
    for (int y = 0; y < img.height; ++y)
      if (in_row[static_cast<std::size_t>(y)] >= 100) {
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    for (int xx = 0; xx < img.width; ++xx)
      if (in_column[static_cast<std::size_t>(xx)] >= 100) {
        box.left = std::min(box.left, xx);
        box.right = std::max(box.right, xx);
      }
    // The image may still be on its way, or the terminal repainting it after
    // an exposure: whole once all four sides are there.
    if (box.right - box.left < 200 || box.bottom - box.top < 150) return false;
    auto grey_at = [&](int xx, int y) {
      return near(img.pixels[static_cast<std::size_t>(y * img.width + xx)], 0xAAAAAA);
    };
    for (int xx = box.left; xx <= box.right; ++xx)
      if (!grey_at(xx, box.top) || !grey_at(xx, box.bottom)) return false;
    for (int y = box.top; y <= box.bottom; ++y)
      if (!grey_at(box.left, y) || !grey_at(box.right, y)) return false;
    return true;
  };
  const bool seen = eventually(frame_seen, 20000);
  if (const char* keep = std::getenv("VXTEST_SCREENSHOTS"); keep != nullptr && *keep != '\0')
    std::system(("cp " + png + " " + keep + "/" + c.name + ".png").c_str());
  ASSERT_TRUE(seen) << "no whole picture in the terminal: a screenshot of " << img.width << "x"
                    << img.height << ", grey lines from " << box.left << "," << box.top << " to "
                    << box.right << "," << box.bottom;
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  EXPECT_NEAR(static_cast<double>(w) / h, 640.0 / 480.0, 0.02) << w << "x" << h;
  EXPECT_GT(box.top, 0);  // below the status line
  EXPECT_LT(box.bottom, img.height - 1);
  auto grey = [&](int xx, int y) {
    return near(img.pixels[static_cast<std::size_t>(y * img.width + xx)], 0xAAAAAA);
  };
  int top_side = 0, bottom_side = 0, left_side = 0, right_side = 0;
  for (int xx = box.left; xx <= box.right; ++xx) {
    top_side += grey(xx, box.top);
    bottom_side += grey(xx, box.bottom);
  }
  for (int y = box.top; y <= box.bottom; ++y) {
    left_side += grey(box.left, y);
    right_side += grey(box.right, y);
  }
  EXPECT_EQ(top_side, w);
  EXPECT_EQ(bottom_side, w);
  EXPECT_EQ(left_side, h);
  EXPECT_EQ(right_side, h);
  // The picture's colour bars and its white label are inside it.
  int white = 0, light_red = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int xx = box.left; xx <= box.right; ++xx) {
      const std::uint32_t p = img.pixels[static_cast<std::size_t>(y * img.width + xx)];
      white += near(p, 0xFFFFFF);
      light_red += near(p, 0xFF5555);
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(light_red, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, SixelTerminal,
    ::testing::Values(
        TerminalCase{"XtermVt340",
                     "xterm",
                     "xterm",
                     {"-ti", "vt340", "-geometry", "80x24", "-bg", "black", "-fg", "white", "-xrm",
                      "XTerm*numColorRegisters: 256", "-xrm", "XTerm*allowSendEvents: true"}},
        // As maximised on a 1920 x 1200 screen: 320 x 90 cells of 6 x 13.
        TerminalCase{
            "XtermVt340Large",
            "xterm",
            "xterm",
            {"-ti", "vt340", "-geometry", "320x90+0+0", "-bg", "black", "-fg", "white", "-xrm",
             "XTerm*numColorRegisters: 256", "-xrm", "XTerm*allowSendEvents: true"},
            "1940x1200x24"},
        TerminalCase{"Mlterm", "mlterm", "mlterm", {"-g", "80x24", "--bg=black", "--fg=white"}}),
    [](const ::testing::TestParamInfo<TerminalCase>& p) { return std::string(p.param.name); });

}  // namespace

#endif
