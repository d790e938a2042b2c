// What the vxtab fuzz targets check after reading a fuzzed table: every line
// is accounted for once (taken, passed over, part of a header block, blank or
// reported), every value taken is exactly what a whole field of its line
// says, and the statistics and products made from them keep their layout.
#pragma once

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "hourly.h"
#include "products.h"
#include "readers.h"

namespace vxfuzz {

inline void tally_adds_up(const vxtab::ReadTally& t, std::size_t line_count) {
  require(t.lines == static_cast<int>(line_count));
  require(t.blank + t.structure + t.taken + t.other_months + t.not_tabulated + t.other_stations +
              t.reported ==
          t.lines);
}

// A value's text is a plain decimal number and reads as the value kept.
inline void text_is_value(const vxtab::ScaledValue& v) {
  if (!v.value) {
    require(v.value_text.empty());
    return;
  }
  const std::string& t = v.value_text;
  require(!t.empty() && t.find_first_not_of("0123456789.") == std::string::npos);
  double d = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), d);
  require(error == std::errc{} && end == t.data() + t.size() && d == *v.value);
}

inline vxtab::StationMonth june_1993() {
  vxtab::StationMonth m;
  m.month = 6;
  m.year = 1993;
  m.days_in_month = 30;
  return m;
}

// The hourly statistics lie inside their values, and the products keep their
// fixed layout: every bulletin row of days and statistics is 80 characters.
inline void products_hold(const vxtab::StationMonth& month) {
  using namespace vxtab;
  const HourlyTable table = hourly_table(month);
  for (const CharacteristicInfo& c : characteristics())
    for (int h = 0; h < 24; ++h) {
      const std::vector<Entry> column = hour_column(table, c.id, h);
      const HourStatistics s = hour_statistics(column);
      int lowest = 1000, highest = -1, counted = 0;
      for (const Entry& e : column)
        if (e.units) {
          ++counted;
          lowest = std::min(lowest, *e.units);
          highest = std::max(highest, *e.units);
          require(*e.units >= 0 && *e.units <= 999);
        }
      require(s.count == counted);
      if (counted == 0) {
        require(!s.median.units);
        continue;
      }
      for (const Entry* e : {&s.median, &s.upper_quartile, &s.lower_quartile})
        require(e->units && *e->units >= lowest && *e->units <= highest);
      require(*s.lower_quartile.units <= *s.median.units &&
              *s.median.units <= *s.upper_quartile.units);
    }
  const StationInfo station;
  const MonthProducts p{month, table, station};
  const std::string bulletin = bulletin_text(p);
  std::size_t start = 0;
  while (start < bulletin.size()) {
    std::size_t end = bulletin.find('\n', start);
    if (end == std::string::npos) end = bulletin.size();
    const std::string_view line(bulletin.data() + start, end - start);
    if (!line.empty() && !line.starts_with("JUNE 1993") && !line.starts_with("scaling "))
      require(line.size() == 80);
    start = end + 1;
  }
  (void)iiwg_text(p);
  (void)hourly_records_text(p);
  (void)tidy_csv_text(p);
}

}  // namespace vxfuzz
