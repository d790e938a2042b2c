// vxauto --profiles FILE: the true-height profile fitted to each ionogram's
// ordinary trace, tabulated every 2 km from the profile's base to 50 km above
// its F2 peak, with the band of the profiles at the ends of its parameters'
// 95 % bands.
#pragma once

#include <string>
#include <vector>

#include "autoscale.h"
#include "day_reader.h"

namespace vxauto {

inline constexpr const char* kProfilesHeader =
    "file,inum,day,hour,minute,height_km,fN_MHz,fN_low,fN_high\n";
inline constexpr double kProfileStepKm = 2.0;
inline constexpr double kProfileAboveKm = 50.0;

// The rows of one day's profiles, in the order of the ionograms; an ionogram
// with no profile fitted (no F trace) has none.
std::string profile_rows(const std::string& file, const std::vector<DayIonogram>& ionograms,
                         const std::vector<vx::autoscale::Scaling>& scalings);

}  // namespace vxauto
