/*
 * Finds a text in a picture by drawing it on a scratch raster and trying that at each position,
 * and parses a log of text spans into one list per picture.
 */
#include "support/glyph_search.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace vxtest {

bool text_stands_in(const vx::Raster& picture, std::string_view text, std::uint8_t colour,
                    int size) {
  const int w = 8 * size * static_cast<int>(text.size()), h = 8 * size;
  // An empty text gives w = 0 and counts as not found.
  if (w <= 0 || w > picture.width || h > picture.height) return false;
  vx::Raster glyphs(w, h);
  vx::draw_text(glyphs, 0, 0, text, 1, size);
  for (int y = 0; y + h <= picture.height; ++y)
    for (int x = 0; x + w <= picture.width; ++x) {
      bool same = true;
      for (int gy = 0; gy < h && same; ++gy)
        for (int gx = 0; gx < w && same; ++gx)
          same = (glyphs.at(gx, gy) != 0) == (picture.at(x + gx, y + gy) == colour);
      if (same) return true;
    }
  return false;
}

std::vector<vx::TextSpans> read_texts_log(const std::string& path) {
  std::vector<vx::TextSpans> pictures;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line == "picture") {
      pictures.emplace_back();
      continue;
    }
    const auto bar = line.find('|');
    // Skips lines without a bar, and spans that come before the first "picture" line.
    if (bar == std::string::npos || pictures.empty()) continue;
    std::istringstream fields(line.substr(0, bar));
    vx::TextSpan s;
    // Read as an int, since extraction into a uint8_t would take a single character.
    int colour = 0;
    fields >> s.x >> s.y >> colour >> s.size >> s.cell_height >> s.background;
    s.colour = static_cast<std::uint8_t>(colour);
    // Only the first bar separates, so the text may contain bars itself.
    s.text = line.substr(bar + 1);
    pictures.back().push_back(s);
  }
  return pictures;
}

}  // namespace vxtest
