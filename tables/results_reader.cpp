// Reading the operator's results table VARNOX.DAT.
//
// A header block is three lines:
//   VARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.
//          DATA for  JUNE  1993.   FH(120km)= 1.450
//   Day  Hr:Min     foE     foF    fmin     h1      H2    M3000
// and every row under it is "%3d  %02d:%02d   " followed by 8 characters per
// heading: the value in 6 ("%6.2f", heights "%6.1f") and the qualifier pair in
// 2 (qualifying letter first, descriptive letter second). Lines noting a change
// of the gyrofrequency belong to the table and carry nothing to tabulate.
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "names.h"
#include "readers.h"

namespace vxtab {
namespace {

constexpr std::string_view kStationLine = "VARNOX.DATA for  Station";
constexpr std::string_view kDataLine = "DATA for";
constexpr std::string_view kHeadingLine = "Day  Hr:Min";
constexpr std::string_view kGyrofrequencyNote = "FH(120km) changed to";
constexpr std::size_t kRowStart = 13;  // day, time and blanks before the first column
constexpr std::size_t kColumnWidth = 8;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A whole number in a field that may have blanks in front: "  5", "05".
std::optional<int> field_number(std::string_view field) {
  field = trim(field);
  if (field.empty() || field.size() > 4) return std::nullopt;
  int n = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A value field as printf's "%6.2f" or "%6.1f" writes it: blanks, then digits
// with one decimal point and at least one digit on each side.
std::optional<double> value_field(std::string_view field) {
  std::string_view v = field;
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  const std::size_t point = v.find('.');
  if (point == std::string_view::npos || point == 0 || point + 1 == v.size()) return std::nullopt;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (i != point && (v[i] < '0' || v[i] > '9')) return std::nullopt;
  double d = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (error != std::errc{} || end != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

bool pair_character(char c) {
  return c == ' ' || (c >= 'A' && c <= 'Z');
}

struct Block {
  bool has_station = false;
  std::optional<int> month;
  std::optional<int> year;
  std::optional<std::vector<Characteristic>> columns;  // set by the heading line
  int station_number = 0;
  std::string station_name;
};

class ResultsReader {
 public:
  ResultsReader(const std::string& file_name, StationMonth& month)
      : file_name_(file_name), month_(month) {}

  void line(int number, std::string_view text) {
    line_number_ = number;
    ++tally_.lines;
    const std::size_t problems = month_.problems.size();
    taken_ = other_month_ = false;
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) {
      ++tally_.blank;
      return;
    }
    if (text.starts_with(kStationLine))
      station_line(text);
    else if (trimmed.starts_with(kDataLine))
      data_line(trimmed);
    else if (text.starts_with(kHeadingLine))
      heading_line(text);
    else if (!trimmed.starts_with(kGyrofrequencyNote))
      row(text);
    if (month_.problems.size() > problems)
      ++tally_.reported;
    else if (taken_)
      ++tally_.taken;
    else if (other_month_)
      ++tally_.other_months;
    else
      ++tally_.structure;
  }

  const ReadTally& tally() const { return tally_; }

 private:
  void report(std::string what) {
    month_.problems.push_back({file_name_, line_number_, std::move(what)});
  }

  void station_line(std::string_view text) {
    block_ = Block{};
    block_.has_station = true;
    std::string_view rest = text.substr(kStationLine.size());
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) {
      report("station line without '='");
      return;
    }
    block_.station_number = field_number(rest.substr(0, equals)).value_or(0);
    std::string_view name = rest.substr(equals + 1);
    const std::size_t scaled = name.find("  Scaled on:");
    if (scaled != std::string_view::npos) name = name.substr(0, scaled);
    block_.station_name = std::string(trim(name));
  }

  void data_line(std::string_view trimmed) {
    // "DATA for  JUNE  1993.   FH(120km)= 1.450"
    const std::vector<std::string_view> w = words(trimmed.substr(kDataLine.size()));
    if (!block_.has_station) {
      report("data line outside a header block");
      return;
    }
    if (w.size() < 2) {
      report("data line without month and year");
      return;
    }
    int month = 0;
    for (int m = 1; m <= 12; ++m)
      if (equal_ignoring_case(trim(vx::kMonthHeadings[static_cast<std::size_t>(m)]), w[0]))
        month = m;
    std::string_view year_text = w[1];
    if (year_text.ends_with('.')) year_text.remove_suffix(1);
    const std::optional<int> year = field_number(year_text);
    if (month == 0 || !year) {
      report("data line with an unknown month or year: " + std::string(w[0]) + " " +
             std::string(w[1]));
      return;
    }
    block_.month = month;
    block_.year = *year;
  }

  void heading_line(std::string_view text) {
    if (!block_.has_station || !block_.month) {
      report("column headings outside a header block");
      block_.columns.reset();
      return;
    }
    std::vector<Characteristic> columns;
    for (const std::string_view heading : words(text.substr(kHeadingLine.size()))) {
      const std::optional<Characteristic> c = characteristic_of_heading(heading);
      if (!c) {
        report("unknown column heading '" + std::string(heading) + "'");
        block_.columns.reset();
        return;
      }
      columns.push_back(*c);
    }
    block_.columns = std::move(columns);
    if (block_.month == month_.month && block_.year == month_.year) {
      if (month_.station_name.empty()) month_.station_name = block_.station_name;
      if (month_.station_number == 0) month_.station_number = block_.station_number;
    }
  }

  void row(std::string_view text) {
    // A row: "  5  12:00   " then the columns. Anything else is a foreign line.
    // A row of no column (a save with no cursor active) may have lost its
    // trailing blanks.
    const bool row_shape = text.size() >= 10 && text[7] == ':' && text[3] == ' ' &&
                           text[4] == ' ' && trim(text.substr(10, 3)).empty();
    const std::optional<int> day = row_shape ? field_number(text.substr(0, 3)) : std::nullopt;
    const std::optional<int> hour = row_shape ? field_number(text.substr(5, 2)) : std::nullopt;
    const std::optional<int> minute = row_shape ? field_number(text.substr(8, 2)) : std::nullopt;
    if (!day || !hour || !minute) {
      report("not a line of the results table");
      return;
    }
    if (!block_.columns) {
      report("row without column headings above it");
      return;
    }
    if (*block_.month != month_.month || *block_.year != month_.year) {
      other_month_ = true;
      return;
    }
    if (*day < 1 || *day > month_.days_in_month || *hour > 23 || *minute > 59) {
      report("row with an impossible day or time");
      return;
    }
    const std::vector<Characteristic>& columns = *block_.columns;
    const std::size_t full = kRowStart + kColumnWidth * columns.size();
    // The last pair may have lost its blanks (an editor trimming lines); a
    // value cut short, or anything past the last column, spoils the row.
    const std::size_t shortest = columns.empty() ? 10 : full - 2;
    if (text.size() < shortest || text.size() > full) {
      report(text.size() < shortest ? "row cut short" : "row longer than its column headings");
      return;
    }
    ValueSlots values;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const std::size_t at = kRowStart + kColumnWidth * k;
      const std::optional<double> value = value_field(text.substr(at, 6));
      const Characteristic c = columns[k];
      if (!value) {
        report(std::string("unreadable ") + info(c).name + " value");
        return;
      }
      if (to_units(c, *value) > 999) {
        report(std::string(info(c).name) + " value out of range");
        return;
      }
      char pair[2] = {' ', ' '};
      for (std::size_t p = 0; p < 2; ++p)
        if (at + 6 + p < text.size()) pair[p] = text[at + 6 + p];
      if (!pair_character(pair[0]) || !pair_character(pair[1])) {
        report(std::string("unreadable letters of ") + info(c).name);
        return;
      }
      ScaledValue v;
      v.value = *value;
      v.value_text = std::string(trim(text.substr(at, 6)));
      v.qualifying = pair[0];
      v.descriptive = pair[1];
      v.source = Source::operator_scaled;
      v.line = line_number_;
      v.column = at;
      values[static_cast<std::size_t>(index_of(c))] = std::move(v);
    }
    // The last save of an ionogram wins whole: its row replaces the earlier one.
    Ionogram& ionogram = month_.ionogram(*day, *hour, *minute);
    ionogram.in_results = true;
    ionogram.operator_values = std::move(values);
    taken_ = true;
  }

  const std::string& file_name_;
  StationMonth& month_;
  Block block_;
  int line_number_ = 0;
  ReadTally tally_;
  bool taken_ = false;
  bool other_month_ = false;
};

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = next;
  }
  return lines;
}

ReadTally read_results_table(std::string_view text, const std::string& file_name,
                             StationMonth& month) {
  ResultsReader reader(file_name, month);
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) reader.line(static_cast<int>(i) + 1, lines[i]);
  return reader.tally();
}

}  // namespace vxtab
