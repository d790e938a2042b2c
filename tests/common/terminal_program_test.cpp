// A program on a pseudo-terminal whose far end plays the terminal: it answers
// the device-attributes question with or without sixel graphics and types the
// keys. What reaches the terminal (fitted sixel images, or text pictures) is
// compared with the headless snapshots of the same session, fitted the same
// way: at 80 x 25 cells of an unknown size (taken as 8 x 16 pixels), a sixel
// image of 491 x 368 pixels, a text picture of 64 x 48 half-block pixels.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "file.h"
#include "picture_fit.h"
#include "platform/program.h"
#include "png_write.h"
#include "support/glyph_search.h"
#include "support/keyscript.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/sixel_decode.h"
#include "support/tempdir.h"
#include "support/text_search.h"
#include "text.h"
#include "text_picture.h"

namespace {

// The program vxpicture on a pseudo-terminal, in `dir`.
class OnTerminal {
 public:
  OnTerminal(const std::string& dir, std::string answer) : answer_(std::move(answer)) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("VARNOX_DISPLAY", "terminal", 1);
      unsetenv("VARNOX_SNAPSHOT");
      unsetenv("VARNOX_TERMINAL_GRAPHICS");
      unsetenv("TMUX");
      setenv("TERM", "xterm-256color", 1);
      const std::string bin = vxtest::bin("vxpicture");
      execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~OnTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads what the program writes, answering its questions, until `done`
  // holds or the program ends (false: it did not hold within about 20 s).
  bool read_until(const std::function<bool(const std::string&)>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done(out_)) {
      if (std::chrono::steady_clock::now() > limit) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return done(out_);  // the program has ended
      out_.append(buf, static_cast<std::size_t>(n));
      while (vxtest::occurrences(out_, "\x1b[c") > answered_) {
        ++answered_;
        if (!answer_.empty()) type(answer_);
      }
    }
    return true;
  }

  // Reads the program's last output and waits for its end, for about 20 s
  // (-1: it did not end). Once the terminal has hung up, poll reports so at
  // once, so the wait is bounded by time, not by a count of polls: a program
  // under the sanitizers on a loaded machine may take a while to exit.
  int wait_exit() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int st = 0;
    while (std::chrono::steady_clock::now() < limit) {
      read_until([](const std::string&) { return true; });
      pollfd p{master_, POLLIN, 0};
      bool quiet = true;  // nothing read: hung up or no output yet
      if (poll(&p, 1, 50) > 0) {
        char buf[65536];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
          out_.append(buf, static_cast<std::size_t>(n));
          quiet = false;
        }
      }
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      if (quiet) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  const std::string& output() const { return out_; }
  int questions() const { return answered_; }

 private:
  std::string answer_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  int answered_ = 0;
};

// The keys of the session, as the terminal sends them and as a headless script
// writes them.
const char* const kScript =
    "<Space> <F2> <Right> <Ctrl+Left> <Shift+Down> A { <Ctrl+D> "
    "<Ctrl+PageUp> <F12> <Return> m <Space> <Esc>";
constexpr int kPictures = 11;  // before the first key and after each of the ten keys

class TerminalProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system(("mkdir -p " + headless_ + "/shots " + term_).c_str()), 0);
    vxtest::RunSpec job;
    job.program = "vxpicture";
    job.cwd = headless_;
    job.input = vxtest::keys(kScript);
    job.env = {{"VARNOX_SNAPSHOT", headless_ + "/shots"}};
    h_ = vxtest::run(job);
    ASSERT_EQ(h_.status, 0) << h_.err;
  }
  vx::Raster snapshot(int n) {
    vxtest::RgbImage img;
    vx::Raster r;
    const std::string path = vx::format("%s/shots/screen-%04d.png", headless_.c_str(), n);
    EXPECT_TRUE(vxtest::read_png(path, img) && vxtest::to_raster(img, r)) << path;
    return r;
  }
  // The texts on picture n (from 1), as the program logged them.
  vx::TextSpans texts(int n) {
    const std::vector<vx::TextSpans> all = vxtest::read_texts_log(headless_ + "/texts.log");
    EXPECT_LE(static_cast<std::size_t>(n), all.size());
    return static_cast<std::size_t>(n) <= all.size() ? all[static_cast<std::size_t>(n - 1)]
                                                     : vx::TextSpans{};
  }
  static int differences(const vx::Raster& a, const vx::Raster& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int wrong = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) wrong += a.pixels[i] != b.pixels[i];
    return wrong;
  }

  vxtest::TempDir dir_;
  std::string headless_ = dir_ / "headless", term_ = dir_ / "term";
  vxtest::RunResult h_;
};

// The terminal's questions end with "ESC \" once (the kitty question) before
// the pictures.
constexpr int kQuestionEnds = 1;

// The keys of the session, as the terminal sends them, one by one.
const std::vector<std::string> kKeysOneByOne = {" ",         "\x1bOQ",   "\x1b[C", "\x1b[1;5D",
                                                "\x1b[1;2B", "A",        "{",      "\x04",
                                                "\x1b[5;5~", "\x1b[24~", "\r"};

// A frame is whole once the cursor is parked after it.
bool frames_whole(const std::string& out, int frames) {
  const std::string start = "\x1b[1;1H\x1b[7m";
  if (vxtest::occurrences(out, start) < frames) return false;
  const std::size_t last = out.rfind(start);
  return out.find("\x1b[H", last + start.size()) != std::string::npos;
}

