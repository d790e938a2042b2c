// The suite's own 8 x 8 bitmap font for ASCII 32..126. Row 0 is the top row;
// bit 7 of a row is its leftmost pixel. Characters outside 32..126 show as a
// small hollow box.
#pragma once

#include <array>
#include <cstdint>

namespace vx {

using Glyph = std::array<std::uint8_t, 8>;

const Glyph& glyph(unsigned char ch);

}  // namespace vx
