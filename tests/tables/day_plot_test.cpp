// The day's parameter plot: where its texts, markers and traces go (no text
// over another or over a point, letters in their parameter's row, traces broken
// where soundings lack the parameter, M(3000)F2 in a panel of its own), and
// the picture vxtab draws from it, read back pixel by pixel.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "day_plot_layout.h"
#include "hourly.h"
#include "readers.h"
#include "support/tempdir.h"
#include "text.h"
#include "vxtab.h"
#include "vxtab_test_kit.h"

namespace vxtab {
namespace {

// One parameter as one source scaled it on the ionogram at day, hour, minute.
void put(StationMonth& month, int day, int minute_of_day, Characteristic c,
         std::optional<double> value, const std::string& letters = "",
         Source source = Source::autoscaler) {
  Ionogram& g = month.ionogram(day, minute_of_day / 60, minute_of_day % 60);
  ScaledValue v;
  v.value = value;
  v.value_text = value ? vx::format("%.2f", *value) : "";
  v.qualifying = letters.size() == 2 ? letters[0] : ' ';
  v.descriptive = letters.size() == 2 ? letters[1] : (letters.size() == 1 ? letters[0] : ' ');
  v.source = source;
  auto& slots = source == Source::operator_scaled ? g.operator_values : g.auto_values;
  (source == Source::operator_scaled ? g.in_results : g.in_auto) = true;
  slots[static_cast<std::size_t>(index_of(c))] = v;
}

// A smooth day of every parameter, sounded every `step` minutes, with letters
// chosen by `letters_at(parameter, sounding number)`: "" none, "G" or "AG" in
// place of a value when the text starts with '-', else the value's letters.
StationMonth day_of_soundings(int step, const std::function<std::string(Characteristic, int)>& at,
                              double fof2_noon = 11.8) {
  StationMonth month = june_1993();
  int k = 0;
  for (int minute = 0; minute < 1440; minute += step, ++k) {
    const double sun = std::max(0.0, std::cos((minute / 60.0 - 12.0) / 12.0 * M_PI));
    const std::map<Characteristic, double> values = {
        {Characteristic::foF2, 3.0 + (fof2_noon - 3.0) * sun},
        {Characteristic::M3000, 2.6 + 0.4 * sun},
        {Characteristic::foF1, 4.0 + 0.8 * sun},
        {Characteristic::hF, 260 - 40 * sun},
        {Characteristic::foE, 1.5 + 1.9 * sun},
        {Characteristic::hE, 105},
        {Characteristic::foEs, 3.5 + 2 * std::sin(minute / 50.0)},
        {Characteristic::fmin, 1.1 + 0.8 * sun}};
    for (const auto& [c, value] : values) {
      const std::string letters = at(c, k);
      const Source source = k % 7 == 3 ? Source::operator_scaled : Source::autoscaler;
      if (!letters.empty() && letters[0] == '-')
        put(month, 5, minute, c, std::nullopt, letters.substr(1), source);
      else
        put(month, 5, minute, c, value, letters, source);
    }
  }
  return month;
}

struct LayoutCase {
  const char* name;
  StationMonth month;
};

std::vector<LayoutCase> layout_cases() {
  const char* const rotation[] = {"UA", "DA", "EA", "", "-G", "-AG", "U", "-B"};
  return {
      // A busy day: every parameter carries letters, changing at every sounding.
      {"busy day, letters change every 15 minutes",
       day_of_soundings(15,
                        [&](Characteristic c, int k) { return rotation[(k + index_of(c)) % 8]; })},
      // Soundings every 5 minutes, foF2 near the top of its axis, letters alone
      // at night (where the old rows at the top of the panel lay over the points).
      {"5-minute soundings, letters alone at night",
       day_of_soundings(
           5,
           [](Characteristic c, int k) -> std::string {
             const bool night = k < 72 || k > 216;
             if (c == Characteristic::foF2) return k % 2 ? "UF" : "";
             if (night && (c == Characteristic::foE || c == Characteristic::hE)) return "-G";
             if (night && c == Characteristic::foF1) return "-G";
             if (c == Characteristic::foEs) return k % 3 ? "-A" : "";
             return "";
           },
           9.9)},
      // Hourly soundings, runs of letters far apart: every run gets its label.
      {"hourly soundings", day_of_soundings(60,
                                            [](Characteristic c, int k) -> std::string {
                                              if (c == Characteristic::M3000)
                                                return k % 4 == 0 ? "UF" : "";
                                              if (c == Characteristic::foE)
                                                return k < 6 || k > 19 ? "-G" : "";
                                              return "";
                                            })},
  };
}

std::vector<Box> text_boxes(const DayPlotLayout& layout, std::vector<std::string>* names) {
  std::vector<Box> boxes;
  auto add = [&](const Box& box, const std::string& what) {
    boxes.push_back(box);
    if (names != nullptr) names->push_back(what);
  };
  add(layout.title.box, "title");
  for (const DayPanel& panel : layout.panels) {
    add(panel.axis_label_box, panel.axis_label);
    for (const LetterRow& row : panel.rows) add(row.name.box, "row " + row.name.text);
    for (const PlacedText& t : panel.value_labels) add(t.box, "value label " + t.text);
    for (const PlacedText& t : panel.hour_labels) add(t.box, "hour label " + t.text);
  }
  for (const LetterLabel& label : layout.labels)
    add(label.text.box, std::string(info(label.parameter).name) + " letters " + label.text.text +
                            vx::format(" at x %.1f", label.text.x));
  return boxes;
}

std::string letters_of(const ScaledValue& v) {
  std::string s;
  if (v.qualifying != ' ') s += v.qualifying;
  if (v.descriptive != ' ') s += v.descriptive;
  return s;
}

TEST(DayPlotLayout, NoTextOverlapsAnotherOrAPointAndEachLabelStandsInItsRow) {
  for (const LayoutCase& test : layout_cases()) {
    SCOPED_TRACE(test.name);
    const HourlyTable table = hourly_table(test.month);
    const StationInfo station;
    const DayPlotLayout layout = lay_out_day({test.month, table, station}, 5);
    std::vector<std::string> names;
    const std::vector<Box> boxes = text_boxes(layout, &names);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= layout.width && b.bottom <= layout.height)
          << names[i] << " leaves the picture";
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(overlaps(b, boxes[j])) << names[i] << " overlaps " << names[j];
    }
    // Letters and row names lie over no marker and outside every panel.
    std::vector<std::pair<Box, std::string>> letter_texts;
    for (const LetterLabel& label : layout.labels)
      letter_texts.push_back({label.text.box, "letters " + label.text.text});
    for (const DayPanel& panel : layout.panels)
      for (const LetterRow& row : panel.rows) letter_texts.push_back({row.name.box, row.name.text});
    for (const auto& [box, what] : letter_texts) {
      for (const PlotPoint& point : layout.points)
        ASSERT_FALSE(overlaps(box, point.box))
            << what << " covers the " << info(point.parameter).name << " point at " << point.hour
            << " h";
      for (const DayPanel& panel : layout.panels)
        EXPECT_FALSE(overlaps(box, panel.area.box())) << what << " lies in a panel";
    }
    // Every label is its parameter's, in its parameter's row, over a sounding
    // that carries those letters; every row has labels.
    std::map<Characteristic, int> labels_per_row;
    for (const LetterLabel& label : layout.labels) {
      const DayPanel* home = nullptr;
      for (const DayPanel& panel : layout.panels)
        for (const LetterRow& row : panel.rows)
          if (row.parameter == label.parameter && row.baseline == label.text.baseline)
            home = &panel;
      ASSERT_NE(home, nullptr) << info(label.parameter).name << " " << label.text.text;
      ++labels_per_row[label.parameter];
      const double middle = (label.text.box.left + label.text.box.right) / 2;
      const double half = (label.text.box.right - label.text.box.left) / 2;
      bool over_its_sounding = false;
      for (const auto& [key, g] : test.month.ionograms) {
        const ScaledValue* v = g.merged(label.parameter);
        if (v != nullptr && letters_of(*v) == label.text.text &&
            v->value.has_value() == label.with_value && label.text.bold == label.with_value &&
            std::abs(home->area.x(g.hour + g.minute / 60.0) - middle) <= half + 0.5)
          over_its_sounding = true;
      }
      EXPECT_TRUE(over_its_sounding) << info(label.parameter).name << " " << label.text.text;
    }
    for (const DayPanel& panel : layout.panels)
      for (const LetterRow& row : panel.rows)
        EXPECT_GT(labels_per_row[row.parameter], 0) << row.name.text << " has an empty row";
    // Every value has its marker.
    std::size_t values = 0;
    for (const auto& [key, g] : test.month.ionograms)
      for (const CharacteristicInfo& c : characteristics())
        if (const ScaledValue* v = g.merged(c.id); v != nullptr && v->value) ++values;
    EXPECT_EQ(layout.points.size(), values);
  }
}

