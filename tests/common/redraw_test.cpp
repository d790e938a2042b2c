// The one rule by which the terminal and the window send a frame again.
#include "platform/redraw.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The mode and the raster are fixed, so two of these pictures differ by version alone. A case that
// changes only the argument therefore shows that a new version is enough to make a frame stale.
vx::Screen picture(std::uint64_t version) {
  vx::Screen s;
  s.mode = vx::Screen::Mode::graphics;
  s.gfx = vx::Raster(640, 480);
  s.version = version;
  return s;
}

// One field with nothing else set, so the text is all that can differ between two status lines.
vx::StatusLine saying(const std::string& text) {
  vx::StatusLine s;
  s.fields = {{text, "", 0, 0}};
  return s;
}

TEST(Redraw, AFrameIsSentAgainWhenWhatItIsMadeFromDiffers) {
  const vx::FrameRoom room{80, 24, 10, 20};
  const vx::FrameSource shown = vx::frame_source(picture(7), saying("#5"), room);
  vx::Screen text = picture(7);
  // The copy keeps the raster and version 7. Only the mode tells it from the frame on show.
  text.mode = vx::Screen::Mode::text;
  struct Case {
    const char* what;
    std::optional<vx::FrameSource> shown;
    vx::FrameSource now;
    bool stale;
  };
  for (const Case& c : {
           // An empty optional stands for no frame sent so far, which is stale whatever the new
           // frame holds.
           Case{"nothing on show yet", std::nullopt, shown, true},
           Case{"the same", shown, vx::frame_source(picture(7), saying("#5"), room), false},
           Case{"the picture changed", shown, vx::frame_source(picture(8), saying("#5"), room),
                true},
           Case{"the status line changed", shown,
                vx::frame_source(picture(7), saying("#5 | save"), room), true},
           Case{"the text screen instead", shown, vx::frame_source(text, saying("#5"), room), true},
           Case{"a resized terminal", shown,
                vx::frame_source(picture(7), saying("#5"), {100, 24, 10, 20}), true},
           Case{"another font", shown, vx::frame_source(picture(7), saying("#5"), {80, 24, 8, 16}),
                true},
       })
    EXPECT_EQ(vx::frame_is_stale(c.shown, c.now), c.stale) << c.what;
}

TEST(Redraw, AGraphicsScreenWithoutAPictureIsTheTextScreen) {
  vx::Screen s;
  s.mode = vx::Screen::Mode::graphics;  // initgraph not done yet: no raster
  // Mode graphics is not enough: without a raster the source must fall back to text.
  EXPECT_FALSE(vx::frame_source(s, {}).graphics);
  EXPECT_TRUE(vx::frame_source(picture(1), {}).graphics);
}

}  // namespace
