// The fitter: the size that keeps a picture's shape in a box, and the scaled
// picture, pixel for pixel on small bitmaps.
#include "picture_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::PictureSize;
using vx::Raster;

// A raster from rows of hex digits (one palette colour per character).
Raster bitmap(const std::vector<std::string>& rows) {
  Raster r(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      r.set(x, y, static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10));
    }
  return r;
}

std::vector<std::string> rows_of(const Raster& r) {
  std::vector<std::string> rows;
  for (int y = 0; y < r.height; ++y) {
    std::string row;
    for (int x = 0; x < r.width; ++x) row += "0123456789ABCDEF"[r.at(x, y)];
    rows.push_back(row);
  }
  return rows;
}

struct FitCase {
  const char* name;
  int src_w, src_h, box_w, box_h, pixel_w, pixel_h;
  PictureSize want;
};

class FitWithin : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWithin, KeepsTheShape) {
  const FitCase& c = GetParam();
  EXPECT_EQ(vx::fit_within(c.src_w, c.src_h, c.box_w, c.box_h, c.pixel_w, c.pixel_h), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FitWithin,
    ::testing::Values(
        // 640 x 480 below the status line of an 80 x 24 terminal of 8 x 16 cells
        FitCase{"WideBoxHeightDecides", 640, 480, 640, 22 * 16, 1, 1, {469, 352}},
        FitCase{"TallBoxWidthDecides", 640, 480, 320, 1000, 1, 1, {320, 240}},
        FitCase{"ExactWholeFactor", 640, 480, 1280, 960, 1, 1, {1280, 960}},
        FitCase{"EgaScreen", 640, 350, 1000, 1000, 1, 1, {1000, 547}},
        // output pixels twice as wide as high, and square ones
        FitCase{"WidePixels", 640, 480, 80, 46, 16, 8, {31, 46}},
        FitCase{"WidePixelsWiderBox", 640, 480, 200, 118, 16, 8, {79, 118}},
        FitCase{"SquarePixelsOfEightByEight", 640, 480, 200, 118, 8, 8, {157, 118}},
        FitCase{"TallPixels", 640, 480, 100, 100, 1, 2, {100, 38}},
        FitCase{"NoRoom", 640, 480, 0, 10, 1, 1, {0, 0}},
        FitCase{"TinyBoxStillOnePixel", 640, 480, 1, 1, 1, 1, {1, 1}}),
    [](const ::testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

TEST(FitPicture, AOnePixelLineSurvivesAThreeToOneShrink) {
  // A vertical line in column 4 and a horizontal one in row 7 of a 9 x 9
  // picture: every third pixel taken alone would lose both.
  const Raster src = bitmap({
      "000070000",
      "000070000",
      "000070000",
      "000070000",
      "000070000",
      "000070000",
      "000070000",
      "BBBBBBBBB",
      "000070000",
  });
  EXPECT_EQ(rows_of(vx::fit_picture(src, 3, 3)), (std::vector<std::string>{
                                                     "070",
                                                     "070",
                                                     "BBB",
                                                 }));
}

TEST(FitPicture, BrighterColoursWinWhereLinesMeet) {
  // Dark grey grid, a light red trace and a white cursor in one 2 x 2 block
  // each: the strongest of each block is kept, black loses to everything.
  const Raster src = bitmap({
      "8000CF08",
      "00C08000",
  });
  EXPECT_EQ(rows_of(vx::fit_picture(src, 4, 1)), (std::vector<std::string>{"8CF8"}));
}

TEST(FitPicture, EnlargingRepeatsEveryPixel) {
  const Raster src = bitmap({
      "1E",
      "40",
  });
  EXPECT_EQ(rows_of(vx::fit_picture(src, 5, 3)), (std::vector<std::string>{
                                                     "111EE",
                                                     "111EE",
                                                     "44400",
                                                 }));
}

TEST(FitPicture, TheSameSizeIsTheSamePicture) {
  const Raster src = bitmap({"0123", "4567", "89AB", "CDEF"});
  EXPECT_EQ(rows_of(vx::fit_picture(src, 4, 4)), rows_of(src));
}

TEST(FitPicture, AFullFramebufferKeepsItsFrameAtAnySize) {
  // The frame round the 640 x 480 screen, one pixel wide, stays whole when
  // the screen is shrunk to the text picture of an 80 x 24 terminal.
  Raster src(640, 480);
  vx::draw_rectangle(src, 0, 0, 639, 479, 7);
  const Raster out = vx::fit_picture(src, 31, 46);
  for (int x = 0; x < out.width; ++x) {
    EXPECT_EQ(out.at(x, 0), 7) << x;
    EXPECT_EQ(out.at(x, out.height - 1), 7) << x;
  }
  for (int y = 0; y < out.height; ++y) {
    EXPECT_EQ(out.at(0, y), 7) << y;
    EXPECT_EQ(out.at(out.width - 1, y), 7) << y;
  }
  EXPECT_EQ(out.at(15, 23), 0);
}

TEST(ColourStrength, BlackIsWeakestWhiteStrongest) {
  EXPECT_EQ(vx::colour_strength(0), 0);
  EXPECT_EQ(vx::colour_strength(15), 15);
  for (int c = 1; c < 16; ++c) EXPECT_GT(vx::colour_strength(static_cast<std::uint8_t>(c)), 0);
  EXPECT_GT(vx::colour_strength(8), vx::colour_strength(1));  // dark grey over blue
}

}  // namespace
