// PNG pictures of the graphics screen: snapshots for the operator and for
// tests, in the standard 16-colour palette. (Tests read them back with
// tests/support/png_read.h.)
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

}  // namespace vx
