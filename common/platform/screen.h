// The screen the programs draw on, kept in memory: the PC's 80 x 25 text screen
// and the graphics framebuffer, with the text cursor of each.
#pragma once

#include <array>
#include <cstdint>

#include "raster.h"
#include "text_spans.h"

namespace vx {

struct Screen {
  enum class Mode { text, graphics };
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  Mode mode = Mode::text;

  // Text screen: characters, row-major.
  std::array<std::uint8_t, kCols * kRows> text{};
  int col = 0, row = 0;

  // Graphics screen (empty until the graphics start) and the text cursor on it:
  // text written while the picture is shown is drawn into it in cells of 8
  // pixels by cell_height (16 at 480 lines, 14 at 350).
  Raster gfx;
  int graphics_col = 0, graphics_row = 0;
  // Where text was drawn on it (outtextxy, and text written while it is
  // shown), for a display that shrinks the picture (see text_spans.h).
  TextSpans texts;
  int cell_height = 16;

  // Drawing settings of the graphics screen (see graphics.h).
  struct Settings {
    std::uint8_t colour = 15;
    bool exclusive_or = false;
    std::uint16_t line_pattern = 0xFFFF;
    std::uint8_t fill_colour = 15;
    int fill_pattern = 1;
    int text_size = 1;
    int current_x = 0, current_y = 0;  // current position of moveto and linerel
  } settings;
  bool graphics_started = false;  // initgraph done and not closed
  int graph_mode = 0;

  // Grows on every change, so a backend can tell whether to redraw.
  std::uint64_t version = 0;

  int text_rows_graphics() const { return cell_height > 0 ? gfx.height / cell_height : 0; }
};

}  // namespace vx
