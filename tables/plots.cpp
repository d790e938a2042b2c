#include "plots.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>

#include "names.h"

namespace vxtab {
namespace {

struct Colour {
  double r, g, b;
};

// One colour per characteristic, far apart for the eye and in grey print.
Colour colour_of(Characteristic c) {
  switch (c) {
    case Characteristic::foF2:
      return {0.80, 0.10, 0.10};
    case Characteristic::foF1:
      return {0.93, 0.50, 0.05};
    case Characteristic::foE:
      return {0.10, 0.30, 0.85};
    case Characteristic::foEs:
      return {0.10, 0.60, 0.20};
    case Characteristic::fmin:
      return {0.35, 0.35, 0.35};
    case Characteristic::hF:
      return {0.55, 0.15, 0.65};
    case Characteristic::hE:
      return {0.00, 0.55, 0.60};
    case Characteristic::M3000:
      return {0.50, 0.35, 0.10};
  }
  return {0, 0, 0};
}

void set_colour(cairo_t* cr, Colour c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void text_at(cairo_t* cr, double x, double y, const std::string& text, double size,
             double align_x = 0.0, bool bold = false) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_move_to(cr, x - align_x * e.x_advance, y);
  cairo_show_text(cr, text.c_str());
}

// A plotting area with its data ranges.
struct Panel {
  double left, top, width, height;
  double x_min, x_max, y_min, y_max;
  double x(double v) const { return left + (v - x_min) / (x_max - x_min) * width; }
  double y(double v) const { return top + height - (v - y_min) / (y_max - y_min) * height; }
};

// A round upper end for an axis: the next multiple of `step` above the data.
double axis_top(double highest, double step, double at_least) {
  return std::max(at_least, std::ceil(highest / step + 0.001) * step);
}

void draw_axes(cairo_t* cr, const Panel& p, double y_step, const std::string& y_label,
               bool hour_labels, double font) {
  cairo_set_line_width(cr, 1.0);
  // Grid.
  cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
  for (int h = 0; h <= 24; h += 3) {
    cairo_move_to(cr, p.x(h), p.top);
    cairo_line_to(cr, p.x(h), p.top + p.height);
  }
  for (double v = p.y_min; v <= p.y_max + 1e-9; v += y_step) {
    cairo_move_to(cr, p.left, p.y(v));
    cairo_line_to(cr, p.left + p.width, p.y(v));
  }
  cairo_stroke(cr);
  // Frame and ticks.
  cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
  cairo_rectangle(cr, p.left, p.top, p.width, p.height);
  cairo_stroke(cr);
  for (int h = 0; h <= 24; h += 3) {
    cairo_move_to(cr, p.x(h), p.top + p.height);
    cairo_line_to(cr, p.x(h), p.top + p.height + 4);
    cairo_stroke(cr);
    if (hour_labels) {
      char t[8];
      std::snprintf(t, sizeof t, "%02d", h);
      text_at(cr, p.x(h), p.top + p.height + 4 + font, t, font, 0.5);
    }
  }
  for (double v = p.y_min; v <= p.y_max + 1e-9; v += y_step) {
    char t[16];
    std::snprintf(t, sizeof t, y_step < 1 ? "%.1f" : "%.0f", v);
    text_at(cr, p.left - 6, p.y(v) + font * 0.35, t, font, 1.0);
  }
  cairo_save(cr);
  cairo_move_to(cr, 0, 0);
  cairo_translate(cr, p.left - 3.6 * font, p.top + p.height / 2);
  cairo_rotate(cr, -M_PI / 2);
  text_at(cr, 0, 0, y_label, font, 0.5);
  cairo_restore(cr);
}

// The operator's points are filled discs, the autoscaler's open squares.
void marker(cairo_t* cr, double x, double y, Source source, Colour c, double size) {
  set_colour(cr, c);
  if (source == Source::operator_scaled) {
    cairo_arc(cr, x, y, size, 0, 2 * M_PI);
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, 1.2);
    cairo_rectangle(cr, x - size, y - size, 2 * size, 2 * size);
    cairo_stroke(cr);
  }
}

std::string letters_of(const ScaledValue& v) {
  std::string s;
  if (v.qualifying != ' ') s += v.qualifying;
  if (v.descriptive != ' ') s += v.descriptive;
  return s;
}

double hour_of(const Ionogram& g) {
  return g.hour + g.minute / 60.0;
}

// One characteristic's points of the day. A value the source could not give
// but qualified (G, no layer seen; B, absorption) is written as its letters
// alone, in a row of its own at the top of the panel, above the traces.
void day_series(cairo_t* cr, const Panel& panel, const StationMonth& month, int day,
                Characteristic c, double font, int letter_row) {
  const Colour colour = colour_of(c);
  // The trace: consecutive values joined, broken where an hour or more is missing.
  cairo_set_line_width(cr, 1.4);
  set_colour(cr, colour, 0.55);
  bool drawing = false;
  double last_hour = -10;
  for (const auto& [key, g] : month.ionograms) {
    if (g.day != day) continue;
    const ScaledValue* v = g.merged(c);
    if (v == nullptr || !v->value) continue;
    const double h = hour_of(g);
    if (drawing && h - last_hour < 1.0)
      cairo_line_to(cr, panel.x(h), panel.y(*v->value));
    else
      cairo_move_to(cr, panel.x(h), panel.y(*v->value));
    drawing = true;
    last_hour = h;
  }
  cairo_stroke(cr);
  // A run of ionograms with the same letters is labelled once every 45
  // minutes, so that a busy day's labels stay readable; a change of letters
  // is always labelled.
  std::string last_letters, last_alone;
  double last_label = -10, last_alone_label = -10;
  const double alone_y = panel.top + font + letter_row * (font * 0.85 + 3);
  for (const auto& [key, g] : month.ionograms) {
    if (g.day != day) continue;
    const ScaledValue* v = g.merged(c);
    if (v == nullptr) continue;
    if (!v->value) {
      const std::string alone = letters_of(*v);
      if (!alone.empty() && (alone != last_alone || hour_of(g) - last_alone_label >= 0.75)) {
        set_colour(cr, colour);
        text_at(cr, panel.x(hour_of(g)), alone_y, alone, font * 0.85, 0.5);
        last_alone_label = hour_of(g);
      }
      last_alone = alone;
      continue;
    }
    const double x = panel.x(hour_of(g));
    const double y = panel.y(*v->value);
    marker(cr, x, y, v->source, colour, v->source == Source::operator_scaled ? 3.6 : 2.6);
    const std::string letters = letters_of(*v);
    if (!letters.empty() && (letters != last_letters || hour_of(g) - last_label >= 0.75)) {
      set_colour(cr, colour);
      text_at(cr, x + 4, y - 5, letters, font * 0.85, 0.0, true);
      last_label = hour_of(g);
    }
    last_letters = letters;
  }
}

void legend_entry(cairo_t* cr, double x, double y, Colour c, const std::string& text, double font) {
  set_colour(cr, c);
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, x, y - font * 0.35);
  cairo_line_to(cr, x + 24, y - font * 0.35);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 30, y, text, font);
}

