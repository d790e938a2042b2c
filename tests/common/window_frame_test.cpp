// The window's frame without a window: the screen and the status line in one
// frame, where it goes in the window, how it is scaled, and which pixel a
// point of the window is.
#include "window_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/glyph_search.h"

namespace {

struct PlaceCase {
  const char* name;
  int area_w, area_h;
  vx::FramePlacement want;
};

class PlaceFrame : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceFrame, LargestThatFitsCentred) {
  EXPECT_EQ(vx::place_frame(GetParam().area_w, GetParam().area_h), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlaceFrame,
    ::testing::Values(PlaceCase{"WholeFactor", 1280, 992, {0, 0, 1280, 992}},
                      PlaceCase{"Laptop1366x768", 1366, 768, {187, 0, 991, 768}},
                      PlaceCase{"Wide900x700", 900, 700, {0, 1, 900, 698}},
                      PlaceCase{"Small", 320, 400, {0, 76, 320, 248}},
                      PlaceCase{"HiDpi2560x1600", 2560, 1600, {247, 0, 2065, 1600}}),
    [](const ::testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

// A window made small (a quarter of the frame's width and more): the labels
// and the status strip are drawn again whole, not shrunk into other glyphs.
TEST(ScaleFrame, ASmallWindowKeepsItsTextLegible) {
  vx::Screen s;
  s.mode = vx::Screen::Mode::graphics;
  s.gfx = vx::Raster(640, 480);
  vx::draw_text(s.gfx, 165, 424, "2.8", 7);
  vx::note_drawn_text(s.texts, {165, 424, "2.8", 7, 1, 0, -1});
  vx::draw_text(s.gfx, 357, 424, "8.0", 7);
  vx::note_drawn_text(s.texts, {357, 424, "8.0", 7, 1, 0, -1});
  const std::string strip = "12:00 #5|>F 8.00<|save|saved 5 12:00";
  vx::Raster frame;
  vx::compose_window_frame(s, strip, false, frame);
  std::vector<std::uint32_t> pixels;
  vx::scale_frame(frame, 460, 357, pixels, vx::window_frame_texts(s, strip));
  ASSERT_EQ(pixels.size(), 460u * 357u);
  // Back to palette colours, to read the glyphs.
  vx::Raster shown(460, 357);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    for (std::uint8_t c = 0; c < 16; ++c)
      if (vx::kPalette[c] == pixels[i]) shown.pixels[i] = c;
  EXPECT_TRUE(vxtest::text_stands_in(shown, "2.8", 7));
  EXPECT_TRUE(vxtest::text_stands_in(shown, "8.0", 7));
  EXPECT_TRUE(vxtest::text_stands_in(shown, "saved 5 12:00", 0));
  // Without the texts, shrunk as a picture, they are not.
  vx::scale_frame(frame, 460, 357, pixels);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    for (std::uint8_t c = 0; c < 16; ++c)
      if (vx::kPalette[c] == pixels[i]) shown.pixels[i] = c;
  EXPECT_FALSE(vxtest::text_stands_in(shown, "2.8", 7));
}

TEST(ComposeFrame, PictureAboveTheStatusLine) {
  vx::Screen s;
  s.mode = vx::Screen::Mode::graphics;
  s.gfx = vx::Raster(640, 350);  // EGA: black below it
  s.gfx.clear(1);
  vx::Raster frame;
  vx::compose_window_frame(s, "A", false, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 496);
  EXPECT_EQ(frame.at(0, 0), 1);
  EXPECT_EQ(frame.at(639, 349), 1);
  EXPECT_EQ(frame.at(0, 350), 0);
  EXPECT_EQ(frame.at(639, 479), 0);
  // The status line: black on light grey; the A's top row has its middle
  // pixels set, the cell after it is all paper.
  int ink = 0;
  for (int y = 480; y < 496; ++y)
    for (int x = 0; x < 8; ++x) ink += frame.at(x, y) == 0;
  EXPECT_GT(ink, 10);
  for (int y = 480; y < 496; ++y)
    for (int x = 8; x < 16; ++x) EXPECT_EQ(frame.at(x, y), 7) << x << "," << y;
}

TEST(ComposeFrame, TheTextScreenInTheSameFrame) {
  vx::Screen s;  // text mode, empty
  vx::Raster frame;
  vx::compose_window_frame(s, "", true, frame);
  ASSERT_EQ(frame.height, 496);
  // The cursor underline in the first cell's bottom rows, black below the
  // 400 rows of text.
  EXPECT_EQ(frame.at(0, 15), 7);
  EXPECT_EQ(frame.at(0, 13), 0);
  EXPECT_EQ(frame.at(0, 450), 0);
  EXPECT_EQ(frame.at(100, 488), 7);
}

vx::Raster two_by_two() {
  vx::Raster r(2, 2);
  r.set(0, 0, 15);  // white, black, black, red
  r.set(1, 1, 4);
  return r;
}

TEST(ScaleFrame, AWholeFactorRepeatsPixels) {
  std::vector<std::uint32_t> out;
  vx::scale_frame(two_by_two(), 4, 4, out);
  const std::uint32_t W = 0xFFFFFF, K = 0, R = 0xAA0000;
  EXPECT_EQ(out, (std::vector<std::uint32_t>{W, W, K, K, W, W, K, K, K, K, R, R, K, K, R, R}));
}

TEST(ScaleFrame, OtherSizesAreSmoothAndKeepEveryLine) {
  // 2 -> 3 across: the middle output pixel is half of each.
  vx::Raster line(2, 1);
  line.set(0, 0, 15);
  std::vector<std::uint32_t> out;
  vx::scale_frame(line, 3, 1, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFFFFFF, 0x808080, 0x000000}));
  // A one-pixel line enlarged 1.5 times is still there at full strength
  // somewhere.
  vx::Raster thin(4, 4);
  vx::draw_line(thin, 0, 2, 3, 2, 15);
  vx::scale_frame(thin, 6, 6, out);
  int full = 0;
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 6; ++y) full += out[static_cast<std::size_t>(y * 6 + x)] == 0xFFFFFF;
  EXPECT_EQ(full, 6);
}

TEST(ScaleFrame, ShrinkingKeepsTheStrongestColour) {
  vx::Raster r(4, 2);
  r.set(3, 1, 14);
  std::vector<std::uint32_t> out;
  vx::scale_frame(r, 2, 1, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0x000000, 0xFFFF55}));
}

TEST(FramePoint, WindowPointsToFramePixels) {
  const vx::FramePlacement at{187, 0, 991, 768};
  EXPECT_EQ(vx::frame_point(at, 187, 0), (vx::ScreenPoint{0, 0}));
  EXPECT_EQ(vx::frame_point(at, 187 + 990, 767), (vx::ScreenPoint{639, 495}));
  EXPECT_EQ(vx::frame_point(at, 187 + 495, 384), (vx::ScreenPoint{319, 248}));
  EXPECT_EQ(vx::frame_point(at, 186, 100), std::nullopt);
  EXPECT_EQ(vx::frame_point(at, 187 + 991, 100), std::nullopt);
}

}  // namespace
