#include "polarisation.h"

#include <cmath>
#include <vector>

#include "grid.h"
#include "physics.h"
#include "profile.h"

namespace vx::autoscale {

namespace {

// The partner columns of every picture column, for heights in steps of
// kBucketRows rows: the gyrofrequency changes little over them. Computed
// once for each station's FH(120km) (per thread: vxauto scales days side by
// side).
constexpr int kBucketRows = 8;
constexpr int kBuckets = kRows / kBucketRows + 1;

struct PartnerColumns {
  double gyro_120 = -1;
  std::vector<int> x_of, o_of;  // [bucket * kColumns + column]; -1: none
};

const PartnerColumns& partner_columns(double gyro_120) {
  thread_local PartnerColumns t;
  if (t.gyro_120 == gyro_120) return t;
  t.gyro_120 = gyro_120;
  t.x_of.assign(static_cast<std::size_t>(kBuckets * kColumns), -1);
  t.o_of.assign(static_cast<std::size_t>(kBuckets * kColumns), -1);
  for (int b = 0; b < kBuckets; ++b) {
    const double fh = gyrofrequency_at(gyro_120, row_height((b + 0.5) * kBucketRows));
    for (int c = 0; c < kColumns; ++c) {
      const auto i = static_cast<std::size_t>(b * kColumns + c);
      const double f = column_frequency(c);
      t.x_of[i] = static_cast<int>(std::lround(frequency_column(extraordinary_frequency(f, fh))));
      const double fo = ordinary_frequency(f, fh);
      // fx at or just above fH: no ordinary partner on the picture.
      if (fo > 0.5) t.o_of[i] = static_cast<int>(std::lround(frequency_column(fo)));
    }
  }
  return t;
}

int bucket_of(double row) {
  const int b = static_cast<int>(row) / kBucketRows;
  return b < 0 ? 0 : (b >= kBuckets ? kBuckets - 1 : b);
}

}  // namespace

XEcho extraordinary_echo(int o_column, double o_row, double tolerance_rows, const XMap& x) {
  XEcho e;
  if (o_column < 0 || o_column >= kColumns) return e;
  const PartnerColumns& t = partner_columns(x.gyro_120);
  e.column = t.x_of[static_cast<std::size_t>(bucket_of(o_row) * kColumns + o_column)];
  e.lo_row = o_row - tolerance_rows;
  e.hi_row = o_row * (1 + x.retard_share) + tolerance_rows;
  return e;
}

XEcho ordinary_echo(int x_column, double x_row, double tolerance_rows, const XMap& x) {
  XEcho e;
  if (x_column < 0 || x_column >= kColumns) return e;
  const PartnerColumns& t = partner_columns(x.gyro_120);
  e.column = t.o_of[static_cast<std::size_t>(bucket_of(x_row) * kColumns + x_column)];
  if (e.column < 0) return e;
  e.lo_row = x_row / (1 + x.retard_share) - tolerance_rows;
  if (x.partner_at_same_height) e.lo_row = x_row - tolerance_rows;
  e.hi_row = x_row + tolerance_rows;
  return e;
}

}  // namespace vx::autoscale
