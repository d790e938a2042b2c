// The autoscaler's CSV: what vxauto proposes for every ionogram, one row per
// ionogram and parameter, read by vxtab and by the tests.
//
//   file,inum,day,hour,minute,param,value,ql,dl,conf
//   JUN93.05,1,5,12,0,foF2,8.720,,,0.93
//
// file is the day file's name, inum the ionogram's own number, day hour minute
// its time; param names the parameter; value is in MHz, km or the factor and
// empty when none was scaled; ql is the URSI qualifying letter and dl the
// descriptive letter, each empty when there is none; conf is the confidence,
// 0 to 1. The writer and the reader live here side by side, so that the two
// programs cannot drift apart.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names.h"

namespace vx {

// The first line of every autoscaler's CSV, without its line end.
inline constexpr std::string_view kAutoscaleCsvHeader =
    "file,inum,day,hour,minute,param,value,ql,dl,conf";
inline constexpr std::size_t kAutoscaleCsvFields = 10;

// How a parameter's value is written: frequencies to the kHz, heights to the
// tenth of a km, the M(3000) factor to two decimals.
enum class CsvValueFormat { mhz, km, factor };

struct AutoscaleParam {
  std::string_view name;  // as in the param column
  CsvValueFormat format;
};

// Every parameter the CSV can hold. New ones are appended; a reader knows a
// parameter by its name, never by its place here. After the eight standard
// parameters: h'Es, the height of the Es trace; the fitted profile's hmF2,
// ymF2 (the F2 peak's semi-thickness) and hmE, each with the low and high end
// of its 95 % band (hmF2lo, hmF2hi, ...).
inline constexpr std::array<AutoscaleParam, 18> kAutoscaleParams = {{
    {"foE", CsvValueFormat::mhz},
    {"foF1", CsvValueFormat::mhz},
    {"foF2", CsvValueFormat::mhz},
    {"fmin", CsvValueFormat::mhz},
    {"foEs", CsvValueFormat::mhz},
    {"hE", CsvValueFormat::km},
    {"hF", CsvValueFormat::km},
    {"M3000", CsvValueFormat::factor},
    {"hEs", CsvValueFormat::km},
    {"hmF2", CsvValueFormat::km},
    {"ymF2", CsvValueFormat::km},
    {"hmE", CsvValueFormat::km},
    {"hmF2lo", CsvValueFormat::km},
    {"hmF2hi", CsvValueFormat::km},
    {"ymF2lo", CsvValueFormat::km},
    {"ymF2hi", CsvValueFormat::km},
    {"hmElo", CsvValueFormat::km},
    {"hmEhi", CsvValueFormat::km},
}};

// The parameter of this name, or nullptr.
const AutoscaleParam* autoscale_param(std::string_view name);

// One row.
struct AutoscaleRow {
  std::string file;
  int inum = 0;
  int day = 0, hour = 0, minute = 0;
  std::string param;
  std::optional<double> value;
  char ql = '\0', dl = '\0';  // '\0': no letter
  std::optional<double> conf;
  bool operator==(const AutoscaleRow&) const = default;
};

// ---------------------------------------------------------------------------
// Writing.

// The header line with its line end.
std::string autoscale_csv_header_line();
// Appends the row's line (with its line end) to `out`, the value in its
// parameter's format and the confidence to two decimals. The parameter must be
// one of kAutoscaleParams (std::invalid_argument otherwise: a parameter the
// CSV does not know would be written under no format).
void append_autoscale_row(std::string& out, const AutoscaleRow& row);

// ---------------------------------------------------------------------------
// Reading.

// True when `line` (without its line end) is exactly the header.
bool is_autoscale_csv_header(std::string_view line);

// What one line of rows is.
enum class RowVerdict {
  taken,        // a row: `row` holds it
  other_month,  // a row of a day file of another month than the one asked for
  problem       // not a row that can be taken: `problem` says why
};

// What the reader keeps and what it can tell about a month.
struct AutoscaleRowLimits {
  // The month and year whose rows are taken (0: every month). Rows of day
  // files of other months are told as other_month, before their day and
  // values are judged.
  int month = 0;
  int year = 0;
  // The days the month has: a row of a later day is impossible.
  int days_in_month = 31;
  // Whether a value may stand for its parameter (empty: any value of 0 or
  // more). A value refused is reported as unreadable or impossible.
  std::function<bool(const AutoscaleParam&, double)> value_fits;
  // How a message names a parameter (empty: by its name in the CSV).
  std::function<std::string(const AutoscaleParam&)> param_title;
};

struct AutoscaleRowRead {
  RowVerdict verdict = RowVerdict::problem;
  AutoscaleRow row;
  // The value and confidence fields as written (for a reader that keeps the
  // text as it came).
  std::string_view value_text, conf_text;
  // The month of the row's day file.
  MonthYear file_month;
  std::string problem;
};

// Reads rows line after line (a line without its line end). The month of a
// day file's name is worked out once for the rows of one file that come
// together.
class AutoscaleCsvReader {
 public:
  explicit AutoscaleCsvReader(AutoscaleRowLimits limits = {});
  AutoscaleRowRead read(std::string_view line);

 private:
  AutoscaleRowLimits limits_;
  std::string last_file_;
  MonthYear last_file_month_;
};

// A whole CSV text: its rows, and every line that is no row, with its number
// (from 1) and why. A text whose first line is not the header has no rows and
// the one problem of line 1. Blank lines are passed over.
struct AutoscaleCsvProblem {
  int line = 0;
  std::string what;
  bool operator==(const AutoscaleCsvProblem&) const = default;
};
struct AutoscaleCsv {
  std::vector<AutoscaleRow> rows;
  std::vector<AutoscaleCsvProblem> problems;
};
AutoscaleCsv read_autoscale_csv(std::string_view text, AutoscaleRowLimits limits = {});

}  // namespace vx
