/*
 * Turns autoscaler rows into CSV lines and CSV lines back into rows, both against the parameter
 * table in the header. Reading splits the text into lines and each line at its commas, then checks
 * the fields in a fixed order, where the first check that fails decides the verdict. The reader
 * object carries its limits and the last day file's name and month from row to row. A bad row
 * becomes a numbered problem and reading goes on, but a wrong header ends it at once.
 */
#include "autoscale_csv.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "text.h"

namespace vx {

// The pointer leads into the constant table, so it stays good for the whole run and nobody frees
// it.
const AutoscaleParam* autoscale_param(std::string_view name) {
  for (const AutoscaleParam& p : kAutoscaleParams)
    if (p.name == name) return &p;
  return nullptr;
}

std::string autoscale_csv_header_line() {
  return std::string(kAutoscaleCsvHeader) + "\n";
}

namespace {

std::string value_text(CsvValueFormat format, double value) {
  switch (format) {
    case CsvValueFormat::km:
      return vx::format("%.1f", value);
    case CsvValueFormat::factor:
      return vx::format("%.2f", value);
    case CsvValueFormat::mhz:
      // Frequencies leave the switch for the shared return below, so 8.72 is written as "8.720".
      break;
  }
  return vx::format("%.3f", value);
}

std::string letter_text(char c) {
  return c == '\0' ? std::string() : std::string(1, c);
}

}  // namespace

void append_autoscale_row(std::string& out, const AutoscaleRow& row) {
  const AutoscaleParam* param = autoscale_param(row.param);
  if (param == nullptr)
    throw std::invalid_argument("the autoscaler's CSV has no parameter " + row.param);
  // The temporary strings behind these c_str() pointers live until the whole statement ends, so
  // format may read them. A missing value, letter or confidence still gets its comma, which keeps
  // the line at ten fields.
  out += vx::format("%s,%d,%d,%d,%d,%s,%s,%s,%s,%s\n", row.file.c_str(), row.inum, row.day,
                    row.hour, row.minute, row.param.c_str(),
                    row.value ? value_text(param->format, *row.value).c_str() : "",
                    letter_text(row.ql).c_str(), letter_text(row.dl).c_str(),
                    row.conf ? vx::format("%.2f", *row.conf).c_str() : "");
}

bool is_autoscale_csv_header(std::string_view line) {
  return line == kAutoscaleCsvHeader;
}

namespace {

// The fields of a line between its commas (as many as there are).
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      // The rest after the last comma is a field even when empty, so a row ending in a comma still
      // counts its empty confidence. An empty line gives one empty field.
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

std::optional<long> whole_number(std::string_view s) {
  // At most nine characters keep the number within 999999999, so the later casts to int lose
  // nothing. A minus sign is read here and left to the caller's range checks.
  if (s.empty() || s.size() > 9) return std::nullopt;
  long n = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars stops without an error at the first character it cannot use, so only the end
  // position tells "12x" from "12".
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// A plain decimal number: digits with at most one point, no sign or exponent.
std::optional<double> decimal_number(std::string_view s) {
  if (s.empty() || s.size() > 24) return std::nullopt;
  // from_chars alone would also take "-1", "inf" and "nan". These tests let "8.720" and ".5"
  // through and stop "." and "1.2.3".
  if (s.find_first_not_of("0123456789.") != std::string_view::npos ||
      s.find_first_of("0123456789") == std::string_view::npos || s.find('.') != s.rfind('.'))
    return std::nullopt;
  double d = 0;
  const auto [end, error] =
      std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::fixed);
  if (error != std::errc{} || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// One letter A..Z, or nothing ('\0').
std::optional<char> letter_field(std::string_view s) {
  // An empty field is a good answer holding '\0'; only nullopt means a bad field, so callers test
  // the optional and not the letter.
  if (s.empty()) return '\0';
  if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') return s[0];
  return std::nullopt;
}

constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;

}  // namespace

AutoscaleCsvReader::AutoscaleCsvReader(AutoscaleRowLimits limits) : limits_(std::move(limits)) {}

AutoscaleRowRead AutoscaleCsvReader::read(std::string_view line) {
  AutoscaleRowRead r;
  auto problem = [&r](std::string what) {
    r.verdict = RowVerdict::problem;
    r.problem = std::move(what);
    return r;
  };
  const std::vector<std::string_view> f = fields_of(line);
  // The indexes below, up to f[9], rely on this count.
  if (f.size() != kAutoscaleCsvFields)
    return problem("row with " + std::to_string(f.size()) + " fields instead of " +
                   std::to_string(kAutoscaleCsvFields));
  // The rows of one day file come together: its month is worked out once.
  if (f[0] != last_file_) {
    // The name is copied because the line it points into may be gone by the next call.
    last_file_ = std::string(f[0]);
    last_file_month_ = getmonth(fnsplit(last_file_).name);
  }
  r.file_month = last_file_month_;
  const std::optional<long> inum = whole_number(f[1]);
  const std::optional<long> day = whole_number(f[2]);
  const std::optional<long> hour = whole_number(f[3]);
  const std::optional<long> minute = whole_number(f[4]);
  if (r.file_month.month == 0 || !inum || !day || !hour || !minute)
    return problem("row with an unreadable day file name, ionogram number, day or time");
  // This comes before the day check because days_in_month belongs to the month asked for: with
  // June's 30 days, a row of 31 July is other_month and not a problem.
  if (limits_.month != 0 &&
      (r.file_month.month != limits_.month || r.file_month.year != limits_.year)) {
    r.verdict = RowVerdict::other_month;
    return r;
  }
  if (*day < 1 || *day > limits_.days_in_month || *hour < 0 || *hour >= kHoursPerDay ||
      *minute < 0 || *minute >= kMinutesPerHour || *inum < 0)
    return problem("row with an impossible day or time");
  const AutoscaleParam* param = autoscale_param(f[5]);
  if (param == nullptr) return problem("row with an unknown parameter '" + std::string(f[5]) + "'");
  AutoscaleRow& row = r.row;
  if (!f[6].empty()) {
    const std::optional<double> value = decimal_number(f[6]);
    if (!value || *value < 0 || (limits_.value_fits && !limits_.value_fits(*param, *value))) {
      const std::string title =
          limits_.param_title ? limits_.param_title(*param) : std::string(param->name);
      return problem("row with an unreadable or impossible " + title + " value");
    }
    row.value = *value;
  }
  const std::optional<char> ql = letter_field(f[7]);
  const std::optional<char> dl = letter_field(f[8]);
  if (!ql || !dl) return problem("row with letters that are not one letter A to Z");
  if (!f[9].empty()) {
    const std::optional<double> conf = decimal_number(f[9]);
    if (!conf || *conf < 0 || *conf > 1) return problem("row with a confidence outside 0 to 1");
    row.conf = *conf;
  }
  row.file = std::string(f[0]);
  row.inum = static_cast<int>(*inum);
  row.day = static_cast<int>(*day);
  row.hour = static_cast<int>(*hour);
  row.minute = static_cast<int>(*minute);
  row.param = std::string(param->name);
  row.ql = *ql;
  row.dl = *dl;
  // Both texts are views into the caller's line and last only as long as it does.
  r.value_text = f[6];
  r.conf_text = f[9];
  r.verdict = RowVerdict::taken;
  return r;
}

AutoscaleCsv read_autoscale_csv(std::string_view text, AutoscaleRowLimits limits) {
  AutoscaleCsv csv;
  const std::vector<std::string_view> lines = text_lines(text);
  if (lines.empty() || !is_autoscale_csv_header(lines.front())) {
    csv.problems.push_back({1, "not the autoscaler's CSV header; the file is not read"});
    return csv;
  }
  AutoscaleCsvReader reader(std::move(limits));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    // Rows of another month are dropped without a message.
    AutoscaleRowRead r = reader.read(lines[i]);
    if (r.verdict == RowVerdict::taken)
      csv.rows.push_back(std::move(r.row));
    else if (r.verdict == RowVerdict::problem)
      csv.problems.push_back({static_cast<int>(i) + 1, std::move(r.problem)});
  }
  return csv;
}

}  // namespace vx
