#include "picture_fit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace vx {

namespace {

// The palette by how much each colour stands out on black (roughly its
// brightness), as ranks 0..15.
constexpr std::array<std::uint8_t, 16> kStrength = {
    0,   // black
    1,   // blue
    5,   // green
    7,   // cyan
    2,   // red
    3,   // magenta
    6,   // brown
    10,  // light grey
    4,   // dark grey
    8,   // light blue
    12,  // light green
    13,  // light cyan
    9,   // light red
    11,  // light magenta
    14,  // yellow
    15,  // white
};

// For each output index along one axis, the first source index and one past
// the last that it covers: at least one source pixel each, and every source
// pixel in some span.
struct Span {
  int first, end;
};

std::vector<Span> spans(int src, int out) {
  std::vector<Span> s(static_cast<std::size_t>(std::max(out, 0)));
  for (int i = 0; i < out; ++i) {
    const int first = static_cast<int>(static_cast<long long>(i) * src / out);
    const int end = static_cast<int>(static_cast<long long>(i + 1) * src / out);
    s[static_cast<std::size_t>(i)] = {first, std::max(end, first + 1)};
  }
  return s;
}

}  // namespace

int colour_strength(std::uint8_t colour) {
  return kStrength[colour & 15];
}

PictureSize fit_within(int src_width, int src_height, int box_width, int box_height,
                       int pixel_width, int pixel_height) {
  if (src_width <= 0 || src_height <= 0 || box_width <= 0 || box_height <= 0 || pixel_width <= 0 ||
      pixel_height <= 0)
    return {};
  // On the screen the picture is w * pixel_width wide and h * pixel_height
  // high; its shape is kept when w * pixel_width * src_height equals
  // h * pixel_height * src_width.
  const long long sw = src_width, sh = src_height, pw = pixel_width, ph = pixel_height;
  // Try the full width first, then the full height.
  long long w = box_width;
  long long h = (w * pw * sh + (ph * sw) / 2) / (ph * sw);
  if (h > box_height) {
    h = box_height;
    w = (h * ph * sw + (pw * sh) / 2) / (pw * sh);
    w = std::min<long long>(w, box_width);
  }
  return {static_cast<int>(std::max<long long>(w, 1)), static_cast<int>(std::max<long long>(h, 1))};
}

Raster fit_picture(const Raster& src, int width, int height) {
  Raster out(std::max(width, 0), std::max(height, 0));
  if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0) return out;
  const std::vector<Span> columns = spans(src.width, width);
  const std::vector<Span> rows = spans(src.height, height);
  const auto src_w = static_cast<std::size_t>(src.width);

  for (int oy = 0; oy < height; ++oy) {
    const Span r = rows[static_cast<std::size_t>(oy)];
    std::uint8_t* dst =
        out.pixels.data() + static_cast<std::size_t>(oy) * static_cast<std::size_t>(width);
    for (int ox = 0; ox < width; ++ox) {
      const Span c = columns[static_cast<std::size_t>(ox)];
      std::uint8_t keep =
          src.pixels[static_cast<std::size_t>(r.first) * src_w + static_cast<std::size_t>(c.first)];
      int keep_strength = kStrength[keep & 15];
      for (int sy = r.first; sy < r.end && keep_strength < 15; ++sy) {
        const std::uint8_t* line = src.pixels.data() + static_cast<std::size_t>(sy) * src_w;
        for (int sx = c.first; sx < c.end; ++sx) {
          const std::uint8_t p = line[sx];
          if (kStrength[p & 15] > keep_strength) {
            keep = p;
            keep_strength = kStrength[p & 15];
          }
        }
      }
      dst[ox] = keep & 15;
    }
  }
  return out;
}

}  // namespace vx
