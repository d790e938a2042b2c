#include "trace_fit.h"

#include <algorithm>
#include <cmath>

#include "physics.h"
#include "profile.h"

namespace vx::autoscale {

namespace {

void predict(const LinearTrace& m, const std::array<double, 3>& theta, std::vector<double>& km) {
  km.assign(static_cast<std::size_t>(std::max(0, m.last - m.first + 1)), -1.0);
  for (std::size_t i = 0; i < km.size(); ++i) {
    if (!m.valid[i]) continue;
    double h = m.offset[i];
    for (int k = 0; k < m.unknowns; ++k) h += theta[static_cast<std::size_t>(k)] * m.basis[i][k];
    km[i] = h;
  }
}

}  // namespace

bool solve_trace(const LinearTrace& m, const std::vector<FitPoint>& points,
                 std::array<double, 3>& theta) {
  const int n = m.unknowns;
  double a[3][4] = {};
  int used = 0;
  for (const FitPoint& p : points) {
    const auto i = static_cast<std::size_t>(p.column - m.first);
    const double y = row_height(p.row) - m.offset[i];
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) a[r][c] += p.weight * m.basis[i][r] * m.basis[i][c];
      a[r][3] += p.weight * m.basis[i][r] * y;
    }
    if (p.weight >= 0.5) ++used;
  }
  if (used < n + 2) return false;
  // Gaussian elimination with partial pivoting.
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    if (std::abs(a[pivot][c]) < 1e-9) return false;
    if (pivot != c)
      for (int k = 0; k < 4; ++k) std::swap(a[c][k], a[pivot][k]);
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
    }
  }
  for (int c = 0; c < n; ++c) theta[static_cast<std::size_t>(c)] = a[c][3] / a[c][c];
  return true;
}

double residual_km2(const LinearTrace& m, const std::vector<FitPoint>& points,
                    const std::array<double, 3>& theta) {
  double ss = 0;
  for (const FitPoint& p : points) {
    const auto i = static_cast<std::size_t>(p.column - m.first);
    double h = m.offset[i];
    for (int k = 0; k < m.unknowns; ++k) h += theta[static_cast<std::size_t>(k)] * m.basis[i][k];
    const double e = row_height(p.row) - h;
    ss += p.weight * e * e;
  }
  return ss;
}

double best_critical_frequency(const std::vector<FitPoint>& points, double lo_col, double hi_col,
                               const std::function<LinearTrace(double)>& model_for,
                               std::array<double, 3>& theta) {
  double best_fc = column_frequency(lo_col), best_ss = 1e300;
  auto try_at = [&](double col) {
    const double fc = column_frequency(col);
    const LinearTrace m = model_for(fc);
    for (const FitPoint& p : points) {
      const int i = p.column - m.first;
      if (i < 0 || i > m.last - m.first || !m.valid[static_cast<std::size_t>(i)]) return;
    }
    std::array<double, 3> t = theta;
    if (!solve_trace(m, points, t) || t[1] <= 0) return;
    const double ss = residual_km2(m, points, t);
    if (ss < best_ss) {
      best_ss = ss;
      best_fc = fc;
      theta = t;
    }
  };
  // Half columns first, then eighths about the best.
  for (double col = lo_col; col <= hi_col + 1e-9; col += 0.5) try_at(col);
  const double centre = frequency_column(best_fc);
  for (double col = centre - 0.375; col <= centre + 0.375 + 1e-9; col += 0.125)
    if (col >= lo_col - 1e-9 && col <= hi_col + 1e-9 && std::abs(col - centre) > 1e-9) try_at(col);
  return best_fc;
}

