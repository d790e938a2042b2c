/*
 * Places the month plot's panels on a grid and picks the step and least top of a value axis from
 * its characteristic.
 */
#include "month_plot_layout.h"

#include <string_view>

namespace vxtab {
namespace {

bool in_km(Characteristic c) {
  return std::string_view(info(c).dimension) == "km";
}

}  // namespace

PlotArea month_panel(int index, double top) {
  const int column = index % kMonthPanelColumns, row = index / kMonthPanelColumns;
  // Index 7 gives column 2, row 1: left 735, top 465. The 95 and 110 taken off keep neighbouring
  // areas apart.
  return PlotArea{kMonthLeft + column * kMonthPanelWidth,
                  kMonthTop + row * kMonthPanelHeight,
                  kMonthPanelWidth - 95,
                  kMonthPanelHeight - 110,
                  0,
                  24,
                  0,
                  top};
}

double month_axis_step(Characteristic c) {
  if (in_km(c)) return 100.0;
  return c == Characteristic::M3000 ? 1.0 : 2.0;
}

double month_axis_least_top(Characteristic c) {
  return in_km(c) ? 300.0 : 4.0;
}

}  // namespace vxtab