double highest_of_day(const StationMonth& month, int day,
                      std::initializer_list<Characteristic> cs) {
  double top = 0;
  for (const auto& [key, g] : month.ionograms)
    if (g.day == day)
      for (const Characteristic c : cs)
        if (const ScaledValue* v = g.merged(c); v != nullptr && v->value)
          top = std::max(top, *v->value);
  return top;
}

std::string day_title(const MonthProducts& p, int day) {
  std::string month_name = vx::month_heading(p.month.month);
  while (!month_name.empty() && month_name.back() == ' ') month_name.pop_back();
  return station_name(p.station, p.month) + "  -  " + std::to_string(day) + " " + month_name + " " +
         std::to_string(p.month.year) + "  -  scaled parameters";
}

constexpr double kDayWidth = 1100, kDayHeight = 760;

void draw_day(cairo_t* cr, const MonthProducts& p, int day) {
  const double font = 13;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  text_at(cr, 70, 32, day_title(p, day), 18, 0.0, true);

  const std::initializer_list<Characteristic> frequencies = {
      Characteristic::foF2, Characteristic::foF1, Characteristic::foE, Characteristic::foEs,
      Characteristic::fmin};
  const std::initializer_list<Characteristic> heights = {Characteristic::hF, Characteristic::hE};
  const double f_top = axis_top(highest_of_day(p.month, day, frequencies), 2.0, 4.0);
  const double h_top = axis_top(highest_of_day(p.month, day, heights), 100.0, 300.0);
  const Panel f_panel{80, 55, 820, 400, 0, 24, 0, f_top};
  const Panel h_panel{80, 500, 820, 200, 0, 24, 0, h_top};
  draw_axes(cr, f_panel, f_top > 12 ? 2.0 : 1.0, "frequency (MHz)", false, font);
  draw_axes(cr, h_panel, 100.0, "virtual height (km)", true, font);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, h_panel.left + h_panel.width / 2, kDayHeight - 16, "hour (station time)", font, 0.5);
  // Rows of letters alone only for the characteristics that have some.
  auto has_letters_alone = [&](Characteristic c) {
    for (const auto& [key, g] : p.month.ionograms)
      if (const ScaledValue* v = g.merged(c);
          g.day == day && v != nullptr && !v->value && !letters_of(*v).empty())
        return true;
    return false;
  };
  int row = 0;
  for (const Characteristic c : frequencies)
    day_series(cr, f_panel, p.month, day, c, font, has_letters_alone(c) ? row++ : 0);
  row = 0;
  for (const Characteristic c : heights)
    day_series(cr, h_panel, p.month, day, c, font, has_letters_alone(c) ? row++ : 0);

  // Legend: the characteristics, then the two sources.
  double y = 75;
  const double x = 925;
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x, y, "frequencies", font, 0.0, true);
  y += 22;
  for (const Characteristic c : frequencies) {
    legend_entry(cr, x, y, colour_of(c), info(c).name, font);
    y += 20;
  }
  y += 12;
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x, y, "scaled by", font, 0.0, true);
  y += 22;
  marker(cr, x + 12, y - font * 0.35, Source::operator_scaled, {0.2, 0.2, 0.2}, 3.6);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 30, y, "operator", font);
  y += 20;
  marker(cr, x + 12, y - font * 0.35, Source::autoscaler, {0.2, 0.2, 0.2}, 2.6);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 30, y, "autoscaler", font);
  y += 26;
  text_at(cr, x, y, "letters: URSI", font * 0.9);
  text_at(cr, x, y + 16, "qualifying, descriptive;", font * 0.9);
  text_at(cr, x, y + 32, "alone at the top where", font * 0.9);
  text_at(cr, x, y + 48, "no value was given", font * 0.9);
  y = 520;
  text_at(cr, x, y, "heights", font, 0.0, true);
  y += 22;
  for (const Characteristic c : heights) {
    legend_entry(cr, x, y, colour_of(c), info(c).name, font);
    y += 20;
  }
}

