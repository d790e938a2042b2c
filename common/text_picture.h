// Pictures for terminals that draw no images at all (tmux without
// passthrough, the Linux console, plain terminals): the graphics screen in
// character cells, each an upper half block whose top half is one picture
// pixel (the foreground colour) and whose bottom half the pixel below it (the
// background colour), in the terminal's 16 colours.
#pragma once

#include <cstdint>
#include <string>

#include "raster.h"

namespace vx {

// The terminal's colour number (0..15, the ANSI order: black, red, green,
// yellow, blue, magenta, cyan, white, then their bright forms) that shows a
// palette colour of the PC (blue 1, green 2, cyan 3, red 4, ...).
int ansi_colour(std::uint8_t pc_colour);

// The SGR codes that set a palette colour of the PC as the text's colour and
// as its background.
int text_foreground_code(std::uint8_t pc_colour);
int text_background_code(std::uint8_t pc_colour);

// The raster, already fitted so that it is at most `columns` wide, as cells
// from row `top` (1-based) and column `left` of the screen: each row of
// cells starts with a cursor position, colours are set only where they change
// (a cell of one colour is a space on that background), and each row ends
// with the colours reset and the rest of the line cleared. A raster of odd
// height has a black bottom half on its last row.
std::string encode_text_picture(const Raster& r, int top, int left);

}  // namespace vx
