// What vxtab knows about a station month: every ionogram that either source
// lists, with the values scaled on it, and the problems met while reading.
//
// An ionogram is named by its day, hour and minute. The operator's results
// table and the autoscaler's CSV each give a value (or none), a qualifying and
// a descriptive letter per characteristic; the month keeps both and merges them
// when the products are made: an ionogram the operator saved is the
// operator's (see Ionogram::merged).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "characteristics.h"

namespace vxtab {

enum class Source { operator_scaled, autoscaler };
const char* source_name(Source source);  // "operator", "autoscaler"

// One characteristic as scaled on one ionogram by one source.
struct ScaledValue {
  std::optional<double> value;  // in MHz, km or the factor; none when not scaled
  std::string value_text;       // the value as its source wrote it ("3.26")
  char qualifying = ' ';        // URSI qualifying letter (U, D, E ...) or blank
  char descriptive = ' ';       // URSI descriptive letter (A, B, F, G ...) or blank
  Source source = Source::operator_scaled;
  std::string confidence;  // the autoscaler's 0..1 as written; empty for the operator
  int line = 0;            // where it was read: line number in its file
  std::size_t column = 0;  // and, in a results table, the offset of its value field
};

using ValueSlots = std::array<std::optional<ScaledValue>, kCharacteristicCount>;

struct Ionogram {
  int day = 0;
  int hour = 0;
  int minute = 0;
  bool in_results = false;  // the operator saved a row for it
  bool in_auto = false;     // the autoscaler listed it
  ValueSlots operator_values;
  ValueSlots auto_values;

  // Whether the operator's row decides characteristic c alone. A saved row
  // means the operator looked at the whole ionogram: a characteristic varnox
  // has a cursor for and the row does not carry (its layer switched off, or
  // none found) has no value, whatever the autoscaler proposed. h'Es goes
  // with foEs. foF1, which varnox cannot scale, is the autoscaler's. The
  // rule is the results table's (vx::results_table::row_decision), which
  // vxauto's SAO records follow too.
  bool reviewed_by_operator(Characteristic c) const;

  // The value that counts: the operator's when there is one; else, unless the
  // operator's row decides it, the autoscaler's; none when neither counts.
  const ScaledValue* merged(Characteristic c) const;
};

// A line that could not be taken, with where it was; or the rows of one
// header block left out for one reason (the lines line to last_line).
struct Problem {
  std::string file;
  int line = 0;
  std::string what;
  int last_line = 0;  // the last line of a run of several; 0 for one line
  int lines = 1;      // the lines left out that it tells of
};

struct StationMonth {
  int month = 0;  // 1..12
  int year = 0;   // four digits
  int days_in_month = 0;
  // The station of the products: the one asked for, else the station of the
  // first header block of this month in the results tables; rows under a
  // block of any other station are left out. Its name is that of its first
  // block of this month.
  std::optional<int> station_number;
  std::string station_name;
  // A day file the autoscaler's rows of this month were scaled from, as the
  // CSV names it, looked for in the CSV's folder: where no results table
  // names the station, its file header does.
  std::string autoscaled_day_file;
  // Ionograms by minute of the month: (day - 1) * 1440 + hour * 60 + minute.
  std::map<int, Ionogram> ionograms;
  std::vector<Problem> problems;

  Ionogram& ionogram(int day, int hour, int minute);
};

// MONTH as the programs name it ("JUN93"): month and four-digit year, or none.
struct MonthName {
  int month = 0;
  int year = 0;
};
std::optional<MonthName> parse_month_name(const std::string& text);

}  // namespace vxtab
