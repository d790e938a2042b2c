/*
 * Turns one month's scaled values into tables and plots, collecting its console text in two
 * strings for the caller. run_vxtab parses the options, fills a StationInfo and a StationMonth
 * from the input files, derives the hourly table from the finished month, then writes the texts
 * and the plots. The table must come after all inputs, since each of them adds to the same month.
 * Lines that cannot be read gather as problems in the month and do not stop the run, while a
 * refused option or a failed file ends it at once.
 */
#include "vxtab.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "file.h"
#include "os.h"
#include "plots.h"
#include "products.h"
#include "readers.h"
#include "station.h"

#ifndef VX_VERSION
#define VX_VERSION "unknown"
#endif

namespace vxtab {
namespace {

constexpr const char* kDefaultResults = "VARNOX.DAT";
constexpr const char* kDefaultAuto = "vxauto.csv";

// Holds the arguments before defaults are applied: an empty results or autoscaled list is what
// later makes run_vxtab look for the default file.
struct Options {
  std::string month_name;
  std::vector<std::string> results;
  std::vector<std::string> autoscaled;
  std::string out_dir = ".";
  std::optional<std::string> station_file;
  std::vector<std::pair<std::string, std::string>> station_values;  // in the order given
  bool plots = true;
};

std::string message_of(const vx::FileError& e) {
  return std::string("vxtab: cannot ") + vx::action_name(e.action) + " " + e.name + ": " +
         e.reason() + "\n";
}

// Replaces text with the file's bytes, so one string can serve several files in turn. After a
// failed read, text holds whatever arrived before it.
std::optional<vx::FileError> read_whole(const std::string& path, std::string& text) {
  vx::File file = vx::File::open_read(path);
  if (!file.is_open()) return vx::FileError{vx::FileAction::open, path, file.error()};
  text.clear();
  char buffer[1 << 16];
  while (true) {
    const std::size_t n = file.read(buffer, sizeof buffer);
    text.append(buffer, n);
    // A short count ends the loop both at the end of the file and on failure; file.error() below
    // tells them apart. A file of exactly 65536 bytes takes a second read, which returns 0.
    if (n < sizeof buffer) break;
  }
  if (file.error() != 0) return vx::FileError{vx::FileAction::read, path, file.error()};
  return std::nullopt;
}

std::optional<vx::FileError> write_whole(const std::string& path, const std::string& text) {
  vx::File file = vx::File::create(path);
  if (!file.is_open()) return vx::FileError{vx::FileAction::create, path, file.error()};
  if (!file.write_all(text.data(), text.size()))
    return vx::FileError{vx::FileAction::write, path, file.error()};
  // Closing is checked too, because a failed write may be reported only then.
  if (!file.close()) return vx::FileError{vx::FileAction::close, path, file.error()};
  return std::nullopt;
}

// Tests existence, not permission: a default file that is there but unreadable is still chosen,
// and read_whole then ends the run with an error.
bool file_exists(const char* path) {
  return vx::os::ops().access(path, F_OK) == 0;
}

// The options; false with the reason in `why` when one is refused.
// (--help and --version are the suite's standard options, taken before this.)
bool parse_options(const std::vector<std::string>& args, Options& o, std::string& why) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not see
    // it again. It is taken whatever it looks like: "--out --no-plots" names a directory.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        why = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--results") {
      if (!value(v)) return false;
      o.results.push_back(v);
    } else if (a == "--auto") {
      if (!value(v)) return false;
      o.autoscaled.push_back(v);
    } else if (a == "--out") {
      if (!value(o.out_dir)) return false;
    } else if (a == "--station") {
      if (!value(v)) return false;
      o.station_file = v;
    } else if (a == "--no-plots") {
      o.plots = false;
    } else if (a.starts_with("--") &&
               std::find(std::begin(kStationKeys), std::end(kStationKeys),
                         std::string_view(a).substr(2)) != std::end(kStationKeys)) {
      // The key is stored without its dashes, so "--code NV449" becomes the pair code, NV449. The
      // value is not checked until run_vxtab applies it.
      if (!value(v)) return false;
      o.station_values.emplace_back(a.substr(2), v);
    } else if (a.starts_with("-") && a.size() > 1) {
      // A lone "-" is not treated as an option and falls through to the month name.
      why = "unknown option " + a;
      return false;
    } else if (o.month_name.empty()) {
      o.month_name = a;
    } else {
      why = "more than one month: " + o.month_name + " and " + a;
      return false;
    }
  }
  return true;
}

}  // namespace

