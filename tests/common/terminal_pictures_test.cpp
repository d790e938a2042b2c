// The terminal backend's pictures, against a fake terminal on a
// pseudo-terminal of 80 x 24 cells: it answers the device-attributes question
// with or without sixel graphics (or not at all), the kitty question and the
// cell size question where it is given answers for them, and records what the
// program sends it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "kitty.h"
#include "picture_fit.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "png_write.h"
#include "raster.h"
#include "support/in_directory.h"
#include "support/sixel_decode.h"
#include "support/tempdir.h"
#include "support/text_search.h"
#include "text_picture.h"

namespace {

using vx::TerminalBackend;

// The terminal side of the pseudo-terminal: everything the program writes is
// kept; each "ESC [ c" is answered with `answer`, after the answers to the
// questions asked with it (`kitty_answer`, `cell_answer`, `graphics_answer`
// to the sixel size questions) and, the first time, `typed_first` (keys the
// operator typed before the answer came).
class FakeTerminal {
 public:
  FakeTerminal(int master, std::string answer, std::string typed_first = "",
               std::string kitty_answer = "", std::string cell_answer = "",
               std::string graphics_answer = "")
      : master_(master),
        answer_(std::move(answer)),
        typed_first_(std::move(typed_first)),
        kitty_answer_(std::move(kitty_answer)),
        cell_answer_(std::move(cell_answer)),
        graphics_answer_(std::move(graphics_answer)) {
    thread_ = std::thread([this] { run(); });
  }
  ~FakeTerminal() {
    stop_ = true;
    thread_.join();
  }
  std::string output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_;
  }
  int questions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  void run() {
    std::size_t scanned = 0;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
      char buf[65536];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      out_.append(buf, static_cast<std::size_t>(n));
      for (std::size_t q; (q = out_.find("\x1b[c", scanned)) != std::string::npos;
           scanned = q + 3) {
        ++questions_;
        // The answers in the order of the questions, the attributes last.
        std::string reply = questions_ == 1 ? typed_first_ : "";
        if (out_.find("\x1b_Gi=31,", scanned) < q) reply += kitty_answer_;
        if (out_.find("\x1b[16t", scanned) < q) reply += cell_answer_;
        if (out_.find("\x1b[?2;1;0S", scanned) < q) reply += graphics_answer_;
        reply += answer_;
        if (!reply.empty()) [[maybe_unused]]
          auto w = write(master_, reply.data(), reply.size());
      }
    }
  }

  int master_;
  std::string answer_, typed_first_, kitty_answer_, cell_answer_, graphics_answer_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string out_;
  int questions_ = 0;
};

class TerminalPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 24;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    in_dir_ = std::make_unique<vxtest::InDirectory>(dir_.path());
    unsetenv("VARNOX_SNAPSHOT");
    unsetenv("VARNOX_TERMINAL_GRAPHICS");
    unsetenv("TMUX");
    if (const char* term = getenv("TERM")) saved_term_ = term;
    setenv("TERM", "xterm-256color", 1);
    status_.fields = {
        {"JUN93.05", "", 0, 0}, {"05/06/93", "", 0, 0}, {"12:00", "", 0, 0}, {"#5", "", 0, 0}};
    // A picture with a frame, a trace and a label.
    screen_.mode = vx::Screen::Mode::graphics;
    screen_.gfx = vx::Raster(640, 480);
    vx::draw_rectangle(screen_.gfx, 10, 10, 629, 469, 7);
    vx::draw_line(screen_.gfx, 50, 400, 500, 120, 11);
    vx::draw_text(screen_.gfx, 60, 20, "JUN93.05 12:00", 15);
    screen_.version = 7;
  }
  void TearDown() override {
    unsetenv("VARNOX_SNAPSHOT");
    unsetenv("VARNOX_TERMINAL_GRAPHICS");
    unsetenv("TMUX");
    if (saved_term_.empty())
      unsetenv("TERM");
    else
      setenv("TERM", saved_term_.c_str(), 1);
    in_dir_.reset();
    close(master_);
    close(slave_);
  }
  // Waits (within a limit) until the terminal has received `what` `times` times.
  bool received(FakeTerminal& t, const std::string& what, int times = 1) {
    for (int i = 0; i < 250; ++i) {
      if (vxtest::occurrences(t.output(), what) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  static std::string last_image(const std::string& out) {
    const std::size_t p = out.rfind("\x1bP");
    return p == std::string::npos ? std::string() : out.substr(p);
  }
  void expect_same(const vx::Raster& got, const vx::Raster& want) {
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x) wrong += got.at(x, y) != want.at(x, y);
    EXPECT_EQ(wrong, 0);
  }

  int master_ = -1, slave_ = -1;
  vxtest::TempDir dir_;
  std::unique_ptr<vxtest::InDirectory> in_dir_;  // the test works in dir_
  vx::Screen screen_;
  vx::StatusLine status_;
  std::string saved_term_;
};

// The questions sent when the graphics are first shown, and the start of every
// frame drawn: the status line in reverse video on the top row.
const std::string kHideCursor = "\x1b[?25l";
const std::string kQuestions = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c";
// Asked of a terminal that has said it draws sixels: how large an image.
const std::string kGraphicsQuestions = "\x1b[?2;1;0S\x1b[?2;4;0S\x1b[c";
const std::string kStatus80 =
    "\x1b[1;1H\x1b[7mJUN93.05 05/06/93 12:00 #5" + std::string(80 - 26, ' ') + "\x1b[0m";

TEST_F(TerminalPictures, ASixelTerminalIsSentTheFittedPictureAndItsAnswerIsNoKey) {
  // The operator typed x before the terminal's answer came in, q after it.
  // Cells of 8 x 16 pixels: the picture fits 640 x 352 (rows 2..23) as
  // 469 x 352.
  FakeTerminal term(master_, "\x1b[?62;4;9;22c", "x", "", "\x1b[6;16;8t");
  TerminalBackend b(slave_);
  ASSERT_TRUE(b.ok());
  b.set_status(status_);
  b.present(screen_);
  EXPECT_EQ(b.pictures(), TerminalBackend::Pictures::sixel);
  EXPECT_EQ(b.geometry(), (vx::TerminalGeometry{80, 24, 8, 16}));
  ASSERT_TRUE(received(term, "\x1b\\", 2));
  ASSERT_TRUE(received(term, "\x1b\\\x1b[H"));
  const std::string out = term.output();
  const std::string first_frame = kQuestions + kGraphicsQuestions + kHideCursor + "\x1b[H\x1b[2J" +
                                  kStatus80 + "\x1b[2;1H\x1bP";
  EXPECT_EQ(out.substr(0, first_frame.size()), first_frame);
  const vxtest::SixelImage img = vxtest::decode_sixel(last_image(out));
  ASSERT_TRUE(img.ok) << img.error;
  expect_same(img.raster, vx::fit_picture(screen_.gfx, 469, 352));
  // The frame round the picture is whole in the shrunk image.
  for (int x = 20; x < 460; x += 40) EXPECT_EQ(img.raster.at(x, 8), 7) << x;

  term.type("q");
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('x'));
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('q'));
  EXPECT_FALSE(b.key_waiting());

  // The same picture is not sent again; a changed one is, without clearing
  // the screen first.
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1bP"), 1);
  vx::fill_bar(screen_.gfx, 300, 300, 340, 320, 4);
  ++screen_.version;
  b.present(screen_);
  ASSERT_TRUE(received(term, "\x1b\\", 3));
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1b[2J"), 1);
  const vxtest::SixelImage again = vxtest::decode_sixel(last_image(term.output()));
  ASSERT_TRUE(again.ok) << again.error;
  expect_same(again.raster, vx::fit_picture(screen_.gfx, 469, 352));
  EXPECT_EQ(term.questions(), 2);  // asked once only (and then how large an image)
  EXPECT_EQ(b.frames_drawn(), 2);

  // Back to the text screen: the picture is cleared away, the cursor shown.
  screen_.mode = vx::Screen::Mode::text;
  ++screen_.version;
  b.present(screen_);
  ASSERT_TRUE(received(term, "\x1b[H\x1b[2J\x1b[?25h"));
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1bP"), 2);
  EXPECT_FALSE(vxtest::file_exists(dir_.path() + "/varnox-pictures"));
}

