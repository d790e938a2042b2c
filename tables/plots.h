// The pictures of a station month, drawn with cairo so that one drawing makes
// both the PNG and the SVG:
// - the day's parameter plot: foF2, foF1, foE, foEs and fmin against the
//   hour, h'F and h'E on a second panel, M(3000)F2 on a third, each point
//   marked by who scaled it, the URSI letters in a row per parameter above
//   its panel (day_plot_layout.h places everything);
// - the month plot: per characteristic the hourly median with its quartile
//   band, the days' hourly values faintly behind.
#pragma once

#include <optional>
#include <string>

#include "exit_status.h"
#include "products.h"

namespace vxtab {

// A plot's two files, made in memory: the program writes them with the other
// products, all or nothing.
struct PlotImages {
  std::string png;
  std::string svg;
};

// Draws the plot whose files are BASE.png and BASE.svg; a drawing that cannot
// be finished is reported as a failed write of its file.
std::optional<vx::FileError> render_day_plot(const MonthProducts& p, int day,
                                             const std::string& base, PlotImages& out);
std::optional<vx::FileError> render_month_plot(const MonthProducts& p, const std::string& base,
                                               PlotImages& out);

}  // namespace vxtab