// The length limits and default file names in this text repeat those in set_station_value and the
// constants above, so a change to either has to be made in both places.
std::string help_text() {
  return "usage: vxtab MONTH [--results FILE]... [--auto FILE]... [--out DIR] [options]\n"
         "\n"
         "Makes a station month's products from the scaled values of its ionograms.\n"
         "MONTH names the month as the day files do, e.g. JUN93.\n"
         "\n"
         "inputs:\n"
         "  --results FILE   a results table written by varnox (repeatable; default\n"
         "                   VARNOX.DAT in the current directory, when present)\n"
         "  --auto FILE      the autoscaler's CSV written by vxauto (repeatable; default\n"
         "                   vxauto.csv, when present)\n"
         "  A value the operator scaled wins over the autoscaler's for the same ionogram;\n"
         "  within the inputs the last row of an ionogram wins. Lines that cannot be read\n"
         "  are reported on stderr with their line numbers and skipped.\n"
         "\n"
         "station (unknown values are written as unknown):\n"
         "  --station FILE   a station file of key = value lines, # for comments; keys:\n"
         "                   name, code, latitude, longitude, meridian, sounder\n"
         "  --name TEXT      station name (up to 30 characters; default: the results table's)\n"
         "  --code TEXT      URSI station code (up to 5 characters)\n"
         "  --latitude DEG   geographic latitude, degrees north\n"
         "  --longitude DEG  geographic longitude, degrees east\n"
         "  --meridian DEG   meridian of the time used, degrees east (0 for UT)\n"
         "  --sounder TEXT   ionosonde system name\n"
         "  Options given on the command line win over the station file.\n"
         "\n"
         "outputs, in DIR (--out, default the current directory):\n"
         "  MONTH.bulletin.txt  bulletin tables with CNT, MED, UQ and LQ rows\n"
         "  MONTH.iiwg          IIWG station-month exchange record\n"
         "  MONTH.hourly.txt    hourly records QVVVD per characteristic and day\n"
         "  MONTH.values.csv    every ionogram's values, one row per ionogram and parameter\n"
         "  MONTH-DD.png/.svg   each recorded day's parameter plot\n"
         "  MONTH.png/.svg      the month's medians and quartiles\n"
         "  --no-plots          make the tables only\n"
         "\n"
         "Hourly values: the ionogram at the full hour, else the nearest within 7 minutes\n"
         "(the earlier when two are as near); else none, written C when neither input\n"
         "lists any ionogram in that clock hour and empty otherwise.\n"
         "\n"
         "exit status: 0 done, 1 nothing to read, 2 an argument refused or a file that\n"
         "could not be read or written.\n"
         "  --help, --version\n";
}

