// A program in the window, under a virtual X server: keys sent as X key
// events, the window's pixels compared with the headless snapshots of the same
// state, and the window closed as a window manager closes it.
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
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/program.h"
#include "platform/window_sdl.h"
#include "png_write.h"
#include "raster.h"
#include "status_line.h"
#include "support/keyscript.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/x11_close.h"
#include "support/xvfb.h"
#include "text.h"
#include "window_frame.h"

namespace {

bool installed(const char* command) {
  return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

void pause_a_little() {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Waits for `done` to hold, up to about `limit_ms`.
template <class F>
bool eventually(F done, int limit_ms = 20000) {
  for (int waited = 0; waited < limit_ms; waited += 50) {
    if (done()) return true;
    pause_a_little();
  }
  return done();
}

// A child process this test started; killed with its group if still running.
struct Child {
  pid_t pid = -1;
  int status = -1;

  ~Child() {
    if (pid > 0) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  bool exited() {
    if (pid <= 0) return true;
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) != pid) return false;
    status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    pid = -1;
    return true;
  }
};

// Starts a virtual X server of 1280 x 1024 (or `screen`).
bool start_xvfb(Child& x, std::string& display, const std::string& screen = "1280x1024x24") {
  x.pid = vxtest::start_xvfb(screen, display);
  return x.pid > 0;
}

class WindowUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* c : {"Xvfb", "xdotool", "import"})
      if (!installed(c))
        GTEST_SKIP() << c << " is not installed (packages xvfb, xdotool, imagemagick)";
    ASSERT_TRUE(start_xvfb(xvfb_, display_, screen_)) << "Xvfb did not start";
  }

  // xdotool with these arguments, its output. An X server under load may
  // refuse a connection for a moment; a command that did not get through is
  // given again (a search that finds nothing is for the caller to repeat).
  std::string x(const std::string& args) {
    const bool search = args.rfind("search", 0) == 0;
    int status = 0;
    std::string out;
    eventually(
        [&] {
          out = vxtest::shell_answer("DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null",
                                     &status);
          return search || status == 0;
        },
        5000);
    EXPECT_TRUE(search || status == 0) << "xdotool " << args;
    return out;
  }

  void start_in_window(const std::string& dir, const std::string& program = "vxpicture",
                       const std::string& arg = "") {
    prog_.pid = fork();
    if (prog_.pid == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (chdir(dir.c_str()) != 0) _exit(126);
      const int in = open("/dev/null", O_RDONLY);
      const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      setenv("DISPLAY", display_.c_str(), 1);
      setenv("VARNOX_DISPLAY", "window", 1);
      setenv("VARNOX_SNAPSHOT", (dir + "/shots").c_str(), 1);
      setenv("SDL_AUDIODRIVER", audio_.c_str(), 1);
      // No session bus here: without this, the D-Bus library SDL uses starts
      // one of its own on the X display, a second client racing the program's.
      setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
      // Under the sanitizers: a system library's leak is not the program's.
      setenv("LSAN_OPTIONS", "suppressions=" VX_SOURCE_DIR "/tests/lsan.supp", 0);
      const std::string bin = vxtest::bin(program);
      if (arg.empty())
        execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
      else
        execl(bin.c_str(), bin.c_str(), arg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // The window's pixels, the scale factor undone: the number of picture
  // pixels whose square of scale x scale screen pixels is not all of the
  // expected colour (or -1 when the picture could not be taken). The window
  // holds the frame of the screen and the status line (640 x 496) at the
  // largest whole factor that fits the 1280 x 1024 screen; `want` is
  // compared from its top left corner.
  int differences(const vx::Raster& want) {
    const std::string shot = dir_ / "window.png";
    std::remove(shot.c_str());
    if (std::system(("DISPLAY=" + display_ + " timeout 10 import -window " + window_ + " " + shot +
                     " 2>/dev/null")
                        .c_str()) != 0) {
      last_size_ = "unknown: no picture of window " + window_;
      return -1;
    }
    vxtest::RgbImage img;
    if (!vxtest::read_png(shot, img)) return -1;
    const int scale = vx::opening_window_size(1280, 1024).width / vx::kFrameWidth;
    if (img.width != vx::kFrameWidth * scale || img.height != vx::kFrameHeight * scale ||
        want.width > vx::kFrameWidth || want.height > vx::kFrameHeight) {
      last_size_ = std::to_string(img.width) + "x" + std::to_string(img.height);
      return -1;
    }
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
      for (int px = 0; px < want.width; ++px) {
        const std::uint32_t colour = vx::kPalette[want.at(px, y)];
        bool same = true;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            same = same && img.pixels[static_cast<std::size_t>((y * scale + dy) * img.width +
                                                               px * scale + dx)] == colour;
        wrong += !same;
      }
    return wrong;
  }

  // The window is width x height and shows
  // `frame` placed and scaled as the window does it, black around it: the
  // number of pixels that differ (-1: no picture, or not of that size).
  int scaled_differences(const vx::Raster& frame, int width, int height) {
    const std::string shot = dir_ / "window.png";
    std::remove(shot.c_str());
    if (std::system(("DISPLAY=" + display_ + " timeout 10 import -window " + window_ + " " + shot +
                     " 2>/dev/null")
                        .c_str()) != 0)
      return -1;
    vxtest::RgbImage img;
    if (!vxtest::read_png(shot, img)) return -1;
    last_size_ = std::to_string(img.width) + "x" + std::to_string(img.height);
    if (img.width != width || img.height != height) return -1;
    const vx::FramePlacement at = vx::place_frame(width, height);
    std::vector<std::uint32_t> scaled;
    vx::scale_frame(frame, at.width, at.height, scaled);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int xx = 0; xx < width; ++xx) {
        const bool inside = xx >= at.x && y >= at.y && xx < at.x + at.width && y < at.y + at.height;
        const std::uint32_t want =
            inside ? scaled[static_cast<std::size_t>((y - at.y) * at.width + xx - at.x)] : 0;
        wrong += img.pixels[static_cast<std::size_t>(y * width + xx)] != want;
      }
    return wrong;
  }

  // The frame the window shows for a picture and a status line.
  static vx::Raster frame_of(const vx::Raster& picture, const std::string& status) {
    vx::Screen s;
    s.mode = vx::Screen::Mode::graphics;
    s.gfx = picture;
    vx::Raster frame;
    vx::compose_window_frame(s, status, false, frame);
    return frame;
  }

  // The window shows `want` (it may take a moment to come).
  void expect_shows(const vx::Raster& want, const std::string& what) {
    int d = -1;
    eventually([&] { return (d = differences(want)) == 0; }, 5000);
    EXPECT_EQ(d, 0) << what << " (window size " << last_size_ << ")";
  }

  static vx::Raster snapshot(const std::string& path) {
    vxtest::RgbImage img;
    vx::Raster r;
    EXPECT_TRUE(vxtest::read_png(path, img)) << path;
    EXPECT_TRUE(vxtest::to_raster(img, r)) << path;
    return r;
  }

  // The text screen after these words were written, with its cursor.
  static vx::Raster text_screen(const std::string& written) {
    vx::Console c(std::make_unique<vx::HeadlessBackend>(std::string()));
    std::string sink;
    c.capture_output(&sink);
    c.write(written);
    vx::Raster text;
    return vx::window_picture(c.screen(), text, true);
  }

  // Waits for the window of `program` and gives it the keyboard.
  bool find_window(const std::string& program) {
    const bool found = eventually(
        [&] { return !(window_ = x("search --onlyvisible --name '^" + program + "$'")).empty(); });
    window_ = window_.substr(0, window_.find('\n'));
    if (found) x("windowfocus " + window_);
    return found;
  }

  vxtest::TempDir dir_;
  Child xvfb_, prog_;
  std::string display_, window_, last_size_;
  std::string audio_ = "dummy";  // SDL's sound driver for the program
  std::string screen_ = "1280x1024x24";
};

// A laptop's screen of 1366 x 768.
class WindowOnALaptop : public WindowUnderXvfb {
 protected:
  WindowOnALaptop() { screen_ = "1366x768x24"; }
};

TEST_F(WindowOnALaptop, OpensAsLargeAsTheScreenHasRoomForWithTheFramesShape) {
  const std::string headless = dir_ / "headless";
  const std::string win = dir_ / "win";
  ASSERT_EQ(std::system(("mkdir -p " + headless + "/shots " + win + "/shots").c_str()), 0);
  vxtest::RunSpec job;
  job.program = "vxpicture";
  job.cwd = headless;
  job.input = vxtest::keys("<Space>");
  job.env = {{"VARNOX_SNAPSHOT", headless + "/shots"}};
  ASSERT_EQ(vxtest::run(job).status, vx::kEndOfInput);

  start_in_window(win);
  ASSERT_TRUE(find_window("vxpicture")) << "no window came up";
  x("key space");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(win + "/shots/screen-0001.png"); }));
  // Not the frame's own 640 x 496: the whole height of the screen, 768 *
  // 640 / 496 wide, the picture scaled smoothly into it.
  const std::string geometry = x("getwindowgeometry --shell " + window_);
  EXPECT_NE(geometry.find("WIDTH=991\n"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("HEIGHT=768\n"), std::string::npos) << geometry;
  vx::StatusLine named;
  named.fields = {{"vxpicture", "", 0, 0}};
  const vx::Raster frame = frame_of(snapshot(headless + "/shots/screen-0001.png"),
                                    vx::status_text(named, vx::kStatusColumns));
  int d = -1;
  eventually([&] { return (d = scaled_differences(frame, 991, 768)) == 0; }, 5000);
  if (const char* keep = std::getenv("VXTEST_SCREENSHOTS"); keep != nullptr && *keep != '\0')
    std::system(("cp " + dir_.path() + "/window.png " + keep + "/window-1366x768.png").c_str());
  EXPECT_EQ(d, 0) << "the window (" << last_size_ << ")";
}

