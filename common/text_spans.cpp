/*
 * Keeps a list of the texts on a raster and uses it to draw them legibly when the picture is
 * shrunk. The note functions and scroll_spans update the list as the screen changes; visible_spans
 * then checks it against the actual pixels and drops what has been painted over. The result can go
 * to fit_picture_with_text, which redraws the text in pixels, or to text_in_cells, which places it
 * in character cells. In both, the order of the spans decides which text wins a contested place.
 */
#include "text_spans.h"

#include <algorithm>

#include "font8x8.h"
#include "picture_fit.h"

namespace vx {

namespace {

// The rectangles are half open, so boxes that only touch do not overlap: one ending at x = 8 and
// one starting there can stand side by side.
bool overlaps(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

bool overlaps(const TextSpan& a, const TextSpan& b) {
  return overlaps(a.x, a.y, a.width(), a.height(), b.x, b.y, b.width(), b.height());
}

// Calls ink(x, y) for each pixel of the span's glyphs on the raster.
template <class Ink>
void for_each_ink(const TextSpan& s, Ink&& ink) {
  for (std::size_t i = 0; i < s.text.size(); ++i) {
    const Glyph& g = glyph(static_cast<unsigned char>(s.text[i]));
    const int left = s.x + static_cast<int>(i) * s.char_width();
    if (s.cell_height > 0) {
      for (int cy = 0; cy < s.cell_height; ++cy) {
        // Picks the font row for each cell row. A height of 16 shows each of the 8 rows twice; a
        // height of 14 shows rows 3 and 7 once and the others twice.
        const int gy = cy * 8 / s.cell_height;
        for (int gx = 0; gx < 8; ++gx)
          if ((g[static_cast<std::size_t>(gy)] >> (7 - gx)) & 1) ink(left + gx, s.y + cy);
      }
      continue;
    }
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if ((g[static_cast<std::size_t>(gy)] >> (7 - gx)) & 1)
          for (int sy = 0; sy < s.size; ++sy)
            for (int sx = 0; sx < s.size; ++sx)
              ink(left + gx * s.size + sx, s.y + gy * s.size + sy);
  }
}

std::string trimmed(const std::string& text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

}  // namespace

void note_drawn_text(TextSpans& spans, TextSpan span) {
  if (span.text.empty()) return;
  if (span.colour == 0) {
    std::erase_if(spans, [&](const TextSpan& s) { return overlaps(s, span); });
    return;
  }
  // Only a span of the same origin and size is replaced here. Other text that has been drawn over
  // stays listed until visible_spans finds its pixels gone.
  std::erase_if(spans, [&](const TextSpan& s) {
    return s.x == span.x && s.y == span.y && s.cell_height == 0 && s.size == span.size;
  });
  spans.push_back(std::move(span));
}

void note_cell_text(TextSpans& spans, int x, int y, unsigned char ch, std::uint8_t colour,
                    std::uint8_t background, int cell_height) {
  const char c = static_cast<char>(ch);
  for (TextSpan& s : spans) {
    // Only a cell on the span's own 8-pixel grid can belong to it. For a span at x = 16 holding
    // two characters, x = 24 is index 1 and replaces a character, while x = 32 is index 2, just
    // past the end, and may extend it.
    if (s.cell_height != cell_height || s.y != y || x < s.x || (x - s.x) % 8 != 0) continue;
    const auto at = static_cast<std::size_t>((x - s.x) / 8);
    if (at < s.text.size()) {
      s.text[at] = c;
      return;
    }
    // Blanks are appended too, which keeps the words of a line in one span; trailing ones are
    // trimmed when the text is placed.
    if (at == s.text.size() && s.colour == colour && s.background == background) {
      s.text += c;
      return;
    }
  }
  if (ch == ' ') return;  // a blank cell over nothing holds no text
  spans.push_back({x, y, std::string(1, c), colour, 1, cell_height, background});
}

void scroll_spans(TextSpans& spans, int rows) {
  for (TextSpan& s : spans) s.y -= rows;
  // A span partly above the top stays, with a negative y: one of height 16 at y = 4 scrolled by 8
  // moves to -4 and still reaches down to row 12.
  std::erase_if(spans, [](const TextSpan& s) { return s.y + s.height() <= 0; });
}

TextSpans visible_spans(const Raster& r, const TextSpans& spans) {
  TextSpans seen;
  for (const TextSpan& s : spans) {
    if (trimmed(s.text).empty()) continue;
    int ink = 0, kept = 0;
    for_each_ink(s, [&](int x, int y) {
      ++ink;
      // The inside test must come first, as glyph pixels may lie off the raster; those count as
      // ink but not as kept.
      kept += r.inside(x, y) && r.at(x, y) == s.colour;
    });
    // Doubling avoids rounding a half: of 21 ink pixels, 10 kept are too few (20 < 21) and 11 are
    // enough.
    if (ink == 0 || 2 * kept < ink) continue;
    std::erase_if(seen, [&](const TextSpan& t) {
      return t.x == s.x && t.y == s.y && t.height() == s.height();
    });
    seen.push_back(s);
  }
  return seen;
}

Raster without_text(const Raster& src, const TextSpans& spans) {
  Raster out = src;
  for (const TextSpan& s : spans) {
    const auto fill = static_cast<std::uint8_t>(s.background >= 0 ? s.background : 0);
    for_each_ink(s, [&](int x, int y) {
      // Pixels that no longer have the span's colour belong to something drawn over the text, such
      // as a crossing line, and are left alone.
      if (out.at(x, y) == s.colour) out.set(x, y, fill);
    });
  }
  return out;
}

Raster fit_picture_with_text(const Raster& src, const TextSpans& spans, int width, int height) {
  if (spans.empty() || (width >= src.width && height >= src.height))
    return fit_picture(src, width, height);
  Raster out = fit_picture(without_text(src, spans), width, height);
  if (out.width <= 0 || out.height <= 0) return out;
  const double across = static_cast<double>(width) / src.width;
  const double down = static_cast<double>(height) / src.height;
  // Letters take the smaller factor so that they keep their shape, while their centres follow each
  // axis by its own. From 640 x 350 to 320 x 200 the factors are 0.5 and about 0.57, so text of
  // size 3 becomes 1.5, cut to 1. The tiny addend below keeps a product that lands just under a
  // whole number from losing a size.
  const double scale = std::min(across, down);
  struct Box {
    int x, y, w, h;
  };
  std::vector<Box> taken;
  for (const TextSpan& s : spans) {
    const std::string text = trimmed(s.text);
    if (text.empty()) continue;
    // Console text is drawn as the font's own 8 x 8; other text at the whole
    // size nearest below its size shrunk.
    const int size = s.cell_height > 0 ? 1 : std::max(1, static_cast<int>(s.size * scale + 1e-9));
    const int w = 8 * size * static_cast<int>(text.size());
    const int h = 8 * size;
    const double centre_x =
        (s.x + 0.5 * s.char_width() * static_cast<double>(text.size())) * across;
    const double centre_y = (s.y + 0.5 * s.height()) * down;
    int x = static_cast<int>(centre_x - 0.5 * w + 0.5);
    int y = static_cast<int>(centre_y - 0.5 * h + 0.5);
    // The inner max keeps the upper bound from falling below 0, which clamp does not allow; text
    // wider than the picture starts at its left edge.
    x = std::clamp(x, 0, std::max(0, width - w));
    y = std::clamp(y, 0, std::max(0, height - h));
    const bool fills = s.background >= 0;
    if (!fills && std::any_of(taken.begin(), taken.end(), [&](const Box& b) {
          return overlaps(x, y, w, h, b.x, b.y, b.w, b.h);
        }))
      continue;
    if (fills) fill_bar(out, x, y, x + w - 1, y + h - 1, static_cast<std::uint8_t>(s.background));
    draw_text(out, x, y, text, s.colour, size);
    taken.push_back({x, y, w, h});
  }
  return out;
}

std::vector<CellText> text_in_cells(const TextSpans& spans, int src_width, int src_height,
                                    int columns, int rows) {
  std::vector<CellText> cells;
  if (src_width <= 0 || src_height <= 0 || columns <= 0 || rows <= 0) return cells;
  // Which cells are taken, row by row.
  std::vector<std::vector<bool>> taken(static_cast<std::size_t>(rows),
                                       std::vector<bool>(static_cast<std::size_t>(columns)));
  for (const TextSpan& s : spans) {
    std::string text = trimmed(s.text);
    if (text.empty()) continue;
    // Cutting first keeps columns - len from going negative in the clamp below; the centre is then
    // that of the part that is left.
    if (static_cast<int>(text.size()) > columns) text.resize(static_cast<std::size_t>(columns));
    const int len = static_cast<int>(text.size());
    const double centre_x = (s.x + 0.5 * s.char_width() * len) * columns / src_width;
    const double centre_y = (s.y + 0.5 * s.height()) * rows / src_height;
    // With 640 pixels over 80 columns, four characters of size 1 at x = 320 have their centre at
    // column 42 and start at column 40.
    const int column = std::clamp(static_cast<int>(centre_x - 0.5 * len + 0.5), 0, columns - len);
    const int row = std::clamp(static_cast<int>(centre_y), 0, rows - 1);
    auto& line = taken[static_cast<std::size_t>(row)];
    const bool fills = s.background >= 0;
    if (!fills &&
        std::any_of(line.begin() + column, line.begin() + column + len, [](bool t) { return t; }))
      continue;
    std::fill(line.begin() + column, line.begin() + column + len, true);
    // A filling span does not remove earlier entries it covers, so the cells must be drawn in list
    // order for the later text to win.
    cells.push_back({row, column, text, s.colour, fills ? s.background : 0});
  }
  return cells;
}

}  // namespace vx
