#include "mouse.h"

#include <cstdint>

#include "scaling.h"
#include "varnox.h"

namespace varnox {
namespace {

constexpr int kPlotRight = 616;  // the frame's right edge

// The cursor letters stand in a row at the top of the plot, 20 pixels apart,
// in the large text (16 pixels square); a click a pixel or two beside one
// still counts as on it.
constexpr int kLetterSpacing = 20, kLetterSize = 16, kLetterSlack = 2;

// The layer whose letter is at the pixel (0: none).
int letter_at(const Scaling& s, vx::ScreenPoint at) {
  const int top = s.plot_top + 7;
  if (at.y < top - kLetterSlack || at.y >= top + kLetterSize + kLetterSlack) return 0;
  for (int l = 1; l <= kLayers; ++l) {
    const int left = s.plot_left + 112 + kLetterSpacing * l;
    if (at.x >= left - kLetterSlack && at.x < left + kLetterSize + kLetterSlack) return l;
  }
  return 0;
}

bool on_plot(const Scaling& s, vx::ScreenPoint at) {
  return at.x >= s.plot_left && at.x <= kPlotRight && at.y >= s.plot_top && at.y <= s.plot_bottom;
}

bool is_height(int l) {
  return l == layer::h1 || l == layer::H2;
}

// Far enough for any place on the plot from any place a cursor can stand in
// view; a cursor driven beyond the screen, which no step brings back, stops.
constexpr int kMostSteps = 1024;

// The current cursor moved one column (or row) at a time, as Left and Right
// move it, until it stands at the pixel or has just passed it.
void step_to(Varnox& v, int l, vx::ScreenPoint at) {
  Scaling& s = v.scaling;
  const auto at_layer = static_cast<std::size_t>(l);
  // Heights: Right moves the line up the screen (to a smaller row).
  const bool by_row = is_height(l);
  const int target = by_row ? at.y : at.x;
  auto distance = [&] {
    const int d = target - s.line[at_layer];
    return by_row ? -d : d;  // above zero: Right brings it nearer
  };
  const int first = distance();
  if (first == 0) return;
  const float factor = first > 0 ? kOneColumnRight : kOneColumnLeft;
  for (int step = 0; step < kMostSteps; ++step) {
    move_cursor(v, l, factor);
    const int d = distance();
    if (d == 0 || (d > 0) != (first > 0)) return;
  }
}

}  // namespace

ClickResult act_on_click(Varnox& v, vx::ScreenPoint at) {
  set_up_geometry(v);
  Scaling& s = v.scaling;
  if (const int l = letter_at(s, at); l != 0 && s.active[static_cast<std::size_t>(l)]) {
    s.layer = static_cast<std::int16_t>(l);
    return ClickResult::chosen;
  }
  if (s.layer == 0 || !on_plot(s, at)) return ClickResult::nothing;
  step_to(v, s.layer, at);
  return ClickResult::placed;
}

bool act_on_last_click(Varnox& v) {
  const auto at = vx::last_click();
  if (!at) return false;
  act_on_click(v, *at);
  return true;
}

}  // namespace varnox