TEST_F(WindowUnderXvfb, ShowsWhatTheHeadlessSnapshotsShowAndClosesCleanly) {
  // The keys, as X sends them and as a headless script writes them. "+" in
  // front: Shift is held down before the key and let go after it was read.
  struct Step {
    std::string x_key, script;
  };
  const std::vector<Step> steps = {
      {"F2", "<F2>"},
      {"Right", "<Right>"},
      {"ctrl+Left", "<Ctrl+Left>"},
      {"+Down", "<Shift+Down>"},
      {"shift+a", "A"},
      {"braceleft", "{"},
      {"ctrl+d", "<Ctrl+D>"},
      {"ctrl+Prior", "<Ctrl+PageUp>"},
      {"F12", "<F12>"},
      {"BackSpace", "<Backspace>"},
      {"ctrl+Delete", "<Ctrl+Delete>"},
      {"KP_Enter", "<Return>"},
  };

  // The same session headless, for its snapshots.
  const std::string headless = dir_ / "headless";
  const std::string win = dir_ / "win";
  ASSERT_EQ(std::system(("mkdir -p " + headless + "/shots " + win + "/shots").c_str()), 0);
  std::string script = "<Space> ";
  for (const Step& s : steps) script += s.script + " ";
  script += "m <Space> <Down>";
  vxtest::RunSpec job;
  job.program = "vxpicture";
  job.cwd = headless;
  job.input = vxtest::keys(script);
  job.env = {{"VARNOX_SNAPSHOT", headless + "/shots"}};
  const vxtest::RunResult h = vxtest::run(job);
  ASSERT_EQ(h.status, vx::kEndOfInput) << h.err;

  start_in_window(win);
  ASSERT_TRUE(find_window("vxpicture")) << "no window came up";

  expect_shows(text_screen("VARNOX picture test\nPress a key for the picture. "),
               "the text screen");

  // Each key the program has read shows as a snapshot written when it waits
  // for the next; then the window shows that state.
  auto shot = [&](int n) { return vx::format("%s/shots/screen-%04d.png", win.c_str(), n); };
  auto headless_shot = [&](int n) {
    return snapshot(vx::format("%s/shots/screen-%04d.png", headless.c_str(), n));
  };
  x("key space");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(1)); })) << "no picture";
  expect_shows(headless_shot(1), "the picture");
  int n = 1;
  for (const Step& s : steps) {
    if (s.x_key[0] == '+') {
      x("keydown shift");
      x("key " + s.x_key.substr(1));
    } else {
      x("key " + s.x_key);
    }
    ++n;
    ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(n)); })) << s.x_key;
    if (s.x_key[0] == '+') x("keyup shift");
    expect_shows(headless_shot(n), "after " + s.x_key);
  }

  // To the text screen and back.
  x("key m");
  expect_shows(text_screen("Text screen again. "), "the text screen again");
  x("key space");
  ++n;
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(n)); }));
  expect_shows(headless_shot(n), "the picture again");
  x("key Down");
  ++n;
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(n)); }));
  expect_shows(headless_shot(n), "a step");

  // Closing the window ends the program at once, with status 0, its output
  // written and its key log whole.
  ASSERT_TRUE(eventually([&] { return vxtest::close_x_window(display_, std::stoul(window_)); }));
  ASSERT_TRUE(eventually([&] { return prog_.exited(); })) << "still running after the close";
  EXPECT_EQ(prog_.status, 0) << vxtest::read_text(win + "/stderr.txt");
  EXPECT_EQ(vxtest::read_text(win + "/stdout.txt"), h.out);
  EXPECT_EQ(vxtest::read_text(win + "/keys.log"), vxtest::read_text(headless + "/keys.log"));
  EXPECT_FALSE(vxtest::file_exists(shot(n + 1)));
  EXPECT_EQ(x("search --onlyvisible --name '^vxpicture$'"), "");
}

