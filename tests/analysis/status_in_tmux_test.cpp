// A day scaled in tmux, as over ssh: the text picture with the status line on
// the pane's top row, telling of each cursor, of the row saved and of the
// step past the last ionogram, and not one picture file written on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "support/process.h"
#include "support/tempdir.h"
#include "text.h"

namespace {

class ScalingInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "tmux is not installed (package tmux)";
    socket_ = vx::format("vxstatus-%d", static_cast<int>(getpid()));
  }
  void TearDown() override {
    if (!socket_.empty()) vxtest::shell_output(tmux() + " kill-server 2>/dev/null");
  }
  std::string tmux() const { return "tmux -u -L " + socket_ + " -f " + conf_; }
  // The pane's top row, its trailing blanks left off.
  std::string top_row() {
    std::string row = vxtest::shell_output(tmux() + " capture-pane -p -t vx 2>/dev/null");
    row = row.substr(0, row.find('\n'));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  }
  bool top_row_becomes(const std::string& want) {
    for (int i = 0; i < 400; ++i) {
      if (top_row() == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return top_row() == want;
  }
  void send(const std::string& keys) { vxtest::shell_output(tmux() + " send-keys -t vx " + keys); }

  vxtest::TempDir dir_;
  std::string socket_;
  std::string conf_ = dir_ / "tmux.conf";
};

TEST_F(ScalingInTmux, TheStatusLineFollowsTheScalingAndNoPictureFileIsWritten) {
  const std::string day = dir_ / "day";
  ASSERT_EQ(std::system(("mkdir -p " + day).c_str()), 0);
  vxtest::RunSpec synth;
  synth.program = "vxsynth";
  synth.args = {"--dir", day, "--count", "3", "--start", "12:00", "JUN93.05"};
  ASSERT_EQ(vxtest::run(synth).status, 0);

  vxtest::write_text(conf_, "set -g status off\n");
  // No VARNOX_SNAPSHOT: nothing but the table may be written.
  const std::string command = "cd " + day +
                              " && env -u VARNOX_SNAPSHOT VARNOX_DISPLAY=terminal "
                              "VARNOX_TERMINAL_GRAPHICS=text TERM=tmux-256color " +
                              vxtest::bin("varnox") + " JUN93.05; sleep 60";
  ASSERT_EQ(std::system(vx::format("%s new-session -d -s vx -x 100 -y 40 '%s'", tmux().c_str(),
                                   command.c_str())
                            .c_str()),
            0);
  std::string shown;
  for (int i = 0;
       i < 400 &&
       (shown = vxtest::shell_output(tmux() + " capture-pane -p -t vx")).find("Enter Ionogram #") ==
           std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(shown.find("Enter Ionogram #"), std::string::npos) << shown;

  send("Enter");
  EXPECT_TRUE(top_row_becomes("JUN93.05 05/06/93 12:00 #1")) << top_row();
  // One key at a time: keys typed ahead of an extended key are dropped, as a
  // held key's repeats are.
  send("F2");
  EXPECT_TRUE(top_row_becomes("JUN93.05 05/06/93 12:00 #1 | >foF 8.00< | save")) << top_row();
  send("Right");
  EXPECT_TRUE(top_row_becomes("JUN93.05 05/06/93 12:00 #1 | >foF 8.04< | save")) << top_row();
  send("Right");
  EXPECT_TRUE(top_row_becomes("JUN93.05 05/06/93 12:00 #1 | >foF 8.09< | save")) << top_row();
  send("F5");
  EXPECT_TRUE(top_row_becomes("JUN93.05 05/06/93 12:00 #1 | foF 8.09 >h1 100.0< | save"))
      << top_row();
  send("Down");
  EXPECT_TRUE(
      top_row_becomes("JUN93.05 05/06/93 12:15 #2 | foF 8.09 >h1 100.0< | save | saved 5 12:00"))
      << top_row();
  send("Down");
  EXPECT_TRUE(
      top_row_becomes("JUN93.05 05/06/93 12:30 #3 | foF 8.09 >h1 100.0< | save | saved 5 12:15"))
      << top_row();
  send("Down");
  EXPECT_TRUE(
      top_row_becomes("JUN93.05 05/06/93 12:30 #3 | foF 8.09 >h1 100.0< | save | saved 5 "
                      "12:30, last ionogram of the day"))
      << top_row();
  send("Down");
  EXPECT_TRUE(top_row_becomes(
      "JUN93.05 05/06/93 12:30 #3 | foF 8.09 >h1 100.0< | save | last ionogram of the day"))
      << top_row();
  send("Escape");
  send("q");
  send("n");

  // The day file and the table, nothing else.
  for (int i = 0; i < 200 && !vxtest::file_exists(day + "/VARNOX.DAT"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(day))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"JUN93.05", "VARNOX.DAT"}));
  const std::string table = vxtest::read_text(day + "/VARNOX.DAT");
  EXPECT_TRUE(
      table.ends_with("\r\n  5  12:00     8.09   100.0  \r\n  5  12:15     8.09   100.0  "
                      "\r\n  5  12:30     8.09   100.0  "))
      << table;
}

