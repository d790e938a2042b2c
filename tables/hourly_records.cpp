// The data centres' simple hourly records: one line per characteristic and
// day, the station code (5 characters), the URSI code (2), the date YYMMDD,
// then 24 entries QVVVD: the qualifying letter or a blank, the value in three
// digits with leading zeros (blanks when there is none), the descriptive
// letter or a blank.
#include <cstdio>

#include "products.h"

namespace vxtab {
namespace {

std::string qvvvd(const Entry& e) {
  char out[8];
  if (e.units)
    std::snprintf(out, sizeof out, "%c%03d%c", e.qualifying, *e.units, e.descriptive);
  else
    std::snprintf(out, sizeof out, "%c   %c", e.qualifying, e.descriptive);
  return out;
}

}  // namespace

std::string hourly_records_text(const MonthProducts& p) {
  std::string out;
  char code[8];
  std::snprintf(code, sizeof code, "%-5.5s", p.station.code.value_or("?????").c_str());
  for (const CharacteristicInfo& c : characteristics()) {
    for (int day = 1; day <= p.table.days; ++day) {
      char start[32];
      std::snprintf(start, sizeof start, "%s%s%02d%02d%02d", code, c.ursi_code, p.month.year % 100,
                    p.month.month, day);
      out += start;
      for (const Entry& e : p.table.day(c.id, day)) out += qvvvd(e);
      out += "\n";
    }
  }
  return out;
}

}  // namespace vxtab
