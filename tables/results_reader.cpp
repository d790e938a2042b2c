// Reading the operator's results tables VARNOX.DAT into a station month.
//
// The table's layout and the reading of its lines are common/results_table's,
// the same module varnox writes it with. Here the rows are sorted: a row
// under a header block of another month is passed over, one under a block of
// this month but of another station is left out (and said so), and a row of
// the month's station gives the operator's values of its ionogram, each under
// the characteristic its column heading names.
#include <vector>

#include "file.h"
#include "readers.h"
#include "results_table.h"
#include "station.h"
#include "text.h"

namespace vxtab {
namespace {

namespace table = vx::results_table;

Characteristic characteristic_of(table::Column c) {
  // The operator's cursors: F1 foE, F2 foF (the F2 critical frequency), F3
  // fmin, F4 fEs, F5 h1 (h'E), F6 H2 (h'F), F7 the transmission curve's M(3000).
  switch (c) {
    case table::Column::foE:
      return Characteristic::foE;
    case table::Column::foF:
      return Characteristic::foF2;
    case table::Column::fmin:
      return Characteristic::fmin;
    case table::Column::fEs:
      return Characteristic::foEs;
    case table::Column::h1:
      return Characteristic::hE;
    case table::Column::H2:
      return Characteristic::hF;
    case table::Column::M3000:
      return Characteristic::M3000;
  }
  return Characteristic::foF2;
}

std::string station_words(int number, const std::string& name) {
  std::string words = "station " + std::to_string(number);
  if (!name.empty() && !control_character_in(name)) words += " (" + name + ")";
  return words;
}

class ResultsReader {
 public:
  ResultsReader(const std::string& file_name, StationMonth& month)
      : file_name_(file_name),
        month_(month),
        reader_(month.month, month.year, month.days_in_month) {}

  void line(int number, std::string_view text) {
    line_number_ = number;
    ++tally_.lines;
    const std::size_t problems = month_.problems.size();
    outcome_ = Outcome::structure;
    const table::MonthLine what = reader_.line(text);
    const table::LineRead& read = reader_.read();
    if (what == table::MonthLine::unreadable) {
      report(read.problem);
    } else {
      switch (read.kind) {
        case table::LineKind::blank:
          outcome_ = Outcome::blank;
          break;
        case table::LineKind::station:
          end_of_block();
          station_line();
          break;
        case table::LineKind::headings:
          headings_line();
          break;
        case table::LineKind::row:
          row(what);
          break;
        case table::LineKind::data:
        case table::LineKind::note:
          break;
      }
    }
    if (read.kind == table::LineKind::station && !read.problem.empty()) end_of_block();
    if (month_.problems.size() > problems && outcome_ != Outcome::other_station) {
      ++tally_.reported;
      return;
    }
    switch (outcome_) {
      case Outcome::blank:
        ++tally_.blank;
        break;
      case Outcome::structure:
        ++tally_.structure;
        break;
      case Outcome::taken:
        ++tally_.taken;
        break;
      case Outcome::other_month:
        ++tally_.other_months;
        break;
      case Outcome::other_station:
        ++tally_.other_stations;
        break;
    }
  }

  // The last block ends with the file. The reports of other stations' rows are
  // worded now, when the month's station is known by its name too.
  const ReadTally& finish() {
    end_of_block();
    for (const OtherStation& run : runs_) {
      Problem& p = month_.problems[run.report];
      const bool one = run.rows == 1;
      p.what = (one ? std::string("a row of ") : std::to_string(run.rows) + " rows of ") +
               station_words(run.number, run.name) + " left out: the products are of " +
               station_words(*month_.station_number, month_.station_name);
      if (one) p.last_line = 0;
      p.lines = run.rows;
    }
    runs_.clear();
    return tally_;
  }

 private:
  enum class Outcome { blank, structure, taken, other_month, other_station };

  void report(std::string what) {
    month_.problems.push_back({file_name_, line_number_, std::move(what)});
  }

  void station_line() {
    const std::string& name = reader_.block().station_name;
    if (const auto control = control_character_in(name))
      report("station name holding " + *control + ": the name is not taken");
  }

  // The first block of the month with its headings chooses the station, when
  // none was asked for; the station's first block of the month names it.
  void headings_line() {
    if (!reader_.block_of_the_month()) return;
    const table::ReadBlock& b = reader_.block();
    if (!month_.station_number) month_.station_number = b.station_number;
    if (b.station_number == *month_.station_number && month_.station_name.empty() &&
        !control_character_in(b.station_name))
      month_.station_name = b.station_name;
  }

