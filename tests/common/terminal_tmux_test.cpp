// The text picture in tmux, a terminal that draws no images: the program runs
// in a tmux pane of 80 x 24 and of 200 x 60 cells, and what tmux holds of the
// screen (capture-pane) is the headless snapshot of the same moment, fitted
// to the pane in half-block cells below the status line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "file.h"
#include "picture_fit.h"
#include "platform/terminal.h"
#include "png_write.h"
#include "support/glyph_search.h"
#include "support/keyscript.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "text.h"
#include "text_picture.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string without_trailing_blanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rows of characters a text picture of `r` puts on the screen: an upper
// half block where the two pixels of a cell differ in the terminal's
// colours, a blank where they are one colour.
// The texts on the picture stand in their cells as characters.
std::vector<std::string> cell_rows(const vx::Raster& r,
                                   const std::vector<vx::CellText>& texts = {}) {
  std::vector<std::vector<std::string>> cells;
  for (int y = 0; y < r.height; y += 2) {
    std::vector<std::string> row;
    for (int x = 0; x < r.width; ++x)
      row.push_back(
          vx::ansi_colour(r.at(x, y)) == vx::ansi_colour(r.at(x, y + 1)) ? " " : "\xe2\x96\x80");
    cells.push_back(row);
  }
  for (const vx::CellText& t : texts)
    for (std::size_t i = 0; i < t.text.size(); ++i)
      cells.at(static_cast<std::size_t>(t.row)).at(static_cast<std::size_t>(t.column) + i) =
          std::string(1, t.text[i]);
  std::vector<std::string> rows;
  for (const auto& row : cells) {
    std::string line;
    for (const std::string& c : row) line += c;
    rows.push_back(without_trailing_blanks(line));
  }
  return rows;
}

struct PaneSize {
  const char* name;
  int columns, rows;
};

class InTmux : public ::testing::TestWithParam<PaneSize> {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "tmux is not installed (package tmux)";
    socket_ = vx::format("vxtest-%d", static_cast<int>(getpid()));
  }
  void TearDown() override {
    if (!socket_.empty()) vxtest::shell_output(tmux() + " kill-server 2>/dev/null");
  }
  std::string tmux() const { return "tmux -u -L " + socket_ + " -f " + conf_; }
  std::string capture() {
    return vxtest::shell_output(tmux() + " capture-pane -p -t vx 2>/dev/null");
  }
  template <class F>
  bool eventually(F done) {
    for (int i = 0; i < 400; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }

  vxtest::TempDir dir_;
  std::string socket_;
  std::string conf_ = dir_ / "tmux.conf";
};

TEST_P(InTmux, TheTextPictureIsTheSnapshotFittedToThePane) {
  const PaneSize size = GetParam();
  const std::string headless = dir_ / "headless", pane = dir_ / "pane";
  ASSERT_EQ(std::system(("mkdir -p " + headless + "/shots " + pane).c_str()), 0);
  vxtest::RunSpec job;
  job.program = "vxpicture";
  job.cwd = headless;
  job.input = vxtest::keys("<Space> <Down> <Right>");
  job.env = {{"VARNOX_SNAPSHOT", headless + "/shots"}};
  ASSERT_EQ(vxtest::run(job).status, 3);

  // No status bar of tmux's own: the pane is the whole window.
  vxtest::write_text(conf_, "set -g status off\n");
  const std::string command = "cd " + pane + " && VARNOX_DISPLAY=terminal TERM=tmux-256color " +
                              vxtest::bin("vxpicture") + "; sleep 60";
  ASSERT_EQ(std::system(vx::format("%s new-session -d -s vx -x %d -y %d '%s'", tmux().c_str(),
                                   size.columns, size.rows, command.c_str())
                            .c_str()),
            0);
  ASSERT_TRUE(eventually([&] { return capture().find("for the picture.") != std::string::npos; }))
      << capture();

  // tmux says nothing of its cells' pixels: they are taken as 8 x 16.
  const vx::PictureLayout layout =
      vx::layout_picture(vx::TerminalPictures::text, {size.columns, size.rows, 0, 0}, 640, 480);
  std::vector<std::string> want;
  auto shows = [&](int n) {
    vxtest::RgbImage img;
    vx::Raster snapshot;
    EXPECT_TRUE(vxtest::read_png(vx::format("%s/shots/screen-%04d.png", headless.c_str(), n), img));
    EXPECT_TRUE(vxtest::to_raster(img, snapshot));
    // Its texts in cells of their own, as the terminal's text: read back as
    // the characters they are.
    const vx::TextSpans texts =
        vxtest::read_texts_log(headless + "/texts.log").at(static_cast<std::size_t>(n - 1));
    want = cell_rows(
        vx::fit_picture(vx::without_text(snapshot, texts), layout.image.width, layout.image.height),
        vx::text_in_cells(texts, 640, 480, layout.columns, layout.rows));
    return [&] {
      const std::vector<std::string> got = lines_of(capture());
      if (got.size() < want.size() + 1 || got[0].rfind("vxpicture", 0) != 0) return false;
      for (std::size_t i = 0; i < want.size(); ++i)
        if (without_trailing_blanks(got[i + 1]) != want[i]) return false;
      return true;
    };
  };
  const char* keys[] = {"Space", "Down", "Right"};
  for (int n = 1; n <= 3; ++n) {
    vxtest::shell_output(tmux() + " send-keys -t vx " + keys[n - 1]);
    EXPECT_TRUE(eventually(shows(n))) << "picture " << n << ":\n" << capture();
  }
  // The one-pixel frame round the screen survives the shrink: the first cell
  // row is half blocks (the frame over black) between the two blank cells
  // of the frame's sides (grey over grey).
  EXPECT_EQ(static_cast<int>(want.size()), layout.rows);
  std::string top = " ";
  for (int i = 0; i < layout.columns - 2; ++i) top += "\xe2\x96\x80";
  EXPECT_EQ(want.front(), top);
  EXPECT_FALSE(vxtest::file_exists(pane + "/varnox-pictures"));
}

INSTANTIATE_TEST_SUITE_P(Panes, InTmux,
                         ::testing::Values(PaneSize{"Cells80x24", 80, 24},
                                           PaneSize{"Cells200x60", 200, 60}),
                         [](const ::testing::TestParamInfo<PaneSize>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
