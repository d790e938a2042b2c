/*
 * Builds an indexed-colour frame from the emulated screen and a status line, then turns it into
 * RGB pixels of a requested size. compose_window_frame copies in what window_picture picks, and
 * window_frame_texts tests the same mode condition, so the text spans it lists belong to that same
 * picture. scale_frame is the only step that looks colours up in kPalette, and it uses the spans
 * only when shrinking. place_frame and frame_point are inverse in purpose: one positions the
 * scaled frame, the other maps a point back through that placement.
 */
#include "window_frame.h"

#include <algorithm>
#include <cstring>

namespace vx {

// The result refers either to screen.gfx or to `text`, so both must outlive its use. Graphics mode
// with a framebuffer of zero width falls through to the text screen.
const Raster& window_picture(const Screen& screen, Raster& text, bool cursor) {
  if (screen.mode == Screen::Mode::graphics && screen.gfx.width > 0) return screen.gfx;
  constexpr int kCellH = 16;
  constexpr std::uint8_t kGrey = 7, kBlack = 0;
  if (text.width != Screen::kCols * 8 || text.height != Screen::kRows * kCellH)
    text = Raster(Screen::kCols * 8, Screen::kRows * kCellH);
  for (int row = 0; row < Screen::kRows; ++row)
    for (int col = 0; col < Screen::kCols; ++col) {
      const unsigned char ch = screen.text[static_cast<std::size_t>(row * Screen::kCols + col)];
      draw_cell(text, col * 8, row * kCellH, ch == 0 ? ' ' : ch, kGrey, kBlack, kCellH);
    }
  // A cursor position outside the grid is skipped, which keeps the bar inside the raster. For row
  // 0 the bar takes pixel rows 14 and 15 of the 16-row cell.
  if (cursor && screen.col < Screen::kCols && screen.row < Screen::kRows)
    fill_bar(text, screen.col * 8, screen.row * kCellH + kCellH - 2, screen.col * 8 + 7,
             screen.row * kCellH + kCellH - 1, kGrey);
  return text;
}

void compose_window_frame(const Screen& screen, const std::string& status, bool cursor,
                          Raster& frame) {
  if (frame.width != kFrameWidth || frame.height != kFrameHeight)
    frame = Raster(kFrameWidth, kFrameHeight);
  // The frame is reused between calls and a text screen fills only rows 0 to 399, so without this
  // rows 400 to 479 would keep old pixels.
  frame.clear(0);
  Raster text;
  const Raster& pic = window_picture(screen, text, cursor);
  const int w = std::min(pic.width, kFrameWidth);
  // Capping at kStatusTop keeps a tall picture out of the status rows.
  const int h = std::min(pic.height, kStatusTop);
  // Copied row by row because the two rasters may differ in width, and so in stride.
  for (int y = 0; y < h; ++y)
    std::memcpy(
        frame.pixels.data() + static_cast<std::size_t>(y) * kFrameWidth,
        pic.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width),
        static_cast<std::size_t>(w));
  constexpr std::uint8_t kInk = 0, kPaper = 7;
  for (int col = 0; col < kStatusColumns; ++col) {
    const auto i = static_cast<std::size_t>(col);
    const unsigned char ch = i < status.size() ? static_cast<unsigned char>(status[i]) : ' ';
    draw_cell(frame, col * 8, kStatusTop, ch, kInk, kPaper, kStatusHeight);
  }
}

FramePlacement place_frame(int area_width, int area_height, int frame_width, int frame_height) {
  const PictureSize s = fit_within(frame_width, frame_height, area_width, area_height);
  // An odd remainder leaves the extra pixel on the right or at the bottom.
  return {(area_width - s.width) / 2, (area_height - s.height) / 2, s.width, s.height};
}

namespace {

// For smooth enlarging: along one axis, the frame pixels output pixel i
// covers, as the first one and the share (of 256) that the second gets (the
// first gets the rest; an output pixel never covers more than two when
// enlarging).
struct Tap {
  int first;
  int second_share;
};

// Needs src <= out, since a Tap can name no more than two frame pixels.
std::vector<Tap> taps(int src, int out) {
  std::vector<Tap> t(static_cast<std::size_t>(out));
  for (int i = 0; i < out; ++i) {
    // Output pixel i covers [i, i+1) * src / out in frame pixels.
    const long long start = static_cast<long long>(i) * src;  // in units of 1/out
    const long long end = start + src;
    const long long first = start / out;
    const long long boundary = (first + 1) * out;
    int share = 0;
    // Scaling 640 to 960, pixel 1 covers 640 to 1280 with the boundary at 960, so the share is 320
    // * 256 / 640 = 128. A nonzero share guarantees that first + 1 is a valid index.
    if (end > boundary && first + 1 < src) share = static_cast<int>((end - boundary) * 256 / src);
    t[static_cast<std::size_t>(i)] = {static_cast<int>(first), share};
  }
  return t;
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, int share_b) {
  const int share_a = 256 - share_b;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF),
              cb = static_cast<int>((b >> shift) & 0xFF);
    // Adding 128 rounds to nearest. The shares total 256, so a channel peaks at (255 * 256 + 128)
    // >> 8 = 255 and cannot spill into its neighbour.
    out |= static_cast<std::uint32_t>((ca * share_a + cb * share_b + 128) >> 8) << shift;
  }
  return out;
}

}  // namespace