TEST_F(WindowUnderXvfb, AHeldKeyStepsWithTheProgramAndLeavesNothingQueued) {
  const std::string win = dir_ / "win";
  ASSERT_EQ(std::system(("mkdir -p " + win + "/shots").c_str()), 0);
  audio_ = "no-such-sound-device";  // tones are then silent, and nothing fails
  start_in_window(win);
  ASSERT_TRUE(find_window("vxpicture")) << "no window came up";
  auto shots = [&] {
    int n = 0;
    while (vxtest::file_exists(vx::format("%s/shots/screen-%04d.png", win.c_str(), n + 1))) ++n;
    return n;
  };
  x("key space");
  x("key t");  // a tone, without a sound device
  x("key s");  // each step now takes a fifth of a second: slower than the X server repeats
  ASSERT_TRUE(eventually([&] { return shots() == 3; }));
  // Down held down for eight steps: the first press, then a repeat each time
  // the program is ready for one.
  x("keydown Down");
  ASSERT_TRUE(eventually([&] { return shots() >= 3 + 8; }));
  x("keyup Down");
  const int steps_when_let_go = shots() - 3;
  x("key Escape");
  ASSERT_TRUE(eventually([&] { return prog_.exited(); }));
  EXPECT_EQ(prog_.status, 0) << vxtest::read_text(win + "/stderr.txt");
  // Repeats that had queued up meanwhile would go on stepping after the key
  // was let go; there is at most the one step under way.
  const std::string log = vxtest::read_text(win + "/keys.log");
  int downs = 0;
  for (std::size_t p = log.find("0 80 0\n"); p != std::string::npos;
       p = log.find("0 80 0\n", p + 1))
    ++downs;
  EXPECT_NE(log.find("116 0 0\n"), std::string::npos) << log;  // the tone key, read and passed
  EXPECT_GE(downs, 8);
  EXPECT_LE(downs, steps_when_let_go + 1) << log;
}

