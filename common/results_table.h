// The results table VARNOX.DAT: how varnox writes it and how vxtab reads it,
// side by side, so that the writer and the reader cannot drift apart.
//
// The table is DOS text that grows across runs and day files. A header block
// of three lines says what the rows under it hold:
//
//   VARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.
//          DATA for  JUNE  1993.   FH(120km)= 1.450
//   Day  Hr:Min     foE     foF    fmin     fEs     h1      H2    M3000
//
// the station (number and name), the date of scaling, the month and year of
// the ionograms, the gyrofrequency at 120 km, and the column headings: one per
// cursor active at the save, in the order of the cursors. A row is the day in
// 3 characters, two blanks, HH:MM and three blanks (13 characters), then 8
// characters per column: the value in 6 ("%6.2f" for frequencies in MHz and
// the M(3000) factor, "%6.1f" for heights in km) and its qualifier pair in 2
// (the qualifying letter first, the descriptive letter second, each a capital
// or a blank). A note line records a change of the gyrofrequency during a run.
// Every piece is written with its line break in front ("\n", which the DOS
// text file turns into CR LF), so the file ends in the middle of its last line.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::results_table {

// The columns, one per scaling cursor, in the order of the cursors F1 to F7:
// foE, foF (the F2 critical frequency), fmin, fEs (the top of sporadic E),
// h1 (a virtual height, h'E), H2 (a virtual height, h'F) and M3000 (the
// M(3000) factor read off the transmission curve).
enum class Column { foE, foF, fmin, fEs, h1, H2, M3000 };
inline constexpr std::size_t kColumnCount = 7;

// The heading fields as the heading line writes them, each then set between
// two blanks in front and one behind: eight characters for most columns,
// seven for h1 and nine for H2.
inline constexpr std::array<const char*, kColumnCount> kHeadingFields = {
    "  foE", "  foF", " fmin", "  fEs", "  h1", "   H2 ", "M3000"};

// The column's heading without its blanks: "foE", "foF", "fmin", "fEs", "h1",
// "H2", "M3000".
std::string_view column_name(Column c);
std::optional<Column> column_of_name(std::string_view name);
// Heights are in km with one decimal; the others have two.
bool is_height(Column c);

// --- Writing -------------------------------------------------------------------

// What a header block describes.
struct HeaderBlock {
  int station_number = 0;
  std::string station_name;
  int scaled_day = 0, scaled_month = 0, scaled_year = 0;  // the date of scaling
  int data_month = 0;  // of the ionograms; a number without a name is written as its number
  int data_year = 0;
  double gyrofrequency = 0;     // FH(120km), MHz
  std::vector<Column> columns;  // in the order of the cursors
};

// The block's three lines, each with its line break in front.
std::string header_block_text(const HeaderBlock& block);

// One column's value with its qualifier pair (two characters).
struct RowValue {
  Column column = Column::foE;
  double value = 0;
  std::string qualifiers = "  ";
};

// The row of an ionogram, with its line break in front; the values in the
// order of the block's columns.
std::string row_text(int day, int hour, int minute, const std::vector<RowValue>& values);

// The note of a gyrofrequency changed during a run, with its line break in front.
std::string gyrofrequency_note(double gyrofrequency);

// --- Reading -------------------------------------------------------------------

// What a line of the table is.
enum class LineKind {
  blank,
  station,   // the first line of a header block
  data,      // the month, year and gyrofrequency
  headings,  // the column headings
  note,      // a gyrofrequency changed
  row,       // an ionogram's values
};

// The header block in force while reading, as far as its lines could be read.
struct ReadBlock {
  bool has_station = false;  // a station line began it
  int station_number = 0;
  std::string station_name;
  std::optional<int> month;  // from the data line
  std::optional<int> year;
  std::optional<std::vector<Column>> columns;  // from the heading line
};

// What one line gave. A line that cannot be read has its problem in words
// ("row cut short"); a line that is neither structure nor a row counts as a
// row that could not be read.
struct LineRead {
  LineKind kind = LineKind::blank;
  std::string problem;
  int day = 0, hour = 0, minute = 0;  // a row's, when it could be read
};

