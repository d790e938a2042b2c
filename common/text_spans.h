// Where text stands on the graphics screen: the title, the axis labels and the
// texts written over the picture, each kept as a span (its text, its place in
// pixels, its colour and size) beside the raster. A display that shrinks the
// picture below the size at which the 8 x 8 font survives (any shrink drops or
// merges some of a glyph's rows or columns, and a digit may turn into another:
// 2.8 read as 2.0) draws the spans again at whole sizes instead, or puts them
// in character cells of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace vx {

struct TextSpan {
  int x = 0, y = 0;  // the top left corner of its first character
  std::string text;
  std::uint8_t colour = 7;
  int size = 1;         // the font enlarged this many times (8 x 8 pixels a character at 1)
  int cell_height = 0;  // console text: cells of 8 x cell_height, the glyph stretched (0: not)
  int background = -1;  // the colour its cells are filled with (console text); -1: none

  int char_width() const { return cell_height > 0 ? 8 : 8 * size; }
  int height() const { return cell_height > 0 ? cell_height : 8 * size; }
  int width() const { return char_width() * static_cast<int>(text.size()); }
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

using TextSpans = std::vector<TextSpan>;

// Text drawn with outtextxy: replaces a span drawn at the same place; drawn in
// black (colour 0), it erases every span it covers.
void note_drawn_text(TextSpans& spans, TextSpan span);

// One character of console text put in its cell at (x, y): it joins the span
// it continues on its row, or replaces the character of the span under it.
void note_cell_text(TextSpans& spans, int x, int y, unsigned char ch, std::uint8_t colour,
                    std::uint8_t background, int cell_height);

// The picture moved up by `rows` pixel rows: the spans with it; those that
// leave the top go.
void scroll_spans(TextSpans& spans, int rows);

// The spans still to be seen on the raster: at least half of the pixels of
// their glyphs are in their colour (a cursor line crossing a label leaves it;
// text drawn over, a bar or a cleared screen takes it away). Of spans on one
// place the last is kept.
TextSpans visible_spans(const Raster& r, const TextSpans& spans);

// The raster scaled to width x height as fit_picture does, except for the
// spans: their glyphs' pixels are taken out of the picture first, and where
// the picture is shrunk they are drawn again whole at the largest whole size
// that is not larger than their size shrunk (8 x 8 at the least), centred on
// where they were; a span that would overlap one drawn before it is left out,
// unless it fills its cells (console text covers what it is written over).
// Where the picture is not shrunk, it is fit_picture's.
Raster fit_picture_with_text(const Raster& src, const TextSpans& spans, int width, int height);

// The raster without the spans' glyphs (their pixels in black, or in the
// span's background): the picture under the text.
Raster without_text(const Raster& src, const TextSpans& spans);

// A span placed in the character cells of a picture of `columns` x `rows`
// cells that shows a src_width x src_height raster: centred on where the span
// was, kept inside, cut at the picture's width. Row and column from 0.
struct CellText {
  int row = 0, column = 0;
  std::string text;
  std::uint8_t colour = 7;
  int background = 0;
  friend bool operator==(const CellText&, const CellText&) = default;
};
// The spans in cells, in the order given; one that would overlap cells taken
// before is left out, unless it fills its cells.
std::vector<CellText> text_in_cells(const TextSpans& spans, int src_width, int src_height,
                                    int columns, int rows);

}  // namespace vx
