// autoscale_picture DAYFILE N OUT.png: ionogram N of a day file as the
// display frames it (640 x 480, echoes light blue), with what the autoscaler
// found drawn over it: the ordinary F2 trace red, the E trace green, the
// extraordinary echoes yellow, sporadic E light cyan, interference columns
// dark grey; the fitted profile's ordinary trace white and its predicted
// extraordinary trace yellow as thin lines, the profile itself (fN against
// true height) light magenta; and the proposed values written above.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "autoscale.h"
#include "day_reader.h"
#include "file.h"
#include "png_write.h"
#include "profile.h"
#include "raster.h"
#include "text.h"
#include "vxauto.h"

namespace {
constexpr int kLeft = 40, kBottom = 478;
namespace as = vx::autoscale;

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
  if (argc != 4) {
    std::fprintf(stderr, "usage: autoscale_picture DAYFILE N OUT.png\n");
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

  vx::Raster r(640, 480);
  for (int c : s.interference_columns)
    vx::draw_line(r, kLeft + c, kBottom - 447, kLeft + c, kBottom, 8);
  for (int c = 0; c < as::kColumns; ++c)
    for (int row = 0; row < as::kRows; ++row)
      if (grid.test(c, row)) r.set(kLeft + c, kBottom - row, 9);
  for (const as::Trace& t : s.traces)
    for (const as::TraceCell& cell : t.cells) {
      r.set(kLeft + cell.column, kBottom - cell.row, colour_of(t.kind));
      r.set(kLeft + cell.column, kBottom - cell.row - 1, colour_of(t.kind));
    }
  // The fitted profile's ordinary trace (white) and the extraordinary trace it
  // predicts (yellow), as thin lines.
  auto curve = [&](const std::vector<as::TracePoint>& points, std::uint8_t colour) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      const auto x0 = static_cast<int>(std::lround(as::frequency_column(points[i - 1].mhz)));
      const auto x1 = static_cast<int>(std::lround(as::frequency_column(points[i].mhz)));
      const auto y0 = static_cast<int>(std::lround(as::height_row(points[i - 1].km)));
      const auto y1 = static_cast<int>(std::lround(as::height_row(points[i].km)));
      vx::draw_line(r, kLeft + x0, kBottom - y0, kLeft + x1, kBottom - y1, colour);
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
  vx::draw_rectangle(r, kLeft, kBottom - 448, 616, kBottom, 7);
  for (int k = 1; k <= 8; ++k) {
    static const char* const kLabels[8] = {"1.4", "2.0", "2.8",  "4.0",
                                           "5.6", "8.0", "11.3", "16 MHz."};
    const int x = kLeft + 64 * k;
    vx::draw_text(r, x - 11, kBottom - 25, kLabels[k - 1], 7);
    vx::draw_line(r, x, kBottom, x, kBottom - 15, 7);
  }
  for (int k = 1; k <= 7; ++k) {
    vx::draw_text(r, kLeft - 25, kBottom - 56 * k - 3, std::to_string(100 * k), 7);
    vx::draw_line(r, kLeft, kBottom - 56 * k, kLeft + 7, kBottom - 56 * k, 7);
  }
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
    vx::draw_text(r, 4, static_cast<int>(y), line.substr(at, 79), 15);
  if (!vx::write_png(r, argv[3])) {
    std::perror(argv[3]);
    return 2;
  }
  return 0;
}
