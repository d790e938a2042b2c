/*
 * Draws the day plot and the month plot of a station month with cairo and leaves each as PNG and
 * SVG bytes in memory. The two public functions wrap draw_day or draw_month in a callback for
 * render_both, which runs it once on an image surface and once on an SVG surface. The day's
 * positions come ready from lay_out_day, while draw_month works out its own from the hourly table
 * and month_panel. The helpers share the state of one cairo context: a colour or line width stays
 * set until the next one, and what is drawn later covers what is there. One mutex for the process
 * lets a single plot be drawn at a time.
 */
#include "plots.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>

#include "day_plot_layout.h"
#include "month_plot_layout.h"
#include "names.h"

namespace vxtab {
namespace {

// Red, green and blue, each from 0 to 1 as cairo takes them.
struct Colour {
  double r, g, b;
};

// One colour per characteristic, far apart for the eye and in grey print.
Colour colour_of(Characteristic c) {
  // There is no default case, so a compiler that warns of unhandled enumerators points at a new
  // characteristic without a colour; until it gets one it is drawn black.
  switch (c) {
    case Characteristic::foF2:
      return {0.80, 0.10, 0.10};
    case Characteristic::foF1:
      return {0.93, 0.50, 0.05};
    case Characteristic::foE:
      return {0.10, 0.30, 0.85};
    case Characteristic::foEs:
      return {0.10, 0.60, 0.20};
    case Characteristic::hEs:
      return {0.45, 0.75, 0.30};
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

// y is the baseline. align_x is the share of the text's advance that lies left of x: 0 starts at
// x, 0.5 centres on it, 1 ends there. A text 40 wide at align_x 0.5 starts at x - 20. The colour
// is whatever source the caller has set.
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

// Measures nothing: the layout has already fixed the left end and the baseline. The colour is the
// caller's.
void draw_text(cairo_t* cr, const PlacedText& t) {
  cairo_select_font_face(cr, kPlotFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, t.size);
  cairo_move_to(cr, t.x, t.baseline);
  cairo_show_text(cr, t.text.c_str());
}

// The grid, the frame and the hour ticks of an area.
void draw_frame(cairo_t* cr, const PlotArea& p, double y_step) {
  // The pale grid goes first so that the darker frame covers its outermost lines.
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
  for (int h = 0; h <= 24; h += 3) {
    cairo_move_to(cr, p.x(h), p.top);
    cairo_line_to(cr, p.x(h), p.top + p.height);
  }
  // The small allowance keeps the top line when the sum of the steps rounds upward: three steps of
  // 0.1 come to slightly more than 0.3. y_step must be above zero or the loop does not end.
  for (double v = p.y_min; v <= p.y_max + 1e-9; v += y_step) {
    cairo_move_to(cr, p.left, p.y(v));
    cairo_line_to(cr, p.left + p.width, p.y(v));
  }
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
  cairo_rectangle(cr, p.left, p.top, p.width, p.height);
  cairo_stroke(cr);
  for (int h = 0; h <= 24; h += 3) {
    cairo_move_to(cr, p.x(h), p.top + p.height);
    cairo_line_to(cr, p.x(h), p.top + p.height + 4);
    cairo_stroke(cr);
  }
}

// The name of the value axis, turned a quarter left beside the area.
void draw_axis_label(cairo_t* cr, const PlotArea& p, const std::string& label, double font) {
  // The shift and the turn would otherwise stay in force for everything drawn after the label.
  cairo_save(cr);
  cairo_move_to(cr, 0, 0);
  cairo_translate(cr, p.left - kAxisLabelOffset * font, p.top + p.height / 2);
  // In cairo's coordinates y grows downward, so a negative angle turns the text to read from
  // bottom to top. The origin is now at the middle of the area's height, and the 0.5 below centres
  // the label there.
  cairo_rotate(cr, -M_PI / 2);
  text_at(cr, 0, 0, label, font, 0.5);
  cairo_restore(cr);
}

// The axes of a month panel. A day panel calls draw_frame and draw_axis_label itself, since its
// tick labels come placed by the layout.
void draw_axes(cairo_t* cr, const PlotArea& p, double y_step, const std::string& y_label,
               bool hour_labels, double font) {
  draw_frame(cr, p, y_step);
  cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
  if (hour_labels)
    for (int h = 0; h <= 24; h += 3) {
      char t[8];
      std::snprintf(t, sizeof t, "%02d", h);
      text_at(cr, p.x(h), p.top + p.height + kHourLabelGap + font, t, font, 0.5);
    }
  for (const PlacedText& t : value_tick_labels(p, y_step, font)) draw_text(cr, t);
  draw_axis_label(cr, p, y_label, font);
}

// The operator's points are filled discs, the autoscaler's open squares.
void marker(cairo_t* cr, double x, double y, Source source, Colour c, double size) {
  set_colour(cr, c);
  if (source == Source::operator_scaled) {
    // size is the radius here and half the side of the square below, so 2.6 gives a square 5.2
    // wide before the width of its outline.
    cairo_arc(cr, x, y, size, 0, 2 * M_PI);
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, 1.2);
    cairo_rectangle(cr, x - size, y - size, 2 * size, 2 * size);
    cairo_stroke(cr);
  }
}

// y is the text's baseline. The sample line is raised by 0.35 of the font size to run level with
// the middle of the letters, and the text starts 6 units after its end.
void legend_entry(cairo_t* cr, double x, double y, Colour c, const std::string& text, double font) {
  set_colour(cr, c);
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, x, y - font * 0.35);
  cairo_line_to(cr, x + 24, y - font * 0.35);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 30, y, text, font);
}

// The legend beside the panels: each panel's parameters level with it, then
// the two sources and what the letter rows hold.
void draw_day_legend(cairo_t* cr, const DayPlotLayout& layout) {
  const double font = layout.font;
  const double x = layout.panels[0].area.left + layout.panels[0].area.width + 25;
  // Read by panel index, so the layout must hold its panels in this order and no more than three
  // of them.
  const char* const headings[] = {"frequencies", "heights", "propagation factor"};
  double after_first = 0;
  for (std::size_t k = 0; k < layout.panels.size(); ++k) {
    const DayPanel& panel = layout.panels[k];
    double y = panel.area.top + font;
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text_at(cr, x, y, headings[k], font, 0.0, true);
    y += 22;
    for (const Characteristic c : panel.parameters) {
      legend_entry(cr, x, y, colour_of(c), info(c).name, font);
      y += 20;
    }
    // The key to the sources goes on below the first panel's list. With five parameters the list
    // ends at top + font + 22 + 5 * 20, and the next heading stands 12 lower, at top + font + 134.
    if (k == 0) after_first = y;
  }
  double y = after_first + 12;
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x, y, "scaled by", font, 0.0, true);
  y += 22;
  // Grey, because only the shape tells the source; the colours belong to the parameters.
  marker(cr, x + 12, y - font * 0.35, Source::operator_scaled, {0.2, 0.2, 0.2}, 3.6);
  // marker leaves its own colour set, so the text colour has to be set again after each call.
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 30, y, "operator", font);
  y += 20;
  marker(cr, x + 12, y - font * 0.35, Source::autoscaler, {0.2, 0.2, 0.2}, 2.6);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, x + 30, y, "autoscaler", font);
  y += 30;
  text_at(cr, x, y, "URSI letters", font, 0.0, true);
  y += 20;
  text_at(cr, x, y, "in a row per parameter", font * 0.9);
  text_at(cr, x, y + 16, "above its panel:", font * 0.9);
  text_at(cr, x, y + 34, "UA", font * 0.9, 0.0, true);
  text_at(cr, x + 26, y + 34, "with a value", font * 0.9);
  text_at(cr, x, y + 52, "G", font * 0.9);
  text_at(cr, x + 26, y + 52, "for no value", font * 0.9);
  text_at(cr, x, y + 68, "line broken: soundings", font * 0.9);
  text_at(cr, x, y + 84, "without the parameter", font * 0.9);
}