TEST_F(TerminalPictures, AKittyTerminalIsSentAKittyImageInTheCellsBelowTheStatusLine) {
  // Cells of 8 x 16: 640 x 368 below the status line, 491 x 368 fitted, in
  // 62 x 23 cells; the terminal's answers are no keys.
  FakeTerminal term(master_, "\x1b[?62;22c", "", "\x1b_Gi=31;OK\x1b\\", "\x1b[6;16;8t");
  TerminalBackend b(slave_);
  b.set_status(status_);
  b.present(screen_);
  EXPECT_EQ(b.pictures(), TerminalBackend::Pictures::kitty);
  ASSERT_TRUE(received(term, "m=0;"));
  ASSERT_TRUE(received(term, "\x1b[H", 2));
  const std::string want =
      kQuestions + kHideCursor + std::string(vx::kKittyDeleteAll) + "\x1b[H\x1b[2J" + kStatus80 +
      "\x1b[2;1H" + vx::encode_kitty(vx::fit_picture(screen_.gfx, 491, 368), 62, 23) + "\x1b[H";
  EXPECT_EQ(term.output(), want);
  term.type("k");
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('k'));
  EXPECT_FALSE(b.key_waiting());
}

TEST_F(TerminalPictures, ALargeKittyTerminalEnlargesTheFramebufferItself) {
  // Cells of 20 x 40 pixels: 1600 x 920 is room for more than 640 x 480,
  // which is sent as it is and placed over 62 x 23 cells.
  FakeTerminal term(master_, "\x1b[?62;22c", "", "\x1b_Gi=31;OK\x1b\\", "\x1b[6;40;20t");
  TerminalBackend b(slave_);
  b.present(screen_);
  ASSERT_TRUE(received(term, "m=0;"));
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1b_Ga=T,f=24,s=640,v=480,c=62,r=23,C=1,q=2,m=1;"),
            1);
}

struct Answer {
  const char* name;
  const char* reply;
};

class NoImages : public TerminalPictures, public ::testing::WithParamInterface<Answer> {};