TEST_F(WindowUnderXvfb, VarnoxStepsThroughADayInTheWindowAsHeadless) {
  const std::string headless = dir_ / "headless";
  const std::string win = dir_ / "win";
  for (const std::string& d : {headless, win}) {
    ASSERT_EQ(std::system(("mkdir -p " + d + "/shots").c_str()), 0);
    vxtest::RunSpec synth;
    synth.program = "vxsynth";
    synth.args = {"--dir", d, "--count", "6", "--start", "10:00", "JUN93.05"};
    ASSERT_EQ(vxtest::run(synth).status, 0);
  }
  const std::vector<std::string> keys = {"Return", "Down", "Down", "Up", "End"};
  const std::string script = "<Return> <Down> <Down> <Up> <End> <Esc> q n";

  // Headless: the text screen up to the first prompt (from what was written
  // before the first key), and the pictures of the whole session.
  vxtest::RunSpec first;
  first.program = "varnox";
  first.args = {"JUN93.05"};
  first.cwd = headless;
  const vxtest::RunResult before_keys = vxtest::run(first);
  ASSERT_EQ(before_keys.status, vx::kEndOfInput);
  vxtest::RunSpec job = first;
  job.input = vxtest::keys(script);
  job.env = {{"VARNOX_SNAPSHOT", headless + "/shots"}};
  const vxtest::RunResult h = vxtest::run(job);
  ASSERT_EQ(h.status, 0) << h.out;

  start_in_window(win, "varnox", "JUN93.05");
  ASSERT_TRUE(find_window("varnox"))
      << "no window came up: " << vxtest::read_text(win + "/stdout.txt")
      << vxtest::read_text(win + "/stderr.txt")
      << vxtest::shell_answer("DISPLAY=" + display_ + " xwininfo -root -tree 2>&1");
  expect_shows(text_screen(before_keys.out), "the survey and the prompt");

  auto shot = [&](int n) { return vx::format("%s/shots/screen-%04d.png", win.c_str(), n); };
  int n = 0;
  for (const std::string& k : keys) {
    x("key " + k);
    ++n;
    ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(n)); })) << k;
    expect_shows(snapshot(vx::format("%s/shots/screen-%04d.png", headless.c_str(), n)),
                 "ionogram picture after " + k);
  }
  // Esc leaves the picture for the number prompt; closing the window there
  // ends varnox at once with status 0.
  x("key Escape");
  ASSERT_TRUE(eventually([&] {
    return vxtest::read_text(win + "/stdout.txt").ends_with("[or q=Quit, r=Return] ? ");
  })) << vxtest::read_text(win + "/stdout.txt");
  ASSERT_TRUE(eventually([&] { return vxtest::close_x_window(display_, std::stoul(window_)); }));
  ASSERT_TRUE(eventually([&] { return prog_.exited(); })) << "still running after the close";
  EXPECT_EQ(prog_.status, 0) << vxtest::read_text(win + "/stderr.txt");
  EXPECT_FALSE(vxtest::file_exists(shot(n + 1)));
}

