// autoscale_picture DAYFILE N OUT.png: ionogram N of a day file as the
// display frames it (640 x 480, echoes light blue), with what the autoscaler
// found drawn over it: the ordinary F2 trace red, the E trace green, the
// extraordinary echoes yellow, sporadic E light cyan, interference columns
// dark grey; the fitted profile's ordinary trace white and its predicted
// extraordinary trace yellow as thin lines, the profile itself (fN against
// true height) light magenta; the cusps the F traces were followed into
// marked by a short bar over their tops (red ordinary, yellow
// extraordinary); and the proposed values written above.
//
// autoscale_picture DAYFILE N OUT.png TRUTH.csv: the same, with the echoes
// alone to its left, the true values (from a model's truth in long form)
// drawn over them as solid lines and the proposed ones dashed, and a table
// of both on the right: the picture to look at where a value goes wrong.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "autoscale.h"
#include "context.h"
#include "day_reader.h"
#include "e_region.h"
#include "echoes.h"
#include "f_region.h"
#include "file.h"
#include "parameters.h"
#include "png_write.h"
#include "profile.h"
#include "raster.h"
#include "score.h"
#include "text.h"
#include "vxauto.h"

namespace {
// Grid cell (c, row) lies at pixel (kLeft + c, kBottom - row): columns run right and rows run up,
// while raster y grows downward. Cell (128, 56) is thus pixel (168, 422).
constexpr int kLeft = 40, kBottom = 478;
namespace as = vx::autoscale;

// The colour each parameter's line has on the picture with the truth.
std::uint8_t param_colour(as::Parameter p) {
  switch (p) {
    case as::Parameter::foE:
    case as::Parameter::hE:
      return 10;
    case as::Parameter::foF1:
      return 13;
    case as::Parameter::foF2:
    case as::Parameter::hF:
      return 12;
    case as::Parameter::fmin:
      return 9;
    case as::Parameter::foEs:
    case as::Parameter::hEs:
      return 11;
    default:
      return 14;
  }
}

// A parameter's value as a line over the picture at x0: a frequency a
// vertical line, a height a horizontal one (M(3000) and the profile's
// heights are not drawn).
void value_line(vx::Raster& r, int x0, as::Parameter p, double v, std::uint16_t pattern) {
  const std::uint8_t colour = param_colour(p);
  switch (p) {
    case as::Parameter::foE:
    case as::Parameter::foF1:
    case as::Parameter::foF2:
    case as::Parameter::fmin:
    case as::Parameter::foEs: {
      const int x = x0 + static_cast<int>(std::lround(as::frequency_column(v)));
      const int top = p == as::Parameter::foF2   ? 447
                      : p == as::Parameter::foF1 ? 380
                      : p == as::Parameter::foE  ? 300
                                                 : 200;
      vx::draw_line(r, x, kBottom, x, kBottom - top, colour, vx::WriteMode::copy, pattern);
      return;
    }
    case as::Parameter::hE:
    case as::Parameter::hF:
    case as::Parameter::hEs: {
      const int y = kBottom - static_cast<int>(std::lround(as::height_row(v)));
      vx::draw_line(r, x0, y, x0 + 500, y, colour, vx::WriteMode::copy, pattern);
      return;
    }
    default:
      return;
  }
}

void frame(vx::Raster& r, int x0) {
  vx::draw_rectangle(r, x0, kBottom - 448, x0 + 576, kBottom, 7);
  for (int k = 1; k <= 8; ++k) {
    static const char* const kLabels[8] = {"1.4", "2.0", "2.8",  "4.0",
                                           "5.6", "8.0", "11.3", "16 MHz."};
    const int x = x0 + 64 * k;
    vx::draw_text(r, x - 11, kBottom - 25, kLabels[k - 1], 7);
    vx::draw_line(r, x, kBottom, x, kBottom - 15, 7);
  }
  for (int k = 1; k <= 7; ++k) {
    vx::draw_text(r, x0 - 25, kBottom - 56 * k - 3, std::to_string(100 * k), 7);
    vx::draw_line(r, x0, kBottom - 56 * k, x0 + 7, kBottom - 56 * k, 7);
  }
}

std::uint8_t colour_of(as::TraceKind k) {
  switch (k) {
    case as::TraceKind::ordinary_F2:
      return 12;
    case as::TraceKind::ordinary_F1:
      return 13;
    case as::TraceKind::ordinary_E:
      return 10;
    case as::TraceKind::extraordinary:
      return 14;
    case as::TraceKind::sporadic_E:
      return 11;
  }
  return 15;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: autoscale_picture DAYFILE N OUT.png [TRUTH.csv]\n");
    return 2;
  }
  const vxauto::Day day = vxauto::read_day(argv[1]);
  const int n = std::atoi(argv[2]);
  if (n < 1 || n > static_cast<int>(day.ionograms.size())) {
    std::fprintf(stderr, "autoscale_picture: no ionogram %d in %s\n", n, argv[1]);
    return 1;
  }
  const vxauto::DayIonogram& ion = day.ionograms[static_cast<std::size_t>(n - 1)];
  const as::EchoGrid grid = vxauto::grid_of(ion, day.offset_code);
  const as::Scaling s = as::autoscale(grid, as::Station{vxauto::station_gyro(day.site)});