// One column's value as read from a row.
struct ReadValue {
  Column column = Column::foE;
  double value = 0;
  std::string_view text;  // the value as written, without its blanks ("3.26")
  char qualifying = ' ';
  char descriptive = ' ';
  std::size_t offset = 0;  // where its field starts in the row
  bool letters_read = true;
};

// Why the values of a row could not be read.
enum class RowProblem { none, cut_short, too_long, unreadable_value, unreadable_letters };

struct RowValues {
  // The columns read, in order, up to the first that could not be: for
  // unreadable letters that column's value is there, with letters_read false.
  std::vector<ReadValue> values;
  RowProblem problem = RowProblem::none;
  std::size_t problem_column = 0;  // index into the block's columns
};

// Reads a table line by line (lines without their line ends), keeping the
// header block in force.
class Reader {
 public:
  LineRead line(std::string_view text);
  const ReadBlock& block() const { return block_; }
  // The values of a row line under the columns of the block in force (which
  // line() has found to have headings).
  RowValues values(std::string_view row) const;

 private:
  void station_line(std::string_view text, LineRead& r);
  void data_line(std::string_view trimmed, LineRead& r);
  void heading_line(std::string_view text, LineRead& r);
  void row(std::string_view text, LineRead& r) const;

  ReadBlock block_;
};

// --- What an operator's row decides --------------------------------------------
//
// A row saved for an ionogram means the operator looked at the whole of it.
// Each column's characteristic is then the row's alone: its value where the
// row carries the column, none where it does not (the layer switched off, or
// nothing found), whatever an autoscaler proposed. The virtual height of
// sporadic E, h'Es, which varnox has no cursor for, goes with fEs: a row
// without fEs found no Es layer, so no height of it either; with fEs scaled,
// another source's h'Es stands. The other characteristics (foF1, the heights
// of a fitted profile) are not the row's to decide.

// The characteristics the rule knows: those of the columns, h'Es, and any other.
struct RowSubject {
  std::optional<Column> column;    // the column that scales it
  bool sporadic_e_height = false;  // h'Es (with no column)
};

enum class RowDecision {
  row_value,     // the row's value of the column
  no_value,      // none: the row leaves it off
  not_the_rows,  // another source's value stands
};

// The columns a row carries.
using CarriedColumns = std::array<bool, kColumnCount>;

// What a row carrying `carried` decides of `subject`.
RowDecision row_decision(const RowSubject& subject, const CarriedColumns& carried);

// --- The rows of one month ----------------------------------------------------
//
// The programs that take the operator's values of one month (vxtab for its
// products, vxauto for its SAO records) take them by one set of rules: a row
// counts only under a header block of that month (the month and year of its
// data line); its day must be a day of the month and its time a time of the
// day; its values are taken only when the whole row could be read; and the
// rows are met in the order they were saved, so that the last row of an
// ionogram replaces an earlier one whole. The station of a row is that of its
// block; which stations a program takes is its own choice.

// What a line is to the month.
enum class MonthLine {
  blank,
  structure,        // a line of a header block, or a note
  unreadable,       // a line that could not be read: read().problem says why
  other_month,      // a row under a block of another month
  impossible_time,  // a row of the month whose day or time does not exist
  unreadable_row,   // a row of the month whose values could not be read whole
  row,              // a row of the month, every value of it read
};

class MonthReader {
 public:
  // `days`: the days a row of the month may have (the month's own, or 31 for
  // a reader that takes any day a day file of the month can be named by).
  MonthReader(int month, int year, int days);

  // One line of the table, without its line end.
  MonthLine line(std::string_view text);
  // What the table's reader made of the last line.
  const LineRead& read() const { return read_; }
  // The header block in force, and whether it is one of the month.
  const ReadBlock& block() const { return reader_.block(); }
  bool block_of_the_month() const;
  // The values of the last line when it was a row of the month whose day and
  // time exist (unreadable_row: the problem among them).
  const RowValues& values() const { return values_; }

 private:
  Reader reader_;
  int month_, year_, days_;
  LineRead read_;
  RowValues values_;
};

}  // namespace vx::results_table