// Letters of hourly soundings lie far apart: every run of letters is
// labelled where it begins, and again after 45 minutes while it lasts.
TEST(DayPlotLayout, EveryRunOfLettersIsLabelledWhereThereIsRoom) {
  const StationMonth month = layout_cases()[2].month;
  const HourlyTable table = hourly_table(month);
  const StationInfo station;
  const DayPlotLayout layout = lay_out_day({month, table, station}, 5);
  std::vector<std::string> m3000, foe;
  for (const LetterLabel& label : layout.labels) {
    if (label.parameter == Characteristic::M3000) m3000.push_back(label.text.text);
    if (label.parameter == Characteristic::foE) foe.push_back(label.text.text);
  }
  EXPECT_EQ(m3000, std::vector<std::string>(6, "UF"));  // 00, 04, ... 20 h
  EXPECT_EQ(foe, std::vector<std::string>(10, "G"));    // 00-05 and 20-23 h, each hour
  ASSERT_EQ(layout.panels[0].rows.size(), 1u);
  EXPECT_EQ(layout.panels[0].rows[0].parameter, Characteristic::foE);
  EXPECT_TRUE(layout.panels[1].rows.empty());  // no letters on h'F or h'E
}

// A crowded row: the operator's foF2 with UA at :00 and :30, the
// autoscaler's B (no value, absorption) at :15 and :45. The operator's
// letters are placed first: one every hour, where the room allows.
TEST(DayPlotLayout, TheOperatorsLettersComeFirstInACrowdedRow) {
  StationMonth month = june_1993();
  for (int m = 10 * 60; m <= 14 * 60; m += 15) {
    if (m % 30 == 0)
      put(month, 5, m, Characteristic::foF2, 8.0, "UA", Source::operator_scaled);
    else
      put(month, 5, m, Characteristic::foF2, std::nullopt, "B");
  }
  const HourlyTable table = hourly_table(month);
  const StationInfo station;
  const DayPlotLayout layout = lay_out_day({month, table, station}, 5);
  const PlotArea& area = layout.panels[0].area;
  std::vector<double> ua_hours;
  int b_labels = 0;
  for (const LetterLabel& label : layout.labels) {
    const double middle = (label.text.box.left + label.text.box.right) / 2;
    const double hour = (middle - area.left) / area.width * 24;
    if (label.text.text == "UA") {
      EXPECT_TRUE(label.with_value);
      EXPECT_NEAR(hour * 2, std::round(hour * 2), 0.05) << hour;  // over a :00 or :30 sounding
      ua_hours.push_back(hour);
    } else {
      EXPECT_EQ(label.text.text, "B");
      EXPECT_FALSE(label.with_value);
      ++b_labels;
    }
  }
  for (int h = 10; h <= 14; ++h)
    EXPECT_TRUE(std::any_of(ua_hours.begin(), ua_hours.end(),
                            [&](double u) { return std::abs(u - h) < 0.6; }))
        << "no UA near " << h << " h";
  EXPECT_LE(b_labels, static_cast<int>(ua_hours.size()));
}

