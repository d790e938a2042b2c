// The scaling cursors: geometry shared with the picture, the conversion of a
// frequency or a virtual height to a screen position, and the drawing of each
// layer's cursor (select, switch off, move, redraw in place, redraw all).
//
// Frequencies lie on the picture's logarithmic axis, 128 columns to the octave
// with 1 MHz one column right of the plot's left edge; heights lie on its
// linear axis of 0.56 pixels per km up from the bottom row. All cursor lines are
// drawn in exclusive-or mode: every change first draws the cursor once more at
// its stored positions (which erases it) and then draws it at the new ones.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "graphics.h"
#include "scaling.h"
#include "varnox.h"

namespace varnox {

namespace {

constexpr int kPlotHeight = 448;  // 800 km at 0.56 pixels per km
constexpr int kMarkerColour = 4;  // red

std::int16_t clamp16(long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

// The column of a frequency in MHz.
std::int16_t column_of(const Scaling& s, float f) {
  const double t = std::trunc(static_cast<double>(F2C) * std::log(static_cast<double>(f)) + 1.5);
  return to_pos(s.xmin + t);
}

// Once per run: the plot's edges and the cursor extents, and the gyrofrequency
// of the station whose day file is open now.
void geometry(Varnox& v) {
  Scaling& s = v.scl;
  if (s.ymax != 0) return;
  s.FH2E = fh120(v) * 0.5f;
  s.ymax = static_cast<std::int16_t>(vx::getmaxy() - 1);
  s.ymin = static_cast<std::int16_t>(s.ymax - kPlotHeight);
  s.yt[2] = s.ymin;
  s.yt[1] = static_cast<std::int16_t>((3 * s.ymin + s.ymax) / 4);
  s.yt[3] = static_cast<std::int16_t>((s.ymin + s.ymax) / 2);
  s.yt[4] = static_cast<std::int16_t>((3 * s.ymax + s.ymin) / 4);
  s.yt[5] = 296;  // the 4 MHz tick
  s.yt[6] = 424;  // the 8 MHz tick
}

void dashed() {
  vx::setlinestyle(vx::DASHED_LINE, 1, vx::NORM_WIDTH);
}
void solid() {
  vx::setlinestyle(vx::SOLID_LINE, 0, vx::NORM_WIDTH);
}

void vertical(const Scaling& s, int layer, int x) {
  vx::line(x, s.yt[layer], x, s.ymax);
}

void transmission_curve(const Scaling& s, int x) {
  vx::moveto(x, s.ymax - ymuf[0]);
  for (int i = 1; i <= 7; ++i) vx::linerel(xmuf[i], -ymuf[i]);
}

// Draws layer l's cursor at its stored positions, in the colour set.
void shape(const Scaling& s, int l) {
  switch (l) {
    case 1:
    case 2:
      dashed();
      vertical(s, l, s.cx[l]);
      solid();
      vertical(s, l, s.co[l]);
      break;
    case 3:
    case 4:
      vertical(s, l, s.co[l]);
      break;
    case 5:
    case 6:
      vx::line(s.xmin, s.co[l], s.yt[l], s.co[l]);
      vx::line(s.xmin, s.cx[l], s.yt[l], s.cx[l]);
      if (l == 6 && s.c3[6] > s.ymin) vx::line(s.xmin, s.c3[6], s.yt[6], s.c3[6]);
      break;
    case 7:
      transmission_curve(s, s.co[7]);
      break;
    default:
      break;
  }
}

void label(const Scaling& s, int l) {
  vx::outtextxy(s.xmin + 112 + 20 * l, s.ymin + 7, LAB[l]);
}

void big_text() {
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 2);
}

// Select, switch off, move or redraw layer a.
float select_or_move(Scaling& s, int a, float FR) {
  vx::setcolor(colr[a]);
  if (a != s.laslay) {
    big_text();
    label(s, a);
  }
  if (s.lon[a] != 0) {
    s.lon[a] = 0;
    --s.lon[0];
    shape(s, a);  // erases it
    if (a == s.laslay && FR == 1.0f) return s.FO;
  }

  if (FR == kRedrawInPlace) FR = 1.0f;
  s.dcol = to_pos((FR - 1) / 0.0052);

  if (a == 7) {
    s.cop = clamp16(static_cast<long>(s.co[7]) + s.dcol);
    transmission_curve(s, s.cop);
  } else if (a == 5 || a == 6) {
    s.FO = to_value(s.fon[a] + s.dcol / 0.56);
    const std::int16_t p = to_pos(static_cast<double>(s.FO) * 0.56 + 0.5);
    s.cop = clamp16(static_cast<long>(s.ymax) - p);
    s.cxp = clamp16(2L * s.cop - s.ymax);
    s.c3p = clamp16(2L * s.cxp - s.cop);
    vx::line(s.xmin, s.cop, s.yt[a], s.cop);
    vx::line(s.xmin, s.cxp, s.yt[a], s.cxp);
    if (a == 6 && s.c3p > s.ymin) vx::line(s.xmin, s.c3p, s.yt[6], s.c3p);
  } else {
    s.FO = s.fon[a] * FR;
    s.cop = column_of(s, s.FO);
    vertical(s, a, s.cop);
    if (a == 1 || a == 2) {
      // The X line: fx (fx - fH) = fo^2, with fH = 2 FH2; for the F layer the
      // gyrofrequency is taken as 0.9212 of its value at 120 km.
      s.FH2 = a == 1 ? s.FH2E : s.FH2E * 0.9212f;
      s.FX = s.FH2 + std::sqrt(s.FH2 * s.FH2 + s.FO * s.FO);
      s.cxp = column_of(s, s.FX);
      dashed();
      vertical(s, a, s.cxp);
      solid();
    }
  }

  s.lon[a] = 1;
  if (a <= 6) s.fon[a] = s.FO;
  s.co[a] = s.cop;
  if (a == 1 || a == 2 || a == 5 || a == 6) s.cx[a] = s.cxp;
  if (a == 6) s.c3[6] = s.c3p;
  s.laslay = static_cast<std::int16_t>(a);
  ++s.lon[0];
  return s.FO;
}

// Every active cursor drawn again, on a picture drawn afresh; lon[0] recounted.
float redraw_all(Scaling& s) {
  if (s.lon[0] == 0) return 0.0f;
  s.lon[0] = 0;
  for (int l = 1; l <= lamax; ++l) {
    if (s.lon[l] == 0) continue;
    vx::setcolor(colr[l]);
    ++s.lon[0];
    label(s, l);
    shape(s, l);
  }
  if (s.lon[0] == 0) return 0.0f;
  if (s.sav != 0) draw_marker(s, kMarkerColour);
  big_text();
  vx::setcolor(colr[s.laslay]);
  return s.FO;
}

}  // namespace

float to_value(double value) {
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

std::int16_t to_pos(double value) {
  if (std::isnan(value)) return INT16_MIN;
  if (value >= INT16_MAX) return INT16_MAX;
  if (value <= INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);  // cuts toward zero
}

float& fh120(Varnox& v) {
  const std::size_t row = v.dsite >= 0 && static_cast<std::size_t>(v.dsite) < v.scl.FH120.size()
                              ? static_cast<std::size_t>(v.dsite)
                              : 0;
  return v.scl.FH120[row];
}

void draw_marker(const Scaling& s, int colour) {
  vx::setcolor(colour);
  vx::outtextxy(s.xmin + 7, s.ymin + 7, "SCALING");
}

float CalPlot(Varnox& v, int lay, float FR) {
  geometry(v);
  Scaling& s = v.scl;
  if (lay >= 1 && lay <= lamax) return select_or_move(s, lay, FR);
  switch (lay) {
    case 0:
      return redraw_all(s);
    case 99:
      return save_row(v);
    case 98:
      return clear_qualifiers(v);
    case -1:
      return fh_dialogue(v);
    case -7:
      return qualify_dialogue(v);
    case -9:
      return list_values(v);
    default:
      return 0.0f;  // no such code
  }
}

}  // namespace varnox
