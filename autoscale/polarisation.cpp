#include "polarisation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

void label_cusps(std::vector<Cusp>& cusps, double gyro_f, const Rules& rules) {
  const auto n = cusps.size();
  // The cusp near fx of each, if any.
  std::vector<int> x_of(n, -1);
  for (std::size_t j = 0; j < n; ++j) {
    const int fx = column_of(extraordinary_frequency(column_frequency(cusps[j].column), gyro_f));
    int best = rules.x_cusp_columns + 1;
    for (std::size_t k = j + 1; k < n; ++k) {
      const int d = std::abs(cusps[k].column - fx);
      if (d < best) {
        best = d;
        x_of[j] = static_cast<int>(k);
      }
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (cusps[j].extraordinary || x_of[j] < 0) continue;
    Cusp& x = cusps[static_cast<std::size_t>(x_of[j])];
    if (x.extraordinary || x_of[static_cast<std::size_t>(x_of[j])] >= 0) continue;
    x.extraordinary = true;
    x.partner = static_cast<int>(j);
    cusps[j].partner = x_of[j];
  }
}

void label_cusps(std::vector<Cusp>& cusps, const ColumnRuns& usable, double gyro_120, double gyro_f,
                 bool f1_possible, const Rules& rules) {
  label_cusps(cusps, gyro_f, rules);
  XMap x{true, gyro_120, rules.x_retard_share};
  const double spread_rows = height_row(rules.spread_km);
  // An echo of a trace (not a cloud of spread F, echoes at every height over
  // many km, which would pass for the partner of anything) in columns
  // column-1 .. column+1 within rows lo..hi.
  auto echo_in = [&](int column, double lo, double hi) {
    for (int c = column - 1; c <= column + 1; ++c) {
      if (c < 0 || c >= kColumns) continue;
      for (const Run& r : usable[static_cast<std::size_t>(c)])
        if (r.lo <= hi && r.hi >= lo && r.thickness() <= spread_rows) return true;
    }
    return false;
  };
  auto cloud_at = [&](int column, double lo, double hi) {
    int near = 0;
    for (const Run& r : usable[static_cast<std::size_t>(column)])
      if (r.hi >= lo - spread_rows && r.lo <= hi + spread_rows) ++near;
    return near >= rules.spread_cloud_runs;
  };
  // Both labellings of the trace climbing into a cusp: as the
  // extraordinary trace, each echo's ordinary partner at sqrt(f (f - fH))
  // at its height; as the ordinary trace, its extraordinary copy at fx.
  // The climbing part only: on a flat stretch a trace maps onto itself.
  struct Mapped {
    int steps = 0, as_x = 0, as_o = 0;
  };
  auto mapped = [&](const Cusp& k) {
    Mapped m;
    const int climbing = k.foot_row + static_cast<int>(height_row(0.5 * rules.cusp_rise_km));
    for (const ClimbStep& step : k.trace) {
      if (step.column <= k.column - rules.cusp_steep_columns || step.column > k.stop ||
          step.lo < climbing)
        continue;
      const double tol = rules.fit_tolerance_rows + rules.fit_tolerance_share * step.lo;
      XMap same = x;
      same.partner_at_same_height = true;
      const XEcho o = ordinary_echo(step.column, step.lo, tol, same);
      if (o.column < 0 || cloud_at(o.column, o.lo_row, o.hi_row)) continue;
      ++m.steps;
      if (echo_in(o.column, o.lo_row, o.hi_row)) ++m.as_x;
      const XEcho xe = extraordinary_echo(step.column, step.lo, tol, x);
      if (xe.column > step.column && xe.column < kColumns &&
          echo_in(xe.column, xe.lo_row, xe.hi_row))
        ++m.as_o;
    }
    return m;
  };
  // At night (one F layer) the extraordinary cusp of a well-followed
  // ordinary one may show short of fx: its last columns, where the
  // extraordinary echoes are weakest and most retarded, lost. A cusp there
  // (up to x_short_columns before fx, starting no lower than the ordinary
  // trace's foot), with no extraordinary cusp of its own, is that copy.
  for (std::size_t j = 0; j < cusps.size() && !f1_possible; ++j) {
    Cusp& o = cusps[j];
    if (o.extraordinary || o.partner >= 0 || o.followed < rules.cusp_own_trace_columns) continue;
    const int fx = column_of(extraordinary_frequency(column_frequency(o.column), gyro_f));
    for (std::size_t k = j + 1; k < cusps.size(); ++k) {
      Cusp& c = cusps[k];
      if (c.extraordinary || c.partner >= 0 || c.column < fx - rules.x_short_columns ||
          c.column > fx + rules.x_cusp_columns ||
          c.foot_row < o.foot_row - rules.follow_wobble_rows)
        continue;
      // (Its own copy sought as short of its fx.)
      const int fx_c = column_of(extraordinary_frequency(column_frequency(c.column), gyro_f));
      bool own_x = false;
      for (std::size_t m = k + 1; m < cusps.size(); ++m)
        if (cusps[m].column >= fx_c - rules.x_short_columns &&
            cusps[m].column <= fx_c + rules.x_cusp_columns)
          own_x = true;
      if (own_x) continue;
      // Not where its trace is explained better as an ordinary one (its own
      // extraordinary copy seen beside it).
      const Mapped m = mapped(c);
      if (m.as_o > m.as_x) continue;
      c.extraordinary = true;
      c.partner = static_cast<int>(j);
      o.partner = static_cast<int>(k);
      break;
    }
  }
  // The extraordinary cusp's steep columns are often broken near its top
  // (the extraordinary echoes are the weaker), each piece a stop climbing
  // higher than the last: a cusp on the same trace as an extraordinary one
  // (climbing from its foot, its stop a few columns on) is the same cusp,
  // unless a cusp of its own lies where its fx puts it. At night only: by
  // day the F2 cusp may stand a few columns past the F1 cusp's copy, the
  // F2 trace going on from the F1 trace's foot.
  for (std::size_t k = 0; k < cusps.size() && !f1_possible; ++k) {
    Cusp& c = cusps[k];
    if (c.extraordinary || c.partner >= 0) continue;
    const int fx = column_of(extraordinary_frequency(column_frequency(c.column), gyro_f));
    bool own_x = false;
    for (std::size_t j = k + 1; j < cusps.size(); ++j)
      if (std::abs(cusps[j].column - fx) <= rules.x_cusp_columns) own_x = true;
    if (own_x) continue;
    for (std::size_t j = 0; j < k; ++j) {
      const Cusp& x_cusp = cusps[j];
      if (!x_cusp.extraordinary || x_cusp.partner < 0) continue;
      if (c.stop - x_cusp.stop <= rules.same_cusp_columns &&
          std::abs(c.foot_row - x_cusp.foot_row) <= rules.x_split_foot_rows) {
        c.extraordinary = true;
        c.partner = x_cusp.partner;
      }
    }
  }
  // Between an ordinary cusp and its extraordinary cusp (fx of it, seen)
  // the extraordinary trace climbs to its cusp, broken where its echoes are
  // weak, each piece's top a stop: a cusp there with no extraordinary cusp
  // of its own where its fx lies is such a piece. (An ordinary cusp of a
  // higher layer there would have its own copy beyond; the pair explains
  // the echoes with both cusps seen.) At night only: by day the F2 cusp
  // may lie between the F1 cusp and its extraordinary copy (foF2 - foF1
  // under fH/2), its own copy missing.
  for (std::size_t j = 0; j < cusps.size() && !f1_possible; ++j) {
    const Cusp& o = cusps[j];
    if (o.extraordinary || o.partner < 0) continue;
    const Cusp& x_cusp = cusps[static_cast<std::size_t>(o.partner)];
    for (std::size_t k = j + 1; k < static_cast<std::size_t>(o.partner); ++k) {
      Cusp& c = cusps[k];
      if (c.extraordinary || c.partner >= 0 || c.column <= o.column + rules.same_cusp_columns)
        continue;
      // A piece of the extraordinary trace starts no lower than the
      // ordinary trace's foot (the extraordinary wave is the more retarded)
      // and climbs no higher than the pair's cusps.
      if (c.foot_row < o.foot_row - rules.follow_wobble_rows ||
          c.top_row > std::max(o.top_row, x_cusp.top_row))
        continue;
      const int fx = column_of(extraordinary_frequency(column_frequency(c.column), gyro_f));
      // Its fx at or before the pair's extraordinary cusp: that cusp has
      // its ordinary one already, the left one of the two.
      if (fx <= x_cusp.column + rules.x_cusp_columns) {
        c.extraordinary = true;
        c.partner = static_cast<int>(j);
        continue;
      }
      bool own_x = false;
      for (std::size_t m = k + 1; m < cusps.size(); ++m)
        if (std::abs(cusps[m].column - fx) <= rules.x_cusp_columns) own_x = true;
      if (!own_x) {
        c.extraordinary = true;
        c.partner = static_cast<int>(j);
      }
    }
  }
  for (Cusp& k : cusps) {
    // (A cusp with its own extraordinary cusp where fx of it lies is an
    // ordinary one.)
    if (k.extraordinary || k.partner >= 0) continue;
    const auto [steps, as_x, as_o] = mapped(k);
    // The extraordinary labelling where it explains the trace clearly, and
    // better than the ordinary one.
    if (steps >= rules.cusp_min_followed && as_x >= rules.x_trace_share * steps && as_x > as_o)
      k.extraordinary = true;
  }
}

}  // namespace vx::autoscale
