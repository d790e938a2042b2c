// Reading text back from a picture: where the 8 x 8 font's glyphs of a text
// stand whole in it, pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster.h"
#include "text_spans.h"

namespace vxtest {

// Whether `text`, drawn in the font at `size` in `colour`, stands somewhere
// in the picture exactly: every pixel of its glyphs in that colour and every
// other pixel of its box in another. A glyph that lost or gained a row or a
// column (a 2.8 shrunk into a 2.0) is not found.
bool text_stands_in(const vx::Raster& picture, std::string_view text, std::uint8_t colour,
                    int size = 1);

// The texts.log the test program vxpicture writes: the spans of text on each
// picture it showed, in order.
std::vector<vx::TextSpans> read_texts_log(const std::string& path);

}  // namespace vxtest