// Types the keys as an operator does, each once the picture of the one
// before is shown (keys typed ahead are taken without drawing).
void type_waiting_for_frames(OnTerminal& t) {
  int frames = 0;
  for (const std::string& k : kKeysOneByOne) {
    t.type(k);
    ++frames;
    ASSERT_TRUE(t.read_until([&](const std::string& o) { return frames_whole(o, frames); }))
        << "frame " << frames;
  }
}

TEST_F(TerminalProgram, ASixelTerminalShowsEveryPictureOfTheSessionFitted) {
  OnTerminal t(term_, "\x1b[?62;4;22c");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.read_until([](const std::string& o) { return o.find("picture. ") != o.npos; }));
  type_waiting_for_frames(t);
  ASSERT_TRUE(t.read_until([](const std::string& o) {
    return vxtest::occurrences(o, "\x1b\\") >= kQuestionEnds + kPictures;
  })) << vxtest::occurrences(t.output(), "\x1b\\")
      << " pictures";
  t.type("m");
  ASSERT_TRUE(t.read_until([](const std::string& o) { return o.find("again. ") != o.npos; }));
  t.type(" ");
  ASSERT_TRUE(t.read_until([](const std::string& o) {
    return vxtest::occurrences(o, "\x1b\\") >= kQuestionEnds + kPictures + 1;
  }));
  t.type("\x1b");
  EXPECT_EQ(t.wait_exit(), 0);

  // Each image is the headless snapshot of the same moment, fitted.
  const std::string& out = t.output();
  std::size_t at = 0;
  for (int n = 1; n <= kPictures + 1; ++n) {
    at = out.find("\x1bP", at);
    ASSERT_NE(at, std::string::npos) << "picture " << n;
    const vxtest::SixelImage img = vxtest::decode_sixel(out.substr(at));
    ASSERT_TRUE(img.ok) << img.error;
    EXPECT_EQ(differences(img.raster, vx::fit_picture_with_text(snapshot(n), texts(n), 491, 368)),
              0)
        << "picture " << n;
    // Its texts shrunk are drawn again whole: "VARNOX 5.3 MHz" at 8 x 8.
    EXPECT_TRUE(vxtest::text_stands_in(img.raster, "VARNOX 5.3 MHz", 15)) << "picture " << n;
    ++at;
  }
  EXPECT_EQ(vxtest::occurrences(out, "\x1bP"), kPictures + 1);
  EXPECT_EQ(t.questions(), 2);  // once what it draws, once how large a sixel image
  // The text screen in between: the picture cleared away, then the text.
  const std::size_t text_again = out.find("Text screen again. ");
  ASSERT_NE(text_again, std::string::npos);
  EXPECT_NE(out.rfind("\x1b[H\x1b[2J", text_again), std::string::npos);
  // The status line names the program above every picture.
  EXPECT_EQ(
      vxtest::occurrences(out, "\x1b[1;1H\x1b[7mvxpicture" + std::string(80 - 9, ' ') + "\x1b[0m"),
      kPictures + 1);
  // The terminal's answer was no key: the program read exactly the keys typed.
  EXPECT_EQ(vxtest::read_text(term_ + "/keys.log"), vxtest::read_text(headless_ + "/keys.log"));
}

TEST_F(TerminalProgram, ATerminalWithoutImagesGetsTextPicturesAndNoPngFiles) {
  OnTerminal t(term_, "\x1b[?62;1;6;22c");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.read_until([](const std::string& o) { return o.find("picture. ") != o.npos; }));
  type_waiting_for_frames(t);
  const std::string frame_start = "\x1b[1;1H\x1b[7mvxpicture";
  t.type("m");
  ASSERT_TRUE(t.read_until([](const std::string& o) { return o.find("again. ") != o.npos; }));
  t.type(" ");
  ASSERT_TRUE(t.read_until([&](const std::string& o) { return frames_whole(o, kPictures + 1); }));
  t.type("\x1b");
  EXPECT_EQ(t.wait_exit(), 0);

  const std::string& out = t.output();
  EXPECT_EQ(vxtest::occurrences(out, "\x1bP"), 0);
  EXPECT_EQ(vxtest::occurrences(out, frame_start), kPictures + 1);
  // Each frame's cells are the snapshot of the same moment, fitted.
  std::size_t at = 0;
  for (int n = 1; n <= kPictures + 1; ++n) {
    at = out.find(frame_start, at);
    ASSERT_NE(at, std::string::npos) << "picture " << n;
    // (its texts in cells after it, not in blocks)
    const std::string cells = vx::encode_text_picture(
        vx::fit_picture(vx::without_text(snapshot(n), texts(n)), 64, 48), 2, 1);
    EXPECT_EQ(out.compare(at + frame_start.size() + 71 + 4, cells.size(), cells), 0)
        << "picture " << n;
    const std::size_t after = at + frame_start.size() + 71 + 4 + cells.size();
    const std::string texts_in_cells = out.substr(after, out.find("\x1b[H", after) - after);
    EXPECT_NE(texts_in_cells.find("\x1b[97;40mVARNOX 5.3 MHz\x1b[0m"), std::string::npos)
        << "picture " << n;
    ++at;
  }
  EXPECT_FALSE(vxtest::file_exists(term_ + "/varnox-pictures"));
  EXPECT_EQ(vxtest::read_text(term_ + "/keys.log"), vxtest::read_text(headless_ + "/keys.log"));
}

}  // namespace
