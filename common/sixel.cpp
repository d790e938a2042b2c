/*
 * Builds the sixel string band by band. One pass over a band's pixels collects a six-bit mask for
 * each colour and column; the masks of each colour present are then written out as runs through
 * put_run. The masks and column ends start from zero in every band, and '$' goes back to the left
 * edge for the next colour while '-' moves down to the next band.
 */
#include "sixel.h"

#include <array>
#include <cstdint>
#include <vector>

#include "text.h"

namespace vx {

namespace {

// One colour channel of 0..255 in the percent a sixel colour register takes.
int percent(std::uint32_t channel) {
  // Adding 127 rounds to the nearest percent: 170 gives 17127 / 255 = 67.
  return static_cast<int>((channel * 100 + 127) / 255);
}

// A repeat of three, such as "!3~", is as long as the three characters themselves, so the short
// form pays only from four on.
void put_run(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += format("!%d", count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::string encode_sixel(const Raster& r) {
  std::string out = "\x1bP0;1;0q";
  out += format("\"1;1;%d;%d", r.width, r.height);

  std::array<bool, 16> used{};
  for (std::uint8_t p : r.pixels) used[p & 15] = true;
  for (int c = 0; c < 16; ++c) {
    if (!used[static_cast<std::size_t>(c)]) continue;
    const std::uint32_t rgb = kPalette[static_cast<std::size_t>(c)];
    out += format("#%d;2;%d;%d;%d", c, percent(rgb >> 16), percent((rgb >> 8) & 0xFF),
                  percent(rgb & 0xFF));
  }

  const auto w = static_cast<std::size_t>(r.width > 0 ? r.width : 0);
  // Per colour, the six-bit column values of the band in hand.
  std::vector<std::uint8_t> bits(16 * w);
  for (int top = 0; top < r.height; top += 6) {
    std::fill(bits.begin(), bits.end(), 0);
    std::array<int, 16> last{};  // one past the last column the colour paints
    for (int dy = 0; dy < 6 && top + dy < r.height; ++dy) {
      const std::uint8_t* row = r.pixels.data() + static_cast<std::size_t>(top + dy) * w;
      for (std::size_t x = 0; x < w; ++x) {
        const int c = row[x] & 15;
        // The top row of the band is the lowest bit. A column painted in rows 0 and 2 gets 1 + 4 =
        // 5, which is later written as '?' + 5 = 'D'.
        bits[static_cast<std::size_t>(c) * w + x] |= static_cast<std::uint8_t>(1 << dy);
        int& end = last[static_cast<std::size_t>(c)];
        if (end <= static_cast<int>(x)) end = static_cast<int>(x) + 1;
      }
    }
    if (top > 0) out += '-';
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      const int end = last[static_cast<std::size_t>(c)];
      // An end of 0 means the colour does not occur in this band. For the others, columns past the
      // end are left out, as they would paint nothing.
      if (end == 0) continue;
      if (!first) out += '$';
      first = false;
      out += format("#%d", c);
      const std::uint8_t* col = bits.data() + static_cast<std::size_t>(c) * w;
      int x = 0;
      // Gaps before the end have mask 0 and are written as '?', which moves right without
      // painting.
      while (x < end) {
        int run = 1;
        while (x + run < end && col[x + run] == col[x]) ++run;
        put_run(out, static_cast<char>('?' + col[x]), run);
        x += run;
      }
    }
  }
  out += "\x1b\\";
  return out;
}

}  // namespace vx
