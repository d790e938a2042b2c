// The confidence plot of the scorer: per parameter, the share of values
// within tolerance in each confidence bin, drawn with cairo.
#include <cairo.h>

#include <cmath>

#include "atomic_file.h"
#include "score.h"
#include "text.h"

namespace vxscore {

namespace {

// Draws the whole chart into an in-memory cairo image, encodes it as PNG into a string and only
// then writes the file. Two lambdas turn confidence and percentage into pixels, and grid, guide
// lines, curves, dots and labels all go through them, so they stay aligned. Cairo keeps colour,
// line width, dash pattern and current path between calls, so the order of the drawing steps
// matters.
struct Colour {
  double r, g, b;
};
constexpr Colour kColours[] = {
    {0.80, 0.10, 0.10}, {0.10, 0.30, 0.85}, {0.35, 0.35, 0.35}, {0.93, 0.50, 0.05},
    {0.10, 0.60, 0.20}, {0.00, 0.55, 0.60}, {0.55, 0.15, 0.65}, {0.45, 0.75, 0.20},
    {0.50, 0.35, 0.10}, {0.85, 0.30, 0.60}, {0.20, 0.20, 0.55}, {0.60, 0.60, 0.10},
};

// y is the text's baseline. align_x is the fraction of the text's advance that lies left of x: 0
// starts at x, 0.5 centres on it, 1 ends there.
void text_at(cairo_t* cr, double x, double y, const std::string& text, double size,
             double align_x = 0) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_move_to(cr, x - align_x * e.x_advance, y);
  cairo_show_text(cr, text.c_str());
}

// Cairo hands over the PNG in pieces, so each call adds to the string behind closure.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool plot_confidence(const std::vector<const Score*>& scores, const std::string& title,
                     const std::string& png_path, std::string* why) {
  constexpr int kWidth = 760, kHeight = 480;
  constexpr double kLeft = 70, kRight = 600, kTop = 50, kBottom = 420;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const auto x_of = [&](double confidence) { return kLeft + (kRight - kLeft) * confidence; };
  // Pixel y grows downwards, so the share is subtracted from the bottom edge: 95 % lands at 420 -
  // 370 * 0.95 = 68.5.
  const auto y_of = [&](double share) { return kBottom - (kBottom - kTop) * share / 100; };

  // The frame, the grid, and the line a calibrated confidence would follow.
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  for (int k = 0; k <= 10; ++k) {
    cairo_move_to(cr, kLeft, y_of(10 * k));
    cairo_line_to(cr, kRight, y_of(10 * k));
  }
  // The bin width of 0.2 is written out here and below, so the bins span the axis from 0 to 1 only
  // with kBins at 5.
  for (int b = 0; b <= kBins; ++b) {
    cairo_move_to(cr, x_of(0.2 * b), kTop);
    cairo_line_to(cr, x_of(0.2 * b), kBottom);
  }
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  const double dashes[] = {4, 4};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_move_to(cr, x_of(0), y_of(0));
  cairo_line_to(cr, x_of(1), y_of(100));
  cairo_stroke(cr);
  // The confidence rule: 95 % within tolerance from 0.8 up.
  cairo_set_source_rgb(cr, 0.8, 0.2, 0.2);
  cairo_move_to(cr, x_of(kConfident), y_of(95));
  cairo_line_to(cr, x_of(1), y_of(95));
  cairo_stroke(cr);
  // Back to solid lines, or the frame and the curves would come out dashed.
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, kLeft, kTop, kRight - kLeft, kBottom - kTop);
  cairo_stroke(cr);
  for (int k = 0; k <= 10; k += 2)
    text_at(cr, kLeft - 8, y_of(10 * k) + 4, vx::format("%d %%", 10 * k), 11, 1);
  for (int b = 0; b <= kBins; ++b)
    text_at(cr, x_of(0.2 * b), kBottom + 16, vx::format("%.1f", 0.2 * b), 11, 0.5);
  text_at(cr, (kLeft + kRight) / 2, kBottom + 36, "confidence given", 12, 0.5);
  text_at(cr, 12, kTop - 12, "share within tolerance", 12);
  text_at(cr, kLeft, 22, title, 14);

  // Per parameter, the share of each bin (over every score given), a point
  // at the bin's middle where it holds at least five values.
  const std::size_t params = scores.empty() ? 0 : scores.front()->params.size();
  int legend = 0;
  for (std::size_t p = 0; p < params; ++p) {
    std::array<Bin, kBins> bins{};
    // Counts are summed before the share is taken, so larger scores weigh more: 9 of 10 and 10 of
    // 30 give 19 of 40, not the mean of the two shares.
    for (const Score* s : scores)
      for (int b = 0; b < kBins; ++b) {
        bins[static_cast<std::size_t>(b)].given +=
            s->params[p].bins[static_cast<std::size_t>(b)].given;
        bins[static_cast<std::size_t>(b)].within +=
            s->params[p].bins[static_cast<std::size_t>(b)].within;
      }
    const Colour c = kColours[p % std::size(kColours)];
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, 2);
    bool any = false, started = false;
    for (int b = 0; b < kBins; ++b) {
      const Bin& bin = bins[static_cast<std::size_t>(b)];
      if (bin.given < 5) {
        // A sparse bin breaks the curve; the next full one starts a new piece instead of bridging
        // the gap.
        started = false;
        continue;
      }
      const double x = x_of(0.2 * b + 0.1), y = y_of(Figures::share(bin.within, bin.given));
      if (started)
        cairo_line_to(cr, x, y);
      else
        cairo_move_to(cr, x, y);
      started = any = true;
    }
    cairo_stroke(cr);
    // The dots wait until the stroke has emptied the path, since an arc added to an open path is
    // joined to it by a line. They also show a bin whose neighbours are both too sparse for a
    // line.
    for (int b = 0; b < kBins; ++b) {
      const Bin& bin = bins[static_cast<std::size_t>(b)];
      if (bin.given < 5) continue;
      cairo_arc(cr, x_of(0.2 * b + 0.1), y_of(Figures::share(bin.within, bin.given)), 3.5, 0,
                2 * M_PI);
      cairo_fill(cr);
    }
    if (!any) continue;
    // The row advances only for parameters with a point, so the legend has no gaps: baselines at
    // 60, 78, 96.
    const double ly = kTop + 10 + 18 * legend++;
    cairo_move_to(cr, kRight + 18, ly - 4);
    cairo_line_to(cr, kRight + 42, ly - 4);
    cairo_stroke(cr);
    text_at(cr, kRight + 48, ly, scores.front()->params[p].tolerance.param, 12);
  }
  cairo_set_source_rgb(cr, 0.8, 0.2, 0.2);
  text_at(cr, kRight + 18, kBottom - 4, "rule: 95 % from 0.8", 10);

  cairo_destroy(cr);
  std::string png;
  // A surface that could not be created is also reported here, through the status of the write.
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    if (why) *why = std::string("cannot draw the plot: ") + cairo_status_to_string(status);
    return false;
  }
  if (auto error = vx::write_file_atomically(png_path, png)) {
    if (why) *why = error->message();
    return false;
  }
  return true;
}

}  // namespace vxscore
