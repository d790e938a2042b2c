#include "f_region.h"

#include <algorithm>
#include <cmath>

#include "cusps.h"
#include "magnetoionic.h"
#include "physics.h"
#include "polarisation.h"

namespace vx::autoscale {

namespace {

// Labels the runs the mapping calls extraordinary (see Run::extraordinary).
void label_extraordinary(const Context& ctx, ColumnRuns& usable) {
  const Rules& rules = ctx.rules;
  XMap x{true, ctx.gyro_120, rules.x_retard_share};
  x.partner_at_same_height = true;
  for (int c = 0; c < kColumns; ++c)
    for (Run& r : usable[static_cast<std::size_t>(c)]) {
      // On a flat stretch: a run near its height in the columns just before.
      bool flat = false;
      for (int d = 1; d <= 3 && !flat && c - d >= 0; ++d)
        for (const Run& o : usable[static_cast<std::size_t>(c - d)])
          if (std::abs(o.lo - r.lo) <= rules.flat_rows) {
            flat = true;
            break;
          }
      if (flat) continue;
      const double tol = rules.fit_tolerance_rows + rules.fit_tolerance_share * r.lo;
      const XEcho oe = ordinary_echo(c, r.lo, tol, x);
      if (oe.column < 0 || oe.column >= c) continue;
      for (const Run& o : usable[static_cast<std::size_t>(oe.column)])
        if (o.lo <= oe.hi_row && o.hi >= oe.lo_row) {
          r.extraordinary = true;
          break;
        }
    }
}

// The F echoes a trace can be made of: the F band's runs, less the multiple
// hops, less the second and third hops of sporadic E (cut out of a run that
// holds one, what stands above it kept), less the top of the E cusp.
ColumnRuns f_runs(const Context& ctx, const ERegion& e) {
  const Rules& rules = ctx.rules;
  ColumnRuns usable(kColumns);
  const Band b = band_of(rules.f_low_km, rules.f_high_km);
  const int cusp_top = static_cast<int>(std::lround(height_row(rules.e_cusp_top_km)));
  const double fh = gyrofrequency_at(ctx.gyro_120, 110);
  const int e_x_end = e.e.found ? column_of(extraordinary_frequency(e.e.foE, fh)) + 2 : -1;
  for (int c = 0; c < kColumns; ++c) {
    for (Run r : ctx.runs(c)) {
      bool cut = false;
      if (e.es.found && c >= e.es.first - 3 && c <= e.es.last + 3) {
        for (int k = 2; k <= 3; ++k) {
          const int hop = k == 2 ? e.es.hop_row : 3 * e.es.row;
          if (r.lo >= hop - 2 && r.lo <= hop + 2 + e.es.thickness) {
            r.lo = hop + 3 + e.es.thickness;
            cut = true;
          }
        }
        if (r.lo > r.hi) continue;
      }
      if (r.hop && !cut) continue;
      if (!b.holds(r.lo)) continue;
      if (c <= e_x_end && r.lo < cusp_top) continue;
      usable[static_cast<std::size_t>(c)].push_back(r);
    }
  }
  label_extraordinary(ctx, usable);
  return usable;
}

// The F trace's model for critical frequencies foF1 (0: none) and foF2, under
// the fitted E layer: h' = E retardation + hmF2 + ymF2 a2 + ymF1 a1.
// What the F models of one ionogram share: each column's frequency and the
// E layer's retardation there, and G(f / fc) of the parabola by the columns
// from f to fc (in sixteenths of a column), so that the many trial models cost
// no logarithms.
struct FModels {
  Layer e;
  std::vector<double> mhz, retard;  // [column]; retard < 0: at or below foE
  static constexpr int kSteps = 16;
  // The retardation of a layer passed through, less its thickness, by the
  // columns from fc up to f: (1/s) ln((1+s)/(1-s)) - 2, s = fc / f.
  const std::vector<double>& retardation_by_offset() const {
    static const std::vector<double> table = [] {
      std::vector<double> t(static_cast<std::size_t>(kColumns * kSteps + 2));
      for (std::size_t k = 1; k < t.size(); ++k)
        t[k] = layer_retardation(std::exp2(-static_cast<double>(k) / kSteps / kColumnsPerOctave));
      t[0] = t[1];
      return t;
    }();
    return table;
  }
  static double look_up(const std::vector<double>& t, double columns) {
    const double k = columns * kSteps;
    const auto i = static_cast<std::size_t>(k);
    if (i + 1 >= t.size()) return t.back();
    const double w = k - static_cast<double>(i);
    return t[i] * (1 - w) + t[i + 1] * w;
  }
  const std::vector<double>& delay_by_offset() const {
    static const std::vector<double> table = [] {
      std::vector<double> t(static_cast<std::size_t>(kColumns * kSteps + 2));
      for (std::size_t k = 1; k < t.size(); ++k)
        t[k] = parabolic_delay(std::exp2(-static_cast<double>(k) / kSteps / kColumnsPerOctave));
      t[0] = t[1];
      return t;
    }();
    return table;
  }
  // With the earth's field: the ordinary wave's tabulated delays, fH / f of
  // the F layer at each column, and -ln(1 - x) by the columns from f to fc
  // (x = f / fc, or fc / f), so that the trial models cost no logarithms.
  Field field;
  const OrdinaryDelays* delays = nullptr;
  std::vector<double> y_f;  // [column]
  const std::vector<double>& q_by_offset() const {
    static const std::vector<double> t = [] {
      std::vector<double> q(static_cast<std::size_t>(kColumns * kSteps + 2));
      for (std::size_t k = 0; k < q.size(); ++k)
        q[k] = OrdinaryDelays::q_of(std::exp2(-static_cast<double>(std::max<std::size_t>(k, 1)) /
                                              kSteps / kColumnsPerOctave));
      return q;
    }();
    return t;
  }
  FModels(const Layer& layer, const Field& f)
      : e(layer), mhz(kColumns), retard(kColumns, 0.0), field(f), y_f(kColumns, 0.0) {
    if (field.present()) delays = &OrdinaryDelays::at_dip(field.dip_degrees);
    for (int c = 0; c < kColumns; ++c) {
      const auto i = static_cast<std::size_t>(c);
      mhz[i] = column_frequency(c);
      y_f[i] = field.gyro_f / mhz[i];
      if (!e.present()) continue;
      if (mhz[i] <= e.fc * 1.0005)
        retard[i] = -1.0;
      else
        retard[i] = e.ym * (delays ? delays->through(e.fc / mhz[i], field.gyro_e / mhz[i])
                                   : layer_retardation(e.fc / mhz[i]));
    }
  }
  // G(f / fc) for column c below fc (columns_to_fc = frequency_column(fc) - c > 0).
  double delay(std::size_t c, double columns_to_fc) const {
    if (delays) return delays->reflected_at(look_up(q_by_offset(), columns_to_fc), y_f[c]);
    const double k = columns_to_fc * kSteps;
    const auto i = static_cast<std::size_t>(k);
    const std::vector<double>& t = delay_by_offset();
    if (i + 1 >= t.size()) return 0;
    const double w = k - static_cast<double>(i);
    return t[i] * (1 - w) + t[i + 1] * w;
  }
  // The retardation of a layer passed through, less its thickness, for
  // column c above its fc (columns_from_fc = c - frequency_column(fc) > 0).
  double passed(std::size_t c, double columns_from_fc) const {
    if (delays) return delays->through_at(look_up(q_by_offset(), columns_from_fc), y_f[c]);
    return look_up(retardation_by_offset(), columns_from_fc);
  }

