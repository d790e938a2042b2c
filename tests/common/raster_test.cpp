/*
 * Draws on small rasters and checks the pixels left behind, then checks the font that the text
 * drawing relies on. The drawing calls change the raster passed to them, and rows turns the result
 * into strings so that a failed comparison shows the picture. Each test builds its own raster, but
 * inside a test the order of calls counts, as later drawing lands on earlier.
 */
#include "raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font8x8.h"

namespace {

// The picture as rows of characters: '.' for colour 0, a hex digit otherwise.
std::vector<std::string> rows(const vx::Raster& r) {
  std::vector<std::string> out;
  for (int y = 0; y < r.height; ++y) {
    std::string line;
    for (int x = 0; x < r.width; ++x) {
      const int c = r.at(x, y);
      line += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    out.push_back(line);
  }
  return out;
}

TEST(Raster, LinesIncludeBothEnds) {
  vx::Raster r(6, 4);
  vx::draw_line(r, 0, 0, 5, 3, 2);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"2.....", ".22...", "...22.", ".....2"}));
  vx::Raster v(3, 4);
  vx::draw_line(v, 1, 3, 1, 0, 4);
  EXPECT_EQ(rows(v), (std::vector<std::string>{".4.", ".4.", ".4.", ".4."}));
}

TEST(Raster, ExclusiveOrTwiceRestoresThePicture) {
  vx::Raster r(8, 8);
  vx::draw_line(r, 0, 3, 7, 3, 9);
  const vx::Raster before = r;
  vx::draw_line(r, 2, 0, 2, 7, 4, vx::WriteMode::exclusive_or);
  // The lines cross at (2, 3), where 9 ^ 4 gives 13; a second pass with 4 brings back 9.
  EXPECT_EQ(r.at(2, 3), 9 ^ 4);
  EXPECT_EQ(r.at(2, 0), 4);
  vx::draw_line(r, 2, 0, 2, 7, 4, vx::WriteMode::exclusive_or);
  EXPECT_EQ(r.pixels, before.pixels);
  // A rectangle's corners are drawn once, so it erases whole as well.
  vx::draw_rectangle(r, 1, 1, 6, 5, 7, vx::WriteMode::exclusive_or);
  // Both corners were black, so one write gives 0 ^ 7 = 7. A corner written twice would cancel to
  // 0, and the comparison after erasing could not show that.
  EXPECT_EQ(r.at(1, 1), 7);
  EXPECT_EQ(r.at(6, 5), 7);
  vx::draw_rectangle(r, 1, 1, 6, 5, 7, vx::WriteMode::exclusive_or);
  EXPECT_EQ(r.pixels, before.pixels);
}

TEST(Raster, DashedLinesFollowTheirPatternFromTheFirstPixel) {
  vx::Raster r(20, 1);
  vx::draw_line(r, 0, 0, 19, 0, 3, vx::WriteMode::copy, vx::kDashed);
  EXPECT_EQ(rows(r)[0], "33333...33333...3333");
}

TEST(Raster, EverythingOffTheBufferIsClipped) {
  vx::Raster r(4, 3);
  vx::draw_line(r, -10, 1, 10, 1, 5);
  vx::draw_line(r, 100, 100, 200, 300, 5);  // wholly outside
  vx::fill_bar(r, -5, -5, 1, 0, 6);
  vx::draw_text(r, 2, 1, "W", 7, 2);
  r.set(-1, 0, 1);
  r.set(4, 0, 1);
  EXPECT_EQ(r.pixels.size(), 12u);
  // Only columns 0 and 1 are compared, because the doubled W starts at column 2 and may cover the
  // rest of the row.
  EXPECT_EQ(rows(r)[1].substr(0, 2), "55");
  EXPECT_EQ(rows(r)[0].substr(0, 2), "66");
  EXPECT_EQ(r.at(-1, 0), 0);
}

TEST(Raster, BarsAreFilledCornerToCorner) {
  vx::Raster r(5, 4);
  // The corners come in reverse order, yet columns 1 to 3 and rows 1 to 2 are filled, edges
  // included.
  vx::fill_bar(r, 3, 2, 1, 1, 4);
  EXPECT_EQ(rows(r), (std::vector<std::string>{".....", ".444.", ".444.", "....."}));
}

TEST(Raster, TextDrawsOnlyTheGlyphsPixelsAtEachSize) {
  const vx::Glyph& g = vx::glyph('E');
  vx::Raster r(24, 20);
  r.clear(1);
  vx::draw_text(r, 0, 0, "E", 7, 1);
  vx::draw_text(r, 8, 2, "E", 14, 2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Bit 7 of a glyph row is its leftmost pixel. At size 2, glyph pixel (x, y) becomes the 2 x
      // 2 block at (8 + 2x, 2 + 2y).
      const bool on = (g[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
      EXPECT_EQ(r.at(x, y), on ? 7 : 1) << x << "," << y;
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) EXPECT_EQ(r.at(8 + 2 * x + sx, 2 + 2 * y + sy), on ? 14 : 1);
    }
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
  for (int c = 33; c <= 126; ++c) {
    const vx::Glyph& g = vx::glyph(static_cast<unsigned char>(c));
    int lit = 0;
    for (auto row : g) lit += __builtin_popcount(row);
    EXPECT_GT(lit, 0) << static_cast<char>(c);
    for (int d = c + 1; d <= 126; ++d)
      EXPECT_NE(g, vx::glyph(static_cast<unsigned char>(d)))
          << static_cast<char>(c) << " and " << static_cast<char>(d);
  }
  EXPECT_EQ(vx::glyph(' '), vx::Glyph{});
  EXPECT_EQ(vx::glyph(200), vx::glyph(1));  // the box for what has no glyph
}

TEST(Raster, ScrollingMovesThePictureUp) {
  vx::Raster r(2, 3);
  r.set(0, 1, 5);
  r.set(1, 2, 6);
  vx::scroll_up(r, 1);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"5.", ".6", ".."}));
}

}  // namespace
