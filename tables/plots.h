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

// Writes BASE.png and BASE.svg; the first file that cannot be written ends it.
std::optional<vx::FileError> write_day_plot(const MonthProducts& p, int day,
                                            const std::string& base);
std::optional<vx::FileError> write_month_plot(const MonthProducts& p, const std::string& base);

}  // namespace vxtab
