/*
 * Captures a frame's inputs by value so a later frame's can be compared with them.
 */
#include "platform/redraw.h"

namespace vx {

FrameSource frame_source(const Screen& screen, const StatusLine& status, FrameRoom room) {
  // Graphics mode with a zero-width picture counts as text.
  return {screen.mode == Screen::Mode::graphics && screen.gfx.width > 0, screen.version, status,
          room};
}

bool frame_is_stale(const std::optional<FrameSource>& shown, const FrameSource& now) {
  return !shown || *shown != now;
}

}  // namespace vx
