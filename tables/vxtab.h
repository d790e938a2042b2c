// vxtab: a station month in, the products a data centre takes out.
//
//   vxtab MONTH [--results FILE]... [--auto FILE]... [--out DIR] [--station FILE]
//         [--station-number N] [--name T] [--code T] [--latitude D] [--longitude D]
//         [--meridian D] [--sounder T] [--no-plots] [-v]
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exit_status.h"

namespace vxtab {

// What one month's run is given: the month, its inputs as named (no input is
// looked for by default here), where the products go, the station.
struct MonthOptions {
  std::string month_name;
  std::vector<std::string> results;
  std::vector<std::string> autoscaled;
  std::string out_dir = ".";
  std::optional<std::string> station_file;
  std::vector<std::pair<std::string, std::string>> station_values;  // in the order given
  std::optional<int> station_number;
  bool plots = true;
  bool verbose = false;  // every product written is named
  // Where the day files the autoscaler's CSV names lie, whose header names the
  // station when nothing else does (none: beside the CSV).
  std::optional<std::string> day_files_folder;
};

// The options of a month's run; false with the reason in `why`.
bool parse_month_options(const std::vector<std::string>& args, MonthOptions& o, std::string& why);

// What a month's run made.
struct MonthMade {
  std::vector<std::string> written;  // the products' paths
  std::size_t ionograms = 0;
};

// Makes the month's products from the inputs named in `o`: what vxtab MONTH
// does once its inputs are known. Status as run_vxtab's.
vx::ExitStatus make_month(const MonthOptions& o, std::string& out, std::string& err,
                          MonthMade* made = nullptr);

// The program body: `args` without the program's name; what it prints goes to
// `out` and `err`. Exit status 0 done, 1 nothing to read, 2 an argument refused
// or a file that could not be read or written.
vx::ExitStatus run_vxtab(const std::vector<std::string>& args, std::string& out, std::string& err);

std::string help_text();

// The program's body for the program runner: run_vxtab on the arguments, its
// output printed.
int vxtab_main(int argc, char** argv);

}  // namespace vxtab
