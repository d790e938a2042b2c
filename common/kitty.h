// Pictures for terminals that speak the kitty graphics protocol (kitty,
// WezTerm, Ghostty, Konsole): the raster sent as plain 24-bit RGB, base64
// encoded, in chunks the terminal puts together, and shown at the cursor.
#pragma once

#include <string>
#include <string_view>

#include "raster.h"

namespace vx {

// The standard base64 alphabet, with padding.
std::string base64(std::string_view bytes);

// Payload characters per chunk (a multiple of 4, as the protocol wants).
inline constexpr std::size_t kKittyChunk = 4096;

// The raster as kitty graphics commands: the first chunk transmits and shows
// it (a=T, f=24, s and v its size, c and r the cells it fills so the terminal
// scales it there, C=1 so the cursor stays where it is, q=2 so the terminal
// sends no answer that could be read as keys); every chunk but the last has
// m=1. Each command is ESC _ G keys ; payload ESC backslash.
std::string encode_kitty(const Raster& r, int columns, int rows);

// Takes every picture this program showed off the screen and out of the
// terminal's memory.
inline constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace vx