  void row(table::MonthLine what) {
    if (what == table::MonthLine::other_month) {
      outcome_ = Outcome::other_month;
      return;
    }
    const table::ReadBlock& b = reader_.block();
    if (b.station_number != month_.station_number) {
      other_station_row(b);
      return;
    }
    if (what == table::MonthLine::impossible_time) {
      report("row with an impossible day or time");
      return;
    }
    const table::RowValues& row = reader_.values();
    ValueSlots values;
    for (const table::ReadValue& read_value : row.values) {
      const Characteristic c = characteristic_of(read_value.column);
      if (to_units(c, read_value.value) > 999) {
        report(std::string(info(c).name) + " value out of range");
        return;
      }
      if (!read_value.letters_read) break;
      ScaledValue v;
      v.value = read_value.value;
      v.value_text = std::string(read_value.text);
      v.qualifying = read_value.qualifying;
      v.descriptive = read_value.descriptive;
      v.source = Source::operator_scaled;
      v.line = line_number_;
      v.column = read_value.offset;
      values[static_cast<std::size_t>(index_of(c))] = std::move(v);
    }
    if (row.problem != table::RowProblem::none) {
      report(row_problem(row));
      return;
    }
    // The last save of an ionogram wins whole: its row replaces the earlier one.
    const table::LineRead& read = reader_.read();
    Ionogram& ionogram = month_.ionogram(read.day, read.hour, read.minute);
    ionogram.in_results = true;
    ionogram.operator_values = std::move(values);
    outcome_ = Outcome::taken;
  }

  std::string row_problem(const table::RowValues& row) const {
    const std::vector<table::Column>& columns = *reader_.block().columns;
    const char* name = row.problem_column < columns.size()
                           ? info(characteristic_of(columns[row.problem_column])).name
                           : "";
    switch (row.problem) {
      case table::RowProblem::cut_short:
        return "row cut short";
      case table::RowProblem::too_long:
        return "row longer than its column headings";
      case table::RowProblem::unreadable_value:
        return std::string("unreadable ") + name + " value";
      case table::RowProblem::unreadable_letters:
        return std::string("unreadable letters of ") + name;
      case table::RowProblem::none:
        break;
    }
    return {};
  }

  // The rows of one block of another station are told in one report, at the
  // place of the first: which lines, how many and whose they are.
  void other_station_row(const table::ReadBlock& b) {
    outcome_ = Outcome::other_station;
    if (!other_station_) {
      other_station_ = OtherStation{month_.problems.size(), b.station_number, b.station_name, 0};
      report("");
    }
    Problem& p = month_.problems[other_station_->report];
    p.last_line = line_number_;
    ++other_station_->rows;
  }

  void end_of_block() {
    if (!other_station_) return;
    runs_.push_back(std::move(*other_station_));
    other_station_.reset();
  }

  struct OtherStation {
    std::size_t report;  // its place in the month's problems
    int number;
    std::string name;
    int rows;
  };

  const std::string& file_name_;
  StationMonth& month_;
  table::MonthReader reader_;
  int line_number_ = 0;
  ReadTally tally_;
  Outcome outcome_ = Outcome::structure;
  std::optional<OtherStation> other_station_;  // the run of the block being read
  std::vector<OtherStation> runs_;             // the runs of the blocks read
};

}  // namespace

ReadTally read_results_table(std::string_view text, const std::string& file_name,
                             StationMonth& month) {
  ResultsReader reader(file_name, month);
  int number = 0;
  for (const std::string_view line : vx::text_lines(text)) reader.line(++number, line);
  return reader.finish();
}

std::optional<vx::FileError> read_results_file(const std::string& path, StationMonth& month,
                                               ReadTally* tally) {
  vx::File file = vx::File::open_read(path);
  if (!file.is_open()) return vx::FileError{vx::FileAction::open, path, file.error()};
  ResultsReader reader(path, month);
  int number = 0;
  vx::LineReader lines(file);
  for (std::string_view line; lines.next(line);) reader.line(++number, line);
  if (lines.error() != 0) return vx::FileError{vx::FileAction::read, path, lines.error()};
  const ReadTally& counted = reader.finish();
  if (tally != nullptr) *tally = counted;
  return std::nullopt;
}

}  // namespace vxtab
