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

// The F layer's gyrofrequency, as a share of its value at 120 km.
constexpr float kFLayerGyrofrequencyShare = 0.9212f;

bool is_frequency_with_x_line(int l) {
  return l == layer::foE || l == layer::foF;
}
bool is_height(int l) {
  return l == layer::h1 || l == layer::H2;
}

// The column of a frequency in MHz.
std::int16_t column_of(const Scaling& s, float f) {
  const double t =
      std::trunc(static_cast<double>(kColumnsPerLogMHz) * std::log(static_cast<double>(f)) + 1.5);
  return to_pos(s.plot_left + t);
}

}  // namespace

void set_up_geometry(Varnox& v) {
  Scaling& s = v.scaling;
  if (s.plot_bottom != 0) return;
  s.half_gyrofrequency = station_gyrofrequency(v) * 0.5f;
  s.plot_bottom = static_cast<std::int16_t>(vx::getmaxy() - 1);
  s.plot_top = static_cast<std::int16_t>(s.plot_bottom - kPlotHeight);
  s.extent[layer::foF] = s.plot_top;
  s.extent[layer::foE] = static_cast<std::int16_t>((3 * s.plot_top + s.plot_bottom) / 4);
  s.extent[layer::fmin] = static_cast<std::int16_t>((s.plot_top + s.plot_bottom) / 2);
  s.extent[layer::fEs] = static_cast<std::int16_t>((3 * s.plot_bottom + s.plot_top) / 4);
  s.extent[layer::h1] = 296;  // the 4 MHz tick
  s.extent[layer::H2] = 424;  // the 8 MHz tick
}

namespace {

void dashed() {
  vx::setlinestyle(vx::DASHED_LINE, 1, vx::NORM_WIDTH);
}
void solid() {
  vx::setlinestyle(vx::SOLID_LINE, 0, vx::NORM_WIDTH);
}

void vertical(const Scaling& s, int l, int x) {
  vx::line(x, s.extent[l], x, s.plot_bottom);
}

void horizontal(const Scaling& s, int l, int y) {
  vx::line(s.plot_left, y, s.extent[l], y);
}

void transmission_curve(const Scaling& s, int x) {
  vx::moveto(x, s.plot_bottom - kCurveUp[0]);
  for (int i = 1; i <= 7; ++i) vx::linerel(kCurveRight[i], -kCurveUp[i]);
}

// Draws layer l's cursor at its stored positions, in the colour set.
void shape(const Scaling& s, int l) {
  switch (l) {
    case layer::foE:
    case layer::foF:
      dashed();
      vertical(s, l, s.x_line[l]);
      solid();
      vertical(s, l, s.line[l]);
      break;
    case layer::fmin:
    case layer::fEs:
      vertical(s, l, s.line[l]);
      break;
    case layer::h1:
    case layer::H2:
      horizontal(s, l, s.line[l]);
      horizontal(s, l, s.x_line[l]);
      if (l == layer::H2 && s.triple_line[l] > s.plot_top) horizontal(s, l, s.triple_line[l]);
      break;
    case layer::M3000:
      transmission_curve(s, s.line[l]);
      break;
    default:
      break;
  }
}

void label(const Scaling& s, int l) {
  vx::outtextxy(s.plot_left + 112 + 20 * l, s.plot_top + 7, kLayerLabels[l]);
}

void big_text() {
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 2);
}

// Where layer a's cursor goes when moved by the factor from its stored place,
// and the value it then shows; the lines are drawn as they are worked out.
struct Placed {
  float value;
  std::int16_t line, x_line = 0, triple_line = 0;
};