constexpr double kDayWidth = kDayPlotWidth, kDayHeight = kDayPlotHeight;

void draw_day(cairo_t* cr, const MonthProducts& p, int day) {
  const DayPlotLayout layout = lay_out_day(p, day);
  const double font = layout.font;
  // The background must be painted first: a new RGB24 image is black, and a new SVG has no
  // background at all.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  draw_text(cr, layout.title);

  for (const DayPanel& panel : layout.panels) {
    draw_frame(cr, panel.area, panel.y_step);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    for (const PlacedText& t : panel.value_labels) draw_text(cr, t);
    for (const PlacedText& t : panel.hour_labels) draw_text(cr, t);
    draw_axis_label(cr, panel.area, panel.axis_label, font);
    // An empty panel keeps its frame, ticks and labels; the note is only added in the middle.
    if (!panel.has_values) {
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
      text_at(cr, panel.area.left + panel.area.width / 2,
              panel.area.top + panel.area.height / 2 + font * 0.35, "no values this day", font + 1,
              0.5);
    }
    for (const LetterRow& row : panel.rows) {
      set_colour(cr, colour_of(row.parameter));
      draw_text(cr, row.name);
    }
  }
  // The panels share one hour title, below the last of them, so the layout must have at least one
  // panel.
  const DayPanel& lowest = layout.panels.back();
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text_at(cr, lowest.area.left + lowest.area.width / 2,
          lowest.area.top + lowest.area.height + kHourLabelGap + 2.3 * font, "hour (station time)",
          font, 0.5);

  // The traces come before the points and the letters so that these stay readable on top. Width is
  // set once, as nothing in the loop changes it.
  cairo_set_line_width(cr, 1.4);
  for (const TracePiece& piece : layout.traces) {
    set_colour(cr, colour_of(piece.parameter), 0.55);
    // Each piece is stroked by itself, which leaves the gaps between pieces open. A piece must
    // hold at least one point; with exactly one, no line is drawn and only its marker shows.
    cairo_move_to(cr, piece.points.front().first, piece.points.front().second);
    for (std::size_t i = 1; i < piece.points.size(); ++i)
      cairo_line_to(cr, piece.points[i].first, piece.points[i].second);
    cairo_stroke(cr);
  }
  for (const PlotPoint& point : layout.points)
    marker(cr, point.x, point.y, point.source, colour_of(point.parameter), point.radius);
  for (const LetterLabel& label : layout.labels) {
    set_colour(cr, colour_of(label.parameter));
    draw_text(cr, label.text);
  }
  draw_day_legend(cr, layout);
}