TEST_F(WindowUnderXvfb, ResizedFullScreenTitledAndClickedWithTheMouse) {
  const std::string headless = dir_ / "headless";
  const std::string win = dir_ / "win";
  ASSERT_EQ(std::system(("mkdir -p " + headless + "/shots " + win + "/shots").c_str()), 0);
  // The same keys headless give the pictures: the status line and the mouse
  // change nothing on the framebuffer.
  vxtest::RunSpec job;
  job.program = "vxpicture";
  job.cwd = headless;
  job.input = vxtest::keys("<Space> S M");
  job.env = {{"VARNOX_SNAPSHOT", headless + "/shots"}};
  ASSERT_EQ(vxtest::run(job).status, vx::kEndOfInput);
  auto headless_shot = [&](int n) {
    return snapshot(vx::format("%s/shots/screen-%04d.png", headless.c_str(), n));
  };
  auto shot = [&](int n) { return vx::format("%s/shots/screen-%04d.png", win.c_str(), n); };

  // Full screen is the window manager's to give: one runs on this display.
  if (!installed("openbox")) GTEST_SKIP() << "openbox is not installed (package openbox)";
  Child wm;
  wm.pid = fork();
  if (wm.pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("DISPLAY", display_.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // It takes the display before the window comes.
  for (int i = 0; i < 6; ++i) pause_a_little();

  start_in_window(win);
  ASSERT_TRUE(find_window("vxpicture")) << "no window came up";
  x("key space");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(1)); }));
  // Until the program sets one, the status line names the program.
  vx::StatusLine named;
  named.fields = {{"vxpicture", "", 0, 0}};
  // (Given a size first: the window manager may have fitted the window to
  // the screen with its decorations before the program knew of it.)
  x("windowsize " + window_ + " 1000 800");
  int d = -1;
  const vx::Raster first_frame = frame_of(headless_shot(1), vx::status_text(named, 80));
  eventually([&] { return (d = scaled_differences(first_frame, 1000, 800)) == 0; }, 5000);
  EXPECT_EQ(d, 0) << "the status line (window " << last_size_ << ")";

  // A status line of a day being scaled, and the title from it.
  x("key S");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(2)); }));
  vx::StatusLine scaling;
  scaling.fields = {{"JUN93.05", "", 20, 0},
                    {"05/06/93", "", 10, 0},
                    {"12:00", "", 60, 0},
                    {"#5", "", 40, 0},
                    {"foE 2.83", "E 2.83", 50, 1},
                    {"foF 8.00", "F 8.00", 50, 1},
                    {"fmin 1.41", "m 1.41", 50, 1},
                    {"fEs 4.00", "s 4.00", 50, 1},
                    {"h1 100.0", "h 100.0", 50, 1},
                    {"H2 200.0", "H 200.0", 50, 1},
                    {">M3000 3.65<", ">M 3.65<", vx::kAlwaysShown, 1},
                    {"save", "", vx::kAlwaysShown, 2},
                    {"saved 5 12:00", "", vx::kAlwaysShown, 3}};
  // The strip's 80 characters hold the compact line, the row saved in it.
  const std::string strip = vx::status_text(scaling, vx::kStatusColumns);
  EXPECT_EQ(strip,
            "12:00 #5|E 2.83 F 8.00 m 1.41 s 4.00 h 100.0 H 200.0 >M 3.65<|save|saved 5 12:00");
  const vx::Raster scaled_frame = frame_of(headless_shot(2), strip);
  eventually([&] { return (d = scaled_differences(scaled_frame, 1000, 800)) == 0; }, 5000);
  EXPECT_EQ(d, 0) << "the status line of the scaling (window " << last_size_ << ")";
  EXPECT_TRUE(eventually(
      [&] { return x("getwindowname " + window_) == "vxpicture - JUN93.05 - 05/06/93 12:00"; },
      5000))
      << x("getwindowname " + window_);

  // Resized to a size that is no whole factor: the frame is as large as fits,
  // smoothly scaled, centred.
  x("windowsize " + window_ + " 900 700");
  eventually([&] { return (d = scaled_differences(scaled_frame, 900, 700)) == 0; }, 5000);
  EXPECT_EQ(d, 0) << "resized (window " << last_size_ << ")";

  // The mouse: a click on the picture is a key, with the pixel it hit; the
  // wheel steps as Right and Left.
  x("key M");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(3)); }));
  const vx::FramePlacement at = vx::place_frame(900, 700);
  const int click_x = at.x + 450, click_y = at.y + 338;
  const std::optional<vx::ScreenPoint> hit = vx::frame_point(at, click_x, click_y);
  ASSERT_TRUE(hit.has_value());
  x(vx::format("mousemove --window %s %d %d click 1", window_.c_str(), click_x, click_y));
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(4)); }));
  x("click 4");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(5)); }));
  x("click 5");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(6)); }));
  // A click on the status line is no key.
  x(vx::format("mousemove --window %s %d %d click 1", window_.c_str(), 100, at.y + at.height - 4));

  // Alt+Enter: full screen, and back; it is no key of the program's.
  const vx::Raster clicked_frame = frame_of(snapshot(shot(6)), strip);
  x("key alt+Return");
  EXPECT_TRUE(
      eventually([&] { return (d = scaled_differences(clicked_frame, 1280, 1024)) == 0; }, 5000))
      << "full screen (window " << last_size_ << "): " << d;
  x("key alt+Return");
  EXPECT_TRUE(
      eventually([&] { return (d = scaled_differences(clicked_frame, 900, 700)) == 0; }, 5000))
      << "back from full screen (window " << last_size_ << "): " << d;

  x("key Escape");
  ASSERT_TRUE(eventually([&] { return prog_.exited(); }));
  EXPECT_EQ(prog_.status, 0) << vxtest::read_text(win + "/stderr.txt");
  EXPECT_EQ(vxtest::read_text(win + "/keys.log"),
            vx::format("83 0 0\n77 0 0\n0 240 0\nclick %d %d\n0 77 0\n0 75 0\n27 0 0\nsteps 0\n",
                       hit->x, hit->y));
}