TEST_P(NoImages, GetATextPictureAndNoPngFiles) {
  // Unknown cells are taken as 8 x 16: a half-block pixel is square, and
  // 80 x 46 of them hold the picture as 61 x 46.
  FakeTerminal term(master_, GetParam().reply, "z");
  TerminalBackend b(slave_, 150);
  b.set_status(status_);
  b.present(screen_);
  EXPECT_EQ(b.pictures(), TerminalBackend::Pictures::text);
  ASSERT_TRUE(received(term, "\x1b[0m\x1b[K\x1b[H"));
  const vx::Raster fitted = vx::fit_picture(screen_.gfx, 61, 46);
  EXPECT_EQ(term.output(), kQuestions + kHideCursor + "\x1b[H\x1b[2J" + kStatus80 +
                               vx::encode_text_picture(fitted, 2, 1) + "\x1b[H");
  // The frame round the screen and the trace are in the cells.
  EXPECT_EQ(fitted.at(1, 30), 7);
  EXPECT_EQ(fitted.at(60, 30), 7);
  EXPECT_EQ(fitted.at(10, 30), 0);

  b.present(screen_);  // unchanged: not drawn again
  EXPECT_EQ(b.frames_drawn(), 1);
  vx::fill_bar(screen_.gfx, 0, 0, 5, 5, 2);
  ++screen_.version;
  b.present(screen_);
  EXPECT_EQ(b.frames_drawn(), 2);

  // The key typed before the answer is kept, the answer is not a key.
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('z'));
  EXPECT_FALSE(b.key_waiting());
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1bP"), 0);
  EXPECT_FALSE(vxtest::file_exists(dir_.path() + "/varnox-pictures"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NoImages,
    ::testing::Values(Answer{"Vt220", "\x1b[?62;1;6;22c"}, Answer{"LinuxConsole", "\x1b[?6c"},
                      Answer{"Parameter14", "\x1b[?64;14;44c"}, Answer{"NoAnswer", ""}),
    [](const ::testing::TestParamInfo<Answer>& p) { return std::string(p.param.name); });

struct Choice {
  const char* name;
  const char* setting;
  TerminalBackend::Pictures want;
};

class Chosen : public TerminalPictures, public ::testing::WithParamInterface<Choice> {};

TEST_P(Chosen, TheSettingWinsOverTheAnswer) {
  // A terminal answering sixel; the kitty question is not asked.
  setenv("VARNOX_TERMINAL_GRAPHICS", GetParam().setting, 1);
  FakeTerminal term(master_, "\x1b[?62;4c");
  TerminalBackend b(slave_);
  b.present(screen_);
  EXPECT_EQ(b.pictures(), GetParam().want);
  ASSERT_TRUE(received(term, "\x1b[H", 2));
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1b_Gi=31"), 0);
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1b[16t\x1b[14t\x1b[c"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Chosen,
    ::testing::Values(Choice{"Text", "text", TerminalBackend::Pictures::text},
                      Choice{"Kitty", "kitty", TerminalBackend::Pictures::kitty},
                      Choice{"None", "none", TerminalBackend::Pictures::none},
                      Choice{"Sixel", "sixel", TerminalBackend::Pictures::sixel}),
    [](const ::testing::TestParamInfo<Choice>& p) { return std::string(p.param.name); });

TEST_F(TerminalPictures, NonePicturesShowsTheStatusLineAlone) {
  setenv("VARNOX_TERMINAL_GRAPHICS", "none", 1);
  FakeTerminal term(master_, "\x1b[?62;4c");
  TerminalBackend b(slave_);
  b.set_status(status_);
  b.present(screen_);
  ASSERT_TRUE(received(term, "\x1b[0m\x1b[H"));
  // It says why there is no picture.
  const std::string status =
      "JUN93.05 05/06/93 12:00 #5 | no picture: VARNOX_TERMINAL_GRAPHICS=none";
  EXPECT_EQ(term.output(), "\x1b[16t\x1b[14t\x1b[c" + kHideCursor +
                               "\x1b[H\x1b[2J\x1b[1;1H\x1b[7m" + status +
                               std::string(80 - status.size(), ' ') + "\x1b[0m\x1b[H");
}

// A sixel terminal says how large an image it draws (xterm: 1000 x 1000
// unless set otherwise, and nothing at all of a larger one): a picture for a
// maximised terminal stays within it.
struct LargestCase {
  const char* name;
  std::string graphics_answer;
  int want_width, want_height;  // of the largest image: 0 where not said
  int image_width, image_height;
};

class LargestSixel : public TerminalPictures, public ::testing::WithParamInterface<LargestCase> {};

TEST_P(LargestSixel, ThePictureStaysWithinIt) {
  const LargestCase& c = GetParam();
  winsize ws{};
  ws.ws_col = 240;
  ws.ws_row = 73;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &ws), 0);
  FakeTerminal term(master_, "\x1b[?63;1;2;4;6;9;15;16;22;28c", "", "", "\x1b[6;16;8t",
                    c.graphics_answer);
  TerminalBackend b(slave_, 150);
  b.set_status(status_);
  b.present(screen_);
  ASSERT_EQ(b.pictures(), TerminalBackend::Pictures::sixel);
  EXPECT_EQ(b.geometry().graphics_width, c.want_width);
  EXPECT_EQ(b.geometry().graphics_height, c.want_height);
  ASSERT_TRUE(received(term, "\x1b\\\x1b[H"));
  const vxtest::SixelImage img = vxtest::decode_sixel(last_image(term.output()));
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.raster.width, c.image_width);
  EXPECT_EQ(img.raster.height, c.image_height);
  EXPECT_FALSE(b.key_waiting());  // no answer is left as a key
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LargestSixel,
    ::testing::Values(
        // xterm's answers: the largest now (clipped to the window), then the
        // largest it may be set to; the last is taken.
        LargestCase{"Xterm", "\x1b[?2;0;1000;949S\x1b[?2;0;1000;1000S", 1000, 1000, 1000, 750},
        LargestCase{"Smaller", "\x1b[?2;0;800;500S", 800, 500, 667, 500},
        // mlterm answers with an error, others not at all: 1000 x 1000.
        LargestCase{"Refused", "\x1b[?1;3;0S", 0, 0, 1000, 750},
        LargestCase{"NoAnswer", "", 0, 0, 1000, 750}),
    [](const ::testing::TestParamInfo<LargestCase>& p) { return std::string(p.param.name); });

TEST_F(TerminalPictures, ATerminalTooSmallForAPictureSaysSo) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 2;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &ws), 0);
  FakeTerminal term(master_, "\x1b[?62;4c");
  TerminalBackend b(slave_, 150);
  b.set_status(status_);
  b.present(screen_);
  ASSERT_TRUE(received(term, "\x1b[0m\x1b[H"));
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1bP"), 0);
  EXPECT_NE(term.output().find("#5 | no picture: the terminal is too small for it"),
            std::string::npos);
}

