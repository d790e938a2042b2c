/*
 * Decodes a PNG into packed RGB pixels with libpng's simplified API, and maps such an image back
 * to palette indices for comparison with a raster.
 */
#include "support/png_read.h"

#include <png.h>

namespace vxtest {

bool read_png(const std::string& path, RgbImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set between the two read calls, this makes libpng convert to three bytes a pixel, the layout
  // unpacked below.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  // The bytes 255, 128, 0 become 0xFF8000.
  for (std::size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = (static_cast<std::uint32_t>(rgb[3 * i]) << 16) |
                    (static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
  return true;
}

bool to_raster(const RgbImage& img, vx::Raster& out) {
  out = vx::Raster(img.width, img.height);
  for (std::size_t i = 0; i < img.pixels.size(); ++i) {
    int index = -1;
    for (int c = 0; c < 16; ++c)
      if (vx::kPalette[static_cast<std::size_t>(c)] == img.pixels[i]) index = c;
    // On false, `out` already has its new size and the pixels converted so far.
    if (index < 0) return false;
    out.pixels[i] = static_cast<std::uint8_t>(index);
  }
  return true;
}

}  // namespace vxtest
