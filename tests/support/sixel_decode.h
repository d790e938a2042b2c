// Reads a sixel image back into palette indices, for tests of what was sent to
// a terminal: the colour registers are checked against the standard palette and
// each register's pixels come out as that palette colour.
#pragma once

#include <string>
#include <string_view>

#include "raster.h"

namespace vxtest {

struct SixelImage {
  bool ok = false;
  std::string error;
  vx::Raster raster;  // sized by the raster attributes
  int registers = 0;  // colour registers defined
};

// Decodes the first sixel image in `text` (from its ESC P to its ESC \).
SixelImage decode_sixel(std::string_view text);

}  // namespace vxtest