TEST_F(TerminalPictures, InsideTmuxSixelsGoThroughItsPassthrough) {
  setenv("VARNOX_TERMINAL_GRAPHICS", "sixel", 1);
  setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
  setenv("TERM_PROGRAM", "tmux", 1);
  setenv("TERM_PROGRAM_VERSION", "3.4", 1);
  FakeTerminal term(master_, "\x1b[?1;2c");  // tmux itself draws no sixels
  TerminalBackend b(slave_);
  b.present(screen_);
  unsetenv("TMUX");
  unsetenv("TERM_PROGRAM");
  unsetenv("TERM_PROGRAM_VERSION");
  EXPECT_TRUE(b.passthrough());
  ASSERT_TRUE(received(term, "\x1b\x1b\\\x1b\\"));
  const std::string out = term.output();
  const std::size_t at = out.find("\x1bPtmux;\x1b\x1bP");
  ASSERT_NE(at, std::string::npos);
  // Undone, the wrapped sequence is the fitted sixel image.
  std::string inner;
  for (std::size_t i = at + 7; i + 1 < out.size(); ++i) {
    if (out[i] == '\x1b' && out[i + 1] == '\x1b') {
      inner += '\x1b';
      ++i;
    } else if (out[i] == '\x1b' && out[i + 1] == '\\') {
      break;
    } else {
      inner += out[i];
    }
  }
  const vxtest::SixelImage img = vxtest::decode_sixel(inner + "\x1b\\");
  ASSERT_TRUE(img.ok) << img.error;
  expect_same(img.raster, vx::fit_picture(screen_.gfx, 469, 352));
}

struct Quiet {
  const char* name;
  const char* term;
  const char* tmux;
};

class NoKittyQuestion : public TerminalPictures, public ::testing::WithParamInterface<Quiet> {};

TEST_P(NoKittyQuestion, WhereItWouldBeShownOrTakenForATitle) {
  setenv("TERM", GetParam().term, 1);
  if (*GetParam().tmux != '\0') setenv("TMUX", GetParam().tmux, 1);
  FakeTerminal term(master_, "\x1b[?62;22c");
  TerminalBackend b(slave_);
  b.present(screen_);
  EXPECT_EQ(b.pictures(), TerminalBackend::Pictures::text);
  ASSERT_TRUE(received(term, "\x1b[H", 2));
  EXPECT_EQ(term.output().rfind("\x1b[16t\x1b[14t\x1b[c\x1b[?25l\x1b[H\x1b[2J", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, NoKittyQuestion,
    ::testing::Values(Quiet{"LinuxConsole", "linux", ""}, Quiet{"Screen", "screen-256color", ""},
                      Quiet{"TmuxTerm", "tmux-256color", ""},
                      Quiet{"InsideTmux", "xterm-256color", "/tmp/tmux-0/default,1,0"}),
    [](const ::testing::TestParamInfo<Quiet>& p) { return std::string(p.param.name); });

TEST(TmuxPassthrough, DoublesEveryEsc) {
  EXPECT_EQ(vx::tmux_passthrough("\x1bPq#1\x1b\\"), "\x1bPtmux;\x1b\x1bPq#1\x1b\x1b\\\x1b\\");
}

TEST_F(TerminalPictures, AResizedTerminalIsDrawnAgainAtItsNewSize) {
  FakeTerminal term(master_, "\x1b[?62;1;6;22c");
  TerminalBackend b(slave_, 150);
  b.set_status(status_);
  b.present(screen_);
  ASSERT_EQ(b.frames_drawn(), 1);
  winsize ws{};
  ws.ws_col = 120;
  ws.ws_row = 40;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::raise(SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    term.type("r");
  });
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('r'));
  later.join();
  EXPECT_EQ(b.frames_drawn(), 2);
  EXPECT_EQ(b.geometry().columns, 120);
  EXPECT_EQ(b.geometry().rows, 40);
  // 120 x 78 square half blocks: 104 x 78, after a cleared screen.
  const std::string frame =
      "\x1b[H\x1b[2J\x1b[1;1H\x1b[7mJUN93.05 05/06/93 12:00 #5" + std::string(120 - 26, ' ') +
      "\x1b[0m" + vx::encode_text_picture(vx::fit_picture(screen_.gfx, 104, 78), 2, 1) + "\x1b[H";
  ASSERT_TRUE(received(term, frame));
}

TEST_F(TerminalPictures, ANewStatusLineIsDrawnWithTheSamePicture) {
  FakeTerminal term(master_, "\x1b[?62;1;6;22c");
  TerminalBackend b(slave_, 150);
  b.set_status(status_);
  b.present(screen_);
  b.set_status(status_);  // the same: nothing to draw
  b.present(screen_);
  EXPECT_EQ(b.frames_drawn(), 1);
  status_.fields.push_back({"saved 5 12:00", "", vx::kAlwaysShown, 3});
  b.set_status(status_);
  b.present(screen_);
  EXPECT_EQ(b.frames_drawn(), 2);
  ASSERT_TRUE(received(term, "#5 | saved 5 12:00"));
}