  // With the truth: the echoes alone on the left with the true values solid
  // and the proposed ones dashed, the traces found in the middle, both
  // values in a table on the right.
  std::map<std::string, vxscore::TruthRow> truth;
  if (argc == 5) {
    std::string why;
    const auto table = vxscore::read_truth(argv[4], &why);
    if (!table) {
      std::fprintf(stderr, "autoscale_picture: %s\n", why.c_str());
      return 1;
    }
    std::string file = argv[1];
    if (const auto slash = file.rfind('/'); slash != std::string::npos) file.erase(0, slash + 1);
    for (const auto& [key, row] : *table)
      if (key.file == file && key.inum == n) truth[key.param] = row;
  }
  const int shift = argc == 5 ? 640 : 0;
  vx::Raster r(argc == 5 ? 1560 : 640, 480);
  if (argc == 5) {
    for (int c = 0; c < as::kColumns; ++c)
      for (int row = 0; row < as::kRows; ++row)
        if (grid.test(c, row)) r.set(kLeft + c, kBottom - row, 9);
    int y = 40;
    vx::draw_text(r, 1290, y, "param  truth  vxauto", 15);
    for (as::Parameter p : as::kAllParameters) {
      y += 12;
      const auto t = truth.find(std::string(as::parameter_name(p)));
      const as::Value& v = s[p];
      std::string true_text = "?";
      if (t != truth.end()) {
        if (t->second.value) {
          true_text = vx::format(as::is_height(p) ? "%.0f" : "%.2f", *t->second.value);
          value_line(r, kLeft, p, *t->second.value, vx::kSolid);
        } else {
          true_text = std::string("-") + (t->second.letter ? t->second.letter : ' ');
        }
      }
      std::string given =
          v.value ? vx::format(as::is_height(p) ? "%.0f" : "%.2f", *v.value)
                  : std::string("-") +
                        (as::descriptor_letter(v.dl) ? as::descriptor_letter(v.dl) : ' ');
      if (v.value) {
        value_line(r, kLeft, p, *v.value, vx::kDashed);
        given += vx::format(" %.2f", v.confidence);
      }
      vx::draw_text(r, 1290, y,
                    vx::format("%-6s %6s %s", std::string(as::parameter_name(p)).c_str(),
                               true_text.c_str(), given.c_str()),
                    param_colour(p));
    }
    frame(r, kLeft);
  }
  for (int c : s.interference_columns)
    vx::draw_line(r, shift + kLeft + c, kBottom - 447, shift + kLeft + c, kBottom, 8);
  for (int c = 0; c < as::kColumns; ++c)
    for (int row = 0; row < as::kRows; ++row)
      if (grid.test(c, row)) r.set(shift + kLeft + c, kBottom - row, 9);
  for (const as::Trace& t : s.traces)
    for (const as::TraceCell& cell : t.cells) {
      r.set(shift + kLeft + cell.column, kBottom - cell.row, colour_of(t.kind));
      r.set(shift + kLeft + cell.column, kBottom - cell.row - 1, colour_of(t.kind));
    }
  // The fitted profile's ordinary trace (white) and the extraordinary trace it
  // predicts (yellow), as thin lines.
  auto curve = [&](const std::vector<as::TracePoint>& points, std::uint8_t colour) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      const auto x0 = static_cast<int>(std::lround(as::frequency_column(points[i - 1].mhz)));
      const auto x1 = static_cast<int>(std::lround(as::frequency_column(points[i].mhz)));
      const auto y0 = static_cast<int>(std::lround(as::height_row(points[i - 1].km)));
      const auto y1 = static_cast<int>(std::lround(as::height_row(points[i].km)));
      vx::draw_line(r, shift + kLeft + x0, kBottom - y0, shift + kLeft + x1, kBottom - y1, colour);
    }
  };
  // The true-height profile itself, fN against true height on the same axes
  // (light magenta), left of the traces it gives.
  if (s.has_profile) {
    std::vector<as::TracePoint> profile;
    for (const as::ProfileRow& row : as::tabulate(s.profile, {}, 2.0, 0.0))
      if (row.mhz >= as::kLowestMHz) profile.push_back({row.mhz, row.km});
    curve(profile, 13);
  }
  curve(s.fitted_ordinary, 15);
  curve(s.fitted_extraordinary, 14);
  // The cusps, from the stages themselves.
  {
    const as::Rules& rules = as::default_rules();
    const as::Echoes echoes = as::sort_echoes(grid, rules);
    const as::Context ctx{echoes, vxauto::station_gyro(day.site), rules};
    const int fmin_column = as::find_fmin(ctx);
    if (fmin_column >= 0) {
      const as::ERegion e = as::find_e_region(ctx, fmin_column);
      const as::FTrace f = as::find_f_region(ctx, e, fmin_column);
      for (const as::Cusp& k : f.cusps) {
        const int x = shift + kLeft + k.column, y = kBottom - k.top_row - 3;
        vx::draw_line(r, x - 3, y, x + 3, y, k.extraordinary ? 14 : 12);
        vx::draw_line(r, x, y, x, y - 4, k.extraordinary ? 14 : 12);
      }
    }
  }
  frame(r, shift + kLeft);
  std::string line = vx::format("%s #%d %02d:%02d ", argv[1], n, ion.hour, ion.minute);
  for (as::Parameter p : as::kAllParameters) {
    const as::Value& v = s[p];
    line += std::string(as::parameter_name(p)) + "=";
    line += v.value
                ? vx::format(as::is_height(p) ? "%.0f" : "%.2f", *v.value)
                : std::string(1, as::descriptor_letter(v.dl) ? as::descriptor_letter(v.dl) : '-');
    line += " ";
  }
  for (std::size_t at = 0, y = 4; at < line.size(); at += 79, y += 12)
    vx::draw_text(r, shift + 4, static_cast<int>(y), line.substr(at, 79), 15);
  if (!vx::write_png(r, argv[3])) {
    std::perror(argv[3]);
    return 2;
  }
  return 0;
}