TraceFit fit_trace(const Context& ctx, const ColumnRuns& usable, const LinearTrace& model,
                   std::array<double, 3> theta0, const XMap& x, int iterations) {
  const Rules& rules = ctx.rules;
  TraceFit fit;
  fit.theta = theta0;
  const int n = model.last - model.first + 1;
  if (n <= 0) return fit;
  std::vector<double> rows(static_cast<std::size_t>(n));
  std::vector<bool> covered;  // a column with an echo on the trace, or one hiding it
  int last_predicted = -1;
  for (int it = 0;; ++it) {
    predict(model, fit.theta, fit.km);
    for (int i = 0; i < n; ++i) {
      const double k = fit.km[static_cast<std::size_t>(i)];
      rows[static_cast<std::size_t>(i)] = k < 0 ? -1 : height_row(k);
    }
    fit.points.clear();
    fit.points.reserve(static_cast<std::size_t>(n));
    fit.missing_at_cusp = 0;
    covered.assign(static_cast<std::size_t>(n), false);
    fit.first_matched = fit.last_matched = -1;
    last_predicted = -1;
    for (int i = 0; i < n; ++i) {
      const double p = rows[static_cast<std::size_t>(i)];
      if (p < 0 || p >= kRows) continue;
      last_predicted = model.first + i;
      // The rows the trace crosses within the column: from halfway to the
      // column before to halfway to the next (all the way up where the next
      // column lies past the cusp). Near a cusp that is many rows; below it
      // the extraordinary trace lies lower and stays out.
      const double before = i > 0 ? rows[static_cast<std::size_t>(i - 1)] : -1;
      const double after = i + 1 < n ? rows[static_cast<std::size_t>(i + 1)] : -1;
      const double low_edge = before >= 0 ? (before + p) / 2 : p;
      const double high_edge = after >= 0 ? (after + p) / 2 : (before >= 0 ? kRows : p);
      const double base = rules.fit_tolerance_rows + rules.fit_tolerance_share * p;
      const double lo_bound = low_edge - base, hi_bound = high_edge + base;
      const int c = model.first + i;
      const Run* best = nullptr;
      double best_d = 1e9;
      bool hidden = false;
      for (const Run& r : usable[static_cast<std::size_t>(c)]) {
        if (r.hi < lo_bound || r.lo > hi_bound) continue;
        if (r.hidden) {
          hidden = true;
          continue;
        }
        if (r.extraordinary) continue;
        const double d = p < r.lo ? r.lo - p : (p > r.hi ? p - r.hi : 0.0);
        if (d < best_d) {
          best_d = d;
          best = &r;
        }
      }
      if (!best) {
        if (hidden) covered[static_cast<std::size_t>(i)] = true;
        continue;
      }
      covered[static_cast<std::size_t>(i)] = true;
      FitPoint fp{c, static_cast<double>(best->lo), best->lo, best->hi, 1.0};
      // Where the trace climbs steeply within the column the echo's height
      // says little about the model: a tall cusp run is taken at the model's
      // row, and the point weighs less.
      const double spread = high_edge - low_edge;
      if (best->thickness() > 2 * rules.fit_tolerance_rows && spread > best->thickness() / 2.0)
        fp.row = std::clamp(p, static_cast<double>(best->lo), static_cast<double>(best->hi));
      fp.weight = 1.0 / (1.0 + (spread / (2 * base)) * (spread / (2 * base)));
      fit.points.push_back(fp);
      if (fit.first_matched < 0) fit.first_matched = c;
      fit.last_matched = c;
    }
    if (it >= iterations) {
      fit.missing = 0;
      if (fit.first_matched >= 0)
        for (int c = fit.first_matched; c <= last_predicted; ++c) {
          if (ctx.interference(c)) continue;
          if (covered[static_cast<std::size_t>(c - model.first)]) continue;
          ++fit.missing;
          if (c > last_predicted - 8) ++fit.missing_at_cusp;
        }
      break;
    }
    std::array<double, 3> theta = fit.theta;
    if (!solve_trace(model, fit.points, theta)) break;
    fit.theta = theta;
  }
  // The residual of the echoes taken.
  double ss = 0, w = 0;
  for (const FitPoint& fp : fit.points) {
    const double e = fp.row - rows[static_cast<std::size_t>(fp.column - model.first)];
    ss += fp.weight * e * e;
    w += fp.weight;
  }
  fit.rms_rows = w > 0 ? std::sqrt(ss / w) : 0;

  // The extraordinary copy: each ordinary echo's partner at fx, at about its
  // height, away from where the two curves overlap.
  if (x.use) {
    // Each echo has one label: an echo taken onto the ordinary trace is not
    // also its extraordinary copy.
    std::vector<int> taken(kColumns, -1);
    for (const FitPoint& fp : fit.points) taken[static_cast<std::size_t>(fp.column)] = fp.lo;
    std::vector<bool> seen(kColumns, false);
    for (int i = 0; i < n; ++i) {
      const double p = rows[static_cast<std::size_t>(i)];
      if (p < 0 || p >= kRows) continue;
      const int c = model.first + i;
      const double tol = rules.fit_tolerance_rows + rules.fit_tolerance_share * p;
      const XEcho xe = extraordinary_echo(c, p, tol, x);
      const int cx = xe.column;
      if (cx <= c || cx >= kColumns || seen[static_cast<std::size_t>(cx)]) continue;
      const double lo = xe.lo_row, hi = xe.hi_row;
      if (cx <= model.last) {
        const double o = rows[static_cast<std::size_t>(cx - model.first)];
        if (o >= 0 && std::abs(o - p) <= tol) continue;  // the two curves overlap here
      }
      for (const Run& r : usable[static_cast<std::size_t>(cx)])
        if (r.lo <= hi && r.hi >= lo && r.lo != taken[static_cast<std::size_t>(cx)]) {
          seen[static_cast<std::size_t>(cx)] = true;
          ++fit.x_matched;
          fit.x_cells.push_back({cx, r.lo});
          if (cx >= fit.x_last) {
            fit.x_last = cx;
            fit.x_last_top = r.hi;
          }
          break;
        }
    }
    // The other labelling: the echoes taken, mapped as extraordinary ones onto
    // their ordinary partners.
    for (FitPoint& fp : fit.points) {
      if (fp.weight < 0.5) continue;
      const double tol = rules.fit_tolerance_rows + rules.fit_tolerance_share * fp.row;
      XMap same = x;
      same.partner_at_same_height = true;
      const XEcho oe = ordinary_echo(fp.column, fp.row, tol, same);
      if (oe.column < 0 || oe.column >= fp.column) continue;
      if (oe.column >= model.first) {
        const double o = rows[static_cast<std::size_t>(oe.column - model.first)];
        if (o >= 0 && std::abs(o - fp.row) <= tol) continue;  // on its own curve
      }
      for (const Run& r : usable[static_cast<std::size_t>(oe.column)])
        if (r.lo <= oe.hi_row && r.hi >= oe.lo_row) {
          ++fit.o_partners;
          fp.x_of_another = true;
          break;
        }
    }
  }
  // Each echo taken counts by how near the model it lies: a curve that runs
  // between two traces, taking echoes of both at the edges of its tolerance,
  // scores less than the one that lies on one of them.
  double matched = 0;
  for (const FitPoint& fp : fit.points) {
    const double p = rows[static_cast<std::size_t>(fp.column - model.first)];
    const double sigma = 0.5 * (rules.fit_tolerance_rows + rules.fit_tolerance_share * p);
    const double e = (fp.row - p) / sigma;
    // A bell in the misfit (1 / (1 + e^2/2 + e^4/8), near exp(-e^2/2) and cheaper).
    const double e2 = 0.5 * e * e;
    matched += (0.5 + 0.5 * fp.weight) * (fp.weight < 0.5 ? 1.0 : 1.0 / (1.0 + e2 + 0.5 * e2 * e2));
  }
  fit.score = matched + rules.fit_x_weight * fit.x_matched -
              rules.fit_missing_cost * (fit.missing - fit.missing_at_cusp) -
              rules.fit_missing_cusp_cost * fit.missing_at_cusp -
              rules.fit_o_partner_cost * fit.o_partners;
  fit.ok = !fit.points.empty();
  return fit;
}

