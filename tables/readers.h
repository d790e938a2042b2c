// The two inputs of a month: the operator's results tables (VARNOX.DAT, as
// varnox appends them) and the autoscaler's long CSV (vxauto.csv).
//
// Both readers take the whole text of one file, keep the rows of the month
// being tabulated, and report every line they cannot take (with its line
// number) instead of stopping: a damaged line costs that line only. Files are
// read in the order given, and within and across them the last row of an
// ionogram wins, as the last save of the operator does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"
#include "month_values.h"

namespace vxtab {

// What became of the lines of one file: every line is counted once.
struct ReadTally {
  int lines = 0;
  int blank = 0;
  int structure = 0;      // header-block lines, headers, notes
  int taken = 0;          // rows taken into the month
  int other_months = 0;   // rows of another month, passed over
  int not_tabulated = 0;  // rows of values no product tabulates (the fitted profile's), passed over
  int other_stations = 0;  // rows of the month under another station's block, reported
  int reported = 0;        // other lines reported as problems
};

// VARNOX.DAT (the layout of common/results_table.h): header blocks decide what
// the rows under them hold. Only the rows under a block of the month and of
// its station (month.station_number, which the first block of the month sets
// when it is not yet known) are taken; rows under another station's block are
// reported in runs. CR LF and LF line ends.
ReadTally read_results_table(std::string_view text, const std::string& file_name,
                             StationMonth& month);

// The same, reading the file a piece at a time: the memory it takes does not
// grow with the months the table holds besides this one. Nothing on success,
// else the failure to open or read it.
std::optional<vx::FileError> read_results_file(const std::string& path, StationMonth& month,
                                               ReadTally* tally = nullptr);

// vxauto.csv: the header `file,inum,day,hour,minute,param,value,ql,dl,conf`,
// then one row per ionogram and parameter.
ReadTally read_autoscaler_csv(std::string_view text, const std::string& file_name,
                              StationMonth& month);

}  // namespace vxtab
