/*
 * Turns the fitted profiles of one day into CSV text, pairing ionogram i with scaling i and
 * sampling the curve through tabulate. The header line is left to the caller.
 */
#include "profiles.h"

#include "profile.h"
#include "text.h"

namespace vxauto {

std::string profile_rows(const std::string& file, const std::vector<DayIonogram>& ionograms,
                         const std::vector<vx::autoscale::Scaling>& scalings) {
  std::string text;
  // Both lengths bound the index, so the shorter list ends the rows.
  for (std::size_t i = 0; i < ionograms.size() && i < scalings.size(); ++i) {
    const vx::autoscale::Scaling& s = scalings[i];
    if (!s.has_profile) continue;
    const DayIonogram& ion = ionograms[i];
    for (const vx::autoscale::ProfileRow& row :
         vx::autoscale::tabulate(s.profile, s.profile_band, kProfileStepKm, kProfileAboveKm))
      text += vx::format("%s,%d,%d,%d,%d,%.1f,%.3f,%.3f,%.3f\n", file.c_str(), ion.inum, ion.day,
                         ion.hour, ion.minute, row.km, row.mhz, row.low, row.high);
  }
  return text;
}

}  // namespace vxauto
