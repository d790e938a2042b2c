// The monthly bulletin: per characteristic a table of days by hours in two
// halves (00-11 and 12-23), each half closed by its counts, medians and
// quartiles.
//
//   DAY   00    01  ...   11   DAY
//     1   87    85  ...   92U    1
//   ...
//   CNT   28    29  ...   30   CNT
//   MED   86    84  ...   93U  MED
//    UQ   90    88  ...   97U   UQ
//    LQ   82    80  ...   89U   LQ
#include <cstdio>

#include "names.h"
#include "products.h"

namespace vxtab {

std::string month_title(int month, int year) {
  // Trailing blanks go, so that just one blank stands before the year.
  std::string name = vx::month_heading(month);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name + " " + std::to_string(year);
}

namespace {

std::string header_line(const MonthProducts& p, const CharacteristicInfo& c) {
  std::string line = month_title(p.month.month, p.month.year);
  line += "  station " + station_name(p.station, p.month);
  line += "  code " + p.station.code.value_or("unknown");
  line += "  " + std::string(c.name) + "  URSI code " + c.ursi_code + "  unit " + c.unit;
  line += "  time meridian ";
  line += p.station.meridian ? std::to_string(*p.station.meridian) + "E" : "unknown";
  return line + "\n";
}

// Each hour is six characters wide in every line: the heading, an entry with its leading blank,
// and the count. A change to one of these formats must be made in the others, or the columns no
// longer line up.
void half(std::string& out, const MonthProducts& p, Characteristic c, int first_hour) {
  out += "DAY";
  for (int h = first_hour; h < first_hour + 12; ++h) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "  %02d  ", h);
    out += cell;
  }
  out += "  DAY\n";
  for (int day = 1; day <= p.table.days; ++day) {
    char day_text[16];
    std::snprintf(day_text, sizeof day_text, "%3d", day);
    out += day_text;
    for (int h = first_hour; h < first_hour + 12; ++h)
      out += " " + entry_text(p.table.day(c, day)[static_cast<std::size_t>(h)]);
    out += "  ";
    out += day_text;
    out += "\n";
  }
  // The four closing lines grow side by side, so the statistics of an hour are worked out only
  // once. The labels are three wide, like the day number.
  std::string counts = "CNT", medians = "MED", upper = " UQ", lower = " LQ";
  for (int h = first_hour; h < first_hour + 12; ++h) {
    const std::vector<Entry> column = hour_column(p.table, c, h);
    const HourStatistics s = hour_statistics(column);
    char count[16];
    std::snprintf(count, sizeof count, " %3d  ", s.count);
    counts += count;
    // An hour without values has blank entries here, which still print as five characters and hold
    // the column's place beside a count of 0.
    medians += " " + entry_text(s.median);
    upper += " " + entry_text(s.upper_quartile);
    lower += " " + entry_text(s.lower_quartile);
  }
  out += counts + "  CNT\n" + medians + "  MED\n" + upper + "   UQ\n" + lower + "   LQ\n";
}

}  // namespace

std::string bulletin_text(const MonthProducts& p) {
  std::string out;
  // Taken over the whole table, so the same scaling line stands above every characteristic, even
  // one with values from a single source.
  const ScalingMix mix = scaling_mix(p.table);
  bool first = true;
  for (const CharacteristicInfo& c : characteristics()) {
    if (!first) out += "\n\n";
    first = false;
    out += header_line(p, c);
    out += std::string("scaling ") + mix.scaling_type + ", " + mix.editing + "\n\n";
    half(out, p, c.id, 0);
    out += "\n";
    half(out, p, c.id, 12);
  }
  return out;
}

ScalingMix scaling_mix(const HourlyTable& table) {
  // These words stand unless an autoscaler value is found, so a table without any value is also
  // called Manual and Edited.
  ScalingMix mix{"Manual", "Edited"};
  for (const auto& days : table.entries)
    for (const DayHours& hours : days)
      for (const Entry& e : hours) {
        // A letter alone, such as the C of an hour without a record, is not a scaled value and
        // does not count.
        if (!e.units || !e.source) continue;
        if (*e.source == Source::operator_scaled)
          ++mix.operator_values;
        else
          ++mix.autoscaler_values;
      }
  // One autoscaler value is enough: 500 operator values and 1 from the autoscaler give Automatic
  // and Mixed; without the operator's it is Automatic and Non-edited.
  if (mix.autoscaler_values > 0) {
    mix.scaling_type = "Automatic";
    mix.editing = mix.operator_values > 0 ? "Mixed" : "Non-edited";
  }
  return mix;
}

}  // namespace vxtab
