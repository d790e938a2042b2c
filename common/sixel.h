// Pictures for terminals that draw sixel graphics: the graphics screen turned
// into one sixel image, so the operator can see an ionogram in a terminal.
#pragma once

#include <string>

#include "raster.h"

namespace vx {

// The raster as a complete sixel image: the device control string with square
// pixels and the raster size, a colour register for each palette colour the
// picture uses (register n is palette colour n, in percent of full intensity),
// then bands of six pixel rows, one pass per colour present in the band, runs of
// four or more equal columns written with the repeat introducer, and the string
// terminator. Every pixel is painted, black included, so the image covers
// whatever the terminal showed there before.
std::string encode_sixel(const Raster& r);

}  // namespace vx
