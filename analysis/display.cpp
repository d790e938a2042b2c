// The ionogram picture: echoes as single pixels over frequency (x, 128 columns
// to the octave from 1 MHz at the frame's left edge) and virtual height (y, 56
// pixels to 100 km from the bottom edge), a frame with both axes, and a title
// with the station, date and time. The scaling draws its cursors over it with
// the same geometry.
#include <cstdint>
#include <span>
#include <string>

#include "dayfile.h"
#include "echo_cells.h"
#include "file.h"
#include "graphics.h"
#include "platform/console.h"
#include "text.h"
#include "varnox.h"

namespace varnox {
namespace {

constexpr int kFrameLeft = 40;    // left edge of the frame: frequency column 1
constexpr int kFrameRight = 616;  // right edge of the frame

constexpr int kEchoColour = 9;   // light blue
constexpr int kFrameColour = 7;  // light grey

const char* const kFrequencyLabels[8] = {"1.4", "2.0", "2.8",  "4.0",
                                         "5.6", "8.0", "11.3", "16 MHz."};
const char* const kHeightLabels[8] = {"100", "200", "300", "400", "500", "600", "700", "km."};

// The rows of the picture for an ionogram of this column height: 7 pixels to a
// slot, or 14 for a short column (below 38 bytes).
struct Plot {
  int slots_per_column, slot_pixels;
  int bottom, top;
  int column_top;  // where a column's echoes end and the next column begins
};

Plot plot_of(const Ionogram& d) {
  Plot p{};
  p.slots_per_column = d.column_bytes;
  p.slot_pixels = d.column_bytes < 38 ? 14 : 7;
  p.bottom = vx::getmaxy() - 1;
  p.top = p.bottom - p.slots_per_column * p.slot_pixels;
  p.column_top = p.top + 3;
  return p;
}

// Draws the echoes in one pass over the coded data, each cell a pixel at the
// foot of its place (vx::place_echo_cells, which the autoscaler's grid reads
// too).
void draw_echoes(const Varnox& v, const Ionogram& d) {
  const Plot p = plot_of(d);
  // A column of no height has nowhere to put an echo (and the column walk
  // would never end): such an ionogram shows its frame and title only.
  if (p.slots_per_column <= 0 || !d.echoes) return;
  vx::place_echo_cells(std::span<const std::uint8_t>(d.echoes.get(), d.echo_bytes), d.first_column,
                       d.column_bytes, v.display_offset, [&](long column, long row, int) {
                         vx::putpixel(static_cast<int>(kFrameLeft + column),
                                      static_cast<int>(p.bottom - row), kEchoColour);
                       });
}

// The frame, both axes and the title with the station, date and time.
void draw_frame(const Varnox& v, const Ionogram& d) {
  const Plot p = plot_of(d);
  vx::setcolor(kFrameColour);
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 1);
  vx::rectangle(kFrameLeft, p.top, kFrameRight, p.bottom);

  // Frequency axis: 64 pixels to half an octave.
  for (int k = 1; k <= 8; ++k) {
    const int x = kFrameLeft + 64 * k;
    vx::outtextxy(x - 11, p.bottom - 25, kFrequencyLabels[k - 1]);
    vx::line(x, p.bottom, x, p.bottom - 15);
    vx::line(x, p.top, x, p.top + 7);
  }

  // Height axis: 56 pixels to 100 km, as far up as the frame goes.
  int k = 1;
  int y = p.bottom - 56;
  for (; y > p.column_top && k <= 8; ++k, y -= 56) {
    vx::outtextxy(kFrameLeft - 25, y - 3, kHeightLabels[k - 1]);
    vx::line(kFrameLeft, y, kFrameLeft + 7, y);
    vx::line(kFrameRight, y, kFrameRight - 7, y);
  }
  vx::outtextxy(kFrameLeft - 25, y + 30, kHeightLabels[7]);

  const std::string title =
      vx::format("%s %02d/%02d/%02d at %02d:%02d.%01d", v.station_name.c_str(), d.day, d.month,
                 d.year - 1900, d.hour, d.minute, d.second / 6);
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 2);
  vx::outtextxy(kFrameLeft, 9, title.c_str());
}

}  // namespace

bool start_graphics() {
  int graphdriver = vx::DETECT, graphmode = 0;
  int errorcode = vx::registerbgidriver(vx::EGAVGA_driver);
  if (errorcode >= 0) {
    vx::initgraph(&graphdriver, &graphmode, "");
    errorcode = vx::graphresult();
  }
  if (errorcode != vx::grOk) {
    vx::print("Graphics error: %s\n", vx::grapherrormsg(errorcode));
    vx::print("Press any key to halt:");
    vx::getch();
    return false;
  }
  vx::setactivepage(0);
  vx::setvisualpage(0);
  return true;
}

Outcome display(Varnox& v, const Ionogram& ionogram) {
  const Ionogram& d = ionogram;
  const bool same = d.minute == v.shown_minute && d.hour == v.shown_hour && d.day == v.shown_day &&
                    v.display_offset == v.shown_offset && v.screen == Screen::picture;
  v.shown_minute = d.minute;
  v.shown_hour = d.hour;
  v.shown_day = d.day;
  v.shown_offset = v.display_offset;
  v.drawn = !same;
  if (same) return Outcome::done;  // that picture is on the screen already

  if (v.screen == Screen::not_started) {
    if (!start_graphics()) return Outcome::no_graphics;
  } else if (v.screen == Screen::text) {
    vx::setgraphmode(vx::getgraphmode());
  } else {
    vx::cleardevice();
  }
  v.screen = Screen::picture;
  while (vx::kbhit()) vx::getch();  // keys typed ahead must not step on blindly

  draw_echoes(v, d);
  draw_frame(v, d);
  return Outcome::done;
}

}  // namespace varnox