constexpr double kMonthWidth = 1400, kMonthHeight = 900;

void draw_month(cairo_t* cr, const MonthProducts& p) {
  const double font = 12;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  text_at(cr, 70, 32,
          station_name(p.station, p.month) + "  -  " + month_title(p.month.month, p.month.year) +
              "  -  hourly medians with quartile band, days behind",
          18, 0.0, true);
  const int columns = 4;
  const double cell_w = 330, cell_h = 390;
  int k = 0;
  for (const CharacteristicInfo& c : characteristics()) {
    const int col = k % columns, row = k / columns;
    ++k;
    double highest = 0;
    for (int day = 1; day <= p.table.days; ++day)
      for (const Entry& e : p.table.day(c.id, day))
        if (e.units) highest = std::max(highest, *e.units / c.units_per_value);
    const bool km = c.id == Characteristic::hF || c.id == Characteristic::hE;
    const double step = km ? 100.0 : (c.id == Characteristic::M3000 ? 1.0 : 2.0);
    const double top = axis_top(highest, step, km ? 300.0 : 4.0);
    const Panel panel{
        75 + col * cell_w, 75 + row * cell_h, cell_w - 95, cell_h - 110, 0, 24, 0, top};
    const std::string unit = c.dimension[0] != '\0' ? std::string(" (") + c.dimension + ")" : "";
    draw_axes(cr, panel, step, std::string(c.name) + unit, true, font);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text_at(cr, panel.left + panel.width / 2, panel.top - 8,
            std::string(c.name) + "  (URSI " + c.ursi_code + ")", font + 1, 0.5, true);
    text_at(cr, panel.left + panel.width / 2, panel.top + panel.height + 2.6 * font, "hour", font,
            0.5);
    const Colour colour = colour_of(c.id);
    if (highest == 0) {
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
      text_at(cr, panel.left + panel.width / 2, panel.top + panel.height / 2,
              "no values this month", font + 1, 0.5);
    }
    // The days' values, faint.
    set_colour(cr, colour, 0.22);
    for (int day = 1; day <= p.table.days; ++day)
      for (int h = 0; h < 24; ++h)
        if (const Entry& e = p.table.day(c.id, day)[static_cast<std::size_t>(h)]; e.units) {
          cairo_arc(cr, panel.x(h), panel.y(*e.units / c.units_per_value), 2.0, 0, 2 * M_PI);
          cairo_fill(cr);
        }
    // The quartile band and the median.
    std::array<HourStatistics, 24> s;
    for (int h = 0; h < 24; ++h)
      s[static_cast<std::size_t>(h)] = hour_statistics(hour_column(p.table, c.id, h));
    auto value = [&](const Entry& e) { return *e.units / c.units_per_value; };
    int h = 0;
    while (h < 24) {  // one band per run of hours with values
      if (s[static_cast<std::size_t>(h)].count == 0) {
        ++h;
        continue;
      }
      int end = h;
      while (end + 1 < 24 && s[static_cast<std::size_t>(end + 1)].count > 0) ++end;
      set_colour(cr, colour, 0.25);
      for (int i = h; i <= end; ++i) {
        const double y = panel.y(value(s[static_cast<std::size_t>(i)].upper_quartile));
        i == h ? cairo_move_to(cr, panel.x(i), y) : cairo_line_to(cr, panel.x(i), y);
      }
      for (int i = end; i >= h; --i)
        cairo_line_to(cr, panel.x(i),
                      panel.y(value(s[static_cast<std::size_t>(i)].lower_quartile)));
      cairo_close_path(cr);
      cairo_fill(cr);
      set_colour(cr, colour);
      cairo_set_line_width(cr, 2.4);
      for (int i = h; i <= end; ++i) {
        const double y = panel.y(value(s[static_cast<std::size_t>(i)].median));
        i == h ? cairo_move_to(cr, panel.x(i), y) : cairo_line_to(cr, panel.x(i), y);
      }
      cairo_stroke(cr);
      for (int i = h; i <= end; ++i) {
        cairo_arc(cr, panel.x(i), panel.y(value(s[static_cast<std::size_t>(i)].median)), 3.0, 0,
                  2 * M_PI);
        cairo_fill(cr);
      }
      h = end + 1;
    }
  }
  // Legend along the bottom.
  const double y = kMonthHeight - 22;
  double x = 80;
  const Colour grey{0.25, 0.25, 0.25};
  set_colour(cr, grey);
  cairo_set_line_width(cr, 2.4);
  cairo_move_to(cr, x, y - 4);
  cairo_line_to(cr, x + 26, y - 4);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 32, y, "hourly median", font + 1);
  x += 170;
  set_colour(cr, grey, 0.25);
  cairo_rectangle(cr, x, y - 12, 26, 14);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 32, y, "upper to lower quartile", font + 1);
  x += 230;
  set_colour(cr, grey, 0.3);
  cairo_arc(cr, x + 13, y - 4, 2.5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 32, y, "each day's hourly value", font + 1);
}