// A day scaled in the window with the mouse: the window resized and made full
// screen, foF placed at a chosen column by a click and stepped on by the
// wheel, the row written by Down and read back from VARNOX.DAT (the same row
// as 31 Right keys give headless), and the title naming the file and the
// ionogram on show.
TEST_F(WindowUnderXvfb, VarnoxScaledWithTheMouseTitledWithTheIonogram) {
  if (!installed("openbox")) GTEST_SKIP() << "openbox is not installed (package openbox)";
  const std::string headless = dir_ / "headless";
  const std::string win = dir_ / "win";
  for (const std::string& d : {headless, win}) {
    ASSERT_EQ(std::system(("mkdir -p " + d + "/shots").c_str()), 0);
    vxtest::RunSpec synth;
    synth.program = "vxsynth";
    synth.args = {"--dir", d, "--count", "3", "--start", "12:00", "JUN93.05"};
    ASSERT_EQ(vxtest::run(synth).status, 0);
  }
  // foF from 8 MHz (column 425) to column 455, one column a key, and one
  // more as the wheel turned away from the operator.
  std::string rights;
  for (int i = 0; i < 31; ++i) rights += "<Right> ";
  vxtest::RunSpec keyed;
  keyed.program = "varnox";
  keyed.args = {"JUN93.05"};
  keyed.cwd = headless;
  keyed.input = vxtest::keys("<Return> <F2> " + rights + "<Down> <Esc> q n");
  ASSERT_EQ(vxtest::run(keyed).status, 0);
  const std::string keyed_table = vxtest::read_text(headless + "/VARNOX.DAT");
  const std::string row = "\r\n  5  12:00     9.46  ";
  ASSERT_NE(keyed_table.find(row), std::string::npos) << keyed_table;

  Child wm;
  wm.pid = fork();
  if (wm.pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("DISPLAY", display_.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 6; ++i) pause_a_little();

  start_in_window(win, "varnox", "JUN93.05");
  ASSERT_TRUE(find_window("varnox"))
      << "no window came up: " << vxtest::read_text(win + "/stderr.txt");
  auto shot = [&](int n) { return vx::format("%s/shots/screen-%04d.png", win.c_str(), n); };
  x("key Return");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(1)); }));
  std::string title;
  EXPECT_TRUE(eventually(
      [&] {
        return (title = x("getwindowname " + window_)) == "varnox - JUN93.05 - 05/06/93 12:00";
      },
      5000))
      << title;
  x("key F2");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(2)); }));

  // Resized, then full screen: the window's size as X has it.
  auto geometry_is = [&](const std::string& size) {
    return eventually(
        [&] {
          return x("getwindowgeometry " + window_).find("Geometry: " + size) != std::string::npos;
        },
        5000);
  };
  x("windowsize " + window_ + " 900 700");
  EXPECT_TRUE(geometry_is("900x700")) << x("getwindowgeometry " + window_);
  x("key alt+Return");
  ASSERT_TRUE(geometry_is("1280x1024")) << x("getwindowgeometry " + window_);

  // The window pixel over frame column 455, row 300 (a picture pixel stands
  // for two screen pixels at this size).
  const vx::FramePlacement at = vx::place_frame(1280, 1024);
  int click_x = -1, click_y = -1;
  for (int px = at.x; px < at.x + at.width && click_x < 0; ++px)
    if (const auto p = vx::frame_point(at, px, at.y + at.height / 2); p && p->x == 455)
      click_x = px;
  for (int py = at.y; py < at.y + at.height && click_y < 0; ++py)
    if (const auto p = vx::frame_point(at, click_x, py); p && p->y == 300) click_y = py;
  ASSERT_GE(click_x, 0);
  ASSERT_GE(click_y, 0);
  x(vx::format("mousemove --window %s %d %d click 1", window_.c_str(), click_x, click_y));
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(3)); }));
  x("click 4");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(4)); }));
  x("key Down");
  ASSERT_TRUE(eventually([&] { return vxtest::file_exists(shot(5)); }));
  EXPECT_TRUE(eventually(
      [&] {
        return (title = x("getwindowname " + window_)) == "varnox - JUN93.05 - 05/06/93 12:15";
      },
      5000))
      << title;
  x("key alt+Return");
  EXPECT_TRUE(geometry_is("900x700")) << x("getwindowgeometry " + window_);

  x("key Escape");
  ASSERT_TRUE(eventually([&] {
    return vxtest::read_text(win + "/stdout.txt").ends_with("[or q=Quit, r=Return] ? ");
  })) << vxtest::read_text(win + "/stdout.txt");
  x("key q");
  pause_a_little();
  x("key n");
  ASSERT_TRUE(eventually([&] { return prog_.exited(); })) << vxtest::read_text(win + "/stdout.txt");
  EXPECT_EQ(prog_.status, 0) << vxtest::read_text(win + "/stderr.txt");
  const std::string table = vxtest::read_text(win + "/VARNOX.DAT");
  EXPECT_TRUE(table.ends_with(row)) << table;
  // The row as the keys wrote it: the same table below the date of scaling.
  EXPECT_EQ(table.substr(table.find("\r\n       DATA")),
            keyed_table.substr(keyed_table.find("\r\n       DATA")));
}

}  // namespace

#endif
