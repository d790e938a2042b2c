// A plain 16-colour pixel buffer and the drawing the programs need on it:
// lines (copy or exclusive-or, solid or dashed), rectangles, filled bars,
// single pixels and text in the 8 x 8 font. Everything off the buffer is
// clipped; nothing is ever written outside it. Knows nothing of any device.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vx {

// The standard 16-colour palette, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // palette index per pixel, row-major

  Raster() = default;
  Raster(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0) {}

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Colour at (x, y); 0 off the buffer.
  std::uint8_t at(int x, int y) const {
    return inside(x, y) ? pixels[static_cast<std::size_t>(y * width + x)] : 0;
  }
  void set(int x, int y, std::uint8_t c) {
    if (inside(x, y)) pixels[static_cast<std::size_t>(y * width + x)] = c & 15;
  }
  void flip(int x, int y, std::uint8_t c) {
    if (inside(x, y)) pixels[static_cast<std::size_t>(y * width + x)] ^= c & 15;
  }
  void clear(std::uint8_t c = 0) { std::fill(pixels.begin(), pixels.end(), c & 15); }
};

enum class WriteMode { copy, exclusive_or };

// Line patterns: bit 15 is the first pixel of every 16 along a line.
inline constexpr std::uint16_t kSolid = 0xFFFF;
inline constexpr std::uint16_t kDashed = 0xF8F8;

// A line from (x1, y1) to (x2, y2), both ends included, every pixel once.
void draw_line(Raster& r, int x1, int y1, int x2, int y2, std::uint8_t colour,
               WriteMode mode = WriteMode::copy, std::uint16_t pattern = kSolid);
// The outline of a rectangle, every pixel once (so exclusive-or twice restores).
void draw_rectangle(Raster& r, int left, int top, int right, int bottom, std::uint8_t colour,
                    WriteMode mode = WriteMode::copy, std::uint16_t pattern = kSolid);
// A filled rectangle, both corners included.
void fill_bar(Raster& r, int left, int top, int right, int bottom, std::uint8_t colour);
// Text in the 8 x 8 font, enlarged `size` times, its top left corner at (x, y);
// only the glyphs' own pixels are drawn.
void draw_text(Raster& r, int x, int y, std::string_view text, std::uint8_t colour, int size = 1);
// One console character cell of 8 x cell_height pixels: the cell is filled with
// `background` and the glyph drawn in `foreground`, stretched to the cell.
void draw_cell(Raster& r, int x, int y, unsigned char ch, std::uint8_t foreground,
               std::uint8_t background, int cell_height);
// Moves the whole picture up by `rows` pixel rows, filling the bottom.
void scroll_up(Raster& r, int rows, std::uint8_t fill = 0);

}  // namespace vx
