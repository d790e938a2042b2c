// Reading the autoscaler's CSV, one row per ionogram and parameter:
//   file,inum,day,hour,minute,param,value,ql,dl,conf
//   JUN93.05,1,5,12,0,foF2,8.72,,,0.93
// The month of a row is the month of its day file's name; the value is empty
// when the autoscaler gave none (then its letters may still say why).
#include <charconv>
#include <cmath>
#include <vector>

#include "names.h"
#include "readers.h"

namespace vxtab {
namespace {

// The autoscaler's fitted profile (its F2 peak height and semi-thickness and
// the E peak height, each with its 95 % band), which the tables do not hold.
bool is_profile_parameter(std::string_view param) {
  for (std::string_view p : {"hmF2", "ymF2", "hmE"})
    if (param == p || param == std::string(p) + "lo" || param == std::string(p) + "hi") return true;
  return false;
}

constexpr std::string_view kHeader = "file,inum,day,hour,minute,param,value,ql,dl,conf";
constexpr std::size_t kFields = 10;

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

std::optional<long> whole_number(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  long n = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// A plain decimal number: digits with at most one point, no sign or exponent.
std::optional<double> decimal_number(std::string_view s) {
  if (s.empty() || s.size() > 24) return std::nullopt;
  if (s.find_first_not_of("0123456789.") != std::string_view::npos ||
      s.find_first_of("0123456789") == std::string_view::npos || s.find('.') != s.rfind('.'))
    return std::nullopt;
  double d = 0;
  const auto [end, error] =
      std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::fixed);
  if (error != std::errc{} || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// One letter A..Z, or nothing (a blank).
std::optional<char> letter_field(std::string_view s) {
  if (s.empty()) return ' ';
  if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') return s[0];
  return std::nullopt;
}

}  // namespace

ReadTally read_autoscaler_csv(std::string_view text, const std::string& file_name,
                              StationMonth& month) {
  const std::vector<std::string_view> lines = split_lines(text);
  ReadTally tally;
  int number = 0;
  std::string last_file;
  vx::MonthYear last_file_month;
  auto report = [&](std::string what) {
    month.problems.push_back({file_name, number, std::move(what)});
    ++tally.reported;
  };
  for (const std::string_view line : lines) {
    ++number;
    ++tally.lines;
    if (number == 1) {
      std::string_view header = line;
      if (header.starts_with("\xEF\xBB\xBF")) header.remove_prefix(3);  // a byte-order mark
      if (header != kHeader) {
        // One report for the whole file: none of its lines is taken.
        report("not the autoscaler's CSV header; the file is not read");
        tally.lines = static_cast<int>(lines.size());
        tally.reported = tally.lines;
        return tally;
      }
      ++tally.structure;
      continue;
    }
    if (line.empty()) {
      ++tally.blank;
      continue;
    }
    const std::vector<std::string_view> f = fields_of(line);
    if (f.size() != kFields) {
      report("row with " + std::to_string(f.size()) + " fields instead of 10");
      continue;
    }
    // The rows of one day file come together: its month is worked out once.
    if (f[0] != last_file) {
      last_file = std::string(f[0]);
      last_file_month = vx::getmonth(vx::fnsplit(f[0]).name);
    }
    const vx::MonthYear file_month = last_file_month;
    const std::optional<long> inum = whole_number(f[1]);
    const std::optional<long> day = whole_number(f[2]);
    const std::optional<long> hour = whole_number(f[3]);
    const std::optional<long> minute = whole_number(f[4]);
    if (file_month.month == 0 || !inum || !day || !hour || !minute) {
      report("row with an unreadable day file name, ionogram number, day or time");
      continue;
    }
    if (file_month.month != month.month || file_month.year != month.year) {
      ++tally.other_months;
      continue;
    }
    if (*day < 1 || *day > month.days_in_month || *hour < 0 || *hour > 23 || *minute < 0 ||
        *minute > 59 || *inum < 0) {
      report("row with an impossible day or time");
      continue;
    }
    const std::optional<Characteristic> c = characteristic_of_column(f[5]);
    if (!c && is_profile_parameter(f[5])) continue;
    if (!c) {
      report("row with an unknown parameter '" + std::string(f[5]) + "'");
      continue;
    }
    ScaledValue v;
    v.source = Source::autoscaler;
    if (!f[6].empty()) {
      const std::optional<double> value = decimal_number(f[6]);
      if (!value || *value < 0 || to_units(*c, *value) > 999) {
        report(std::string("row with an unreadable or impossible ") + info(*c).name + " value");
        continue;
      }
      v.value = *value;
      v.value_text = std::string(f[6]);
    }
    const std::optional<char> ql = letter_field(f[7]);
    const std::optional<char> dl = letter_field(f[8]);
    if (!ql || !dl) {
      report("row with letters that are not one letter A to Z");
      continue;
    }
    if (!f[9].empty()) {
      const std::optional<double> conf = decimal_number(f[9]);
      if (!conf || *conf < 0 || *conf > 1) {
        report("row with a confidence outside 0 to 1");
        continue;
      }
    }
    v.qualifying = *ql;
    v.descriptive = *dl;
    v.confidence = std::string(f[9]);
    v.line = number;
    Ionogram& ionogram =
        month.ionogram(static_cast<int>(*day), static_cast<int>(*hour), static_cast<int>(*minute));
    ionogram.in_auto = true;
    ionogram.auto_values[static_cast<std::size_t>(index_of(*c))] = std::move(v);
    ++tally.taken;
  }
  return tally;
}

}  // namespace vxtab