TEST(DayPlotLayout, PropagationFactorHasAPanelOfItsOwn) {
  const StationMonth month = layout_cases()[0].month;
  const HourlyTable table = hourly_table(month);
  const StationInfo station;
  const DayPlotLayout layout = lay_out_day({month, table, station}, 5);
  const DayPanel& panel = layout.panels[2];
  EXPECT_EQ(panel.kind, DayPanelKind::m3000);
  EXPECT_EQ(panel.axis_label, "M(3000)F2 (factor)");
  EXPECT_EQ(panel.parameters, std::vector<Characteristic>{Characteristic::M3000});
  EXPECT_TRUE(panel.has_values);
  std::vector<std::string> ticks;
  for (const PlacedText& t : panel.value_labels) ticks.push_back(t.text);
  EXPECT_EQ(ticks, (std::vector<std::string>{"2.0", "2.5", "3.0", "3.5", "4.0"}));
  int values = 0, inside = 0;
  for (const auto& [key, g] : month.ionograms)
    if (const ScaledValue* v = g.merged(Characteristic::M3000); v != nullptr && v->value) ++values;
  for (const PlotPoint& p : layout.points)
    if (p.parameter == Characteristic::M3000) {
      EXPECT_GE(p.y, panel.area.top);
      EXPECT_LE(p.y, panel.area.top + panel.area.height);
      ++inside;
    }
  EXPECT_GT(values, 40);
  EXPECT_EQ(inside, values);
  // Panels stand one under the other, none over another.
  for (std::size_t k = 1; k < layout.panels.size(); ++k)
    EXPECT_LT(layout.panels[k - 1].area.top + layout.panels[k - 1].area.height,
              layout.panels[k].area.top);
}

