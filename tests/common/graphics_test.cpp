/*
 * Exercises the graphics calls on a headless console and reads the resulting pixels straight from
 * its raster. Each test calls start() to detect an adapter and enter graphics mode, draws, and
 * then checks single points, the current settings or a written PNG. VARNOX_ADAPTER selects the
 * adapter and is read at initgraph, so a test sets it before starting. Drawing twice is the usual
 * probe here: in XOR mode the second pass erases the first, in copy mode it changes nothing.
 */
#include "graphics.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/console.h"
#include "platform/program.h"
#include "support/png_read.h"
#include "support/scripted_console.h"
#include "support/tempdir.h"

namespace {

class Graphics : public ::testing::Test {
 protected:
  // The environment outlives a test, so the adapter choice is removed before the next one detects
  // its own.
  void TearDown() override { unsetenv("VARNOX_ADAPTER"); }
  void start() {
    int d = vx::DETECT, m = 0;
    vx::initgraph(&d, &m, "");
    // With DETECT, initgraph writes the chosen mode back through its second argument.
    mode_ = m;
    ASSERT_EQ(vx::graphresult(), vx::grOk);
  }
  const vx::Raster& pic() { return vx::console().screen().gfx; }

  vxtest::ScriptedConsole console_;  // a headless console of each test's own
  int mode_ = 0;
};

TEST_F(Graphics, DetectsVgaOrEgaFromTheEnvironment) {
  start();
  EXPECT_EQ(vx::getmaxy(), 479);
  EXPECT_EQ(vx::getmaxx(), 639);
  EXPECT_EQ(mode_, vx::VGAHI);
  vx::closegraph();
  setenv("VARNOX_ADAPTER", "ega", 1);
  start();
  EXPECT_EQ(vx::getmaxy(), 349);
  EXPECT_EQ(mode_, vx::EGAHI);
}

// The failure shows up as a negative graphresult, and the screen stays in text mode.
TEST_F(Graphics, NoAdapterIsAStartUpFailure) {
  setenv("VARNOX_ADAPTER", "none", 1);
  int d = vx::DETECT, m = 0;
  vx::initgraph(&d, &m, "");
  const int r = vx::graphresult();
  EXPECT_LT(r, 0);
  EXPECT_STREQ(vx::grapherrormsg(r), "Graphics hardware not detected");
  vx::closegraph();  // never started: nothing happens
  EXPECT_EQ(vx::console().screen().mode, vx::Screen::Mode::text);
}

TEST_F(Graphics, WriteModeGovernsLinesNotBarsPixelsOrText) {
  start();
  vx::setcolor(4);
  // XOR combines colours bit by bit: 0 ^ 4 gives 4 after the first line, and 4 ^ 4 gives 0 after
  // the second.
  vx::setwritemode(vx::XOR_PUT);
  vx::line(10, 10, 10, 20);
  vx::line(10, 10, 10, 20);
  EXPECT_EQ(pic().at(10, 15), 0);
  vx::moveto(5, 5);
  vx::linerel(3, 0);
  EXPECT_EQ(pic().at(8, 5), 4);
  // linerel moves the current point to the line's end, so the start is set again to cover the same
  // pixels.
  vx::moveto(5, 5);
  vx::linerel(3, 0);
  EXPECT_EQ(pic().at(8, 5), 0);
  vx::setfillstyle(vx::SOLID_FILL, 2);
  // Under XOR the second bar would leave 2 ^ 2 = 0; the 2 that remains shows that bars overwrite.
  vx::bar(30, 30, 31, 31);
  vx::bar(30, 30, 31, 31);
  EXPECT_EQ(pic().at(30, 30), 2);
  vx::putpixel(40, 40, 3);
  vx::putpixel(40, 40, 3);
  EXPECT_EQ(pic().at(40, 40), 3);
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 2);
  vx::outtextxy(100, 100, "I");
  vx::outtextxy(100, 100, "I");
  // Any pixel left in colour 4 will do, since the shape of the letter is not at issue.
  int lit = 0;
  for (int y = 100; y < 116; ++y)
    for (int x = 100; x < 116; ++x) lit += pic().at(x, y) == 4;
  EXPECT_GT(lit, 0);
}

TEST_F(Graphics, SetGraphModeClearsAndResetsSettings) {
  start();
  vx::setcolor(4);
  vx::setwritemode(vx::XOR_PUT);
  vx::setlinestyle(vx::DASHED_LINE, 1, 1);
  vx::line(0, 0, 100, 0);
  vx::restorecrtmode();
  EXPECT_EQ(vx::console().screen().mode, vx::Screen::Mode::text);
  vx::line(0, 5, 100, 5);  // nothing is drawn on the text screen
  vx::setgraphmode(vx::getgraphmode());
  EXPECT_EQ(pic().at(0, 0), 0);
  EXPECT_EQ(vx::getcolor(), 15);
  // Drawn twice on purpose: a leftover XOR mode would end in 0, and a leftover dash pattern would
  // leave gaps.
  vx::line(0, 1, 20, 1);
  vx::line(0, 1, 20, 1);
  for (int x = 0; x <= 20; ++x) EXPECT_EQ(pic().at(x, 1), 15) << x;  // copy mode, solid
  vx::cleardevice();
  EXPECT_EQ(pic().at(3, 1), 0);
}

TEST_F(Graphics, SnapshotsAreWrittenAtEachKeyWaitWhileThePictureIsShown) {
  vxtest::TempDir dir;
  vx::console().set_snapshot_dir(dir.path());
  start();
  vx::setcolor(9);
  vx::putpixel(41, 478, 9);
  vx::rectangle(40, 30, 616, 478);
  EXPECT_THROW(vx::getch(), vx::ProgramExit);  // no keys: end of input, after the snapshot
  vxtest::RgbImage img;
  ASSERT_TRUE(vxtest::read_png(dir / "screen-0001.png", img));
  vx::Raster back;
  ASSERT_TRUE(vxtest::to_raster(img, back));
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 480);
  EXPECT_EQ(back.at(41, 478), 9);
  EXPECT_EQ(back.at(40, 30), 9);
  EXPECT_EQ(back.at(42, 477), 0);
  // The same point as RGB: row 478, column 41 of a 640-wide image, with colour 9 as light blue.
  EXPECT_EQ(img.pixels[478 * 640 + 41], 0x5555FFu);
}

}  // namespace
