// The terminal backend's pictures, against a fake terminal on a
// pseudo-terminal: it answers the device-attributes question with or without
// sixel graphics (or not at all), and records what the program sends it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/screen.h"
#include "platform/terminal.h"
#include "raster.h"
#include "support/in_directory.h"
#include "support/png_read.h"
#include "support/sixel_decode.h"
#include "support/tempdir.h"
#include "support/text_search.h"

namespace {

using vx::TerminalBackend;

// The terminal side of the pseudo-terminal: everything the program writes is
// kept; each "ESC [ c" is answered with `typed_first` (keys the operator typed
// before the answer came) and then `answer`.
class FakeTerminal {
 public:
  FakeTerminal(int master, std::string answer, std::string typed_first = "")
      : master_(master), answer_(std::move(answer)), typed_first_(std::move(typed_first)) {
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
        const std::string reply = typed_first_ + answer_;
        if (!reply.empty()) [[maybe_unused]]
          auto w = write(master_, reply.data(), reply.size());
      }
    }
  }

  int master_;
  std::string answer_, typed_first_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string out_;
  int questions_ = 0;
};

class TerminalPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    in_dir_ = std::make_unique<vxtest::InDirectory>(dir_.path());
    unsetenv("VARNOX_SNAPSHOT");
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
};

TEST_F(TerminalPictures, ASixelTerminalIsSentThePictureAndItsAnswerIsNoKey) {
  // The operator typed x before the terminal's answer came in, q after it.
  FakeTerminal term(master_, "\x1b[?62;4;9;22c", "x");
  TerminalBackend b(slave_);
  ASSERT_TRUE(b.ok());
  b.present(screen_);
  EXPECT_EQ(b.pictures(), TerminalBackend::Pictures::sixel);
  ASSERT_TRUE(received(term, "\x1b\\"));
  const vxtest::SixelImage img = vxtest::decode_sixel(last_image(term.output()));
  ASSERT_TRUE(img.ok) << img.error;
  expect_same(img.raster, screen_.gfx);

  term.type("q");
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('x'));
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('q'));
  EXPECT_FALSE(b.key_waiting());

  // The same picture is not sent again; a changed one is.
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1bP"), 1);
  vx::fill_bar(screen_.gfx, 300, 300, 340, 320, 4);
  ++screen_.version;
  b.present(screen_);
  ASSERT_TRUE(received(term, "\x1b\\", 2));
  const vxtest::SixelImage again = vxtest::decode_sixel(last_image(term.output()));
  ASSERT_TRUE(again.ok) << again.error;
  expect_same(again.raster, screen_.gfx);
  EXPECT_EQ(term.questions(), 1);  // asked once only

  // Back to the text screen: the picture is cleared away.
  screen_.mode = vx::Screen::Mode::text;
  ++screen_.version;
  b.present(screen_);
  ASSERT_TRUE(received(term, "\x1b[H\x1b[2J"));
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1bP"), 2);
  EXPECT_EQ(vxtest::occurrences(term.output(), "cannot show pictures"), 0);
}

struct Answer {
  const char* name;
  const char* reply;
};

class NoSixel : public TerminalPictures, public ::testing::WithParamInterface<Answer> {};

TEST_P(NoSixel, SaysSoOnceAndWritesEachPictureAsPng) {
  FakeTerminal term(master_, GetParam().reply, "z");
  TerminalBackend b(slave_, 150);
  b.present(screen_);
  EXPECT_EQ(b.pictures(), TerminalBackend::Pictures::none);
  const std::string folder = dir_.path() + "/varnox-pictures";
  ASSERT_TRUE(received(term, "\r\n", 2));
  EXPECT_EQ(term.output(),
            "\x1b[c\r\nThis terminal cannot show pictures: each picture is "
            "written as a PNG file to " +
                folder + "\r\n");

  vxtest::RgbImage png;
  vx::Raster pic;
  ASSERT_TRUE(vxtest::read_png(folder + "/screen-0001.png", png));
  ASSERT_TRUE(vxtest::to_raster(png, pic));
  expect_same(pic, screen_.gfx);

  b.present(screen_);  // unchanged: no new file
  EXPECT_FALSE(vxtest::file_exists(folder + "/screen-0002.png"));
  vx::fill_bar(screen_.gfx, 0, 0, 5, 5, 2);
  ++screen_.version;
  b.present(screen_);
  ASSERT_TRUE(vxtest::read_png(folder + "/screen-0002.png", png));
  ASSERT_TRUE(vxtest::to_raster(png, pic));
  expect_same(pic, screen_.gfx);

  // The key typed before the answer is kept, the answer is not a key.
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('z'));
  EXPECT_FALSE(b.key_waiting());
  EXPECT_EQ(vxtest::occurrences(term.output(), "cannot show pictures"), 1);
  EXPECT_EQ(vxtest::occurrences(term.output(), "\x1bP"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NoSixel,
    ::testing::Values(Answer{"Vt220", "\x1b[?62;1;6;22c"}, Answer{"LinuxConsole", "\x1b[?6c"},
                      Answer{"Parameter14", "\x1b[?64;14;44c"}, Answer{"NoAnswer", ""}),
    [](const ::testing::TestParamInfo<Answer>& p) { return std::string(p.param.name); });

TEST_F(TerminalPictures, AnAnswerThatComesLateIsNotReadAsKeys) {
  FakeTerminal term(master_, "");
  TerminalBackend b(slave_, 100);
  b.present(screen_);
  ASSERT_EQ(b.pictures(), TerminalBackend::Pictures::none);
  term.type("\x1b[?62;4c");
  ASSERT_TRUE(received(term, "\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(b.key_waiting());  // a type-ahead flush finds nothing
  term.type("\x1b[?62;4cq\x1b[B");
  EXPECT_EQ(b.wait_key(screen_), vx::char_key('q'));
  EXPECT_EQ(b.wait_key(screen_), vx::ext_key(vx::key::Down));
}

TEST_F(TerminalPictures, TheSnapshotFolderIsNamedWhenThereIsOne) {
  setenv("VARNOX_SNAPSHOT", "/tmp/shots", 1);
  FakeTerminal term(master_, "\x1b[?1;2c");
  TerminalBackend b(slave_);
  b.present(screen_);
  ASSERT_TRUE(received(term, "\r\n", 2));
  EXPECT_EQ(term.output(),
            "\x1b[c\r\nThis terminal cannot show pictures: each picture is "
            "written as a PNG file to /tmp/shots\r\n");
  // The console writes the snapshots there; this backend writes none of its own.
  EXPECT_FALSE(vxtest::file_exists(dir_.path() + "/varnox-pictures"));
}

TEST_F(TerminalPictures, AFolderThatCannotBeMadeIsSaid) {
  vxtest::write_text(dir_.path() + "/varnox-pictures", "a file where the folder would be");
  FakeTerminal term(master_, "\x1b[?1;2c");
  TerminalBackend b(slave_);
  b.present(screen_);
  ASSERT_TRUE(received(term, "\r\n", 2));
  EXPECT_EQ(term.output(), "\x1b[c\r\nThis terminal cannot show pictures, and the folder " +
                               dir_.path() +
                               "/varnox-pictures for them cannot be made (File "
                               "exists).\r\n");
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

}  // namespace
