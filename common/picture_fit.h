// Fitting the 16-colour framebuffer to whatever space a display has: the size
// that keeps the picture's shape, and the picture scaled to it.
//
// Scaling is nearest-neighbour, except that where several source pixels fall on
// one output pixel the output takes the one that draws most: any drawn colour
// wins over the black background, and brighter colours win over darker ones.
// So a one-pixel trace, cursor or grid line survives any shrink.
#pragma once

#include <cstdint>

#include "raster.h"

namespace vx {

struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The largest size, in output pixels, at which a src_width x src_height
// picture fits a box of box_width x box_height output pixels with its shape
// kept, where one output pixel is pixel_width x pixel_height on the screen
// (a half-block cell of a terminal is taller than wide, say). At least 1 x 1
// when the box has room for anything, 0 x 0 when it has none.
PictureSize fit_within(int src_width, int src_height, int box_width, int box_height,
                       int pixel_width = 1, int pixel_height = 1);

// How strongly a palette colour shows against the background: black 0,
// white 15. Where pixels are merged the strongest is kept.
int colour_strength(std::uint8_t colour);

// The picture scaled to width x height (see above).
Raster fit_picture(const Raster& src, int width, int height);

}  // namespace vx