void draw_month(cairo_t* cr, const MonthProducts& p) {
  const double font = 12;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  text_at(cr, 70, 32,
          station_name(p.station, p.month) + "  -  " + month_title(p.month.month, p.month.year) +
              "  -  hourly medians with quartile band, days behind",
          18, 0.0, true);
  int k = 0;
  for (const CharacteristicInfo& c : characteristics()) {
    const int index = k++;
    // The largest value in the month's table, turned from tabulated units into the axis's own:
    // with ten units per value, 54 units count as 5.4. It has to be known before the panel is
    // made, as the axis top depends on it.
    double highest = 0;
    for (int day = 1; day <= p.table.days; ++day)
      for (const Entry& e : p.table.day(c.id, day))
        if (e.units) highest = std::max(highest, *e.units / c.units_per_value);
    const double step = month_axis_step(c.id);
    const PlotArea panel = month_panel(index, axis_top(highest, step, month_axis_least_top(c.id)));
    draw_axes(cr, panel, step, std::string(c.name) + " (" + axis_unit(c.id) + ")", true, font);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text_at(cr, panel.left + panel.width / 2, panel.top - 8,
            std::string(c.name) + "  (URSI " + c.ursi_code + ")", font + 1, 0.5, true);
    text_at(cr, panel.left + panel.width / 2, panel.top + panel.height + kHourLabelGap + 2.2 * font,
            "hour", font, 0.5);
    const Colour colour = colour_of(c.id);
    // Still 0 when no day had an entry with units above 0. The axes are drawn all the same, with a
    // top derived from the least one for this characteristic.
    if (highest == 0) {
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
      text_at(cr, panel.left + panel.width / 2, panel.top + panel.height / 2,
              "no values this month", font + 1, 0.5);
    }
    // The days' values, faint.
    set_colour(cr, colour, 0.22);
    // Each disc is filled by itself, so that overlapping ones add up and hours where the days
    // agree look darker: two layers of 0.22 cover about 0.39.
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
    // Reads units without a check, so it may be given only entries that have them; below it is
    // used only for hours whose count is above 0.
    auto value = [&](const Entry& e) { return *e.units / c.units_per_value; };
    int h = 0;
    while (h < 24) {  // one band per run of hours with values
      if (s[static_cast<std::size_t>(h)].count == 0) {
        ++h;
        continue;
      }
      // end is the last hour of the run. With values at hours 0 to 5 and 9 to 23, the first run is
      // 0 to 5, hours 6 to 8 are skipped one by one, and the second run is 9 to 23; nothing is
      // drawn across the gap.
      int end = h;
      while (end + 1 < 24 && s[static_cast<std::size_t>(end + 1)].count > 0) ++end;
      set_colour(cr, colour, 0.25);
      // The outline runs along the upper quartiles from left to right, back along the lower ones,
      // and is then closed.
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
      // A run of a single hour has a band without area and a median line without length, so this
      // disc is all that shows it.
      for (int i = h; i <= end; ++i) {
        cairo_arc(cr, panel.x(i), panel.y(value(s[static_cast<std::size_t>(i)].median)), 3.0, 0,
                  2 * M_PI);
        cairo_fill(cr);
      }
      h = end + 1;
    }
  }
  // Legend along the bottom.
  const double y = kMonthHeight - kMonthLegendRise;
  // x moves on by fixed widths, to 250 and then 480, which must leave room for the text before it.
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
  // closure is the string that render_both gave with the stream. cairo may call this many times
  // for one file, so the bytes are appended.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// cairo names the drawing of an SVG after its surface ("surface204"), and
// numbers surfaces across the whole process: the same plot would come out
// with another name after other plots, in a run of several months at once.
// The names are given in the order they first appear, from 1.
void number_surfaces_from_one(std::string& svg) {
  constexpr std::string_view kName = "surface";
  std::map<std::string, std::string> renamed;
  std::string out;
  out.reserve(svg.size());
  std::size_t at = 0;
  // A number seen before keeps its new name, so definitions and the references to them still
  // match: surface204, surface207, surface204 become surface1, surface2, surface1.
  for (std::size_t found; (found = svg.find(kName, at)) != std::string::npos;) {
    std::size_t end = found + kName.size();
    while (end < svg.size() && svg[end] >= '0' && svg[end] <= '9') ++end;
    out.append(svg, at, end - at);
    // The word without digits after it is copied as it stands. Otherwise the old digits, just
    // copied, are cut off again and the new number put in their place.
    if (end > found + kName.size()) {
      const std::string number = svg.substr(found + kName.size(), end - found - kName.size());
      auto [it, added] = renamed.emplace(number, std::to_string(renamed.size() + 1));
      out.resize(out.size() - number.size());
      out += it->second;
    }
    at = end;
  }
  // What follows the last match, or the whole text when there was none.
  out.append(svg, at, std::string::npos);
  svg = std::move(out);
}

// The drawing as a PNG and as an SVG; a drawing cairo could not finish (it
// ran out of memory) is a write of that file that failed.
std::optional<vx::FileError> render_both(const std::string& base, double width, double height,
                                         const std::function<void(cairo_t*)>& draw,
                                         PlotImages& out) {
  // The months of an archive are made side by side, but their plots are
  // drawn one at a time: cairo's caches of fonts and glyphs are shared by
  // the whole process, and drawing text from several threads at once was
  // seen to race in them.
  static std::mutex drawing;
  // Held until the function returns, over both drawings and the early returns.
  const std::lock_guard<std::mutex> held(drawing);
  // append_bytes only adds, so both strings must start empty. After a failure they may hold part
  // of a file.
  out = PlotImages{};
  {
    // cairo returns a surface in an error state rather than a null pointer, and writing the PNG
    // from it then fails, so the one check below covers this call too.
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    const bool drawn =
        cairo_surface_write_to_png_stream(surface, append_bytes, &out.png) == CAIRO_STATUS_SUCCESS;
    // Released before the result is looked at, so that a failure does not leak the surface.
    cairo_surface_destroy(surface);
    // cairo's status is not an errno, so the general EIO stands in for it.
    if (!drawn) return vx::FileError{vx::FileAction::write, base + ".png", EIO};
  }
  {
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(append_bytes, &out.svg, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    // The SVG is complete only once the surface is finished. The status has to be read after this
    // and before the surface is destroyed, and the renumbering needs the whole text.
    cairo_surface_finish(surface);
    const bool drawn = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!drawn) return vx::FileError{vx::FileAction::write, base + ".svg", EIO};
    number_surfaces_from_one(out.svg);
  }
  return std::nullopt;
}

}  // namespace

// base only names the file in an error; nothing is written to disk here. The callback may capture
// by reference because render_both has finished with it when it returns.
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
