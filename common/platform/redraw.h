// When a backend sends its frame again: the one rule of the terminal and the
// window. A frame is made from the screen (which of the two screens, and its
// version, which grows on every change), the status line, and the room it is
// fitted to; it is sent again exactly when one of them differs from what the
// frame on show was made from, or when none is on show.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/screen.h"
#include "status_line.h"

namespace vx {

// The room a frame is fitted to, in the device's own units (the terminal's
// cells and their pixels); all 0 for a frame that does not depend on it (the
// window's, which is scaled to the window afterwards).
struct FrameRoom {
  int columns = 0, rows = 0, cell_width = 0, cell_height = 0;
  friend bool operator==(const FrameRoom&, const FrameRoom&) = default;
};

struct FrameSource {
  bool graphics = false;      // the graphics screen (else the text screen)
  std::uint64_t version = 0;  // Screen::version
  StatusLine status;
  FrameRoom room;
  friend bool operator==(const FrameSource&, const FrameSource&) = default;
};

// What a frame of this screen would be made from now.
FrameSource frame_source(const Screen& screen, const StatusLine& status, FrameRoom room = {});

// Whether the frame must be sent (again): nothing is on show, or what is on
// show was made from something else.
bool frame_is_stale(const std::optional<FrameSource>& shown, const FrameSource& now);

}  // namespace vx