// cairo hands its bytes to this writer, which keeps them in memory: the
// program writes the files when every product of the month is made.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The drawing as a PNG and as an SVG; a drawing cairo could not finish (it
// ran out of memory) is a write of that file that failed.
std::optional<vx::FileError> render_both(const std::string& base, double width, double height,
                                         const std::function<void(cairo_t*)>& draw,
                                         PlotImages& out) {
  out = PlotImages{};
  {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    const bool drawn =
        cairo_surface_write_to_png_stream(surface, append_bytes, &out.png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!drawn) return vx::FileError{vx::FileAction::write, base + ".png", EIO};
  }
  {
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(append_bytes, &out.svg, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool drawn = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!drawn) return vx::FileError{vx::FileAction::write, base + ".svg", EIO};
  }
  return std::nullopt;
}

}  // namespace

std::optional<vx::FileError> render_day_plot(const MonthProducts& p, int day,
                                             const std::string& base, PlotImages& out) {
  return render_both(
      base, kDayWidth, kDayHeight, [&](cairo_t* cr) { draw_day(cr, p, day); }, out);
}

std::optional<vx::FileError> render_month_plot(const MonthProducts& p, const std::string& base,
                                               PlotImages& out) {
  return render_both(
      base, kMonthWidth, kMonthHeight, [&](cairo_t* cr) { draw_month(cr, p); }, out);
}

}  // namespace vxtab
