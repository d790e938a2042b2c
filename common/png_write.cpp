/*
 * Encodes a raster with libpng into a byte vector and, when a file is wanted, writes that finished
 * vector out. libpng hands its output to append_bytes, which finds the vector through the io
 * pointer that encode_png registers. An empty vector is the failure signal between the two public
 * functions, so write_png creates no file when the encoding failed.
 */
#include "png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "file.h"

namespace vx {
namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t len) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + len);
}

// Bytes go straight into the vector, so there is nothing to flush.
void no_flush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encode_png(const Raster& r) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero and leads
  // into the cleanup. It has to be set before the calls below, since they can fail that way.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, append_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(r.width), static_cast<png_uint_32>(r.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Each 0xRRGGBB entry is split into its three bytes: 0xAA5500 gives red 170, green 85, blue 0.
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>((kPalette[static_cast<std::size_t>(i)] >> 16) & 0xFF);
    palette[i].green = static_cast<png_byte>((kPalette[static_cast<std::size_t>(i)] >> 8) & 0xFF);
    palette[i].blue = static_cast<png_byte>(kPalette[static_cast<std::size_t>(i)] & 0xFF);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < r.height; ++y)
    png_write_row(png,
                  const_cast<png_bytep>(r.pixels.data() + static_cast<std::size_t>(y * r.width)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool write_png(const Raster& r, const std::string& path) {
  const std::vector<std::uint8_t> bytes = encode_png(r);
  if (bytes.empty()) return false;
  File f = File::create(path);
  return f.is_open() && f.write_all(bytes.data(), bytes.size()) && f.close();
}

}  // namespace vx
