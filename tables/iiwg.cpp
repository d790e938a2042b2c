// The IIWG station-month exchange record, as the World Data Centres take it:
// Fortran formatted lines, each list continued on the next line when it is
// longer than its format's repeat count (docs/formats.md gives the layout).
#include <cstdio>

#include "products.h"

namespace vxtab {
namespace {

// A list of fixed-width items written `per_line` to a line.
void list(std::string& out, const std::vector<std::string>& items, std::size_t per_line) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += items[i];
    if ((i + 1) % per_line == 0 || i + 1 == items.size()) out += "\n";
  }
  if (items.empty()) out += "\n";
}

std::string padded(const std::string& text, int width) {
  char out[64];
  std::snprintf(out, sizeof out, "%-*.*s", width, width, text.c_str());
  return out;
}

std::string i4(int n) {
  char out[16];
  std::snprintf(out, sizeof out, "%4d", n);
  return out;
}

std::string f5_1(const std::optional<double>& d) {
  if (!d) return "     ";  // unknown: a blank field
  char out[16];
  std::snprintf(out, sizeof out, "%5.1f", *d);
  return std::string(out).substr(0, 5);
}

// I3,A2: the value and its two letters (an entry without a value has blanks).
std::string i3_a2(const Entry& e) {
  return entry_text(e);
}

void hours(std::string& out, const DayHours& entries) {
  std::vector<std::string> items;
  for (const Entry& e : entries) items.push_back(i3_a2(e));
  list(out, items, 24);
}

}  // namespace

std::string iiwg_text(const MonthProducts& p) {
  const ScalingMix mix = scaling_mix(p.table);
  const int days = p.table.days;
  std::string out;
  // Record 1: the station and how the month was scaled.
  out += padded(station_name(p.station, p.month), 30);
  out += padded(p.station.code.value_or("?????"), 5);  // unknown
  out += p.station.meridian ? i4(*p.station.meridian) : std::string("    ");
  out += f5_1(p.station.latitude);
  // IIWG counts longitude east, 0 to 360: 104.3 W is 255.7 E.
  std::optional<double> east = p.station.longitude;
  if (east && *east < 0) *east += 360.0;
  out += f5_1(east);
  out += padded(mix.scaling_type, 10);
  out += padded(mix.editing, 10);
  out += padded(p.station.sounder.value_or("unknown"), 30);
  out += "\n";
  // 30I4: year, month, days, characteristics, measurements, then per day.
  std::vector<std::string> counts = {i4(p.month.year), i4(p.month.month), i4(days),
                                     i4(kCharacteristicCount), i4(24 * days)};
  for (int d = 0; d < days; ++d) counts.push_back(i4(24));
  list(out, counts, 30);
  // 12A10 names, 12A10 dimensions, 60A2 URSI codes.
  std::vector<std::string> names, dimensions, codes;
  for (const CharacteristicInfo& c : characteristics()) {
    names.push_back(padded(c.name, 10));
    dimensions.push_back(padded(c.unit, 10));
    codes.push_back(c.ursi_code);
  }
  list(out, names, 12);
  list(out, dimensions, 12);
  list(out, codes, 60);
  // 20(3I2): the sample times HHMMSS of every day, the full hours.
  std::vector<std::string> times;
  for (int d = 0; d < days; ++d)
    for (int h = 0; h < 24; ++h) {
      char t[8];
      std::snprintf(t, sizeof t, "%02d0000", h);
      times.push_back(t);
    }
  list(out, times, 20);
  // Per characteristic: the days' values, then the hourly statistics.
  for (const CharacteristicInfo& c : characteristics()) {
    for (int day = 1; day <= days; ++day) hours(out, p.table.day(c.id, day));
    DayHours median, upper_quartile, lower_quartile, upper_decile, lower_decile;
    std::vector<std::string> count_range;
    for (int h = 0; h < 24; ++h) {
      const std::vector<Entry> column = hour_column(p.table, c.id, h);
      const HourStatistics s = hour_statistics(column);
      const auto at = static_cast<std::size_t>(h);
      median[at] = s.median;
      upper_quartile[at] = s.upper_quartile;
      lower_quartile[at] = s.lower_quartile;
      upper_decile[at] = s.upper_decile;
      lower_decile[at] = s.lower_decile;
      char item[16];
      if (s.range)
        std::snprintf(item, sizeof item, "%2d%3d", s.count, *s.range);
      else
        std::snprintf(item, sizeof item, "%2d   ", s.count);
      count_range.push_back(item);
    }
    hours(out, median);
    list(out, count_range, 24);
    hours(out, upper_quartile);
    hours(out, lower_quartile);
    hours(out, upper_decile);
    hours(out, lower_decile);
  }
  return out;
}

}  // namespace vxtab
