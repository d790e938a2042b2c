// What the window shows, without the window: one frame of 640 x 496 pixels
// for every screen of the programs (the graphics screen, or the 80 x 25 text
// screen, at the top, and the status line in the bottom 16 rows), and that
// frame scaled to the largest size the window has room for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_fit.h"
#include "platform/backend.h"
#include "platform/screen.h"
#include "raster.h"
#include "text_spans.h"

namespace vx {

inline constexpr int kFrameWidth = 640;
inline constexpr int kStatusTop = 480;
inline constexpr int kStatusHeight = 16;
inline constexpr int kFrameHeight = kStatusTop + kStatusHeight;
// The status strip's width in characters of 8 pixels: the line is fitted to it.
inline constexpr int kStatusColumns = kFrameWidth / 8;

// The text screen as the window shows it: 80 x 25 cells of 8 x 16 pixels,
// light grey on black, drawn into `text` (with the cursor as an underline when
// `cursor`); in graphics mode the graphics framebuffer itself.
const Raster& window_picture(const Screen& screen, Raster& text, bool cursor);

// The frame: the screen's picture from the top left corner, black below it,
// and `status` (cut or padded to kStatusColumns characters) black on light grey in the
// status rows.
void compose_window_frame(const Screen& screen, const std::string& status, bool cursor,
                          Raster& frame);

// Where the frame goes in a drawing area of area_width x area_height pixels:
// as large as fits with its shape kept, centred.
struct FramePlacement {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const FramePlacement&, const FramePlacement&) = default;
};
FramePlacement place_frame(int area_width, int area_height, int frame_width = kFrameWidth,
                           int frame_height = kFrameHeight);

// The frame scaled to width x height, as 0xRRGGBB pixels row by row: by
// repeating each pixel when the size is a whole multiple; by the fitter (the
// strongest colour of the merged pixels) when it is smaller; otherwise
// smoothly, each output pixel the mean of the frame pixels it covers, weighted
// by how much of it each covers, so that no line is lost and none jumps in
// width.
//
// Where it is smaller, the frame's texts (window_frame_texts) are drawn again
// whole instead of shrunk with it (see fit_picture_with_text), so that no
// digit turns into another in a small window.
void scale_frame(const Raster& frame, int width, int height, std::vector<std::uint32_t>& out,
                 const TextSpans& texts = {});

// The text on the frame: what stands on the graphics screen (visible_spans),
// or the rows of the text screen, and the status strip.
TextSpans window_frame_texts(const Screen& screen, const std::string& status);

// The frame pixel under the point (x, y) of the drawing area; nullopt outside
// the frame.
std::optional<ScreenPoint> frame_point(const FramePlacement& placement, int x, int y,
                                       int frame_width = kFrameWidth,
                                       int frame_height = kFrameHeight);

}  // namespace vx
