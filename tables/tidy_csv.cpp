// The tidy CSV: one row per ionogram and characteristic, every ionogram of the
// month (not only the hourly ones), the operator's value where there is one,
// else the autoscaler's:
//   station,date,time,param,value,ql,dl,source,conf
//   NV449,1993-06-05,12:00,foF2,8.72,,,operator,
#include <cstdio>

#include "products.h"

namespace vxtab {
namespace {

// A field as CSV readers take it: quoted when it holds a comma or a quote.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string letter(char c) {
  return c == ' ' ? std::string() : std::string(1, c);
}

}  // namespace

std::string tidy_csv_text(const MonthProducts& p) {
  const std::string station =
      csv_field(p.station.code ? *p.station.code : station_name(p.station, p.month));
  std::string out = "station,date,time,param,value,ql,dl,source,conf\n";
  for (const auto& [minute_of_month, ionogram] : p.month.ionograms) {
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d,%02d:%02d", p.month.year, p.month.month,
                  ionogram.day, ionogram.hour, ionogram.minute);
    for (const CharacteristicInfo& c : characteristics()) {
      const ScaledValue* v = ionogram.merged(c.id);
      if (v == nullptr) continue;
      out += station + "," + when + "," + c.column + "," + (v->value ? v->value_text : "") + "," +
             letter(v->qualifying) + "," + letter(v->descriptive) + "," + source_name(v->source) +
             "," + v->confidence + "\n";
    }
  }
  return out;
}

}  // namespace vxtab
