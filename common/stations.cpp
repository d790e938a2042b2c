#include "stations.h"

namespace vx {

const std::array<int, 9> kSiteNumbers = {0, 1, 2, 3, 24, 13, 11, 16, 0};

const std::array<const char*, 9> station_varnox = {
    "(UNKNOWN I.D. #)", "NORVIK BAY  N.R.", "CALDER POINT NR.", " ", "ESKHOLM FIELD E.",
    "TAMBERLY, Ridge.", "ORRIN VALLEY  S.", "BRANNOCKS Island", ""};

const std::array<const char*, 10> station_vxsite = {
    "(UNKNOWN I.D. #)", "NORVIK BAY  N.R.", "CALDER POINT NR.", " (Site 3 blank) ",
    "ESKHOLM FIELD E.", "TAMBERLY, Ridge.", "ORRIN VALLEY  S.", "BRANNOCKS Island",
    " (Site 8 blank) ", " (Site 9 blank) "};

Site getsite(int fsite, SiteVariant variant) {
  Site s;
  s.insite = fsite;
  int maxsite = 9;
  if (variant == SiteVariant::varnox) {
    maxsite = 8;
    if (s.insite > 99) s.insite = 1;
  }
  for (int row = 1; row < maxsite; ++row) {
    if (kSiteNumbers[static_cast<std::size_t>(row)] == s.insite) {
      s.dsite = row;
      break;
    }
  }
  s.dname = variant == SiteVariant::varnox ? station_varnox[static_cast<std::size_t>(s.dsite)]
                                           : station_vxsite[static_cast<std::size_t>(s.dsite)];
  return s;
}

}  // namespace vx
