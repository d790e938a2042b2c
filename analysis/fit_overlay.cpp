/*
 * Turns the fitted traces of a proposal into lists of screen pixels and combines those pixels with
 * the picture by exclusive or. The lists are worked out once for a given bottom row of the frame,
 * and each toggle flips exactly those pixels, so a second toggle with the same lists undoes the
 * first.
 */
#include "fit_overlay.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "graphics.h"
#include "grid.h"

namespace varnox {

namespace {

namespace as = vx::autoscale;

constexpr int kFrameLeft = 40;
constexpr int kOrdinaryColour = 15;       // white
constexpr int kExtraordinaryColour = 14;  // yellow

// The pixels of the polyline through the points, each once (a pixel drawn
// twice by exclusive or would vanish).
std::vector<std::pair<int, int>> pixels_of(const std::vector<as::TracePoint>& points,
                                           int frame_bottom) {
  std::set<std::pair<int, int>> pixels;
  auto at = [&](const as::TracePoint& p) {
    return std::pair<double, double>{kFrameLeft + as::frequency_column(p.mhz),
                                     frame_bottom - as::height_row(p.km)};
  };
  // Starts at the second point, so a trace of no points or one point gives no pixels.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto [x0, y0] = at(points[i - 1]);
    const auto [x1, y1] = at(points[i]);
    // The longer span, rounded up, keeps neighbouring samples within one pixel of each other:
    // spans of 3.2 and 2 give 4 steps. The minimum of 1 avoids dividing by zero when two points
    // coincide.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))));
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      const int x = static_cast<int>(std::lround(x0 + t * (x1 - x0)));
      const int y = static_cast<int>(std::lround(y0 + t * (y1 - y0)));
      // Inside the frame only.
      if (x > kFrameLeft && x < kFrameLeft + as::kColumns && y < frame_bottom &&
          y > frame_bottom - as::kRows)
        pixels.insert({x, y});
    }
  }
  return {pixels.begin(), pixels.end()};
}

// Flipping twice restores the pixel: colour 9 under 15 becomes 6, and 6 under 15 becomes 9 again.
void flip(const std::vector<std::pair<int, int>>& pixels, int colour) {
  for (const auto& [x, y] : pixels) vx::putpixel(x, y, vx::getpixel(x, y) ^ colour);
}

}  // namespace

FitOverlay fit_overlay_of(const as::Scaling& scaled, int frame_bottom) {
  FitOverlay o;
  if (!scaled.has_profile) return o;
  o.ordinary = pixels_of(scaled.fitted_ordinary, frame_bottom);
  o.extraordinary = pixels_of(scaled.fitted_extraordinary, frame_bottom);
  // A pixel on both lines is the ordinary one's.
  std::set<std::pair<int, int>> on_ordinary(o.ordinary.begin(), o.ordinary.end());
  // Left in both lists, a shared pixel would be flipped by 15 and then 14, a net change of only 1.
  std::erase_if(o.extraordinary, [&](const auto& p) { return on_ordinary.count(p) > 0; });
  return o;
}

void toggle_fit_overlay(FitOverlay& overlay) {
  flip(overlay.ordinary, kOrdinaryColour);
  flip(overlay.extraordinary, kExtraordinaryColour);
  overlay.shown = !overlay.shown;
}

}  // namespace varnox
