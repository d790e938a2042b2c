/*
 * Turns a raster into terminal escape sequences, two pixel rows to one row of character cells.
 * Palette colours are mapped to the terminal's order and then to SGR numbers. The encoder
 * remembers the colours in force and writes a code only on a change.
 */
#include "text_picture.h"

#include <array>

#include "text.h"

namespace vx {

namespace {

// The PC's colour order (blue before red) against the terminal's (red first).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kUpperHalf = "\xe2\x96\x80";  // U+2580

int foreground_code(int ansi) {
  return ansi < 8 ? 30 + ansi : 90 + ansi - 8;
}
int background_code(int ansi) {
  return ansi < 8 ? 40 + ansi : 100 + ansi - 8;
}

}  // namespace

int ansi_colour(std::uint8_t pc_colour) {
  const int c = pc_colour & 15;
  // The low three bits go through the table and the brightness bit is kept: 12 gives 1 + 8 = 9,
  // whose foreground code is 91.
  return kAnsiOfPc[static_cast<std::size_t>(c & 7)] + (c & 8);
}

int text_foreground_code(std::uint8_t pc_colour) {
  return foreground_code(ansi_colour(pc_colour));
}

int text_background_code(std::uint8_t pc_colour) {
  return background_code(ansi_colour(pc_colour));
}

std::string encode_text_picture(const Raster& r, int top, int left) {
  std::string out;
  out.reserve(static_cast<std::size_t>(r.width * (r.height / 2 + 1)) * 8);
  for (int y = 0; y < r.height; y += 2) {
    out += format("\x1b[%d;%dH", top + y / 2, left);
    int fg = -1, bg = -1;  // as set in this row; -1 not yet
    for (int x = 0; x < r.width; ++x) {
      const int upper = ansi_colour(r.at(x, y));
      const int lower = ansi_colour(r.at(x, y + 1));
      if (upper == lower) {
        // A space shows only background, so fg stays as it was and may still serve a later cell.
        if (bg != lower) {
          out += format("\x1b[%dm", background_code(lower));
          bg = lower;
        }
        out += ' ';
        continue;
      }
      if (fg != upper && bg != lower) {
        out += format("\x1b[%d;%dm", foreground_code(upper), background_code(lower));
      } else if (fg != upper) {
        out += format("\x1b[%dm", foreground_code(upper));
      } else if (bg != lower) {
        out += format("\x1b[%dm", background_code(lower));
      }
      fg = upper;
      bg = lower;
      out += kUpperHalf;
    }
    // The reset comes before the erase because many terminals clear with the current background.
    // It is also why fg and bg start at -1 on each row.
    out += "\x1b[0m\x1b[K";
  }
  return out;
}

}  // namespace vx
