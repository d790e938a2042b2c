/*
 * Checks how getsite turns a site number into a row, a reported number and a name under the two
 * variants, then checks the lengths of the names in both tables. The same number can give
 * different results by variant, so each case carries its variant.
 */
#include "stations.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

struct SiteCase {
  int fsite;
  vx::SiteVariant variant;
  int row;
  int insite;
  std::string name;
};

TEST(Stations, SiteNumbersToRowsAndNames) {
  using V = vx::SiteVariant;
  // Under varnox 100, 150 and 255 come back as site 1, while 99 stays 99 and is unknown. Under
  // vxsite 150 is unknown and keeps its number.
  const std::vector<SiteCase> cases = {
      {24, V::varnox, 4, 24, "ESKHOLM FIELD E."},
      {24, V::vxsite, 4, 24, "ESKHOLM FIELD E."},
      {150, V::varnox, 1, 1, "NORVIK BAY  N.R."},
      {150, V::vxsite, 0, 150, "(UNKNOWN I.D. #)"},
      {0, V::varnox, 0, 0, "(UNKNOWN I.D. #)"},
      {0, V::vxsite, 8, 0, " (Site 8 blank) "},
      {3, V::varnox, 3, 3, " "},
      {3, V::vxsite, 3, 3, " (Site 3 blank) "},
      {5, V::varnox, 0, 5, "(UNKNOWN I.D. #)"},
      {5, V::vxsite, 0, 5, "(UNKNOWN I.D. #)"},
      {100, V::varnox, 1, 1, "NORVIK BAY  N.R."},
      {99, V::varnox, 0, 99, "(UNKNOWN I.D. #)"},
      {16, V::varnox, 7, 16, "BRANNOCKS Island"},
      {11, V::vxsite, 6, 11, "ORRIN VALLEY  S."},
      {13, V::varnox, 5, 13, "TAMBERLY, Ridge."},
      {2, V::vxsite, 2, 2, "CALDER POINT NR."},
      {255, V::varnox, 1, 1, "NORVIK BAY  N.R."},
  };
  for (const auto& c : cases) {
    const vx::Site s = vx::getsite(c.fsite, c.variant);
    EXPECT_EQ(s.row, c.row) << c.fsite;
    EXPECT_EQ(s.site_number, c.insite) << c.fsite;
    EXPECT_EQ(std::string(s.name), c.name) << c.fsite;
  }
}

TEST(Stations, NamesAreSixteenCharactersWhereTheTableSaysSo) {
  // Row 3 is left out because its varnox name is a single space.
  for (int row = 0; row < 8; ++row)
    if (row != 3) {
      EXPECT_EQ(std::string(vx::station_varnox[static_cast<std::size_t>(row)]).size(), 16u) << row;
    }
  for (const char* n : vx::station_vxsite) EXPECT_EQ(std::string(n).size(), 16u) << n;
  EXPECT_STREQ(vx::station_varnox[8], "");
}

}  // namespace
