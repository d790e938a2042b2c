// Reading back the PNG snapshots and pictures the programs write, to compare
// them with the raster they were made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace vxtest {

// A PNG of any colour type as 0xRRGGBB pixels, row-major.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// False when the file cannot be read as a PNG.
bool read_png(const std::string& path, RgbImage& out);

// The raster of an RGB image whose colours are all of the standard palette;
// false when one is not.
bool to_raster(const RgbImage& img, vx::Raster& out);

}  // namespace vxtest
