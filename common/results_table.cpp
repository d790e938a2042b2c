/*
 * Turns header blocks, rows and notes of the table into text, and turns its lines back into
 * numbers and letters by fixed character positions. The writing functions hold no state, whereas
 * Reader keeps the header block in force: a station line starts it, a data line and a heading line
 * fill it in, and the rows below are read against its columns. A row takes two steps, line() for
 * its kind and time and then values() for its columns, so lines must go in from top to bottom.
 * MonthReader runs both steps and sorts each line by what it means for one month.
 */
#include "results_table.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "names.h"
#include "text.h"

namespace vx::results_table {
namespace {

// Where the writer passes one of these views to %s through data(), it relies on the view covering
// a whole string literal, which ends in a zero byte. The reader matches lines against the same
// texts, so changing one also changes which existing tables can be read.
constexpr std::string_view kStationLine = "VARNOX.DATA for  Station";
constexpr std::string_view kDataLine = "DATA for";
constexpr std::string_view kHeadingLine = "Day  Hr:Min";
constexpr std::string_view kGyrofrequencyNote = "FH(120km) changed to";
constexpr std::string_view kScaledOn = "  Scaled on:";
constexpr std::size_t kRowStart = 13;  // day, time and blanks before the first column
// Column k starts at 13 + 8k, counted from 0. For k = 1 the value is at 21 to 26 and its letter
// pair at 27 and 28.
constexpr std::size_t kColumnWidth = 8;
constexpr std::size_t kValueWidth = 6;

// In the order of the enum, because index_of() and column_of_name() go between place and Column by
// a plain cast.
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {"foE", "foF", "fmin", "fEs",
                                                                     "h1",  "H2",  "M3000"};

std::size_t index_of(Column c) {
  return static_cast<std::size_t>(c);
}

// Runs of blanks give no empty words. The words are views into s and last only as long as its
// characters.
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

// A whole number in a field that may have blanks around it: "  5", "05".
// (Every row's day and time are read with it, also the rows of the months
// not asked for, so it does its work in one pass.)
std::optional<int> field_number(std::string_view field) {
  std::size_t first = 0, end = field.size();
  while (first < end && (field[first] == ' ' || field[first] == '\t')) ++first;
  while (end > first && (field[end - 1] == ' ' || field[end - 1] == '\t')) --end;
  // With at most four digits n cannot pass 9999, so it cannot overflow. A sign or a blank between
  // digits gives nothing.
  if (first == end || end - first > 4) return std::nullopt;
  int n = 0;
  for (std::size_t i = first; i < end; ++i) {
    const char c = field[i];
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A value field as "%6.2f" or "%6.1f" writes it: blanks, then digits with one
// decimal point and at least one digit on each side.
std::optional<double> value_field(std::string_view field) {
  std::string_view v = field;
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  const std::size_t point = v.find('.');
  // A second point fails the digit check below, as do signs and trailing blanks. So "  3.26" is
  // read, while "3.", ".5" and "3.26 " are not.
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

}  // namespace

std::string_view column_name(Column c) {
  return kColumnNames[index_of(c)];
}

// Capitals count: "h1" and "H2" are columns, "H1" is not.
std::optional<Column> column_of_name(std::string_view name) {
  for (std::size_t i = 0; i < kColumnCount; ++i)
    if (kColumnNames[i] == name) return static_cast<Column>(i);
  return std::nullopt;
}

bool is_height(Column c) {
  return c == Column::h1 || c == Column::H2;
}

// --- Writing -------------------------------------------------------------------

std::string header_block_text(const HeaderBlock& b) {
  std::string h =
      format("\n%s%3d =  %s", kStationLine.data(), b.station_number, b.station_name.c_str());
  h += format("%s %d-%s-%d.", kScaledOn.data(), b.scaled_day, month_heading(b.scaled_month).c_str(),
              b.scaled_year);
  h += format("\n       %s  %s  %d.", kDataLine.data(), month_heading(b.data_month).c_str(),
              b.data_year);
  h += format("   FH(120km)=%6.3f", b.gyrofrequency);
  h += "\n" + std::string(kHeadingLine) + " ";
  // A row does not name its columns, so the values given to row_text() must come in this same
  // order.
  for (const Column c : b.columns) h += format("  %s ", kHeadingFields[index_of(c)]);
  return h;
}

std::string row_text(int day, int hour, int minute, const std::vector<RowValue>& values) {
  // 3 + 2 + 5 + 3 characters make the 13 of kRowStart. The widths in the formats are minimums:
  // 999.99 fills its six places, but 1000.00 would take seven and move the columns after it. %2.2s
  // cuts the letters to two and pads a shorter string in front.
  std::string r = format("\n%3d  %02d:%02d   ", day, hour, minute);
  for (const RowValue& v : values)
    r += format(is_height(v.column) ? "%6.1f%2.2s" : "%6.2f%2.2s", v.value, v.qualifiers.c_str());
  return r;
}

std::string gyrofrequency_note(double gyrofrequency) {
  return format("\n%31s%s%6.3f.", " ", kGyrofrequencyNote.data(), gyrofrequency);
}

// --- Reading -------------------------------------------------------------------

LineRead Reader::line(std::string_view text) {
  LineRead r;
  // Most lines are rows: "  5  12:00 ..." is no other kind of line (those
  // begin with a letter, or have a blank where a row has its colon).
  if (text.size() >= 10 && text[7] == ':' &&
      (text[0] == ' ' || (text[0] >= '0' && text[0] <= '9'))) {
    row(text, r);
    return r;
  }
  // Station and heading lines are matched at the very start of the line, data lines and notes
  // after trimming, because the writer indents those two. What matches nothing goes to row(),
  // which accepts it only if it has the shape of a row.
  const std::string_view trimmed = trim_blanks(text);
  if (trimmed.empty()) {
    r.kind = LineKind::blank;
  } else if (text.starts_with(kStationLine)) {
    station_line(text, r);
  } else if (trimmed.starts_with(kDataLine)) {
    data_line(trimmed, r);
  } else if (text.starts_with(kHeadingLine)) {
    heading_line(text, r);
  } else if (trimmed.starts_with(kGyrofrequencyNote)) {
    r.kind = LineKind::note;
  } else {
    row(text, r);
  }
  return r;
}

void Reader::station_line(std::string_view text, LineRead& r) {
  r.kind = LineKind::station;
  // Starting afresh drops the month and columns of the block before, so rows under a header whose
  // later lines fail are not read under old headings.
  block_ = ReadBlock{};
  block_.has_station = true;
  const std::string_view rest = text.substr(kStationLine.size());
  const std::size_t equals = rest.find('=');
  if (equals == std::string_view::npos) {
    r.problem = "station line without '='";
    return;
  }
  // "  1 " gives 1; a number that cannot be read is stored as 0.
  block_.station_number = field_number(rest.substr(0, equals)).value_or(0);
  std::string_view name = rest.substr(equals + 1);
  // The date of scaling shares the line with the name, so the name ends where that text begins.
  const std::size_t scaled = name.find(kScaledOn);
  if (scaled != std::string_view::npos) name = name.substr(0, scaled);
  block_.station_name = std::string(trim_blanks(name));
}

void Reader::data_line(std::string_view trimmed, LineRead& r) {
  // "DATA for  JUNE  1993.   FH(120km)= 1.450"
  r.kind = LineKind::data;
  const std::vector<std::string_view> w = words(trimmed.substr(kDataLine.size()));
  if (!block_.has_station) {
    r.problem = "data line outside a header block";
    return;
  }
  if (w.size() < 2) {
    r.problem = "data line without month and year";
    return;
  }
  int month = 0;
  // Month 0 is left when no name matches, and marks an unknown month below.
  for (int m = 1; m <= 12; ++m)
    if (equal_ignoring_case(trim_blanks(kMonthHeadings[static_cast<std::size_t>(m)]), w[0]))
      month = m;
  std::string_view year_text = w[1];
  if (year_text.ends_with('.')) year_text.remove_suffix(1);
  const std::optional<int> year = field_number(year_text);
  if (month == 0 || !year) {
    r.problem =
        "data line with an unknown month or year: " + std::string(w[0]) + " " + std::string(w[1]);
    return;
  }
  // Set only once both could be read, so a new block does not end up with a month but no year.
  block_.month = month;
  block_.year = *year;
}

void Reader::heading_line(std::string_view text, LineRead& r) {
  r.kind = LineKind::headings;
  if (!block_.has_station || !block_.month) {
    r.problem = "column headings outside a header block";
    // With no columns set, row() reports the rows below instead of letting them be read under
    // headings that are not known.
    block_.columns.reset();
    return;
  }
  std::vector<Column> columns;
  for (const std::string_view heading : words(text.substr(kHeadingLine.size()))) {
    const std::optional<Column> c = column_of_name(heading);
    if (!c) {
      r.problem = "unknown column heading '" + std::string(heading) + "'";
      block_.columns.reset();
      return;
    }
    columns.push_back(*c);
  }
  // An empty list is still a list: rows without columns are then valid, while a missing list makes
  // every row below a problem.
  block_.columns = std::move(columns);
}

void Reader::row(std::string_view text, LineRead& r) const {
  // A row: "  5  12:00   " then the columns. Anything else is a foreign line.
  // A row of no column (a save with no cursor active) may have lost its
  // trailing blanks.
  r.kind = LineKind::row;
  // The length test must come first, as the indexing relies on it. On a line of ten characters
  // substr(10, 3) starts exactly at the end and is empty, which passes.
  const bool row_shape = text.size() >= 10 && text[7] == ':' && text[3] == ' ' && text[4] == ' ' &&
                         trim_blanks(text.substr(10, 3)).empty();
  const std::optional<int> day = row_shape ? field_number(text.substr(0, 3)) : std::nullopt;
  const std::optional<int> hour = row_shape ? field_number(text.substr(5, 2)) : std::nullopt;
  const std::optional<int> minute = row_shape ? field_number(text.substr(8, 2)) : std::nullopt;
  if (!day || !hour || !minute) {
    r.problem = "not a line of the results table";
    return;
  }
  if (!block_.columns) {
    r.problem = "row without column headings above it";
    return;
  }
  // Only the digits were checked, so a day of 45 or a minute of 99 can come out here;
  // MonthReader::line() tests the ranges.
  r.day = *day;
  r.hour = *hour;
  r.minute = *minute;
}

RowValues Reader::values(std::string_view text) const {
  RowValues out;
  static const std::vector<Column> kNone;
  const std::vector<Column>& columns = block_.columns ? *block_.columns : kNone;
  // Seven columns give 13 + 56 = 69 characters, and 67 as the shortest. That leaves the last value
  // whole, so the loop can cut out its fields without another length test. With no columns, 10 to
  // 13 characters pass.
  const std::size_t full = kRowStart + kColumnWidth * columns.size();
  // The last pair may have lost its blanks (an editor trimming lines); a value
  // cut short, or anything past the last column, spoils the row.
  const std::size_t shortest = columns.empty() ? 10 : full - 2;
  if (text.size() < shortest) {
    out.problem = RowProblem::cut_short;
    return out;
  }
  if (text.size() > full) {
    out.problem = RowProblem::too_long;
    return out;
  }
  out.values.reserve(columns.size());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const std::size_t at = kRowStart + kColumnWidth * k;
    const std::optional<double> value = value_field(text.substr(at, kValueWidth));
    if (!value) {
      out.problem = RowProblem::unreadable_value;
      out.problem_column = k;
      return out;
    }
    ReadValue v;
    v.column = columns[k];
    v.value = *value;
    // A view into the row, so the caller must keep the line for as long as it uses the text.
    v.text = trim_blanks(text.substr(at, kValueWidth));
    v.offset = at;
    char pair[2] = {' ', ' '};
    for (std::size_t p = 0; p < 2; ++p)
      if (at + kValueWidth + p < text.size()) pair[p] = text[at + kValueWidth + p];
    if (!pair_character(pair[0]) || !pair_character(pair[1])) {
      v.letters_read = false;
      out.values.push_back(v);
      out.problem = RowProblem::unreadable_letters;
      out.problem_column = k;
      return out;
    }
    v.qualifying = pair[0];
    v.descriptive = pair[1];
    out.values.push_back(v);
  }
  return out;
}

// --- The rows of one month ----------------------------------------------------

MonthReader::MonthReader(int month, int year, int days) : month_(month), year_(year), days_(days) {}

bool MonthReader::block_of_the_month() const {
  // A month or year that was not read compares unequal to a number, so a block without a readable
  // data line is not one of the month.
  const ReadBlock& b = reader_.block();
  return b.month == month_ && b.year == year_;
}

MonthLine MonthReader::line(std::string_view text) {
  read_ = reader_.line(text);
  // Cleared before the first return, so values() does not show those of an earlier line.
  values_ = RowValues{};
  if (!read_.problem.empty()) return MonthLine::unreadable;
  if (read_.kind == LineKind::blank) return MonthLine::blank;
  if (read_.kind != LineKind::row) return MonthLine::structure;
  if (!block_of_the_month()) return MonthLine::other_month;
  // Hour and minute need no lower limit, because field_number() accepts no sign.
  if (read_.day < 1 || read_.day > days_ || read_.hour > 23 || read_.minute > 59)
    return MonthLine::impossible_time;
  values_ = reader_.values(text);
  return values_.problem == RowProblem::none ? MonthLine::row : MonthLine::unreadable_row;
}

// The column is tested first, so sporadic_e_height counts only for a subject without one. For a
// row with foE but no fEs, foE gives row_value, while fEs and h'Es both give no_value.
RowDecision row_decision(const RowSubject& subject, const CarriedColumns& carried) {
  if (subject.column)
    return carried[static_cast<std::size_t>(*subject.column)] ? RowDecision::row_value
                                                              : RowDecision::no_value;
  if (subject.sporadic_e_height)
    return carried[static_cast<std::size_t>(Column::fEs)] ? RowDecision::not_the_rows
                                                          : RowDecision::no_value;
  return RowDecision::not_the_rows;
}

}  // namespace vx::results_table