// In a pane of 80 x 24 the picture is shrunk to 61 x 23 cells: the title, the
// axis labels, the SCALING marker and the values listed with Ctrl+L are the
// terminal's own text in the cells they cover, read back as written.
TEST_F(ScalingInTmux, TheTextsOfTheShrunkPictureStandInCells) {
  const std::string day = dir_ / "day";
  ASSERT_EQ(std::system(("mkdir -p " + day).c_str()), 0);
  vxtest::RunSpec synth;
  synth.program = "vxsynth";
  synth.args = {"--dir", day, "--count", "3", "--start", "12:00", "JUN93.05"};
  ASSERT_EQ(vxtest::run(synth).status, 0);
  vxtest::write_text(conf_, "set -g status off\n");
  const std::string command = "cd " + day +
                              " && VARNOX_DISPLAY=terminal VARNOX_TERMINAL_GRAPHICS=text "
                              "TERM=tmux-256color " +
                              vxtest::bin("varnox") + " JUN93.05; sleep 60";
  ASSERT_EQ(std::system(vx::format("%s new-session -d -s vx -x 80 -y 24 '%s'", tmux().c_str(),
                                   command.c_str())
                            .c_str()),
            0);
  auto pane = [&] { return vxtest::shell_output(tmux() + " capture-pane -p -t vx"); };
  auto pane_holds = [&](const std::string& want) {
    for (int i = 0; i < 400 && pane().find(want) == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return pane().find(want) != std::string::npos;
  };
  ASSERT_TRUE(pane_holds("Enter Ionogram #")) << pane();
  send("Enter");
  EXPECT_TRUE(top_row_becomes("JUN93.05 05/06/93 12:00 #1")) << top_row();
  EXPECT_TRUE(pane_holds("NORVIK BAY  N.R. 05/06/93 at 12:00.0")) << pane();
  // The frequency labels in one row, each digit as drawn; the heights.
  for (const char* label : {"1.4", "2.0", "2.8", "4.0", "5.6", "8.0", "11.3", "16 MHz.", " 100",
                            " 400", " 700", " km."})
    EXPECT_TRUE(pane_holds(label)) << label << "\n" << pane();
  // ... in their order along one row (the ticks between them are blocks).
  const std::string shown = pane();
  const std::size_t first = shown.find("1.4");
  ASSERT_NE(first, std::string::npos);
  const std::string row = shown.substr(first, shown.find('\n', first) - first);
  std::size_t at = 0;
  for (const char* label : {"1.4", "2.0", "2.8", "4.0", "5.6", "8.0", "11.3", "16 MHz."}) {
    at = row.find(label, at);
    EXPECT_NE(at, std::string::npos) << label << " in " << row;
  }
  send("F2");
  EXPECT_TRUE(pane_holds("SCALING")) << pane();
  send("C-l");
  EXPECT_TRUE(pane_holds("Cursors at: 8.00")) << pane();
  send("Escape");
  send("q");
  send("n");
}

}  // namespace
