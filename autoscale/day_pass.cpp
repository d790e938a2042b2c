// The day pass: one day's scalings in time order, each value weighed against
// its neighbours in time (the ionosphere changes smoothly over minutes).
#include <cmath>

#include "autoscale.h"

namespace vx::autoscale {

void check_against_neighbours(std::span<Scaling> day, const Rules& rules) {
  // A value that differs from both neighbours in time by more than the day's
  // usual step, while they agree, is doubtful.
  for (Parameter p : {Parameter::foF2, Parameter::foE, Parameter::hF}) {
    const double allowed = p == Parameter::hF     ? rules.neighbour_hF_km
                           : p == Parameter::foF2 ? rules.neighbour_foF2_mhz
                                                  : rules.neighbour_foE_mhz;
    for (std::size_t i = 1; i + 1 < day.size(); ++i) {
      Value& v = day[i][p];
      const Value& a = day[i - 1][p];
      const Value& b = day[i + 1][p];
      if (!v.value || !a.value || !b.value) continue;
      if (std::abs(*a.value - *b.value) > allowed) continue;
      if (std::abs(*v.value - *a.value) > allowed && std::abs(*v.value - *b.value) > allowed) {
        v.confidence *= 0.5;
        v.ql = Qualifier::uncertain;
      }
    }
  }
}

}  // namespace vx::autoscale
