// PNG pictures of the graphics screen: snapshots for the operator and for
// tests, in the standard 16-colour palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace vx {

// Writes the raster as an 8-bit palette PNG. False when the file cannot be
// written.
bool write_png(const Raster& r, const std::string& path);

// The PNG encoding of the raster, in memory.
std::vector<std::uint8_t> encode_png(const Raster& r);

// Reads a PNG of any colour type as 0xRRGGBB pixels, row-major.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
bool read_png(const std::string& path, RgbImage& out);

// The raster of an RGB image whose colours are all of the standard palette;
// false when one is not.
bool to_raster(const RgbImage& img, Raster& out);

}  // namespace vx
