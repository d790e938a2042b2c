// Where the panels of the month plot go: one panel per characteristic
// (hourly medians, the quartile band and each day's hourly value against the
// hour), in rows of kMonthPanelColumns, with the legend along the bottom.
// Every panel lies whole inside the picture and above the legend, and each
// value axis is ticked in a step of its own unit: 100 km for the virtual
// heights, 1 for M(3000)F2, 2 MHz for the frequencies.
#pragma once

#include "characteristics.h"
#include "day_plot_layout.h"

namespace vxtab {

inline constexpr int kMonthPanelColumns = 5;
inline constexpr double kMonthPanelWidth = 330, kMonthPanelHeight = 390;
inline constexpr double kMonthLeft = 75, kMonthTop = 75;
// The legend's baseline stands this far above the picture's bottom edge.
inline constexpr double kMonthLegendRise = 22;
inline constexpr int kMonthPanelRows =
    (kCharacteristicCount + kMonthPanelColumns - 1) / kMonthPanelColumns;
inline constexpr double kMonthWidth = kMonthLeft + kMonthPanelColumns * kMonthPanelWidth - 20;
inline constexpr double kMonthHeight = kMonthTop + kMonthPanelRows * kMonthPanelHeight + 45;

// The plotting area of the characteristic at `index` in the table of
// characteristics, its value axis from 0 to `top`.
PlotArea month_panel(int index, double top);

// The step between the ticks of the characteristic's value axis, and the
// least top of that axis.
double month_axis_step(Characteristic c);
double month_axis_least_top(Characteristic c);

}  // namespace vxtab