Placed place(const Scaling& s, int a, float factor) {
  const std::int16_t rows_or_columns = to_pos((factor - 1) / 0.0052);
  if (a == layer::M3000) {
    const std::int16_t start = to_int16(static_cast<long>(s.line[a]) + rows_or_columns);
    transmission_curve(s, start);
    return {s.value[a], start};
  }
  if (is_height(a)) {
    const float km = to_value(s.value[a] + rows_or_columns / 0.56);
    const std::int16_t up = to_pos(static_cast<double>(km) * 0.56 + 0.5);
    Placed p{km, to_int16(static_cast<long>(s.plot_bottom) - up)};
    p.x_line = to_int16(2L * p.line - s.plot_bottom);
    p.triple_line = to_int16(2L * p.x_line - p.line);
    horizontal(s, a, p.line);
    horizontal(s, a, p.x_line);
    if (a == layer::H2 && p.triple_line > s.plot_top) horizontal(s, a, p.triple_line);
    return p;
  }
  const float mhz = s.value[a] * factor;
  Placed p{mhz, column_of(s, mhz)};
  vertical(s, a, p.line);
  if (is_frequency_with_x_line(a)) {
    // The X line: fx (fx - fH) = fo^2, with fH twice the half gyrofrequency.
    const float half_fh =
        a == layer::foE ? s.half_gyrofrequency : s.half_gyrofrequency * kFLayerGyrofrequencyShare;
    const float fx = half_fh + std::sqrt(half_fh * half_fh + mhz * mhz);
    p.x_line = column_of(s, fx);
    dashed();
    vertical(s, a, p.x_line);
    solid();
  }
  return p;
}

// Layer a's cursor erased when it is on; then, unless it was the layer drawn
// last and is only being switched off, drawn at its new place.
void erase_and_place(Scaling& s, int a, float factor, bool switch_off) {
  vx::setcolor(kLayerColours[a]);
  if (a != s.last_drawn_layer) {
    big_text();
    label(s, a);
  }
  if (s.active[a]) {
    s.active[a] = false;
    --s.active_count;
    shape(s, a);  // erases it
    if (switch_off && a == s.last_drawn_layer) return;
  }

  const Placed p = place(s, a, factor);
  s.active[a] = true;
  if (a != layer::M3000) s.value[a] = p.value;
  s.line[a] = p.line;
  if (is_frequency_with_x_line(a) || is_height(a)) s.x_line[a] = p.x_line;
  if (a == layer::H2) s.triple_line[a] = p.triple_line;
  s.last_drawn_layer = static_cast<std::int16_t>(a);
  ++s.active_count;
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

std::int16_t to_int16(long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

float& station_gyrofrequency(Varnox& v) {
  auto& table = v.scaling.gyrofrequency_120km;
  const std::size_t row =
      v.station_row >= 0 && static_cast<std::size_t>(v.station_row) < table.size()
          ? static_cast<std::size_t>(v.station_row)
          : 0;
  return table[row];
}

void draw_marker(const Scaling& s, int colour) {
  vx::setcolor(colour);
  vx::outtextxy(s.plot_left + 7, s.plot_top + 7, "SCALING");
}

void move_cursor(Varnox& v, int l, float factor) {
  set_up_geometry(v);
  if (l < 1 || l > kLayers) return;
  erase_and_place(v.scaling, l, factor, factor == 1.0f);
}

void redraw_cursor(Varnox& v, int l) {
  set_up_geometry(v);
  if (l < 1 || l > kLayers) return;
  erase_and_place(v.scaling, l, 1.0f, false);
}

void redraw_cursors(Varnox& v) {
  set_up_geometry(v);
  Scaling& s = v.scaling;
  if (s.active_count == 0) return;
  s.active_count = 0;
  for (int l = 1; l <= kLayers; ++l) {
    if (!s.active[l]) continue;
    vx::setcolor(kLayerColours[l]);
    ++s.active_count;
    label(s, l);
    shape(s, l);
  }
  if (s.active_count == 0) return;
  if (s.save_flag) draw_marker(s, kMarkerColour);
  big_text();
  vx::setcolor(kLayerColours[s.last_drawn_layer]);
}

}  // namespace varnox