int cusp_column(const TraceFit& fit, int columns) {
  int best = fit.last_matched, top = -1;
  for (const FitPoint& p : fit.points)
    if (p.column > fit.last_matched - columns && p.hi >= top) {
      top = p.hi;
      best = p.column;
    }
  return best;
}

int climb_cusp(const EchoGrid& grid, int column, int top_row, int climb_rows, int gap_columns,
               int* reached_top, std::vector<ClimbStep>* steps) {
  int c = column, top = top_row;
  while (c + 1 < kColumns && top >= 0) {
    // The next column holding an echo above the last, up to gap_columns
    // empty ones on (a trace's gap), the climb allowed growing with them.
    int next = -1, at = -1;
    // Past a gap, a speck is no landing: two echoes of the column on
    // together, or one in each of two neighbouring columns.
    // (A thin trace's single cell is solid when the two columns after it
    // climb on from it, each with an echo above the last: a speck seldom
    // has two more over it.)
    auto climbs_on = [&](int col, int row) {
      for (int k = 1; k <= 2; ++k) {
        if (col + k >= kColumns) return false;
        int above = -1;
        for (int q = row + 1; q <= row + climb_rows && q < kRows && above < 0; ++q)
          if (grid.test(col + k, q)) above = q;
        if (above < 0) return false;
        row = above;
      }
      return true;
    };
    for (int d = 1; d <= gap_columns + 1 && next < 0 && c + d < kColumns; ++d)
      for (int r = top + 1; r <= top + d * climb_rows && r < kRows; ++r) {
        if (!grid.test(c + d, r)) continue;
        const bool solid =
            d == 1 || (r + 1 < kRows && grid.test(c + d, r + 1)) || climbs_on(c + d, r);
        if (!solid) continue;
        next = r;
        at = c + d;
        break;
      }
    if (next < 0) break;
    const int landing = next;
    while (next + 1 < kRows && grid.test(at, next + 1)) ++next;
    c = at;
    top = next;
    if (steps) steps->push_back({c, landing, top});
  }
  if (reached_top) *reached_top = top;
  return c;
}

std::vector<int> trace_ends(const ColumnRuns& usable, int from, int to) {
  std::vector<int> ends;
  from = std::max(0, from);
  to = std::min(kColumns - 1, to);
  for (int c = from; c <= to; ++c) {
    for (const Run& r : usable[static_cast<std::size_t>(c)]) {
      bool goes_on = false;
      for (int d = 1; d <= 3 && !goes_on && c + d < kColumns; ++d)
        for (const Run& s : usable[static_cast<std::size_t>(c + d)])
          if (s.lo >= r.lo - 3 && s.lo <= r.hi + 30) {
            goes_on = true;
            break;
          }
      if (!goes_on) {
        ends.push_back(c);
        break;
      }
    }
  }
  return ends;
}

}  // namespace vx::autoscale