TEST_F(TerminalPictures, KeysTypedAheadAreTakenWithoutDrawing) {
  // A held key: three Downs waiting. The changed picture is drawn only when
  // no key is left waiting.
  FakeTerminal term(master_, "\x1b[?62;1;6;22c");
  TerminalBackend b(slave_, 150);
  b.present(screen_);
  ASSERT_EQ(b.frames_drawn(), 1);
  term.type("\x1b[B\x1b[B\x1b[B");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 3; ++i) {
    ++screen_.version;
    EXPECT_EQ(b.wait_key(screen_), vx::ext_key(vx::key::Down));
  }
  EXPECT_EQ(b.frames_drawn(), 1);
  ++screen_.version;
  term.type("q");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('q'));
  EXPECT_EQ(b.frames_drawn(), 1);
  b.present(screen_);
  EXPECT_EQ(b.frames_drawn(), 2);
}

TEST_F(TerminalPictures, AnAnswerThatComesLateIsNotReadAsKeys) {
  FakeTerminal term(master_, "");
  TerminalBackend b(slave_, 100);
  b.present(screen_);
  ASSERT_EQ(b.pictures(), TerminalBackend::Pictures::text);
  term.type("\x1b[?62;4c\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t");
  ASSERT_TRUE(received(term, "\x1b[H", 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(b.key_waiting());  // a type-ahead flush finds nothing
  term.type("\x1b[?62;4cq\x1b[B");
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('q'));
  EXPECT_EQ(b.wait_key(screen_), vx::ext_key(vx::key::Down));
}

TEST_F(TerminalPictures, TheTextScreenAloneAsksNothing) {
  FakeTerminal term(master_, "\x1b[?62;4c");
  TerminalBackend b(slave_);
  screen_.mode = vx::Screen::Mode::text;
  b.present(screen_);
  term.type("a");
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('a'));
  EXPECT_EQ(b.pictures(), TerminalBackend::Pictures::unasked);
  EXPECT_EQ(term.questions(), 0);
  EXPECT_EQ(term.output(), "");
}

struct LayoutCase {
  const char* name;
  vx::TerminalPictures kind;
  vx::TerminalGeometry geometry;
  int src_width, src_height;
  vx::PictureLayout want;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FitsBelowTheStatusLine) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(vx::layout_picture(c.kind, c.geometry, c.src_width, c.src_height), c.want);
}

using Kind = vx::TerminalPictures;
INSTANTIATE_TEST_SUITE_P(
    Terminals, Layout,
    ::testing::Values(
        // xterm's 6 x 13 cells at 80 x 24: sixel rows 2..23 leave the last free
        LayoutCase{
            "SixelXterm80x24", Kind::sixel, {80, 24, 6, 13}, 640, 480, {2, 64, 22, {381, 286}}},
        LayoutCase{
            "SixelUnknownCells", Kind::sixel, {80, 24, 0, 0}, 640, 480, {2, 59, 22, {469, 352}}},
        LayoutCase{"SixelEga", Kind::sixel, {80, 24, 8, 16}, 640, 350, {2, 80, 22, {640, 350}}},
        // A maximised xterm (1920 x 1168 in cells of 8 x 16) draws no image
        // beyond 1000 x 1000, or beyond what it says.
        LayoutCase{
            "SixelMaximised", Kind::sixel, {240, 73, 8, 16}, 640, 480, {2, 125, 47, {1000, 750}}},
        LayoutCase{"SixelSaidLargest",
                   Kind::sixel,
                   {240, 73, 8, 16, 1600, 1200},
                   640,
                   480,
                   {2, 190, 71, {1515, 1136}}},
        LayoutCase{"KittyBig", Kind::kitty, {200, 60, 10, 20}, 640, 480, {2, 158, 59, {640, 480}}},
        LayoutCase{"Text80x24", Kind::text, {80, 24, 8, 16}, 640, 480, {2, 61, 23, {61, 46}}},
        LayoutCase{"Text200x60", Kind::text, {200, 60, 9, 18}, 640, 480, {2, 157, 59, {157, 118}}},
        LayoutCase{"TextNarrowCells", Kind::text, {80, 24, 6, 16}, 640, 480, {2, 80, 23, {80, 45}}},
        LayoutCase{"None", Kind::none, {80, 24, 8, 16}, 640, 480, {2, 0, 0, {0, 0}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

}  // namespace