TEST(DayPlotLayout, AxisUnits) {
  const std::pair<Characteristic, const char*> cases[] = {{Characteristic::foF2, "MHz"},
                                                          {Characteristic::foEs, "MHz"},
                                                          {Characteristic::hF, "km"},
                                                          {Characteristic::hE, "km"},
                                                          {Characteristic::M3000, "factor"}};
  for (const auto& [c, unit] : cases) EXPECT_EQ(axis_unit(c), unit) << info(c).name;
}

struct IntervalCase {
  const char* name;
  std::vector<std::pair<int, int>> soundings;  // day, minute of the day
  int day;
  int expected;
};

TEST(DayPlotLayout, SoundingIntervalIsTheMostCommonStep) {
  std::vector<std::pair<int, int>> quarter_hours, with_losses, mixed;
  for (int m = 0; m < 1440; m += 15) quarter_hours.push_back({5, m});
  for (int m = 0; m < 1440; m += 15)
    if (m % 120 != 0) with_losses.push_back({5, m});  // every eighth lost: steps of 30 too
  for (int m = 0; m < 600; m += 5) mixed.push_back({5, m});
  for (int m = 600; m < 1440; m += 10) mixed.push_back({5, m});  // 120 steps of 5, 84 of 10
  const IntervalCase cases[] = {
      {"every 15 minutes", quarter_hours, 5, 15},
      {"every 15 minutes, some lost", with_losses, 5, 15},
      {"5 minutes by day, 10 at night", mixed, 5, 5},
      {"as common: the shorter", {{5, 0}, {5, 10}, {5, 40}, {5, 50}, {5, 80}}, 5, 10},
      {"one sounding: the month's", {{5, 600}, {6, 0}, {6, 60}, {6, 120}, {7, 0}, {7, 60}}, 5, 60},
      {"steps across days do not count", {{5, 1425}, {6, 0}, {7, 30}}, 6, 0},
      {"no day with two", {{5, 600}}, 5, 0},
  };
  for (const IntervalCase& test : cases) {
    StationMonth month = june_1993();
    for (const auto& [day, minute] : test.soundings)
      put(month, day, minute, Characteristic::foF2, 5.0);
    EXPECT_EQ(sounding_interval_minutes(month, test.day), test.expected) << test.name;
  }
}