vx::ExitStatus run_vxtab(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Options o;
  std::string why;
  if (!parse_options(args, o, why)) {
    err += "vxtab: " + why + "\n(vxtab --help gives the options)\n";
    return vx::ExitStatus::error;
  }
  if (o.month_name.empty()) {
    err += "vxtab: no month given (e.g. vxtab JUN93)\n";
    return vx::ExitStatus::error;
  }
  const std::optional<MonthName> month_name = parse_month_name(o.month_name);
  if (!month_name) {
    err += "vxtab: not a month: " + o.month_name + " (three letters and two digits, e.g. JUN93)\n";
    return vx::ExitStatus::error;
  }

  StationMonth month;
  month.month = month_name->month;
  month.year = month_name->year;
  // The year is passed because February's length depends on it. The readers below receive the
  // month with these fields already set.
  month.days_in_month = days_in_month(month.month, month.year);

  StationInfo station;
  std::string text;
  if (o.station_file) {
    if (auto failure = read_whole(*o.station_file, text)) {
      err += message_of(*failure);
      return vx::ExitStatus::error;
    }
    read_station_file(text, *o.station_file, station, month.problems);
  }
  // Coming after the station file, these replace its values, and a key given twice keeps the last
  // one. A refusal here ends the run, whereas a refused line in the file is only reported.
  for (const auto& [key, value] : o.station_values)
    if (!set_station_value(station, key, value, why)) {
      err += "vxtab: --" + key + ": " + why + "\n";
      return vx::ExitStatus::error;
    }

  // Each kind falls back separately: with only --results given, vxauto.csv is still read when
  // present.
  if (o.results.empty() && file_exists(kDefaultResults)) o.results.push_back(kDefaultResults);
  if (o.autoscaled.empty() && file_exists(kDefaultAuto)) o.autoscaled.push_back(kDefaultAuto);
  if (o.results.empty() && o.autoscaled.empty()) {
    err += "vxtab: nothing to read: no " + std::string(kDefaultResults) + " or " + kDefaultAuto +
           " here, and no --results or --auto given\n";
    return vx::ExitStatus::stopped;
  }
  for (const std::string& path : o.results) {
    if (auto failure = read_whole(path, text)) {
      err += message_of(*failure);
      return vx::ExitStatus::error;
    }
    read_results_table(text, path, month);
  }
  for (const std::string& path : o.autoscaled) {
    if (auto failure = read_whole(path, text)) {
      err += message_of(*failure);
      return vx::ExitStatus::error;
    }
    read_autoscaler_csv(text, path, month);
  }
  // Station file problems come first, as that file was read first. A file that fails to read
  // returns earlier, without printing the problems collected so far.
  for (const Problem& problem : month.problems)
    err += "vxtab: " + problem.file + " line " + std::to_string(problem.line) + ": " +
           problem.what + "\n";

  const HourlyTable table = hourly_table(month);
  const MonthProducts products{month, table, station};
  const std::string base = o.out_dir + "/" + o.month_name;
  // All four texts are composed before the first file is created. If a write fails, the files
  // before it stay on disk and are already listed in out.
  const std::pair<std::string, std::string> texts[] = {
      {base + ".bulletin.txt", bulletin_text(products)},
      {base + ".iiwg", iiwg_text(products)},
      {base + ".hourly.txt", hourly_records_text(products)},
      {base + ".values.csv", tidy_csv_text(products)},
  };
  for (const auto& [path, content] : texts) {
    if (auto failure = write_whole(path, content)) {
      err += message_of(*failure);
      return vx::ExitStatus::error;
    }
    out += "wrote " + path + "\n";
  }
  if (o.plots) {
    // One entry more than the days, so that a day is its own index: June gets 31 entries and entry
    // 0 is never looked at. Indexing is unchecked, so an ionogram's day must not exceed
    // days_in_month.
    std::vector<bool> recorded(static_cast<std::size_t>(month.days_in_month) + 1, false);
    for (const auto& [key, ionogram] : month.ionograms)
      recorded[static_cast<std::size_t>(ionogram.day)] = true;
    for (int day = 1; day <= month.days_in_month; ++day) {
      if (!recorded[static_cast<std::size_t>(day)]) continue;
      char suffix[16];
      // Two digits keep the file names in day order: day 5 of JUN93 gives "-05", hence ./JUN93-05
      // with the default directory.
      std::snprintf(suffix, sizeof suffix, "-%02d", day);
      if (auto failure = write_day_plot(products, day, base + suffix)) {
        err += message_of(*failure);
        return vx::ExitStatus::error;
      }
      out += "wrote " + base + suffix + ".png and .svg\n";
    }
    if (auto failure = write_month_plot(products, base)) {
      err += message_of(*failure);
      return vx::ExitStatus::error;
    }
    out += "wrote " + base + ".png and .svg\n";
  }
  // The mix counts hourly values, while the ionogram count covers the whole month. The skipped
  // lines include those of the station file.
  const ScalingMix mix = scaling_mix(table);
  out += o.month_name + ": " + std::to_string(month.ionograms.size()) +
         " ionograms; hourly values " + std::to_string(mix.operator_values) + " by the operator, " +
         std::to_string(mix.autoscaler_values) + " by the autoscaler (" + mix.scaling_type + ", " +
         mix.editing + "); " + std::to_string(month.problems.size()) + " lines skipped\n";
  // Only a notice: the products are already written and the status stays success.
  if (!station.code) err += "vxtab: station code unknown (give --code or a station file)\n";
  return vx::ExitStatus::success;
}

}  // namespace vxtab