  LinearTrace model(int first, int last, double foF1, double foF2) const {
    LinearTrace m;
    m.first = first;
    m.last = last;
    m.unknowns = foF1 > 0 ? 3 : 2;
    const auto n = static_cast<std::size_t>(std::max(0, last - first + 1));
    m.offset.assign(n, 0.0);
    m.basis.assign(n, {1.0, 0.0, 0.0});
    m.valid.assign(n, false);
    const double fc_column = frequency_column(foF2);
    const double f1_column = foF1 > 0 ? frequency_column(foF1) : 0;
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<std::size_t>(first) + i;
      if (retard[c] < 0 || mhz[c] >= foF2) continue;
      if (foF1 > 0 && mhz[c] < foF1) {
        // Below the ledge: h' = base + ymF1 G(f / foF1), the base hmF2 + z1
        // ymF2 - ymF1.
        const double r = foF1 / foF2;
        m.basis[i] = {1.0, -std::sqrt(1 - r * r),
                      delay(c, f1_column - static_cast<double>(c)) - 1.0};
      } else if (foF1 > 0) {
        // Above the ledge: through its lower half, then reflected in the F2
        // piece above it (its group path (1/y) acosh(|z1| / zr) in ymF2).
        const double r = foF1 / foF2;
        const double z1 = -std::sqrt(1 - r * r);
        const double y = foF2 / mhz[c];
        const double zr = std::sqrt(std::max(1e-18, 1.0 - 1.0 / (y * y)));
        const double u = std::max(1.0, -z1 / zr);
        const double a2 = z1 + std::log(u + std::sqrt(u * u - 1)) / y;
        const double a1 = 0.5 * (passed(c, static_cast<double>(c) - f1_column) + 2.0) - 1.0;
        m.basis[i] = {1.0, a2, a1};
      } else {
        m.basis[i] = {1.0, delay(c, fc_column - static_cast<double>(c)) - 1.0, 0.0};
      }
      m.offset[i] = retard[c];
      m.valid[i] = true;
    }
    return m;
  }
};

struct Candidate {
  TraceFit fit;
  int end = -1;
  double foF1 = 0;
};

// The standard errors of hmF2 and ymF2 from the least squares of the echoes
// taken (the misfit's own scatter as the echoes' error).
void profile_errors(const LinearTrace& m, const std::vector<FitPoint>& points,
                    const std::array<double, 3>& theta, double& s_hm, double& s_ym) {
  double a00 = 0, a01 = 0, a11 = 0, w = 0;
  for (const FitPoint& p : points) {
    const auto i = static_cast<std::size_t>(p.column - m.first);
    a00 += p.weight;
    a01 += p.weight * m.basis[i][1];
    a11 += p.weight * m.basis[i][1] * m.basis[i][1];
    w += p.weight;
  }
  const double det = a00 * a11 - a01 * a01;
  const double dof = std::max(1.0, w - m.unknowns);
  const double var = residual_km2(m, points, theta) / dof;
  if (det <= 1e-12) {
    s_hm = s_ym = 50;
    return;
  }
  // The model's unknowns are hmF2 and ymF2 (and ymF1); hmF2 is theta 0.
  s_hm = std::sqrt(var * a11 / det);
  s_ym = std::sqrt(var * a00 / det);
}

// foF2 (or foF1) read off the trace that climbs into a cusp: near fc the
// trace is that of the parabola the layer's top resembles, h' = base + ym
// G(f / fc), fitted to the trace's last columns (its lower edge, and the
// steep columns climbed) with fc searched from half a column below the
// cusp's last column to cusp_beyond_columns past it. Where the fit finds
// its minimum within that range, that is fc; at the range's end (no
// minimum: the trace says only that fc lies past its last column), or with
// too few echoes to fit, the last column.
struct CuspReading {
  double fc = 0;           // MHz; 0: not read
  bool unbounded = false;  // read at the last column for want of a minimum
};
CuspReading read_cusp(const Cusp& k, const Rules& rules) {
  CuspReading out;
  std::vector<TracePoint> points;
  for (const ClimbStep& s : k.trace)
    if (s.column > k.column - rules.cusp_fit_columns)
      points.push_back({column_frequency(s.column), row_height(s.lo)});
  const double last = k.column, far = last + rules.cusp_beyond_columns;
  const CuspFit fit = fit_cusp(points, column_frequency(last - 0.5), column_frequency(far));
  if (fit.ok && frequency_column(fit.fc) < far - 0.5) {
    out.fc = fit.fc;
  } else {
    out.fc = column_frequency(last);
    out.unbounded = true;
  }
  return out;
}

}  // namespace