// Soundings every 15 minutes, foEs on some: steps of 10, 15 and 20 minutes
// are joined, steps of 30 and 45 minutes (one and two soundings without foEs)
// are not.
TEST(DayPlotLayout, TracesBreakWhereSoundingsLackTheParameter) {
  StationMonth month = june_1993();
  for (int m = 0; m < 1440; m += 15) put(month, 5, m, Characteristic::foF2, 6.0);
  const int foes_minutes[] = {360, 375, 395, 405, 420, 450, 465, 510, 525};
  for (const int m : foes_minutes) put(month, 5, m, Characteristic::foEs, 3.0);
  const HourlyTable table = hourly_table(month);
  const StationInfo station;
  const DayPlotLayout layout = lay_out_day({month, table, station}, 5);
  EXPECT_EQ(layout.sounding_interval, 15);
  const PlotArea& area = layout.panels[0].area;
  std::vector<std::vector<int>> pieces;
  for (const TracePiece& piece : layout.traces) {
    if (piece.parameter != Characteristic::foEs) continue;
    std::vector<int> minutes;
    for (const auto& [x, y] : piece.points) {
      minutes.push_back(static_cast<int>(std::lround((x - area.left) / area.width * 1440)));
      EXPECT_DOUBLE_EQ(y, area.y(3.0));
    }
    pieces.push_back(minutes);
  }
  // 06:00 06:15 06:35 06:45 07:00 | 07:30 07:45 | 08:30 08:45
  EXPECT_EQ(pieces,
            (std::vector<std::vector<int>>{{360, 375, 395, 405, 420}, {450, 465}, {510, 525}}));
  // foF2, sounded throughout, is one line.
  int fof2_pieces = 0;
  for (const TracePiece& piece : layout.traces)
    if (piece.parameter == Characteristic::foF2) ++fof2_pieces;
  EXPECT_EQ(fof2_pieces, 1);
}

// The picture vxtab writes, read back.
struct Image {
  cairo_surface_t* surface = nullptr;
  explicit Image(const std::string& path)
      : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Image() { cairo_surface_destroy(surface); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // red, green, blue at a pixel
  std::array<int, 3> at(int x, int y) const {
    const unsigned char* px =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
    return {px[2], px[1], px[0]};
  }
};

// A parameter's colour laid over white at some strength: a marker's ink, its
// trace drawn half through, or either partly covering a pixel at an edge. The
// grid's grey, black text and the other parameters' colours are not.
bool of_colour(const std::array<int, 3>& px, const std::array<int, 3>& full) {
  // The strength read from the channels that differ most from white ...
  double lowest = 2, highest = -1;
  for (std::size_t i = 0; i < 3; ++i) {
    const int room = 255 - full[i];
    if (room < 60) continue;
    const double strength = static_cast<double>(255 - px[i]) / room;
    lowest = std::min(lowest, strength);
    highest = std::max(highest, strength);
  }
  if (highest - lowest > 0.12 || lowest < 0.25 || highest > 1.1) return false;
  // ... must give every channel.
  const double strength = (lowest + highest) / 2;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::abs(px[i] - (255 - strength * (255 - full[i]))) > 14) return false;
  return true;
}

constexpr std::array<int, 3> kFoEsGreen = {26, 153, 51};
constexpr std::array<int, 3> kFoF2Red = {204, 26, 26};
constexpr std::array<int, 3> kM3000Brown = {128, 89, 26};

// The columns from x0 to x1 with a pixel of the colour between y0 and y1.
int columns_of_colour(const Image& image, double x0, double x1, double y0, double y1,
                      const std::array<int, 3>& colour) {
  int n = 0;
  for (int x = static_cast<int>(std::ceil(x0)); x <= static_cast<int>(std::floor(x1)); ++x)
    for (int y = static_cast<int>(std::floor(y0)); y <= static_cast<int>(std::ceil(y1)); ++y)
      if (of_colour(image.at(x, y), colour)) {
        ++n;
        break;
      }
  return n;
}

