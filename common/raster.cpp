/*
 * Draws lines, outlines, bars, glyphs and scrolling directly on a Raster's palette indices. The
 * pixel drawing ends in Raster::set or flip, which drop points off the buffer and keep the colour
 * to four bits, so shapes may lie partly outside. scroll_up moves whole rows in memory instead and
 * does its own bounds check and masking. Rectangles are made of draw_line calls arranged so that
 * no pixel is drawn twice, because a second exclusive-or would undo the first.
 */
#include "raster.h"

#include <cstdlib>
#include <cstring>

#include "font8x8.h"

namespace vx {
namespace {

inline void plot(Raster& r, int x, int y, std::uint8_t c, WriteMode mode) {
  if (mode == WriteMode::exclusive_or)
    r.flip(x, y, c);
  else
    r.set(x, y, c);
}

}  // namespace

void draw_line(Raster& r, int x1, int y1, int x2, int y2, std::uint8_t colour, WriteMode mode,
               std::uint16_t pattern) {
  // Bresenham, stepping from the first end to the second; the pattern runs
  // along the pixels drawn, bit 15 first. Coordinates far off the screen are
  // walked in 64-bit arithmetic and clipped pixel by pixel.
  long long x = x1, y = y1;
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  // dy is negative, so one error term serves both axes. From (0, 0) to (3, 1), dx = 3, dy = -1 and
  // err starts at 2; the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
  long long err = dx + dy;
  unsigned step = 0;
  // A line far off the buffer would take long to walk; skip one wholly outside.
  const long long minx = std::min(x1, x2), maxx = std::max(x1, x2);
  const long long miny = std::min(y1, y2), maxy = std::max(y1, y2);
  // This tests only the bounding box. A diagonal can pass it and still miss the buffer; its pixels
  // are then dropped one by one in plot.
  if (maxx < 0 || maxy < 0 || minx >= r.width || miny >= r.height) return;
  for (;;) {
    // step also counts pixels that are clipped, so the dashes stay in place when a line starts off
    // the buffer. 0xF8F8 gives five pixels on and three off.
    if ((pattern >> (15 - (step & 15))) & 1)
      plot(r, static_cast<int>(x), static_cast<int>(y), colour, mode);
    ++step;
    if (x == x2 && y == y2) break;
    // Taken once before both tests, because the first one changes err. When both hold, the step is
    // diagonal.
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void draw_rectangle(Raster& r, int left, int top, int right, int bottom, std::uint8_t colour,
                    WriteMode mode, std::uint16_t pattern) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  draw_line(r, left, top, right, top, colour, mode, pattern);
  // With a single row the bottom edge is the top edge, and drawing it again in exclusive-or would
  // erase it.
  if (bottom == top) return;
  draw_line(r, left, bottom, right, bottom, colour, mode, pattern);
  // With two rows there is nothing between the corners; top + 1 would lie below bottom - 1 and the
  // sides would run back over the corners.
  if (bottom - top < 2) return;
  // The sides without the corners, which the top and bottom already hold.
  draw_line(r, left, top + 1, left, bottom - 1, colour, mode, pattern);
  if (right != left) draw_line(r, right, top + 1, right, bottom - 1, colour, mode, pattern);
}

void fill_bar(Raster& r, int left, int top, int right, int bottom, std::uint8_t colour) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Clipping the ranges first keeps the loops short for far-off corners; a bar wholly outside ends
  // up with an empty range.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, r.width - 1);
  bottom = std::min(bottom, r.height - 1);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) r.set(x, y, colour);
}

void draw_text(Raster& r, int x, int y, std::string_view text, std::uint8_t colour, int size) {
  if (size < 1) size = 1;
  for (unsigned char ch : text) {
    const Glyph& g = glyph(ch);
    // Bit 7 of a glyph row is its leftmost pixel, and each set bit becomes a square of size x size
    // pixels.
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if ((g[static_cast<std::size_t>(gy)] >> (7 - gx)) & 1)
          for (int sy = 0; sy < size; ++sy)
            for (int sx = 0; sx < size; ++sx) r.set(x + gx * size + sx, y + gy * size + sy, colour);
    x += 8 * size;
  }
}

void draw_cell(Raster& r, int x, int y, unsigned char ch, std::uint8_t foreground,
               std::uint8_t background, int cell_height) {
  const Glyph& g = glyph(ch);
  for (int cy = 0; cy < cell_height; ++cy) {
    // A height of 16 shows each glyph row twice; at 14, rows 3 and 7 appear once and the others
    // twice.
    const int gy = cy * 8 / cell_height;  // each glyph row stretched over the cell
    for (int gx = 0; gx < 8; ++gx) {
      const bool on = (g[static_cast<std::size_t>(gy)] >> (7 - gx)) & 1;
      r.set(x + gx, y + cy, on ? foreground : background);
    }
  }
}

void scroll_up(Raster& r, int rows, std::uint8_t fill) {
  if (rows <= 0) return;
  // Nothing of the picture would remain. The return also keeps r.height - rows from going
  // negative, which as a size_t would be a huge length for memmove.
  if (rows >= r.height) {
    r.clear(fill);
    return;
  }
  const std::size_t w = static_cast<std::size_t>(r.width);
  // Source and destination overlap when less than half the height is scrolled, so memcpy would not
  // do.
  std::memmove(r.pixels.data(), r.pixels.data() + static_cast<std::size_t>(rows) * w,
               static_cast<std::size_t>(r.height - rows) * w);
  std::fill(r.pixels.end() - static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rows) * w),
            r.pixels.end(), fill & 15);
}

}  // namespace vx
