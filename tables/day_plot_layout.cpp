#include "day_plot_layout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include "names.h"

namespace vxtab {

bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TextSize measure_text(const std::string& text, double size, bool bold) {
  // A plot measures the same few letters and numbers again and again: each is
  // measured once, on a scratch surface (the extents depend on the font alone).
  // The months of an archive are drawn side by side: one measures at a time.
  static std::mutex lock;
  const std::lock_guard<std::mutex> held(lock);
  static std::map<std::tuple<std::string, double, bool>, TextSize> measured;
  const auto key = std::make_tuple(text, size, bold);
  if (const auto found = measured.find(key); found != measured.end()) return found->second;
  static cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, kPlotFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_destroy(cr);
  // The ink may reach a little past the advance (a bold letter's right side).
  const double ink_right = te.x_bearing + te.width;
  const TextSize s{std::max(te.x_advance, ink_right), fe.ascent, fe.descent};
  measured.emplace(key, s);
  return s;
}

PlacedText place_text(const std::string& text, double x, double baseline, double size, bool bold,
                      double align) {
  const TextSize s = measure_text(text, size, bold);
  const double left = x - align * s.advance;
  return {text, left, baseline,
          size, bold, Box{left, baseline - s.ascent, left + s.advance, baseline + s.descent}};
}

double axis_top(double highest, double step, double at_least) {
  return std::max(at_least, std::ceil(highest / step + 0.001) * step);
}

std::string axis_unit(Characteristic c) {
  const char* dimension = info(c).dimension;
  return dimension[0] != '\0' ? dimension : "factor";
}

std::vector<PlacedText> value_tick_labels(const PlotArea& area, double step, double size) {
  std::vector<PlacedText> labels;
  const int steps = static_cast<int>(std::lround((area.y_max - area.y_min) / step));
  for (int i = 0; i <= steps; ++i) {
    const double v = area.y_min + i * step;
    char text[16];
    std::snprintf(text, sizeof text, step < 1 ? "%.1f" : "%.0f", v);
    labels.push_back(place_text(text, area.left - 6, area.y(v) + size * 0.35, size, false, 1.0));
  }
  return labels;
}

Box rotated_label_box(const PlotArea& area, const std::string& label, double size) {
  // Turned a quarter left, the text runs upwards with its ascent to the left
  // of the baseline.
  const TextSize s = measure_text(label, size, false);
  const double baseline = area.left - kAxisLabelOffset * size;
  const double middle = area.top + area.height / 2;
  return {baseline - s.ascent, middle - s.advance / 2, baseline + s.descent,
          middle + s.advance / 2};
}

namespace {

double hour_of(const Ionogram& g) {
  return g.hour + g.minute / 60.0;
}

int minute_of_day(const Ionogram& g) {
  return g.hour * 60 + g.minute;
}

std::string letters_of(const ScaledValue& v) {
  std::string s;
  if (v.qualifying != ' ') s += v.qualifying;
  if (v.descriptive != ' ') s += v.descriptive;
  return s;
}

// The ionograms of one day in time order.
std::vector<const Ionogram*> soundings_of(const StationMonth& month, int day) {
  std::vector<const Ionogram*> list;
  for (const auto& [key, g] : month.ionograms)
    if (g.day == day) list.push_back(&g);
  return list;
}

// The most common of the steps, the shorter of two as common; 0 for none.
int most_common_step(const std::map<int, int>& counts) {
  int best = 0, best_count = 0;
  for (const auto& [step, count] : counts)
    if (count > best_count) {
      best = step;
      best_count = count;
    }
  return best;
}

void count_steps(const std::vector<const Ionogram*>& day, std::map<int, int>& counts) {
  for (std::size_t i = 1; i < day.size(); ++i)
    ++counts[minute_of_day(*day[i]) - minute_of_day(*day[i - 1])];
}

std::string day_title(const MonthProducts& p, int day) {
  std::string month_name = vx::month_heading(p.month.month);
  while (!month_name.empty() && month_name.back() == ' ') month_name.pop_back();
  return station_name(p.station, p.month) + "  -  " + std::to_string(day) + " " + month_name + " " +
         std::to_string(p.month.year) + "  -  scaled parameters";
}

// The panels from the top down: where each block of rows and area begins, and
// where its area ends.
struct BlockPlace {
  double top, area_bottom;
};
constexpr double kAreaLeft = 80, kAreaWidth = 820;
constexpr std::array<BlockPlace, 3> kBlocks = {{{50, 460}, {490, 670}, {700, 870}}};
constexpr double kFont = 13, kLetterFont = 11, kTitleFont = 18;
// Room between the last letter row and the area: the top value label stands
// above the area's top edge by half a line.
constexpr double kRowsToArea = 12;
constexpr double kOperatorRadius = 3.6, kAutoscalerRadius = 2.6, kMarkerStroke = 1.2;

struct Extent {
  bool any = false;
  double lowest = 0, highest = 0;
};

Extent extent_of(const std::vector<const Ionogram*>& day, const std::vector<Characteristic>& cs) {
  Extent e;
  for (const Ionogram* g : day)
    for (const Characteristic c : cs)
      if (const ScaledValue* v = g->merged(c); v != nullptr && v->value) {
        e.lowest = e.any ? std::min(e.lowest, *v->value) : *v->value;
        e.highest = e.any ? std::max(e.highest, *v->value) : *v->value;
        e.any = true;
      }
  return e;
}

// The value range of a panel: from 0 for frequencies and heights, which the
// eye compares with the ground; around its values for M(3000)F2, which lies
// between about 2 and 4.
void set_range(DayPanel& panel, const Extent& e) {
  switch (panel.kind) {
    case DayPanelKind::frequencies:
      panel.area.y_min = 0;
      panel.area.y_max = axis_top(e.highest, 2.0, 4.0);
      panel.y_step = panel.area.y_max > 12 ? 2.0 : 1.0;
      break;
    case DayPanelKind::heights:
      panel.area.y_min = 0;
      panel.area.y_max = axis_top(e.highest, 100.0, 300.0);
      panel.y_step = 100.0;
      break;
    case DayPanelKind::m3000:
      panel.y_step = 0.5;
      panel.area.y_min = e.any ? std::min(2.0, std::floor(e.lowest / 0.5) * 0.5) : 2.0;
      panel.area.y_max = e.any ? std::max(4.0, std::ceil(e.highest / 0.5 - 0.001) * 0.5) : 4.0;
      if (panel.area.y_max - panel.area.y_min > 4.0) panel.y_step = 1.0;
      panel.area.y_min = std::floor(panel.area.y_min / panel.y_step) * panel.y_step;
      panel.area.y_max = std::ceil(panel.area.y_max / panel.y_step) * panel.y_step;
      break;
  }
}

// A run: consecutive soundings whose parameter carries the same letters,
// all with a value or all without.
struct LetterRun {
  std::string letters;
  bool with_value = false;
  bool by_operator = false;  // the operator scaled one of them
  std::vector<double> hours;
  std::vector<double> labelled;  // the hours given a label
};

std::vector<LetterRun> runs_of_letters(Characteristic c, const std::vector<const Ionogram*>& day) {
  std::vector<LetterRun> runs;
  bool in_run = false;
  for (const Ionogram* g : day) {
    const ScaledValue* v = g->merged(c);
    const std::string letters = v != nullptr ? letters_of(*v) : std::string();
    if (letters.empty()) {
      in_run = false;
      continue;
    }
    const bool with_value = v->value.has_value();
    if (!in_run || runs.back().letters != letters || runs.back().with_value != with_value)
      runs.push_back({letters, with_value, false, {}, {}});
    in_run = true;
    runs.back().hours.push_back(hour_of(*g));
    runs.back().by_operator |= v->source == Source::operator_scaled;
  }
  return runs;
}

// One parameter's letters in its row, each label under the sounding it
// belongs to. Every run is labelled once, where it begins or, when that
// place is taken, at the first of its soundings with room; the runs of the
// operator's values first, then those of the autoscaler's values, then
// letters that stand for a value. Then a long run is labelled again every
// `letters_repeat_hours` where there is room. No two labels come nearer than
// `label_spacing`, so on a crowded day a short run may go unlabelled.
void label_letters(Characteristic c, const std::vector<const Ionogram*>& day, const PlotArea& area,
                   double baseline, const DayPlotRules& rules, std::vector<LetterLabel>& labels) {
  std::vector<LetterRun> runs = runs_of_letters(c, day);
  std::vector<Box> taken;
  std::vector<LetterLabel> row;
  auto try_label = [&](LetterRun& run, double hour) {
    const double width = measure_text(run.letters, kLetterFont, run.with_value).advance;
    const double left =
        std::clamp(area.x(hour) - width / 2, area.left, area.left + area.width - width);
    const PlacedText text = place_text(run.letters, left, baseline, kLetterFont, run.with_value);
    for (const Box& other : taken)
      if (text.box.left < other.right + rules.label_spacing &&
          other.left < text.box.right + rules.label_spacing)
        return false;
    taken.push_back(text.box);
    row.push_back({c, run.with_value, text});
    run.labelled.push_back(hour);
    return true;
  };
  auto rank = [](const LetterRun& run) { return run.with_value ? (run.by_operator ? 0 : 1) : 2; };
  std::vector<LetterRun*> by_rank;
  for (LetterRun& run : runs) by_rank.push_back(&run);
  std::stable_sort(by_rank.begin(), by_rank.end(),
                   [&](const LetterRun* a, const LetterRun* b) { return rank(*a) < rank(*b); });
  for (LetterRun* run : by_rank)
    for (const double hour : run->hours)
      if (try_label(*run, hour)) break;
  for (LetterRun* run : by_rank)
    for (const double hour : run->hours) {
      bool far_enough = true;
      for (const double done : run->labelled)
        far_enough = far_enough && std::abs(hour - done) >= rules.letters_repeat_hours;
      if (far_enough) try_label(*run, hour);
    }
  std::sort(row.begin(), row.end(),
            [](const LetterLabel& a, const LetterLabel& b) { return a.text.x < b.text.x; });
  labels.insert(labels.end(), row.begin(), row.end());
}

bool has_letters(Characteristic c, const std::vector<const Ionogram*>& day) {
  for (const Ionogram* g : day)
    if (const ScaledValue* v = g->merged(c); v != nullptr && !letters_of(*v).empty()) return true;
  return false;
}

}  // namespace

int sounding_interval_minutes(const StationMonth& month, int day) {
  std::map<int, int> counts;
  count_steps(soundings_of(month, day), counts);
  if (counts.empty())
    for (int d = 1; d <= month.days_in_month; ++d)
      if (d != day) count_steps(soundings_of(month, d), counts);
  return most_common_step(counts);
}

DayPlotLayout lay_out_day(const MonthProducts& p, int day, const DayPlotRules& rules) {
  DayPlotLayout layout;
  layout.width = kDayPlotWidth;
  layout.height = kDayPlotHeight;
  layout.font = kFont;
  layout.letter_font = kLetterFont;
  layout.title = place_text(day_title(p, day), 70, 32, kTitleFont, true);
  layout.sounding_interval = sounding_interval_minutes(p.month, day);
  const std::vector<const Ionogram*> soundings = soundings_of(p.month, day);

  layout.panels[0].kind = DayPanelKind::frequencies;
  layout.panels[0].parameters = {Characteristic::foF2, Characteristic::foF1, Characteristic::foE,
                                 Characteristic::foEs, Characteristic::fmin};
  layout.panels[0].axis_label = "frequency (MHz)";
  layout.panels[1].kind = DayPanelKind::heights;
  layout.panels[1].parameters = {Characteristic::hF, Characteristic::hE};
  layout.panels[1].axis_label = "virtual height (km)";
  layout.panels[2].kind = DayPanelKind::m3000;
  layout.panels[2].parameters = {Characteristic::M3000};
  layout.panels[2].axis_label =
      std::string(info(Characteristic::M3000).name) + " (" + axis_unit(Characteristic::M3000) + ")";

  const TextSize letter_size = measure_text("AG", kLetterFont, true);
  const double row_pitch = std::ceil(letter_size.ascent + letter_size.descent) + 1;
  for (std::size_t k = 0; k < layout.panels.size(); ++k) {
    DayPanel& panel = layout.panels[k];
    const BlockPlace place = kBlocks[k];
    double row_top = place.top;
    for (const Characteristic c : panel.parameters) {
      if (!has_letters(c, soundings)) continue;
      const double baseline = row_top + letter_size.ascent;
      panel.rows.push_back(
          {c, baseline,
           place_text(info(c).name, kAreaLeft - 8, baseline, kLetterFont, false, 1.0)});
      row_top += row_pitch;
    }
    const double area_top = row_top + kRowsToArea;
    const Extent extent = extent_of(soundings, panel.parameters);
    panel.has_values = extent.any;
    panel.area =
        PlotArea{kAreaLeft, area_top, kAreaWidth, place.area_bottom - area_top, 0, 24, 0, 1};
    set_range(panel, extent);
    panel.value_labels = value_tick_labels(panel.area, panel.y_step, kFont);
    panel.axis_label_box = rotated_label_box(panel.area, panel.axis_label, kFont);
    if (k + 1 == layout.panels.size())
      for (int h = 0; h <= 24; h += 3) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", h);
        panel.hour_labels.push_back(place_text(
            text, panel.area.x(h), panel.area.top + panel.area.height + kHourLabelGap + kFont,
            kFont, false, 0.5));
      }
    for (const LetterRow& row : panel.rows)
      label_letters(row.parameter, soundings, panel.area, row.baseline, rules, layout.labels);

    // Markers and traces.
    const double longest_join = layout.sounding_interval * rules.gap_in_intervals;
    for (const Characteristic c : panel.parameters) {
      TracePiece piece{c, {}};
      int last_minute = 0;
      for (const Ionogram* g : soundings) {
        const ScaledValue* v = g->merged(c);
        if (v == nullptr || !v->value) continue;
        PlotPoint point;
        point.parameter = c;
        point.source = v->source;
        point.hour = hour_of(*g);
        point.value = *v->value;
        point.x = panel.area.x(point.hour);
        point.y = panel.area.y(point.value);
        point.radius = v->source == Source::operator_scaled ? kOperatorRadius : kAutoscalerRadius;
        const double reach =
            point.radius + (v->source == Source::operator_scaled ? 0.0 : kMarkerStroke / 2);
        point.box = {point.x - reach, point.y - reach, point.x + reach, point.y + reach};
        layout.points.push_back(point);
        const int minute = minute_of_day(*g);
        if (!piece.points.empty() && minute - last_minute > longest_join) {
          if (piece.points.size() > 1) layout.traces.push_back(piece);
          piece.points.clear();
        }
        piece.points.emplace_back(point.x, point.y);
        last_minute = minute;
      }
      if (piece.points.size() > 1) layout.traces.push_back(piece);
    }
  }
  return layout;
}

}  // namespace vxtab