FTrace find_f_region(const Context& ctx, const ERegion& region, int fmin_column) {
  const Rules& rules = ctx.rules;
  FTrace out;
  const ColumnRuns usable = f_runs(ctx, region);
  const Layer e = region.e.found ? region.e.layer : Layer{};
  // The earth's field in the ordinary wave's group delays: fH at the E and
  // F layers' typical heights, the dip the scaling takes.
  const Field field{gyrofrequency_at(ctx.gyro_120, rules.e_peak_km),
                    gyrofrequency_at(ctx.gyro_120, rules.f_peak_km), rules.dip_degrees};
  // The traces are found with the closed forms; the profile reported is
  // fitted again with the field in the ordinary wave's group delays.
  const FModels models(e, Field{});
  int first = fmin_column;
  if (e.present()) first = std::max(first, column_of(e.fc) + 1);
  if (first >= kColumns - rules.f_min_echoes) return out;
  const XMap x{true, ctx.gyro_120, rules.x_retard_share};

  // Every stop of an F trace, tried as the ordinary cusp.
  // A cusp is where the trace climbs: a stop whose echo stands no higher than
  // the trace's lowest echoes in the thirty columns before it is the edge of
  // a gap on the trace's foot, not a cusp (the fit from a real cusp beyond
  // the gap bridges it).
  std::vector<int> ends;
  std::vector<std::pair<int, int>> rises;  // how far each stop's echo climbs, and the stop
  for (int end : trace_ends(usable, first + rules.f_min_echoes / 2, kColumns - 1)) {
    int top = -1, low = kRows;
    for (const Run& r : usable[static_cast<std::size_t>(end)]) top = std::max(top, r.hi);
    for (int c = std::max(first, end - 30); c <= end; ++c)
      for (const Run& r : usable[static_cast<std::size_t>(c)]) low = std::min(low, r.lo);
    if (top - low >= height_row(rules.cusp_rise_km)) rises.push_back({top - low, end});
  }
  // The stops that climb the most (a cusp climbs out of sight; a speck's
  // stop barely), at most max_stops of them, in column order.
  std::sort(rises.begin(), rises.end(), std::greater<>());
  if (rises.size() > static_cast<std::size_t>(rules.max_stops))
    rises.resize(static_cast<std::size_t>(rules.max_stops));
  for (const auto& [rise, end] : rises) ends.push_back(end);
  std::sort(ends.begin(), ends.end());
  // The heights of the trace's foot between columns from and to, sorted:
  // each column's lowest echo less the E layer's retardation there. Where
  // the retardation is large (just above foE the wave spends hundreds of km
  // of group path in the E layer) the fitted E parabola says little of it:
  // those columns are left out while others remain.
  auto foot_heights = [&](int from, int to) {
    std::vector<std::pair<double, int>> all, clear;
    for (int c = from; c <= to; ++c) {
      const auto& runs = usable[static_cast<std::size_t>(c)];
      const double retard = models.retard[static_cast<std::size_t>(c)];
      if (runs.empty() || retard < 0) continue;
      all.push_back({row_height(runs.front().lo) - retard, c});
      if (retard <= rules.foot_retard_km) clear.push_back(all.back());
    }
    std::vector<std::pair<double, int>>& lows = clear.size() >= 3 ? clear : all;
    std::sort(lows.begin(), lows.end());
    return lows;
  };
  // The trace's foot: a low percentile of those, clear of a stray speck
  // (column -1 where the trace has too few echoes).
  struct FootPoint {
    int column = -1;
    double km = 0;
  };
  auto foot_point = [&](int from, int to) {
    const auto lows = foot_heights(from, to);
    FootPoint p;
    if (lows.size() < 3) return p;
    p.km = lows[lows.size() / 10].first;
    p.column = lows[lows.size() / 10].second;
    return p;
  };
  // The fit at one stop, from every start, with `iterations` rounds of
  // matching and solving.
  // The F region's base lies above the E layer's peak (or the lowest height
  // a layer reflects from, with no E layer).
  const double floor_km = e.present() ? e.hm : rules.lowest_layer_km;
  // from: the first column of the trace fitted (first, or past an F1 cusp);
  // fc: the critical frequency where the cusp was read off the trace (0:
  // half a column past the stop, and further where it is at the picture's
  // top).
  auto evaluate = [&](int end, int iterations, int from, double fc = 0) {
    Candidate best_here;
    // Started on the trace's foot: a low percentile of the columns' lowest
    // echoes, clear of a stray speck, less the E layer's retardation there.
    const FootPoint foot = foot_point(from, end);
    if (foot.column < 0) return best_here;
    int top = -1;
    for (const Run& r : usable[static_cast<std::size_t>(end)]) top = std::max(top, r.hi);
    // A stop at the picture's top is no cusp seen: the cusp may lie some
    // columns further on.
    std::vector<double> beyond = {0.5};
    if (fc > 0)
      beyond = {frequency_column(fc) - end};
    else if (top >= height_row(kHighestKm - rules.picture_top_margin_km))
      beyond.push_back(0.5 * rules.cusp_beyond_columns);
    for (double past : beyond) {
      const LinearTrace m = models.model(from, end, 0, column_frequency(end + past));
      // Each start passes through the foot: h' - retardation = hmF2 + ymF2
      // (G(f/foF2) - 1) there (the foot's G is not 0 where the trace shows
      // only near its cusp). Anchored on the stop itself too: the thickness
      // that takes the model from the foot through the top of the stop's
      // echo; then thicknesses about it.
      const auto ia = static_cast<std::size_t>(foot.column - from);
      if (!m.valid[ia]) continue;
      const double ga = m.basis[ia][1];
      std::vector<double> thicknesses = {100.0};
      if (iterations > 1) thicknesses = {50.0, 100.0, 170.0};
      {
        const auto i = static_cast<std::size_t>(end - from);
        if (top >= 0 && m.valid[i] && m.basis[i][1] - ga > 0.5) {
          const double ym = (row_height(top) - m.offset[i] - foot.km) / (m.basis[i][1] - ga);
          if (ym > 10 && ym < 400) thicknesses.insert(thicknesses.begin(), ym);
        }
      }
      for (double ym : thicknesses) {
        TraceFit fit = fit_trace(ctx, usable, m, {foot.km - ym * ga, ym, 0}, x, iterations);
        if (!fit.ok || static_cast<int>(fit.points.size()) < rules.f_min_echoes) continue;
        if (fit.theta[1] < 10 || fit.theta[1] > 400) continue;
        // The F layer stands above the E layer: its base over the E peak.
        if (fit.theta[0] - fit.theta[1] < floor_km) continue;
        if (fit.score > best_here.fit.score) best_here = {std::move(fit), end, 0};
      }
    }
    return best_here;
  };
  auto reaches = [&](const Candidate& c, const Cusp& k) {
    return c.end >= 0 && c.fit.last_matched >= k.stop - rules.cusp_reach_columns;
  };
  // The column where the trace followed into a cusp stands lowest: from
  // there it climbs into the cusp (before it, over an F1 cusp, the F2 trace
  // comes down from the ledge's retardation, which an F2 layer alone does
  // not give).
  auto lowest_column = [](const Cusp& k) {
    int at = k.trace.front().column, low = kRows;
    for (const ClimbStep& step : k.trace)
      if (step.column <= k.stop && step.lo < low) {
        low = step.lo;
        at = step.column;
      }
    return at;
  };
  // The profile fitted to the trace followed into a cusp, from where it
  // stands lowest: started by the least squares of its echoes, then matched
  // to the picture; where the matching loses it, the trace's echoes alone.
  auto from_trace = [&](const Cusp& k, double fc) {
    Candidate out_here;
    const int from = std::max(first, lowest_column(k));
    const LinearTrace m = models.model(from, k.stop, 0, fc);
    TraceFit own;
    for (const ClimbStep& step : k.trace) {
      // Steps before the fit's first column (the trace followed down past
      // where it stands lowest) are not on the model.
      const int at = step.column - from;
      if (step.column > k.stop || at < 0 || at >= static_cast<int>(m.valid.size()) ||
          !m.valid[static_cast<std::size_t>(at)])
        continue;
      own.points.push_back({step.column, static_cast<double>(step.lo), step.lo, step.hi, 1.0});
    }
    std::array<double, 3> theta{};
    if (static_cast<int>(own.points.size()) < rules.f_min_echoes ||
        !solve_trace(m, own.points, theta) || theta[1] < 10 || theta[1] > 400)
      return out_here;
    Candidate matched{fit_trace(ctx, usable, m, theta, x, 3), k.stop, 0};
    if (matched.fit.ok && static_cast<int>(matched.fit.points.size()) >= rules.f_min_echoes &&
        matched.fit.theta[1] >= 10 && matched.fit.theta[1] <= 400 && reaches(matched, k))
      return matched;
    own.ok = true;
    own.theta = theta;
    own.first_matched = own.points.front().column;
    own.last_matched = own.points.back().column;
    own.score = static_cast<double>(own.points.size());
    return Candidate{std::move(own), k.stop, 0};
  };
  // The cusps the traces climb into, found by following the echoes, and
  // labelled ordinary or extraordinary by pairing them (fx of each). Those
  // up to the E layer's extraordinary cusp that stay below the E cusps'
  // tops are the E cusps' steep columns.
  const int e_x_end = region.e.found
                          ? column_of(extraordinary_frequency(
                                region.e.foE, gyrofrequency_at(ctx.gyro_120, rules.e_peak_km))) +
                                2
                          : -1;
  std::vector<Cusp> cusps;
  for (const Cusp& k :
       find_cusps(ctx, usable, first + rules.f_min_echoes / 2, kColumns - 1, rules.cusp_rise_km))
    if (k.column > e_x_end || k.top_row > height_row(rules.e_cusps_top_km)) cusps.push_back(k);
  label_cusps(cusps, usable, ctx.gyro_120, gyrofrequency_at(ctx.gyro_120, rules.f_peak_km),
              e.present(), rules);
  out.cusps = cusps;

  Candidate best;
  std::vector<double> thickness_at(kColumns, 0.0);  // each stop's F2-only ymF2
  int f1_cusp = -1, f2_cusp = -1;
  int f1_seen = -1;           // the F1 cusp's column where the trace was followed into it
  bool f1_cusp_seen = false;  // the F1 cusp found in the echoes (see FTrace)
  CuspReading f2_read;
  Candidate lower;
  // The F2 cusp: the last ordinary cusp a layer's trace climbs into, the
  // profile fitted to the trace up to it (from the trace's start, or past
  // an ordinary cusp below it, an F1 cusp with the F2 trace of its own
  // coming down from the ledge's retardation). The fit checks the cusp: its
  // trace must reach it.
  for (int k = static_cast<int>(cusps.size()) - 1; k >= 0 && f2_cusp < 0; --k) {
    const Cusp& c2 = cusps[static_cast<std::size_t>(k)];
    if (c2.extraordinary) continue;
    // The F1 cusp under it: by day (over an E layer), where the F1 trace
    // followed up from above foE ends its climb; else an ordinary cusp below
    // it climbing as a cusp does, clear of it.
    Cusp c1;
    if (e.present()) {
      c1 = find_f1_cusp(ctx, usable, first, c2.column);
      for (int j = k - 1; j >= 0 && c1.column < 0; --j) {
        const Cusp& below = cusps[static_cast<std::size_t>(j)];
        // (Clear of the extraordinary E cusp, whose steep column climbs into
        // the F band as an F1 cusp would, and of the extraordinary F trace
        // coming down from it onto the ordinary one.)
        if (!below.extraordinary && below.column < c2.stop - rules.same_cusp_columns &&
            below.column > e_x_end + rules.f1_clear_of_x_e_columns &&
            below.climb_rows() >= height_row(rules.f1_cusp_rise_km))
          c1 = below;
      }
    }
    const CuspReading at2 = read_cusp(c2, rules);
    // Past the F1 cusp the F2 trace is a trace of its own; otherwise the
    // profile from the trace's start; otherwise the trace followed into the
    // cusp alone (an F1 trace under it the profile cannot take).
    Candidate chosen;
    if (c1.column >= 0) {
      Candidate own = evaluate(c2.stop, 3, std::max(c1.column + 1, lowest_column(c2) - 4), at2.fc);
      if (reaches(own, c2) && static_cast<int>(own.fit.points.size()) >= rules.f_min_echoes)
        chosen = std::move(own);
    }
    if (chosen.end < 0) {
      Candidate whole = evaluate(c2.stop, 3, first, at2.fc);
      if (reaches(whole, c2)) chosen = std::move(whole);
    }
    if (chosen.end < 0 && c2.followed >= rules.cusp_own_trace_columns)
      chosen = from_trace(c2, at2.fc);
    if (chosen.end < 0) continue;
    best = std::move(chosen);
    f2_cusp = k;
    f2_read = at2;
    if (c1.column >= 0) {
      // The F1 cusp under it, the ledge started from the trace up to it.
      f1_cusp = f1_seen = c1.column;
      f1_cusp_seen = true;
      Candidate under = evaluate(c1.stop, 3, first);
      if (reaches(under, c1)) lower = std::move(under);
    }
  }
  if (best.end >= 0) {
    thickness_at[static_cast<std::size_t>(best.end)] = best.fit.theta[1];
    // The ledge is tried under the ordinary cusps' stops.
    ends.clear();
    for (const Cusp& k : cusps)
      if (!k.extraordinary) ends.push_back(k.stop);
  }

  // With no cusp the trace climbs into (a trace that runs out of the
  // picture, or whose cusp the cleaning broke up), every stop is screened
  // with one round, the best few fitted in full.
  if (f2_cusp < 0) {
    // Every stop screened with one round; the best few fitted in full.
    std::vector<std::pair<double, int>> screened;
    for (int end : ends) {
      const Candidate c = evaluate(end, 1, first);
      if (c.end >= 0) screened.push_back({c.fit.score, end});
    }
    std::sort(screened.begin(), screened.end(), std::greater<>());
    // Stops a few columns apart are one cusp: only the best of them goes on,
    // so that the few fitted in full are different cusps.
    {
      std::vector<std::pair<double, int>> distinct;
      for (const auto& s : screened) {
        bool near = false;
        for (const auto& d : distinct)
          if (std::abs(d.second - s.second) <= rules.same_cusp_columns) near = true;
        if (!near) distinct.push_back(s);
        if (distinct.size() >= static_cast<std::size_t>(rules.fit_candidates)) break;
      }
      screened = std::move(distinct);
    }
    ends.clear();
    std::vector<Candidate> fitted;
    for (const auto& [score, end] : screened) {
      ends.push_back(end);
      Candidate c = evaluate(end, 3, first);
      if (c.end >= 0) thickness_at[static_cast<std::size_t>(end)] = c.fit.theta[1];
      if (c.end >= 0 && c.fit.score > best.fit.score) best = c;
      if (c.end >= 0) fitted.push_back(std::move(c));
    }
    if (best.end < 0) return out;
    // The F2 layer is the highest: its cusp is the ordinary trace's last. A
    // cusp further on, beyond where the extraordinary copy of the best fit's
    // cusp lies, with its own copy where fx puts it, is the F2 cusp, and the
    // best fit's the F1's: the F2 trace is fitted from just past that F1 cusp
    // (a trace of its own, coming down from the ledge's retardation), as the
    // whole trace's fit could not take both.
    {
      const double fh = gyrofrequency_at(ctx.gyro_120, 300);
      const int x_best = column_of(extraordinary_frequency(column_frequency(best.end), fh));
      int cusp = cusp_column(best.fit, 4);
      {
        int top = -1;
        for (const FitPoint& p : best.fit.points)
          if (p.column == cusp) top = std::max(top, p.hi);
        cusp = climb_cusp(ctx.echoes.unspeckled, cusp, top, rules.cusp_climb_rows,
                          rules.cusp_gap_columns);
      }
      Candidate higher;
      for (const Candidate& c : fitted) {
        if (c.end <= x_best + rules.x_confirm_columns || c.end <= cusp + 8) continue;
        Candidate seg = evaluate(c.end, 3, cusp + 1);
        if (seg.end < 0 || static_cast<int>(seg.fit.points.size()) < rules.f_min_echoes) continue;
        if (2 * seg.fit.missing > static_cast<int>(seg.fit.points.size())) continue;
        const int x_c = column_of(extraordinary_frequency(column_frequency(c.end), fh));
        if (seg.fit.x_matched < 3 || seg.fit.x_last < x_c - 2 * rules.x_confirm_columns) continue;
        if (higher.end < 0 || seg.end > higher.end) higher = std::move(seg);
      }
      if (higher.end >= 0) {
        lower = best;
        f1_cusp = cusp;
        f1_cusp_seen = true;
        best = std::move(higher);
        thickness_at[static_cast<std::size_t>(best.end)] = best.fit.theta[1];
      }
    }
  }

  // The F1 ledge: a second divergence of the trace below the F2 cusp. By day
  // only (over an E layer, which the same sun makes). The first divergence
  // the F2-only fit found may be the F1 cusp with the F2 trace going on
  // beyond it: each later stop is tried as foF2 with a ledge near the first.
  // Then each column between the E cusp and the F2 cusp is tried as foF1, and
  // the ledge is kept when its fit explains clearly more of the trace.
  // The F2-only fit leaves part of the trace unexplained: its first echo well
  // above the E cusp, or columns missing on the way.
  const bool unexplained = best.fit.first_matched - first > rules.f1_unexplained_columns ||
                           best.fit.missing > rules.f1_unexplained_columns;
  if (e.present()) {
    const double gain =
        std::max(3.0, rules.f1_gain * 0.2 * static_cast<double>(best.fit.points.size()));
    Candidate with_f1;
    // ledge_base, ledge_ym: where the ledge starts, and its thickness (0: from
    // the trace's foot, 40 km).
    auto try_ledge = [&](int end, int c1, int iterations, double ledge_base = 0,
                         double ledge_ym = 0) {
      const double foF2 = column_frequency(end + 0.5);
      const double foF1 = column_frequency(c1 + 0.5);
      if (foF1 >= 0.95 * foF2 || c1 <= first + 3) return;
      const LinearTrace m = models.model(first, end, foF1, foF2);
      // Started with the ledge's base on the trace's foot below it (a low
      // percentile of the columns' lowest echoes, clear of a stray speck,
      // less the E layer's retardation).
      const FootPoint foot = foot_point(first, c1);
      if (foot.column < 0) return;
      const double hb = ledge_base > 0 ? ledge_base : foot.km;
      const double r = foF1 / foF2;
      const double z1 = -std::sqrt(1 - r * r);
      // The F2 layer's thickness as the F2-only fit at this stop found it.
      const double ym_here = thickness_at[static_cast<std::size_t>(end)];
      for (double ym2 : {ym_here > 0 ? ym_here : best.fit.theta[1]}) {
        const double ym1 = ledge_ym > 10 ? ledge_ym : 40;
        TraceFit fit = fit_trace(ctx, usable, m, {hb + ym1 - z1 * ym2, ym2, ym1}, x, iterations);
        if (!fit.ok || fit.theta[2] < 10 || fit.theta[2] > 150 || fit.theta[1] < 10) continue;
        const double base = fit.theta[0] + z1 * fit.theta[1] - fit.theta[2];
        if (base < floor_km) continue;
        // The ledge shows: echoes on both sides of its cusp.
        int below = 0, above = 0;
        for (const FitPoint& p : fit.points) {
          if (p.column >= c1 - 4 && p.column <= c1) ++below;
          if (p.column > c1 && p.column <= c1 + 8) ++above;
        }
        if (below < 2 || above < 2) continue;
        if (fit.score > with_f1.fit.score) with_f1 = {std::move(fit), end, foF1};
      }
    };
    // The F2-only fit's cusp, climbed up its steep column in the echoes the
    // speck cleaning left out.
    int first_cusp = cusp_column(best.fit, 4);
    {
      int top = -1;
      for (const FitPoint& p : best.fit.points)
        if (p.column == first_cusp) top = std::max(top, p.hi);
      first_cusp = climb_cusp(ctx.echoes.unspeckled, first_cusp, top, rules.cusp_climb_rows,
                              rules.cusp_gap_columns);
    }
    // The cusp the F2-only fit found may be the F1 cusp, with the F2 trace
    // going on to a later stop.
    for (int end : ends)
      if (end > first_cusp + 8) try_ledge(end, first_cusp, 2);
    // The F1 cusp found below a higher F2 cusp, the ledge started as the
    // fit that ended there found it.
    if (f1_cusp >= 0)
      for (int d = -1; d <= 1; ++d)
        try_ledge(best.end, f1_cusp + d, 3, lower.fit.theta[0] - lower.fit.theta[1],
                  lower.fit.theta[1]);
    // Where the F2-only fit leaves part of the trace unexplained, a ledge
    // below its cusp.
    if (unexplained)
      for (int c1 = first + 4; c1 <= best.fit.last_matched - 6; c1 += 8) try_ledge(best.end, c1, 1);
    if (with_f1.end >= 0) {
      // The best ledge fitted in full, and its frequency refined about it.
      const int c1 = column_of(with_f1.foF1) - 0;
      const int end = with_f1.end;
      with_f1 = Candidate{};
      for (int d = -2; d <= 2; ++d) try_ledge(end, c1 + d, 3);
    }
    // A ledge under a higher F2 cusp is there whatever its fit: the two
    // traces were seen. Otherwise it must explain clearly more.
    const double needed = f1_cusp >= 0 ? -1e9 : best.fit.score + gain;
    if (with_f1.end >= 0 && with_f1.fit.score >= needed) {
      best = std::move(with_f1);
      f1_cusp = -1;
    }
  }

  // The echoes the other labelling explains (extraordinary copies of a trace
  // to their left) are left out of the profile.
  TraceFit& fit = best.fit;
  fit.points.erase(std::remove_if(fit.points.begin(), fit.points.end(),
                                  [](const FitPoint& p) { return p.x_of_another; }),
                   fit.points.end());
  if (static_cast<int>(fit.points.size()) < rules.f_min_echoes) return out;
  out.found = true;
  out.points = fit.points;
  out.first_column = fit.first_matched;
  out.last_column = cusp_column(fit, 4);
  {
    int top = -1;
    for (const FitPoint& p : fit.points)
      if (p.column == out.last_column) top = std::max(top, p.hi);
    out.last_column = climb_cusp(ctx.echoes.unspeckled, out.last_column, top, rules.cusp_climb_rows,
                                 rules.cusp_gap_columns);
  }
  // The cusp the trace was followed into, where the fit was checked on it.
  if (f2_cusp >= 0) out.last_column = cusps[static_cast<std::size_t>(f2_cusp)].column;
  out.rms_rows = fit.rms_rows;
  out.echoes = static_cast<int>(fit.points.size());
  out.missing = fit.missing;

  // The cusp, as a continuous frequency: the critical frequency whose model
  // fits the echoes taken best, from half a column below the last echo to
  // cusp_beyond_columns past it.
  std::array<double, 3> theta = fit.theta;
  const double foF1 = best.foF1;
  const int model_last =
      std::min(kColumns - 1, best.end + static_cast<int>(rules.cusp_beyond_columns) + 2);
  // Where the trace was followed into its cusp, foF2 is read off that trace
  // (the fit of the whole profile checked the cusp; its shape below does not
  // move it); otherwise the critical frequency whose model fits the echoes
  // taken best.
  const double fc =
      f2_cusp >= 0
          ? f2_read.fc
          : best_critical_frequency(
                fit.points, out.last_column - 0.5, out.last_column + rules.cusp_beyond_columns,
                [&](double f) { return models.model(first, model_last, foF1, f); }, theta);
  const double fc_col = frequency_column(fc);
  // A trace that runs off the top of the picture has its cusp out of sight,
  // whatever the fit says.
  int last_top = 0;
  for (int r = kRows - 1; r >= 0; --r)
    if (ctx.echoes.unspeckled.test(out.last_column, r)) {
      last_top = r;
      break;
    }
  const bool off_top = last_top >= height_row(kHighestKm - rules.picture_top_margin_km);
  // A best fit at the end of the search range is no minimum: the fit does not
  // say where past the trace the cusp lies, and it is read at the last cusp
  // column as if seen.
  const bool unbounded = f2_cusp >= 0 ? f2_read.unbounded
                                      : fc_col >= out.last_column + rules.cusp_beyond_columns - 0.5;
  out.unbounded = unbounded;
  out.cusp_seen = !off_top && (unbounded || fc_col - out.last_column <= rules.cusp_seen_columns);
  // With the cusp seen, foF2 lies in the last cusp column or the next: read
  // off the trace climbing into it, where the fit puts it between them (the
  // fit's asymptote, as near as the columns let it be read); otherwise the
  // fitted profile's cusp column, the last column or the next.
  if (out.cusp_seen && f2_cusp >= 0)
    out.foF2 = column_frequency(std::clamp(fc_col, out.last_column + 0.0, out.last_column + 1.0));
  else if (out.cusp_seen)
    out.foF2 =
        column_frequency(fc_col >= out.last_column + 1.0 ? out.last_column + 1.0 : out.last_column);
  else
    out.foF2 = fc;
  // foF1 read against the columns: the F1 cusp's column, where the trace
  // was followed into it, or else where the trace's echo below the fitted
  // ledge stands highest.
  out.foF1 = foF1;
  out.f1_cusp_seen = f1_cusp_seen;
  // No ledge fitted under a higher F2 cusp: foF1 is read at the cusp seen.
  if (foF1 <= 0 && f1_cusp >= 0) out.foF1 = column_frequency(f1_cusp);
  if (f1_seen >= 0) {
    out.foF1 = column_frequency(f1_seen);
  } else if (foF1 > 0) {
    const int c1 = column_of(foF1);
    int top = -1, at = -1;
    for (const FitPoint& p : fit.points)
      if (p.column >= c1 - 6 && p.column <= c1 + 1 && p.hi > top) {
        top = p.hi;
        at = p.column;
      }
    if (at >= 0) out.foF1 = column_frequency(at);
    // The fitted ledge's cusp shows where the trace turns back past it: its
    // echo there stands over the F2 trace's lowest after it.
    if (at >= 0) {
      int at_lo = -1, after = kRows;
      for (const FitPoint& p : fit.points) {
        if (p.column == at) at_lo = std::max(at_lo, p.lo);
        if (p.column > at && p.column <= at + rules.f1_turn_columns) after = std::min(after, p.lo);
      }
      if (at_lo >= 0 && after < kRows && at_lo - after >= height_row(rules.f1_turn_km))
        out.f1_cusp_seen = true;
    }
  }
  // The F2 trace's echoes, column by column, above the F1 cusp: the trace
  // followed into the cusp, and where it has none the fit's.
  {
    const int from_column = out.foF1 > 0 ? column_of(out.foF1) + 1 : first;
    std::vector<ClimbStep> at(kColumns, ClimbStep{-1, 0, 0});
    if (f2_cusp >= 0)
      for (const ClimbStep& step : cusps[static_cast<std::size_t>(f2_cusp)].trace)
        if (step.column <= cusps[static_cast<std::size_t>(f2_cusp)].stop)
          at[static_cast<std::size_t>(step.column)] = step;
    for (const FitPoint& p : fit.points)
      if (p.weight >= 0.5 && at[static_cast<std::size_t>(p.column)].column < 0)
        at[static_cast<std::size_t>(p.column)] = {p.column, p.lo, p.hi};
    for (int c = from_column; c < kColumns; ++c)
      if (at[static_cast<std::size_t>(c)].column >= 0)
        out.f2_echoes.push_back(at[static_cast<std::size_t>(c)]);
  }
  LinearTrace final_model = models.model(first, model_last, foF1, out.foF2);
  std::array<double, 3> final_theta = theta;
  if (solve_trace(final_model, fit.points, final_theta) && final_theta[1] > 0) theta = final_theta;
  out.profile.e = e;
  // With the field in the ordinary wave's group delay the trace's shape
  // changes most near fH (its foot at night); the profile is fitted to the
  // same echoes with it, and kept where it explains them better (the
  // station's FH(120km) may not be the field the echoes saw).
  if (rules.field_in_profile) {
    const FModels with_field(e, field);
    const LinearTrace m = with_field.model(first, model_last, foF1, out.foF2);
    std::array<double, 3> t = theta;
    bool usable_points = true;
    for (const FitPoint& p : fit.points)
      if (!m.valid[static_cast<std::size_t>(p.column - m.first)]) usable_points = false;
    if (usable_points && solve_trace(m, fit.points, t) && t[1] > 0 &&
        residual_km2(m, fit.points, t) < residual_km2(final_model, fit.points, theta)) {
      theta = t;
      final_model = m;
      out.profile.field = field;
      // (The E layer's trace was fitted without it.)
    }
  }
  out.profile.f2 = {out.foF2, theta[0], theta[1]};
  if (foF1 > 0) out.profile.f1 = {foF1, 0, theta[2]};
  profile_errors(final_model, fit.points, theta, out.hmF2_sigma, out.ymF2_sigma);

  // The extraordinary cusp: where fx of foF2 puts it, it confirms foF2; where
  // the ordinary trace stops short of its cusp and the extraordinary one goes
  // on to its own, that cusp gives foF2.
  const double fh = gyrofrequency_at(ctx.gyro_120, out.profile.f2.hm);
  const int x_expected = column_of(extraordinary_frequency(out.foF2, fh));
  // The extraordinary cusp, climbed like the ordinary one; where it runs out
  // of the top of the picture short of fx of the fitted cusp, it confirms it
  // too.
  if (fit.x_last >= 0) {
    fit.x_last = climb_cusp(ctx.echoes.unspeckled, fit.x_last, fit.x_last_top,
                            rules.cusp_climb_rows, rules.cusp_gap_columns);
    for (int r = kRows - 1; r >= 0; --r)
      if (ctx.echoes.unspeckled.test(fit.x_last, r)) {
        fit.x_last_top = r;
        break;
      }
  }
  const bool x_off_top = fit.x_last_top >= height_row(kHighestKm - rules.picture_top_margin_km);
  out.x_confirmed =
      fit.x_matched >= 3 && (std::abs(fit.x_last - x_expected) <= rules.x_confirm_columns ||
                             (x_off_top && fit.x_last <= x_expected));
  out.x_cells = fit.x_cells;
  if (!out.cusp_seen && fit.x_matched >= 3 && fit.x_last > x_expected + rules.x_confirm_columns) {
    const double from_x = ordinary_frequency(column_frequency(fit.x_last), fh);
    if (from_x > column_frequency(out.last_column) && from_x < out.foF2 * 1.1) {
      out.foF2 = from_x;
      out.profile.f2.fc = from_x;
      out.from_x = true;
      out.x_confirmed = true;
    }
  }

  // Over a blanketing sporadic E line, a piece of trace that begins where
  // the line ends, with no extraordinary copy, may be the extraordinary
  // trace of an ordinary one hidden below fbEs as well (see
  // rules.blanket_start_columns): the F layer is blanketed.
  if (region.es.found && fit.x_matched < rules.blanket_x_echoes) {
    const int start = fit.points.front().column;
    const int as_x = column_of(ordinary_frequency(out.foF2, fh));
    if (start >= region.es.last - 1 && start <= region.es.last + rules.blanket_start_columns &&
        as_x <= region.es.last + rules.x_confirm_columns)
      return FTrace{};
  }

  // Above a sporadic E line, a piece of trace that starts high on its climb
  // (its foot, where h' hardly changes with f, hidden under the Es) may as
  // well be the top of the extraordinary trace: its values are uncertain.
  if (region.es.found) {
    const double base = out.profile.f_base_km();
    double start = kHighestKm;
    for (const FitPoint& p : fit.points) start = std::min(start, row_height(p.row));
    if (start - base > rules.blanket_foot_share * out.profile.f2.ym &&
        fit.points.front().column > region.es.last - 3)
      out.no_foot = true;
  }

  // h'F: the lowest echo of the ordinary trace that joins the cusp: the
  // fitted trace's echoes, and the trace they join followed on down in
  // frequency from the first of them (the F1 trace under a ledge the fit did
  // not take, the trace's foot coming down from the E cusp), echo to echo.
  // In each column, an echo just below the one taken (within the follow
  // drop) belongs to the trace too: the first echo back comes from the
  // lowest reflecting level, what is spread lies above it.
  double low = kRows;
  for (const FitPoint& p : fit.points) {
    if (p.weight < 0.5) continue;
    low = std::min(low, static_cast<double>(p.lo));
    for (const Run& r : usable[static_cast<std::size_t>(p.column)])
      if (!r.extraordinary && r.lo < p.lo && r.hi >= p.lo - rules.follow_drop_rows)
        low = std::min(low, static_cast<double>(r.lo));
  }
  {
    int c = out.first_column;
    double cur = kRows;
    for (const FitPoint& p : fit.points)
      if (p.column == c) cur = std::min(cur, static_cast<double>(p.lo));
    while (cur < kRows && c > first) {
      const Run* next = nullptr;
      int at = -1;
      for (int d = 1; d <= 3 && !next && c - d >= first; ++d)
        for (const Run& r : usable[static_cast<std::size_t>(c - d)]) {
          // A run reaching up to the trace's height: a cusp's tall column is
          // followed down to its foot.
          if (r.hi < cur - rules.follow_drop_rows || r.lo > cur + rules.follow_rise_rows) continue;
          if (!next || std::abs(r.lo - cur) < std::abs(next->lo - cur)) {
            next = &r;
            at = c - d;
          }
        }
      if (!next) break;
      cur = next->lo;
      c = at;
      low = std::min(low, cur);
    }
  }
  // And the trace's lowest echo between the E cusp and the F2 cusp: an echo
  // of the F band that goes on into a neighbouring column near its height
  // (a lone speck does not), the sporadic E's hops and the E cusps' tops
  // already left out of the F echoes. Where the fit and the trace it joins
  // did not take the F1 trace's foot, that echo is there.
  {
    const int to = f2_cusp >= 0 ? cusps[static_cast<std::size_t>(f2_cusp)].stop : out.last_column;
    for (int c = first; c <= std::min(to, kColumns - 1); ++c)
      for (const Run& r : usable[static_cast<std::size_t>(c)]) {
        if (r.extraordinary || r.lo >= low) continue;
        bool continued = false;
        for (int d : {-2, -1, 1, 2}) {
          const int n = c + d;
          if (n < 0 || n >= kColumns) continue;
          for (const Run& o : usable[static_cast<std::size_t>(n)])
            if (std::abs(o.lo - r.lo) <= rules.foot_continuity_rows) continued = true;
        }
        if (continued) low = r.lo;
      }
  }
  out.hF_km = row_height(low);

  // Spread F: the trace's echoes thicker than a trace is (each with the
  // echoes that stand on it, a few rows apart: range spread behind the
  // trace); severe where the spread runs on well past the extraordinary cusp.
  // Or by the many separate echoes scattered behind it (a trace has its
  // extraordinary copy and hops, a handful; spread F tens).
  std::vector<int> thickness, behind;
  const double band = height_row(rules.spread_band_km);
  for (const FitPoint& p : fit.points) {
    if (p.weight < 0.5) continue;
    int top = p.hi, scattered = 0;
    for (const Run& r : ctx.echoes.columns[static_cast<std::size_t>(p.column)])
      if (r.lo > top && r.lo <= top + rules.spread_gap_rows) top = r.hi;
    // (In the grid as drawn: the speck cleaning takes the scattered echoes.)
    for_each_column_run(ctx.echoes.unspeckled, p.column, 1, [&](const Run& r) {
      if (r.lo > p.hi && r.lo <= p.lo + band) ++scattered;
    });
    thickness.push_back(top - p.lo + 1);
    behind.push_back(scattered);
  }
  if (thickness.size() >= 10) {
    const auto mid = static_cast<long>(thickness.size() / 2);
    std::nth_element(thickness.begin(), thickness.begin() + mid, thickness.end());
    std::nth_element(behind.begin(), behind.begin() + mid, behind.end());
    out.spread = thickness[thickness.size() / 2] > height_row(rules.spread_km) ||
                 behind[behind.size() / 2] >= rules.spread_cloud_runs;
  }
  // Past the cusp, the spread's echoes: a trace's run there (the cleaned
  // echoes), or, where the spread is scattered, several separate echoes of
  // the grid as drawn in one column (the speck cleaning takes them; a speck
  // or two is noise).
  if (out.spread) {
    int past = 0;
    const int foot = static_cast<int>(height_row(out.hF_km));
    const int top = foot + static_cast<int>(height_row(300));
    for (int c = x_expected + 3; c < std::min(kColumns, x_expected + 60); ++c) {
      if (ctx.interference(c)) continue;
      bool echo = false;
      for (const Run& r : usable[static_cast<std::size_t>(c)])
        if (r.lo <= top) echo = true;
      int scattered = 0;
      for_each_column_run(ctx.echoes.unspeckled, c, 1, [&](const Run& r) {
        if (r.lo >= foot && r.lo <= top) ++scattered;
      });
      if (echo || scattered >= rules.spread_cloud_runs - 1) ++past;
    }
    out.severe_spread = past >= rules.spread_past_cusp_columns;
  }
  return out;
}

std::vector<TracePoint> fitted_ordinary(const FTrace& f) {
  std::vector<TracePoint> points;
  if (!f.found) return points;
  for (double col = f.first_column; col < kColumns; col += 0.25) {
    const double mhz = column_frequency(col);
    const double km = f.profile.group_height(mhz);
    if (km < 0) break;
    if (km > kHighestKm) continue;
    points.push_back({mhz, km});
  }
  return points;
}

std::vector<TracePoint> fitted_extraordinary(const std::vector<TracePoint>& ordinary,
                                             double gyro_120) {
  std::vector<TracePoint> points;
  for (const TracePoint& o : ordinary) {
    const double fh = gyrofrequency_at(gyro_120, o.km);
    const double fx = extraordinary_frequency(o.mhz, fh);
    if (fx < kHighestMHz) points.push_back({fx, o.km});
  }
  return points;
}

}  // namespace vx::autoscale
