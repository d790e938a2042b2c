// The station table: the site number in a day file's header (fsite) names the
// ionosonde station that recorded it. The analysis program and the station
// utility carry their own name tables, which differ in a few rows; both search
// the same site-number table.
#pragma once

#include <array>

namespace vx {

// Row k holds the site number that the station of row k writes into fsite.
// Row 0 is never searched; it is the "unknown" row.
extern const std::array<int, 9> kSiteNumbers;

// Station names of the analysis program (9 rows) and of the station utility
// (10 rows).
extern const std::array<const char*, 9> station_varnox;
extern const std::array<const char*, 10> station_vxsite;

enum class SiteVariant {
  varnox,  // searches rows 1..7; site numbers above 99 count as 1
  vxsite,  // searches rows 1..8
};

struct Site {
  int row = 0;            // the station's row of the tables (0: unknown)
  int site_number = 0;    // after the analysis program's replacement of numbers above 99
  const char* name = "";  // station name from the variant's table
};

// Station row and name of a site number (0..255).
Site getsite(int fsite, SiteVariant variant);

// The gyrofrequency at 120 km, FH(120km) in MHz, of each station row as the
// analysis program's table gives it: the X traces lie about half of it to the
// right of the ordinary ones. Rows 6 and 7 have no measured value of their own
// and take that of rows 0 and 1.
inline constexpr std::array<float, 8> kGyrofrequency120km = {1.45f, 1.45f, 1.55f, 1.30f,
                                                             1.30f, 1.30f, 1.45f, 1.45f};

}  // namespace vx
