// Where everything of a day's parameter plot goes, worked out before a pixel
// is drawn: three panels against the hour (the critical frequencies foF2,
// foF1, foE, foEs and fmin; the virtual heights h'F and h'E; the propagation
// factor M(3000)F2), every value's marker, the pieces of each trace, and the
// box of every text.
//
// URSI letters stand in a row of their own per parameter, above its panel and
// under its hour: the qualifying and descriptive letters of a value in bold,
// the letters that stand in for a value that could not be given (G, no layer
// seen; B, absorption; S, interference) in regular type. No letter lies over a
// trace, and no two texts touch.
//
// A trace joins the values of consecutive soundings only: where a parameter
// is missing for longer than the sounding interval allows (no layer seen,
// soundings lost), its line breaks.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "characteristics.h"
#include "month_values.h"
#include "products.h"

namespace vxtab {

// A rectangle in pixels, y downwards.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};
// True when the two rectangles share some area (touching edges do not count).
bool overlaps(const Box& a, const Box& b);

// A plotting area in pixels with the data range it shows.
struct PlotArea {
  double left = 0, top = 0, width = 0, height = 0;
  double x_min = 0, x_max = 24, y_min = 0, y_max = 1;
  double x(double v) const { return left + (v - x_min) / (x_max - x_min) * width; }
  double y(double v) const { return top + height - (v - y_min) / (y_max - y_min) * height; }
  Box box() const { return {left, top, left + width, top + height}; }
};

// One text as it is drawn: from its left end at `x` on its baseline.
struct PlacedText {
  std::string text;
  double x = 0, baseline = 0;
  double size = 0;
  bool bold = false;
  Box box;  // the advance width by the font's ascent and descent
};

// The plot's font, and the size of a text in it (through cairo's font
// machinery, as the drawing will set it).
inline constexpr const char* kPlotFontFamily = "sans-serif";
struct TextSize {
  double advance = 0, ascent = 0, descent = 0;
};
TextSize measure_text(const std::string& text, double size, bool bold);
// A text placed with its anchor at `x`: align 0 puts its left end there, 0.5
// its middle, 1 its right end.
PlacedText place_text(const std::string& text, double x, double baseline, double size,
                      bool bold = false, double align = 0.0);

// A round upper end for an axis: the next multiple of `step` above the
// highest value, and at least `at_least`.
double axis_top(double highest, double step, double at_least);

// The unit an axis of the characteristic names: "MHz", "km", or "factor" for
// M(3000)F2, which is a ratio.
std::string axis_unit(Characteristic c);

// The axis label turned a quarter left, centred beside the area at
// kAxisLabelOffset font sizes from its left edge.
inline constexpr double kAxisLabelOffset = 3.6;
Box rotated_label_box(const PlotArea& area, const std::string& label, double size);

// The hour labels stand this far under an area, plus their font size, to
// keep clear of the lowest value label beside it.
inline constexpr double kHourLabelGap = 9;

// The labels of a value axis from its bottom to its top, one per step, right
// aligned beside the area's left edge.
std::vector<PlacedText> value_tick_labels(const PlotArea& area, double step, double size);

inline constexpr double kDayPlotWidth = 1100, kDayPlotHeight = 930;

struct DayPlotRules {
  // A trace is broken between two values further apart than this many
  // sounding intervals: at least one sounding between them lacks the value.
  double gap_in_intervals = 1.5;
  // A run of soundings with the same letters is labelled again after this
  // many hours, so that a long run is seen to go on.
  double letters_repeat_hours = 0.75;
  // The least free room between two labels of a row, in pixels.
  double label_spacing = 4.0;
};

struct LetterLabel {
  Characteristic parameter;
  bool with_value = false;  // the letters of a value, or standing in for one
  PlacedText text;
};

struct LetterRow {
  Characteristic parameter;
  double baseline = 0;
  PlacedText name;  // the parameter's name at the row's left
};

struct PlotPoint {
  Characteristic parameter;
  Source source = Source::autoscaler;
  double hour = 0, value = 0;
  double x = 0, y = 0;
  double radius = 0;  // the operator's discs are larger than the autoscaler's squares
  Box box;            // the marker's ink
};

// Values of consecutive soundings, joined by one line (in pixels).
struct TracePiece {
  Characteristic parameter;
  std::vector<std::pair<double, double>> points;
};

enum class DayPanelKind { frequencies, heights, m3000 };

struct DayPanel {
  DayPanelKind kind = DayPanelKind::frequencies;
  std::vector<Characteristic> parameters;  // in the order of the legend
  std::string axis_label;                  // "frequency (MHz)"
  Box axis_label_box;
  PlotArea area;
  double y_step = 1;
  bool has_values = false;
  std::vector<LetterRow> rows;           // above the area, one per parameter with letters
  std::vector<PlacedText> value_labels;  // the y axis
  std::vector<PlacedText> hour_labels;   // under the lowest panel only
};

struct DayPlotLayout {
  double width = 0, height = 0;
  double font = 0;         // axis labels and legend
  double letter_font = 0;  // the letter rows
  PlacedText title;
  std::array<DayPanel, 3> panels;
  std::vector<LetterLabel> labels;
  std::vector<PlotPoint> points;
  std::vector<TracePiece> traces;
  int sounding_interval = 0;  // minutes; 0 when no two soundings show it
};

// The interval at which the day was sounded, in minutes: the most common step
// between its consecutive ionograms (the shorter of two as common); from the
// whole month's days when the day has fewer than two ionograms; 0 when no day
// has two.
int sounding_interval_minutes(const StationMonth& month, int day);

DayPlotLayout lay_out_day(const MonthProducts& p, int day, const DayPlotRules& rules = {});

}  // namespace vxtab
