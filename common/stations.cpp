/*
 * Finds a site number's row in the shared number table and takes the name from the same row of the
 * variant's own table, so the tables must keep the same row order.
 */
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
  s.site_number = fsite;
  int rows_searched = 9;
  // Leaving out row 8 matters for site number 0: vxsite matches it there, while varnox finds
  // nothing and stays on row 0.
  if (variant == SiteVariant::varnox) {
    rows_searched = 8;
    if (s.site_number > 99) s.site_number = 1;
  }
  // The first match wins, so 24 gives row 4; without a match s.row keeps its default 0, the
  // unknown row.
  for (int row = 1; row < rows_searched; ++row) {
    if (kSiteNumbers[static_cast<std::size_t>(row)] == s.site_number) {
      s.row = row;
      break;
    }
  }
  s.name = variant == SiteVariant::varnox ? station_varnox[static_cast<std::size_t>(s.row)]
                                          : station_vxsite[static_cast<std::size_t>(s.row)];
  return s;
}

}  // namespace vx