// Soundings every 15 minutes, none from 14:00 to 15:45; foEs from 06:00 to
// 09:00 and from 09:45 to 12:00, missing on the two soundings between.
std::string gap_day_csv() {
  std::string csv = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";
  int n = 0;
  for (int m = 0; m < 1440; m += 15) {
    if (m >= 14 * 60 && m < 16 * 60) continue;
    const int h = m / 60, min = m % 60;
    ++n;
    csv += vx::format("JUN93.05,%d,5,%d,%d,foF2,6.00,,,0.90\n", n, h, min);
    csv += vx::format("JUN93.05,%d,5,%d,%d,M3000,2.80,,,0.90\n", n, h, min);
    if ((m >= 360 && m <= 540) || (m >= 585 && m <= 720))
      csv += vx::format("JUN93.05,%d,5,%d,%d,foEs,3.00,,,0.90\n", n, h, min);
  }
  return csv;
}

TEST(DayPlotPicture, NoLineCrossesAGapAndM3000IsDrawnInItsPanel) {
  vxtest::TempDir dir;
  const std::string csv = gap_day_csv();
  vxtest::write_text(dir / "vxauto.csv", csv);
  std::string out, err;
  ASSERT_EQ(run_vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--out", dir.path()}, out, err),
            vx::ExitStatus::success)
      << err;
  // Where the panels and points are, as the drawing placed them.
  StationMonth month = june_1993();
  read_autoscaler_csv(csv, "vxauto.csv", month);
  const HourlyTable table = hourly_table(month);
  const StationInfo station;
  const DayPlotLayout layout = lay_out_day({month, table, station}, 5);
  const Image image(dir / "JUN93-05.png");
  ASSERT_TRUE(image.ok());
  ASSERT_EQ(image.width(), static_cast<int>(layout.width));
  ASSERT_EQ(image.height(), static_cast<int>(layout.height));
  const PlotArea& f = layout.panels[0].area;
  const double margin = 6;  // past a marker's ink
  // The foEs line runs unbroken from 06:00 to 09:00: every column has its
  // colour at 3 MHz ...
  const double y3 = f.y(3.0);
  const double x6 = f.x(6.0), x9 = f.x(9.0), x945 = f.x(9.75);
  EXPECT_EQ(columns_of_colour(image, x6, x9, y3 - 1, y3 + 1, kFoEsGreen),
            static_cast<int>(std::floor(x9) - std::ceil(x6)) + 1);
  // ... and not from 09:00 to 09:45, where two soundings lack it.
  EXPECT_EQ(columns_of_colour(image, x9 + margin, x945 - margin, y3 - 4, y3 + 4, kFoEsGreen), 0);
  // foF2 is not joined across the two hours without soundings.
  const double y6 = f.y(6.0);
  const double x10 = f.x(10.0), x13 = f.x(13.0), x1345 = f.x(13.75), x16 = f.x(16.0);
  EXPECT_EQ(columns_of_colour(image, x10, x13, y6 - 1, y6 + 1, kFoF2Red),
            static_cast<int>(std::floor(x13) - std::ceil(x10)) + 1);
  EXPECT_EQ(columns_of_colour(image, x1345 + margin, x16 - margin, y6 - 4, y6 + 4, kFoF2Red), 0);
  // M(3000)F2 at 2.8 in the lowest panel, broken the same way.
  const PlotArea& m = layout.panels[2].area;
  const double y28 = m.y(2.8);
  EXPECT_EQ(columns_of_colour(image, m.x(1.0), m.x(13.0), y28 - 1, y28 + 1, kM3000Brown),
            static_cast<int>(std::floor(m.x(13.0)) - std::ceil(m.x(1.0))) + 1);
  EXPECT_EQ(columns_of_colour(image, m.x(13.75) + margin, m.x(16.0) - margin, y28 - 4, y28 + 4,
                              kM3000Brown),
            0);
  // Nothing of M(3000)F2's colour in the frequency panel, nor foF2's in the lowest.
  EXPECT_EQ(columns_of_colour(image, f.left + 1, f.left + f.width - 1, f.top + 1,
                              f.top + f.height - 1, kM3000Brown),
            0);
  EXPECT_EQ(columns_of_colour(image, m.left + 1, m.left + m.width - 1, m.top + 1,
                              m.top + m.height - 1, kFoF2Red),
            0);
}

}  // namespace
}  // namespace vxtab
