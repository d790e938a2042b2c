#include "parameters.h"

#include <algorithm>
#include <cmath>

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

Value banded(double x, double half_width, double confidence, const Rules& rules) {
  Value v = value_of(x, confidence, rules);
  v.low = std::max(0.0, x - half_width);
  v.high = x + half_width;
  return v;
}

}  // namespace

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
      if (followed >= ctx.rules.fmin_followed) return c;
    }
  }
  return -1;
}

void read_parameters(const Context& ctx, int fmin_column, const ERegion& region, const FTrace& f,
                     Scaling& s) {
  const Rules& rules = ctx.rules;
  {
    Value v = value_of(column_frequency(fmin_column), rules.fmin_confidence, rules);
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
    Value m = value_of(m3000_of(f.profile, from), conf * rules.m3000_share, rules);
    if (f.spread) m.dl = Descriptor::spread;
    s[Parameter::M3000] = m;
  }
  {
    Value h =
        value_of(f.hF_km, rules.hF_confidence * std::min(1.0, conf / rules.f2_cusp_seen), rules);
    if (f.spread) h.dl = Descriptor::spread;
    s[Parameter::hF] = h;
  }
  if (f.foF1 > 0)
    s[Parameter::foF1] = value_of(f.foF1, rules.f1_confidence, rules);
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
    s.fitted_extraordinary = fitted_extraordinary(f, ctx.gyro_120);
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
