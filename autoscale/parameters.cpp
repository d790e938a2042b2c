#include "parameters.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "letters.h"
#include "physics.h"

namespace vx::autoscale {

namespace {

bool jammed(const Scaling& s, int first, int last) {
  for (int c : s.interference_columns)
    if (c >= first && c <= last) return true;
  return false;
}

// MUF(3000)F2 / foF2 over the fitted ordinary trace: the highest f sec(phi)
// of the 3000 km path reflected at the trace's virtual height h'(f), f up to
// foF2.
double m3000_of(const Profile& p, double from_mhz) {
  double muf = 0;
  for (double col = frequency_column(from_mhz);; col += 0.25) {
    const double f = column_frequency(col);
    if (f >= p.f2.fc) break;
    const double h = p.group_height(f);
    if (h < 0) break;
    muf = std::max(muf, f * secant_3000(h));
  }
  return p.f2.fc > 0 ? muf / p.f2.fc : 0;
}

// MUF(3000)F2 / foF2 over the ordinary F2 trace as the echoes show it (the
// highest f sec(phi) is reached on the upper part of the trace, where its
// echoes are: the stacked-parabola profile misses layers of other shapes
// there); nothing where too few echoes show, or where spread F has smeared
// the trace's own echoes tens of km deep: near the cusp the extraordinary
// trace lies below the ordinary one (at f it comes from the level of the
// ordinary wave of sqrt(f (f - fH)), lower on the trace), and where both
// are smeared into one echo its lower edge is the extraordinary wave's; the
// fitted profile reads through it.
std::optional<double> m3000_of_echoes(const FTrace& f, double gyro_120, const Rules& rules) {
  const double fh = gyrofrequency_at(gyro_120, f.profile.f2.hm);
  if (static_cast<int>(f.f2_echoes.size()) < rules.m3000_echoes || f.foF2 <= 0) return std::nullopt;
  std::vector<int> depth;
  for (const ClimbStep& step : f.f2_echoes) depth.push_back(step.hi - step.lo + 1);
  std::nth_element(depth.begin(), depth.begin() + static_cast<long>(depth.size() / 2), depth.end());
  if (f.spread && depth[depth.size() / 2] > height_row(rules.spread_km)) return std::nullopt;
  // (An echo far below the fitted trace is another's: the extraordinary
  // trace near the cusp lies lower.)
  double muf = 0;
  for (const ClimbStep& step : f.f2_echoes) {
    const double mhz = column_frequency(step.column);
    if (mhz >= f.foF2) continue;
    const double km = row_height(step.lo), fitted = f.profile.group_height(mhz);
    if (fitted > 0 && km < fitted - rules.m3000_below_fit_km) continue;
    // (Nor one the fitted profile's extraordinary trace explains better than
    // its ordinary one: at fx the echo of the level of fo = sqrt(fx (fx -
    // fH)), lower on the trace, which near the cusp lies under the ordinary
    // echo of the same frequency.)
    const double x_km = f.profile.group_height(ordinary_frequency(mhz, fh));
    if (fitted > 0 && x_km > 0 && std::abs(km - x_km) < std::abs(km - fitted)) continue;
    muf = std::max(muf, mhz * secant_3000(km));
  }
  return muf / f.foF2;
}

Value banded(double x, double half_width, double confidence, const Rules& rules) {
  Value v = value_of(x, confidence, rules);
  v.low = std::max(0.0, x - half_width);
  v.high = x + half_width;
  return v;
}

}  // namespace

// Below where the trace goes on, it may fade in: at the lowest
// frequencies the noise, or the absorption, lets its echo through only now
// and then, so that the speck cleaning leaves little of it. Its echoes still
// lie at its height (or a little lower: a trace comes down toward lower
// frequencies), in the grid as drawn: where three of the next five columns
// hold such an echo the trace has begun (a speck seldom has two more at its
// height beside it), across gaps of up to fmin_fade_gap columns.
int fading_start(const Context& ctx, int column, int row) {
  const Rules& rules = ctx.rules;
  const EchoGrid& g = ctx.echoes.unspeckled;
  auto at_height = [&](int c) {
    if (c < 0 || ctx.interference(c)) return false;
    for (int r = row - rules.fmin_fade_below_rows; r <= row + rules.fmin_fade_above_rows; ++r)
      if (g.test(c, r)) return true;
    return false;
  };
  int start = column;
  for (int c = column - 1; c >= 0 && start - c <= rules.fmin_fade_gap; --c) {
    if (!at_height(c)) continue;
    int after = 0;
    for (int d = 1; d <= 5; ++d) after += at_height(c + d) ? 1 : 0;
    // (A start beside interference is no surer: the trace may go on under
    // it.)
    if (after >= rules.fmin_followed && !ctx.interference(c - 1)) start = c;
  }
  return start;
}

int find_fmin(const Context& ctx) {
  const Band any = band_of(ctx.rules.lowest_echo_km, ctx.rules.f_high_km);
  for (int c = 0; c < kColumns; ++c) {
    for (const Run& r : ctx.runs(c)) {
      if (r.hop || !any.holds(r.lo)) continue;
      int followed = 0;
      for (int d = 1; d <= 5; ++d) {
        if (c + d >= kColumns) break;
        for (const Run& s : ctx.runs(c + d))
          if (!s.hop && s.lo <= r.hi + 8 && s.hi >= r.lo - 8) {
            ++followed;
            break;
          }
      }
      if (followed >= ctx.rules.fmin_followed) return fading_start(ctx, c, r.lo);
    }
  }
  return -1;
}

void read_parameters(const Context& ctx, int fmin_column, const ERegion& region, const FTrace& f,
                     Scaling& s) {
  const Rules& rules = ctx.rules;
  {
    // Where the trace fades in (its echo missing in many of its first
    // columns: the noise or the absorption lets it through only now and
    // then), where it starts is less sure.
    int filled = 0, height = -1;
    for (const Run& r : ctx.runs(fmin_column))
      if (!r.hop) {
        height = r.lo;
        break;
      }
    for (int c = fmin_column; c < fmin_column + rules.fmin_fill_columns && c < kColumns; ++c)
      for (const Run& r : ctx.runs(c))
        if (!r.hop && std::abs(r.lo - height) <= rules.fmin_fill_rows) {
          ++filled;
          break;
        }
    const bool fading_in = filled < rules.fmin_fill_share * rules.fmin_fill_columns;
    Value v = value_of(column_frequency(fmin_column),
                       fading_in ? rules.fmin_faint_confidence : rules.fmin_confidence, rules);
    if (fmin_column == 0) {
      v.ql = Qualifier::less_than;
      v.dl = Descriptor::below_range;
    }
    // Interference at or just below the trace's start may hide where it starts.
    if (jammed(s, fmin_column - 1, fmin_column)) v = none_with(Descriptor::interference);
    s[Parameter::fmin] = v;
  }

  const EsLine& es = region.es;
  if (es.found) {
    s[Parameter::foEs] = value_of(column_frequency(es.last), rules.es_confidence, rules);
    s[Parameter::hEs] = value_of(row_height(es.row), rules.hes_confidence, rules);
    s.traces.push_back({TraceKind::sporadic_E, es.cells});
  } else {
    s[Parameter::foEs] = none_with(Descriptor::weak_or_absent);
    s[Parameter::hEs] = none_with(Descriptor::weak_or_absent);
  }

  const ETrace& e = region.e;
  if (e.found) {
    const double conf = e.x_confirmed ? rules.e_confirmed : rules.e_alone;
    s[Parameter::foE] = value_of(e.foE, conf, rules);
    s[Parameter::hE] = value_of(e.hE_km, conf, rules);
    const double half = rules.hmE_floor_km + 2 * row_height(e.rms_rows);
    s[Parameter::hmE] = banded(e.layer.hm, half, conf * rules.profile_share, rules);
    std::vector<TraceCell> cells;
    for (const FitPoint& p : e.points) cells.push_back({p.column, p.lo});
    s.traces.push_back({TraceKind::ordinary_E, std::move(cells)});
  } else {
    const Descriptor why = es.found ? Descriptor::blanketed : Descriptor::weak_or_absent;
    for (Parameter p : {Parameter::foE, Parameter::hE, Parameter::hmE}) s[p] = none_with(why);
  }

  if (!f.found) {
    // No F trace of the layer's shape: under an Es line it is blanketed,
    // otherwise absorbed near the critical frequency.
    const Descriptor why = es.found ? Descriptor::blanketed : Descriptor::absorption_top;
    for (Parameter p : {Parameter::foF2, Parameter::foF1, Parameter::hF, Parameter::M3000,
                        Parameter::hmF2, Parameter::ymF2})
      s[p] = none_with(why);
    return;
  }
  const double conf = f2_confidence(f, rules);
  if (f.severe_spread) {
    s[Parameter::foF2] = none_with(Descriptor::spread);
    s[Parameter::M3000] = none_with(Descriptor::spread);
  } else {
    Value v = value_of(f.foF2, conf, rules);
    if (f.spread) {
      v.ql = Qualifier::uncertain;
      v.dl = Descriptor::spread;
    }
    s[Parameter::foF2] = v;
    const double from = column_frequency(f.first_column);
    Value m = value_of(m3000_of_echoes(f, ctx.gyro_120, rules).value_or(m3000_of(f.profile, from)),
                       conf * rules.m3000_share, rules);
    if (f.spread) m.dl = Descriptor::spread;
    s[Parameter::M3000] = m;
  }
  {
    Value h =
        value_of(f.hF_km, rules.hF_confidence * std::min(1.0, conf / rules.f2_cusp_seen), rules);
    if (f.spread) h.dl = Descriptor::spread;
    s[Parameter::hF] = h;
  }
  // foF1 where the echoes show its cusp; a ledge that only the trace's
  // shape asks for (the fit explains the trace better with it, no cusp
  // followed) is an inflection of the trace: no value, L.
  if (f.foF1 > 0 && f.f1_cusp_seen)
    s[Parameter::foF1] = value_of(f.foF1, rules.f1_confidence, rules);
  else if (f.foF1 > 0)
    s[Parameter::foF1] = none_with(Descriptor::no_cusp);
  else
    s[Parameter::foF1] = none_with(Descriptor::weak_or_absent);

  const double hm_half = 1.96 * f.hmF2_sigma + rules.hmF2_floor_km;
  const double ym_half = 1.96 * f.ymF2_sigma + rules.ymF2_floor_km;
  const Layer& f2 = f.profile.f2;
  if (f2.hm > 0 && f2.hm < kHighestKm && f2.ym > 0 && f2.ym < kHighestKm) {
    s[Parameter::hmF2] = banded(f2.hm, hm_half, conf * rules.profile_share, rules);
    s[Parameter::ymF2] = banded(f2.ym, ym_half, conf * rules.profile_share, rules);
    s.has_profile = true;
    s.profile = f.profile;
    for (double dh : {-hm_half, hm_half})
      for (double dy : {-ym_half, ym_half}) {
        Profile p = f.profile;
        p.f2.hm += dh;
        p.f2.ym = std::max(5.0, p.f2.ym + dy);
        s.profile_band.push_back(p);
      }
    s.fitted_ordinary = fitted_ordinary(f);
    s.fitted_extraordinary = fitted_extraordinary(s.fitted_ordinary, ctx.gyro_120);
  } else {
    s[Parameter::hmF2] = none_with(Descriptor::weak_or_absent);
    s[Parameter::ymF2] = none_with(Descriptor::weak_or_absent);
  }

  std::vector<TraceCell> f2_cells, f1_cells;
  const int f1_column = f.foF1 > 0 ? column_of(f.foF1) : -1;
  for (const FitPoint& p : f.points)
    (p.column <= f1_column ? f1_cells : f2_cells).push_back({p.column, p.lo});
  s.traces.push_back({TraceKind::ordinary_F2, std::move(f2_cells)});
  if (!f1_cells.empty()) s.traces.push_back({TraceKind::ordinary_F1, std::move(f1_cells)});
  std::vector<TraceCell> x_cells;
  for (const auto& [column, row] : f.x_cells) x_cells.push_back({column, row});
  std::sort(x_cells.begin(), x_cells.end(),
            [](const TraceCell& a, const TraceCell& b) { return a.column < b.column; });
  if (!x_cells.empty()) s.traces.push_back({TraceKind::extraordinary, std::move(x_cells)});
}

}  // namespace vx::autoscale
