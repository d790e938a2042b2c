// The two inputs of a month: the operator's results tables (VARNOX.DAT, as
// varnox appends them) and the autoscaler's long CSV (vxauto.csv).
//
// Both readers take the whole text of one file, keep the rows of the month
// being tabulated, and report every line they cannot take (with its line
// number) instead of stopping: a damaged line costs that line only. Files are
// read in the order given, and within and across them the last row of an
// ionogram wins, as the last save of the operator does.
#pragma once

#include <string>
#include <string_view>

#include "month_values.h"

namespace vxtab {

// What became of the lines of one file: every line is counted once.
struct ReadTally {
  int lines = 0;
  int blank = 0;
  int structure = 0;     // header-block lines, headers, notes
  int taken = 0;         // rows taken into the month
  int other_months = 0;  // rows of another month, passed over
  int reported = 0;      // lines reported as problems
};

// VARNOX.DAT: header blocks (station line, data line with month and year,
// column headings) decide what the rows under them hold. CR LF and LF line ends.
ReadTally read_results_table(std::string_view text, const std::string& file_name,
                             StationMonth& month);

// vxauto.csv: the header `file,inum,day,hour,minute,param,value,ql,dl,conf`,
// then one row per ionogram and parameter.
ReadTally read_autoscaler_csv(std::string_view text, const std::string& file_name,
                              StationMonth& month);

// The lines of a text without their line ends (LF, CR LF or a lone CR before LF).
// A text ending in a line break has no empty last line.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace vxtab
