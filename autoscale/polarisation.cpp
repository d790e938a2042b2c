#include "polarisation.h"

#include <cmath>

#include "grid.h"
#include "physics.h"
#include "profile.h"

namespace vx::autoscale {

XEcho extraordinary_echo(int o_column, double o_row, double tolerance_rows, const XMap& x) {
  XEcho e;
  const double fh = gyrofrequency_at(x.gyro_120, row_height(o_row));
  const double fx = extraordinary_frequency(column_frequency(o_column), fh);
  e.column = static_cast<int>(std::lround(frequency_column(fx)));
  e.lo_row = o_row - tolerance_rows;
  e.hi_row = o_row * (1 + x.retard_share) + tolerance_rows;
  return e;
}

XEcho ordinary_echo(int x_column, double x_row, double tolerance_rows, const XMap& x) {
  XEcho e;
  const double fh = gyrofrequency_at(x.gyro_120, row_height(x_row));
  const double fo = ordinary_frequency(column_frequency(x_column), fh);
  if (fo <= 0.5) return e;  // fx at or just above fH: no ordinary partner on the picture
  e.column = static_cast<int>(std::lround(frequency_column(fo)));
  e.lo_row = x_row / (1 + x.retard_share) - tolerance_rows;
  if (x.partner_at_same_height) e.lo_row = x_row - tolerance_rows;
  e.hi_row = x_row + tolerance_rows;
  return e;
}

}  // namespace vx::autoscale