TextSpans window_frame_texts(const Screen& screen, const std::string& status) {
  TextSpans texts;
  if (screen.mode == Screen::Mode::graphics && screen.gfx.width > 0) {
    for (const TextSpan& t : visible_spans(screen.gfx, screen.texts))
      if (t.y + t.height() <= kStatusTop) texts.push_back(t);
  } else {
    for (int row = 0; row < Screen::kRows; ++row) {
      std::string line;
      for (int col = 0; col < Screen::kCols; ++col) {
        const unsigned char ch = screen.text[static_cast<std::size_t>(row * Screen::kCols + col)];
        line += ch == 0 ? ' ' : static_cast<char>(ch);
      }
      if (line.find_first_not_of(' ') != std::string::npos)
        texts.push_back({0, row * 16, line, 7, 1, 16, 0});
    }
  }
  texts.push_back({0, kStatusTop, status, 0, 1, kStatusHeight, 7});
  return texts;
}

void scale_frame(const Raster& frame, int width, int height, std::vector<std::uint32_t>& out,
                 const TextSpans& texts) {
  // Negative sizes are raised to 0 before the cast, which would otherwise make them huge.
  out.assign(
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)),
      0);
  if (frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  // Both axes need the same factor: 1280 x 992 gives k = 2, while 640 x 992 goes on to the smooth
  // path.
  if (width % frame.width == 0 && height % frame.height == 0 &&
      width / frame.width == height / frame.height) {
    const int k = width / frame.width;
    for (int y = 0; y < frame.height; ++y) {
      std::uint32_t* row = out.data() + static_cast<std::size_t>(y * k) * w;
      for (int x = 0; x < frame.width; ++x) std::fill_n(row + x * k, k, kPalette[frame.at(x, y)]);
      for (int dy = 1; dy < k; ++dy) std::copy_n(row, w, row + static_cast<std::size_t>(dy) * w);
    }
    return;
  }
  // One smaller axis is enough to come here, so taps below only ever enlarges.
  if (width < frame.width || height < frame.height) {
    const Raster small = fit_picture_with_text(frame, texts, width, height);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kPalette[small.pixels[i] & 15];
    return;
  }
  const std::vector<Tap> across = taps(frame.width, width);
  const std::vector<Tap> down = taps(frame.height, height);
  std::vector<std::uint32_t> upper(w), lower(w);
  auto scale_row = [&](int y, std::vector<std::uint32_t>& row) {
    for (int x = 0; x < width; ++x) {
      const Tap t = across[static_cast<std::size_t>(x)];
      const std::uint32_t a = kPalette[frame.at(t.first, y)];
      row[static_cast<std::size_t>(x)] =
          t.second_share == 0 ? a : mix(a, kPalette[frame.at(t.first + 1, y)], t.second_share);
    }
  };
  // Frame rows now held in `upper` and `lower`, -1 for none. Moving down one frame row swaps the
  // buffers, so no frame row is scaled twice.
  int upper_y = -1, lower_y = -1;
  for (int y = 0; y < height; ++y) {
    const Tap t = down[static_cast<std::size_t>(y)];
    if (upper_y != t.first) {
      if (lower_y == t.first) {
        std::swap(upper, lower);
        std::swap(upper_y, lower_y);
      } else {
        scale_row(t.first, upper);
        upper_y = t.first;
      }
    }
    std::uint32_t* dst = out.data() + static_cast<std::size_t>(y) * w;
    if (t.second_share == 0) {
      std::copy(upper.begin(), upper.end(), dst);
      continue;
    }
    if (lower_y != t.first + 1) {
      scale_row(t.first + 1, lower);
      lower_y = t.first + 1;
    }
    for (std::size_t x = 0; x < w; ++x) dst[x] = mix(upper[x], lower[x], t.second_share);
  }
}

std::optional<ScreenPoint> frame_point(const FramePlacement& p, int x, int y, int frame_width,
                                       int frame_height) {
  if (p.width <= 0 || p.height <= 0 || x < p.x || y < p.y || x >= p.x + p.width ||
      y >= p.y + p.height)
    return std::nullopt;
  // Widened before multiplying to avoid overflow. With p.x = 80 and p.width = 1280, x = 83 gives 3
  // * 640 / 1280 = 1.
  return ScreenPoint{static_cast<int>(static_cast<long long>(x - p.x) * frame_width / p.width),
                     static_cast<int>(static_cast<long long>(y - p.y) * frame_height / p.height)};
}

}  // namespace vx
