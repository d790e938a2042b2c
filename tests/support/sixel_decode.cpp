/*
 * Decodes one sixel image by walking its bytes from the q to the closing escape. Raster attributes
 * size the picture, # defines or selects a colour register, and the data bytes go through paint,
 * which moves x along the current band of six rows. The first fault sets error and returns with ok
 * still false, keeping the pixels painted so far.
 */
#include "support/sixel_decode.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace vxtest {

namespace {

// Moves i past the digits; with none there it gives 0 and leaves i alone.
int number(std::string_view s, std::size_t& i) {
  int v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
    v = v * 10 + (s[i++] - '0');
  return v;
}

}  // namespace

SixelImage decode_sixel(std::string_view text) {
  SixelImage img;
  const std::size_t start = text.find("\x1bP");
  if (start == std::string_view::npos) {
    img.error = "no device control string";
    return img;
  }
  const std::size_t q = text.find('q', start);
  const std::size_t end = text.find("\x1b\\", start);
  if (q == std::string_view::npos || end == std::string_view::npos || q > end) {
    img.error = "unterminated image";
    return img;
  }
  const std::string_view s = text.substr(q + 1, end - q - 1);
  std::array<int, 256> reg_colour{};
  // -1 marks a register not yet defined; selecting it is no error until a pixel is painted with
  // it.
  reg_colour.fill(-1);
  int colour = -1;
  int x = 0, band = 0;
  std::size_t i = 0;
  auto paint = [&](char ch, int count) {
    // Each byte less '?' holds six pixels, lowest bit on top: 'A' gives 2, which sets only the
    // second row of the band. Clear bits leave the raster as it was, so colours can be laid over
    // one another.
    const int v = ch - '?';
    for (int n = 0; n < count; ++n, ++x)
      for (int b = 0; b < 6; ++b)
        if ((v >> b) & 1) {
          if (colour < 0 || !img.raster.inside(x, band * 6 + b)) {
            img.error = "pixel outside the image or without a colour";
            return false;
          }
          img.raster.set(x, band * 6 + b, static_cast<std::uint8_t>(colour));
        }
    return true;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      int p[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        p[k] = number(s, i);
        if (k < 3 && i < s.size() && s[i] == ';') ++i;
      }
      img.raster = vx::Raster(p[2], p[3]);
    } else if (c == '#') {
      ++i;
      const int r = number(s, i);
      if (i < s.size() && s[i] == ';') {
        int p[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
          ++i;
          p[k] = number(s, i);
          // A definition cut short leaves the remaining numbers at 0.
          if (k < 3 && (i >= s.size() || s[i] != ';')) break;
        }
        int found = -1;
        for (int pc = 0; pc < 16; ++pc) {
          const std::uint32_t rgb = vx::kPalette[static_cast<std::size_t>(pc)];
          // Sixel colours are in percent, so palette bytes are rounded to the nearest: 170 gives
          // 17127 / 255 = 67.
          auto pct = [](std::uint32_t ch) { return static_cast<int>((ch * 100 + 127) / 255); };
          if (p[0] == 2 && p[1] == pct(rgb >> 16) && p[2] == pct((rgb >> 8) & 0xFF) &&
              p[3] == pct(rgb & 0xFF))
            found = pc;
        }
        if (found < 0 || r > 255) {
          img.error = "colour register not of the palette";
          return img;
        }
        reg_colour[static_cast<std::size_t>(r)] = found;
        ++img.registers;
      }
      // A definition also selects its register.
      colour = r <= 255 ? reg_colour[static_cast<std::size_t>(r)] : -1;
    } else if (c == '!') {
      ++i;
      const int count = number(s, i);
      if (i >= s.size() || s[i] < '?' || s[i] > '~') {
        img.error = "repeat without a sixel";
        return img;
      }
      if (!paint(s[i++], count)) return img;
    } else if (c == '$') {
      ++i;
      // Back to the left edge of the same band, for the next colour.
      x = 0;
    } else if (c == '-') {
      ++i;
      x = 0;
      ++band;
    } else if (c >= '?' && c <= '~') {
      if (!paint(s[i++], 1)) return img;
    } else {
      img.error = std::string("unexpected byte ") + std::to_string(static_cast<unsigned char>(c));
      return img;
    }
  }
  img.ok = true;
  return img;
}

}  // namespace vxtest
