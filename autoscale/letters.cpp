#include "letters.h"

#include <algorithm>
#include <cmath>

namespace vx::autoscale {

Value value_of(double x, double confidence, const Rules& rules) {
  Value v;
  v.value = x;
  v.confidence = std::clamp(confidence, 0.0, 1.0);
  if (v.confidence < rules.uncertain_below) v.ql = Qualifier::uncertain;
  return v;
}

Value none_with(Descriptor d) {
  Value v;
  v.dl = d;
  return v;
}

double f2_confidence(const FTrace& f, const Rules& rules) {
  double c = rules.f2_extrapolated;
  if (f.cusp_seen)
    c = f.x_confirmed ? rules.f2_confirmed : rules.f2_cusp_seen;
  else if (f.from_x)
    c = rules.f2_cusp_seen * 0.8;
  // A trace with many columns unmatched, or far off its fit, is less sure.
  const double seen =
      f.echoes + f.missing > 0 ? static_cast<double>(f.echoes) / (f.echoes + f.missing) : 0;
  c *= std::clamp(0.5 + seen, 0.5, 1.0);
  c *= std::clamp(1.2 - f.rms_rows / 10.0, 0.5, 1.0);
  if (f.spread) c = std::min(c, 0.6);
  // A cusp read at the last column because the fit found no minimum is no
  // surer than one seen without its extraordinary copy.
  if (f.unbounded) c = std::min(c, rules.f2_cusp_seen);
  if (f.no_foot) c = std::min(c, 0.45);
  return std::clamp(c, 0.0, 1.0);
}

void settle_letters(Scaling& s) {
  for (Parameter p : kAllParameters) {
    Value& v = s[p];
    if (!v.value) continue;
    if (!std::isfinite(*v.value)) {
      v = none_with(Descriptor::weak_or_absent);
      continue;
    }
    if (is_height(p)) {
      if (*v.value < 0 || *v.value > kHighestKm) v = none_with(Descriptor::weak_or_absent);
      continue;
    }
    if (p == Parameter::M3000) {
      if (*v.value <= 0 || *v.value > secant_3000(0)) v = none_with(Descriptor::weak_or_absent);
      continue;
    }
    // A frequency found beyond the sounder's range (a cusp fitted past the
    // picture's right edge) is written as the range's end with the letters
    // that say so: D (greater than) and D (above the range), or E and E.
    if (*v.value > kHighestMHz) {
      v.value = kHighestMHz;
      v.ql = Qualifier::greater_than;
      v.dl = Descriptor::above_range;
    } else if (*v.value < kLowestMHz) {
      v.value = kLowestMHz;
      v.ql = Qualifier::less_than;
      v.dl = Descriptor::below_range;
    }
  }
}

}  // namespace vx::autoscale
