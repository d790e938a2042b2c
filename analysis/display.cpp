// The ionogram picture: echoes as single pixels over frequency (x, 128 columns
// to the octave from 1 MHz at the frame's left edge) and virtual height (y, 56
// pixels to 100 km from the bottom edge), a frame with both axes, and a title
// with the station, date and time. The scaling draws its cursors over it with
// the same geometry.
#include <cstdint>
#include <span>
#include <string>

#include "dayfile.h"
#include "file.h"
#include "graphics.h"
#include "platform/console.h"
#include "platform/program.h"
#include "text.h"
#include "varnox.h"

namespace varnox {
namespace {

constexpr int xmin = 40;   // left edge of the frame: frequency column 1
constexpr int xmax = 616;  // right edge of the frame

constexpr int kEchoColour = 9;   // light blue
constexpr int kFrameColour = 7;  // light grey

const char* const labf[8] = {"1.4", "2.0", "2.8", "4.0", "5.6", "8.0", "11.3", "16 MHz."};
const char* const labh[8] = {"100", "200", "300", "400", "500", "600", "700", "km."};

// Draws the echoes in one pass over the coded data. Each slot byte draws its
// cells 7..1 upward from (xp, yp); a run of empty slots moves yp up at once;
// whenever yp has risen above the top of the column it passes on to the foot of
// the next column (several columns for a long run).
struct EchoPen {
  int xp, yp;
  int ht, sh, ytop;
  int step;  // pixels between the cells of a slot: 1, or 2 at 14 pixels a slot

  void next_columns() {
    while (yp < ytop) {
      yp += ht * sh;
      ++xp;
    }
  }
  void slot(std::uint32_t, std::uint8_t bite) {
    for (std::uint8_t mask = 0x80; mask > 1; mask >>= 1) {
      if (bite & mask) vx::putpixel(xp, yp, kEchoColour);
      yp -= step;
    }
    next_columns();
  }
  void skip(std::uint32_t, std::uint8_t n) {
    yp -= n * sh;
    next_columns();
  }
};

}  // namespace

void grafmode() {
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
    vx::exit(1);
  }
  vx::setactivepage(0);
  vx::setvisualpage(0);
}

void cdisplay(Varnox& v, const iodes& d) {
  const bool same = d.minute == v.lasmin && d.hour == v.lashour && d.day == v.lasday &&
                    v.bitofset == v.lasbitofset && v.gmode == 1;
  v.lasmin = d.minute;
  v.lashour = d.hour;
  v.lasday = d.day;
  v.lasbitofset = v.bitofset;
  v.drawn = !same;
  if (same) return;  // that picture is on the screen already

  if (v.gmode == -1)
    grafmode();
  else if (v.gmode == 0)
    vx::setgraphmode(vx::getgraphmode());
  else
    vx::cleardevice();
  v.gmode = 1;
  while (vx::kbhit()) vx::getch();  // keys typed ahead must not step on blindly

  const int ht = d.height;
  const int sh = ht < 38 ? 14 : 7;
  const int ymax = vx::getmaxy() - 1;
  const int ymin = ymax - ht * sh;
  const int ytop = ymin + 3;

  // A column of no height has nowhere to put an echo (and the column walk
  // would never end): such an ionogram shows its frame and title only.
  if (ht > 0 && d.bufp) {
    EchoPen pen{xmin + d.lcol - 1, ymax - v.bitofset + (v.bitofset + 5) / 8, ht, sh, ytop,
                ht < 38 ? 2 : 1};
    vx::decode_echoes(std::span<const std::uint8_t>(d.bufp.get(), d.length), pen);
  }

  vx::setcolor(kFrameColour);
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 1);
  vx::rectangle(xmin, ymin, xmax, ymax);

  // Frequency axis: 64 pixels to half an octave.
  for (int k = 1; k <= 8; ++k) {
    const int x = xmin + 64 * k;
    vx::outtextxy(x - 11, ymax - 25, labf[k - 1]);
    vx::line(x, ymax, x, ymax - 15);
    vx::line(x, ymin, x, ymin + 7);
  }

  // Height axis: 56 pixels to 100 km, as far up as the frame goes.
  int k = 1;
  int y = ymax - 56;
  for (; y > ytop && k <= 8; ++k, y -= 56) {
    vx::outtextxy(xmin - 25, y - 3, labh[k - 1]);
    vx::line(xmin, y, xmin + 7, y);
    vx::line(xmax, y, xmax - 7, y);
  }
  vx::outtextxy(xmin - 25, y + 30, labh[7]);

  const std::string title =
      vx::format("%s %02d/%02d/%02d at %02d:%02d.%01d", v.dname.c_str(), d.day, d.month,
                 d.year - 1900, d.hour, d.minute, d.second / 6);
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 2);
  vx::outtextxy(xmin, 9, title.c_str());
}

}  // namespace varnox
