#include "f2_peak.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "peak_fit.h"

namespace vx::autoscale {

void fit_f2_peak(const Context& ctx, const FTrace& f, Scaling& s) {
  const Rules& rules = ctx.rules;
  if (!f.found || !s.has_profile || !s[Parameter::hmF2].value) return;
  // The ordinary trace's echoes: those the fit took (not the steep cusp
  // columns, whose lowest cell says little of the trace's height at the
  // column's frequency), and the trace followed into the cusp where the fit
  // has none.
  std::vector<bool> taken(kColumns, false);
  std::vector<TraceSample> samples;
  for (const FitPoint& p : f.points) {
    if (p.weight < 0.5) continue;
    taken[static_cast<std::size_t>(p.column)] = true;
    samples.push_back({column_frequency(p.column), row_height(p.row), 1.0});
  }
  for (const ClimbStep& step : f.f2_echoes)
    if (!taken[static_cast<std::size_t>(step.column)])
      samples.push_back({column_frequency(step.column), row_height(step.lo), 1.0});
  // By day, where the F2 trace was fitted as a trace of its own above an F1
  // cusp, the F1 trace under it is the ordinary wave reflected in the ledge:
  // without its echoes the laminations from foE to the F2 trace's first echo
  // are one straight piece, which puts the ledge's ionization too high and
  // the peak with it. Its echoes: in each column from foE to foF1, the
  // lowest run at or above the F trace's lowest echo, climbing on from the
  // one before (a cusp climbs fast, but never down by more than a few rows).
  if (rules.peak_f1_trace && f.foF1 > 0 && s.profile.e.present() && !samples.empty()) {
    double first_mhz = samples.front().mhz;
    for (const TraceSample& t : samples) first_mhz = std::min(first_mhz, t.mhz);
    if (first_mhz > f.foF1) {
      const int from = column_of(s.profile.e.fc) + 1, to = column_of(f.foF1);
      int last_lo = static_cast<int>(height_row(f.hF_km - rules.peak_f1_below_km));
      for (int c = from; c <= to && c < kColumns; ++c) {
        if (c < 0 || ctx.echoes.interference[static_cast<std::size_t>(c)]) continue;
        for (const Run& r : ctx.echoes.columns[static_cast<std::size_t>(c)]) {
          if (r.hop || r.hidden || r.extraordinary) continue;
          if (r.lo < last_lo - rules.peak_f1_step_rows) continue;
          if (r.lo > last_lo + height_row(rules.peak_f1_climb_km)) break;
          samples.push_back({column_frequency(c), row_height(r.lo), 1.0, false, true});
          last_lo = r.lo;
          break;
        }
      }
    }
  }
  // The extraordinary echoes matched to the trace: at the same frequency
  // they reflect lower, and without an E layer show the ionization under
  // the ordinary trace's first echo.
  for (const auto& [column, row] : f.x_cells)
    samples.push_back({column_frequency(column), row_height(row), 1.0, true});

  const Profile& old = s.profile;
  const Field field =
      rules.field_in_profile
          ? Field{gyrofrequency_at(ctx.gyro_120, rules.e_peak_km),
                  gyrofrequency_at(ctx.gyro_120, rules.f_peak_km), rules.dip_degrees}
          : Field{};
  PeakSettings settings;
  settings.top_share = rules.peak_top_share;
  settings.laminations = rules.peak_laminations;
  settings.frequency_step = std::exp2(1.0 / kColumnsPerOctave) - 1.0;
  settings.height_error_km = rules.peak_height_error_km;
  settings.most_retard_km = rules.peak_most_retard_km;
  settings.top_echoes = rules.peak_top_echoes;
  settings.start_share = rules.peak_start_share;
  const int shapes = rules.peak_shapes;
  settings.peak_shapes.clear();
  for (int i = 0; i < shapes; ++i)
    settings.peak_shapes.push_back(shapes > 1 ? rules.peak_broadest_shape * i / (shapes - 1) : 0.0);
  if (shapes == 1) settings.other_shapes = {rules.peak_broadest_shape};
  settings.other_start_share = rules.peak_lowest_start_share;
  if (rules.peak_extraordinary_echoes) settings.x_field = field;
  // With the field in the ordinary wave's group index where the profile
  // fitted to the whole trace explained the echoes better with it, else
  // without (the station's FH(120km) and the dip taken may not be the field
  // the echoes saw).
  const Field kept = old.field.present() ? field : Field{};
  PeakFit fit = fit_peak(samples, f.foF2, f.foF1, old.e, kept, settings);
  // The F1 echoes stay only where one profile explains them about as well
  // as the F2 trace's (a run of another trace taken for the F1 trace is far
  // off it): else the fit is made again without them.
  const bool ledge =
      std::any_of(samples.begin(), samples.end(), [](const TraceSample& t) { return t.ledge; });
  if (ledge && (!fit.ok || fit.ledge_rms_km > rules.peak_f1_misfit_share * fit.others_rms_km +
                                                  rules.peak_f1_misfit_km)) {
    std::vector<TraceSample> f2_only;
    for (const TraceSample& t : samples)
      if (!t.ledge) f2_only.push_back(t);
    samples.swap(f2_only);
    fit = fit_peak(samples, f.foF2, f.foF1, old.e, kept, settings);
  }
  // The other choice, on fewer echoes, only for how far it moves the peak.
  PeakFit other;
  if (field.present() && fit.ok) {
    PeakSettings rough = settings;
    rough.most_below = rules.peak_rough_echoes;
    rough.most_above = rules.peak_rough_echoes;
    rough.other_shapes.clear();
    rough.other_start_share = 0;
    other = fit_peak(samples, f.foF2, f.foF1, old.e, kept.present() ? Field{} : field, rough);
  }
  if (!fit.ok || fit.hm <= 0 || fit.hm >= kHighestKm || fit.ym <= 0 || fit.ym >= kHighestKm) return;
  // What the echoes cannot say widens the band: the field (the other fit's
  // peak), and without an E layer the ionization under the trace's first
  // echo (the peak fitted with the F region starting lower).
  double model_hm2 = fit.shape_hm_km * fit.shape_hm_km,
         model_ym2 = fit.shape_ym_km * fit.shape_ym_km;
  if (other.ok) {
    model_hm2 += (other.hm - fit.hm) * (other.hm - fit.hm);
    model_ym2 += (other.ym - fit.ym) * (other.ym - fit.ym);
  }
  model_hm2 += fit.start_hm_km * fit.start_hm_km;
  model_ym2 += fit.start_ym_km * fit.start_ym_km;
  // The band: 1.96 of the fit's standard error and of that share of how far
  // the peak moves, together, widened by the floor.
  const double share = rules.peak_model_share;
  const double hm_half = 1.96 * std::sqrt(fit.hm_sigma * fit.hm_sigma + share * share * model_hm2) +
                         rules.peak_hmF2_floor_km;
  const double ym_half = 1.96 * std::sqrt(fit.ym_sigma * fit.ym_sigma + share * share * model_ym2) +
                         rules.peak_ymF2_floor_km;
  // Where the trace stops well short of foF2 (a cusp read past a gap, or
  // from the extraordinary trace), its top says little of the peak: the
  // profile fitted to the whole trace stands, its band widened to take in
  // this fit's too (the two disagree where the peak is not seen).
  if (fit.highest_mhz < f.foF2 * (1 - rules.peak_cusp_gap_share)) {
    auto widened = [](Value& v, double x, double half) {
      if (!v.low || !v.high) return;
      v.low = std::max(0.0, std::min(*v.low, x - half));
      v.high = std::max(*v.high, x + half);
    };
    widened(s[Parameter::hmF2], fit.hm, hm_half);
    widened(s[Parameter::ymF2], fit.ym, ym_half);
    return;
  }
  auto rebanded = [](Value& v, double x, double half) {
    v.value = x;
    v.low = std::max(0.0, x - half);
    v.high = x + half;
  };
  rebanded(s[Parameter::hmF2], fit.hm, hm_half);
  rebanded(s[Parameter::ymF2], fit.ym, ym_half);
  Profile p = old;
  p.field = kept;
  p.f2 = {f.foF2, fit.hm, fit.ym};
  p.f1 = {};
  p.f_nodes = fit.nodes;
  p.peak_shape = fit.shape;
  s.profile = p;
  s.profile_band.clear();
  for (double dh : {-hm_half, hm_half})
    for (double dy : {-ym_half, ym_half}) {
      Profile q = p;
      q.f2.hm += dh;
      q.f2.ym = std::max(5.0, q.f2.ym + dy);
      for (auto& node : q.f_nodes) node.second += dh;
      s.profile_band.push_back(q);
    }
}

}  // namespace vx::autoscale
