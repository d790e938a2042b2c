/*
 * Turns the command's arguments into the products of one station month. run_vxtab passes archive
 * runs on to run_archive; otherwise it parses the options, adds the default inputs and calls
 * make_month. That gathers the station values and the ionograms into a StationMonth, derives the
 * hourly table from it and has write_products put the files out. The order of the inputs matters,
 * since later station values replace earlier ones. Output and messages collect in two strings,
 * which vxtab_main prints at the end.
 */
#include "vxtab.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "archive_run.h"
#include "calendar.h"
#include "file.h"
#include "names.h"
#include "os.h"
#include "plots.h"
#include "product_files.h"
#include "products.h"
#include "readers.h"
#include "station.h"

#ifndef VX_VERSION
#define VX_VERSION "unknown"
#endif

namespace vxtab {
namespace {

// Bare file names, so both are looked up in the current directory.
constexpr const char* kDefaultResults = "VARNOX.DAT";
constexpr const char* kDefaultAuto = "vxauto.csv";

std::string message_of(const vx::FileError& e) {
  return "vxtab: " + e.message() + "\n";
}

// F_OK asks only whether the path exists, not whether it can be read, so an unreadable default
// file is still taken as an input and not silently passed over.
bool file_exists(const char* path) {
  return vx::os::ops().access(path, F_OK) == 0;
}

// The options; false with the reason in `why` when one is refused.
// (--help and --version are the suite's standard options, taken before this.)
bool parse_options(const std::vector<std::string>& args, MonthOptions& o, std::string& why) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves the loop's index past it. What follows is
    // taken as it stands, even when it begins with a dash; this lets "--latitude -33.9" work.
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
    } else if (a == "--station-number") {
      if (!value(v)) return false;
      // An empty result can only mean a refused number here, since the option was given. Left
      // unchecked, it would look the same as no station number at all.
      o.station_number = station_number_of(v);
      if (!o.station_number) {
        why = "--station-number needs a station number from 0 to 999, not " + v;
        return false;
      }
    } else if (a == "--no-plots") {
      o.plots = false;
    } else if (a == "-v" || a == "--verbose") {
      o.verbose = true;
    } else if (a.starts_with("--") &&
               std::find(std::begin(kStationKeys), std::end(kStationKeys),
                         std::string_view(a).substr(2)) != std::end(kStationKeys)) {
      if (!value(v)) return false;
      // Kept as text and in order, not checked yet: make_month applies these after the station
      // file, which is how the command line wins. When an option is repeated, its last value
      // stands.
      o.station_values.emplace_back(a.substr(2), v);
    } else if (a.starts_with("-") && a.size() > 1) {
      // The known options and the station keys have been tried by now, so anything else with a
      // dash is refused and not mistaken for the month. A lone "-" is not treated as an option.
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
         "  An ionogram the operator saved a row for is the operator's: a layer the row\n"
         "  does not carry has no value (the autoscaler's h'Es goes with the operator's\n"
         "  foEs); the autoscaler's values fill the other ionograms, and its foF1 all.\n"
         "  Within the inputs the last row of an ionogram wins. Lines that cannot be read\n"
         "  are reported on stderr with their line numbers and skipped.\n"
         "  --station-number N  the station whose rows are taken (default: the station\n"
         "                   of the month's first header block in the results tables);\n"
         "                   rows of any other station are reported and left out\n"
         "\n"
         "station (unknown values are written as unknown):\n"
         "  --station FILE   a station file of key = value lines, # for comments; keys:\n"
         "                   name, code, latitude, longitude, meridian, sounder; a value\n"
         "                   refused refuses the file, an unknown key is left out\n"
         "  --name TEXT      station name (up to 30 characters; default: the results table's,\n"
         "                   else the one the day files' headers name)\n"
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
         "  Every product is written whole or not at all: a run that fails leaves the\n"
         "  products of the month as they were. DIR is made when it is not there.\n"
         "  -v, --verbose       name every product written (else one line says how\n"
         "                      many, and where)\n"
         "\n"
         "Hourly values: the ionogram at the full hour, else the nearest within 7 minutes\n"
         "(the earlier when two are as near); else none, written C when neither input\n"
         "lists any ionogram in that clock hour and empty otherwise.\n"
         "\n"
         "whole archives, as vxauto --archive scaled them:\n"
         "  vxtab --archive DIR --out OUT [--root ROOT] [--jobs N] [--force]\n"
         "        [--list-jobs | --month FOLDER/MMMYY | --job N] [options]\n"
         "  Every month DIR/FOLDER/MMMYY.csv that vxauto --archive wrote is made into\n"
         "  OUT/FOLDER as 'vxtab MMMYY --auto DIR/FOLDER/MMMYY.csv' makes it (OUT may be\n"
         "  DIR itself). --root ROOT names the day files' archive that DIR mirrors: the\n"
         "  results table VARNOX.DAT of ROOT/FOLDER is read too, and the operator's\n"
         "  values win. The station options hold for every month. A month is skipped\n"
         "  when its manifest OUT/FOLDER/MMMYY.vxtab.manifest says this version made its\n"
         "  products with these options from its inputs as they are now (--force: make\n"
         "  every month again); a run stopped in any way and started again makes what\n"
         "  it had not finished. --jobs N workers (default: one per core) make the same\n"
         "  files as one. --list-jobs prints the month jobs; --month or --job N (the Nth\n"
         "  of the list) makes one, for a batch runner. On a terminal a line shows the\n"
         "  progress; at the end a line sums up the months.\n"
         "\n"
         "exit status: 0 done, 1 nothing to read (no ionogram of MONTH in the inputs;\n"
         "nothing is written), 2 an argument refused or a file that could not be read\n"
         "or written (an archive: a month failed; the next run makes it again).\n"
         "  --help, --version\n";
}

namespace {

// "1 line", "3 lines": a count with its noun.
std::string counted(std::size_t count, const char* noun) {
  // Only a count of exactly one drops the s, so zero gives "0 lines".
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "VARNOX.DAT line 7: ..." or, for a run of lines, "VARNOX.DAT lines 7 to 9: ...".
std::string problem_text(const Problem& p) {
  // The range form is used only when last_line lies beyond line; an equal or smaller last_line
  // gives the single-line form.
  const std::string where = p.last_line > p.line ? " lines " + std::to_string(p.line) + " to " +
                                                       std::to_string(p.last_line)
                                                 : " line " + std::to_string(p.line);
  return "vxtab: " + p.file + where + ": " + p.what + "\n";
}

// The names of the inputs, for the message that they hold nothing of the month.
std::string input_names(const MonthOptions& o) {
  std::string names;
  std::vector<std::string> all = o.results;
  all.insert(all.end(), o.autoscaled.begin(), o.autoscaled.end());
  // Results tables come first, then the autoscaler's files. Three inputs A, B and C give "A, B and
  // C": the second gets a comma, and the last gets "and" because i + 1 equals the size.
  for (std::size_t i = 0; i < all.size(); ++i)
    names += (i == 0 ? "" : i + 1 == all.size() ? " and " : ", ") + all[i];
  return names;
}

// Every product of the month, made in memory and written all or nothing.
std::optional<vx::FileError> write_products(const MonthOptions& o, const MonthProducts& products,
                                            std::vector<std::string>& written) {
  // The directory is made first. A result of 0 means success; any other value is the reason
  // carried into the FileError.
  if (const int reason = vx::make_directories(o.out_dir); reason != 0)
    return vx::FileError{vx::FileAction::create, o.out_dir, reason};
  // Collects the products until commit() below. The early returns in between leave without that
  // call, so a plot that fails to render also holds back the tables added before it.
  ProductFiles files(o.out_dir);
  const std::string base = o.out_dir + "/" + o.month_name;
  // All four texts are built before the first one is added.
  const std::pair<std::string, std::string> texts[] = {
      {base + ".bulletin.txt", bulletin_text(products)},
      {base + ".iiwg", iiwg_text(products)},
      {base + ".hourly.txt", hourly_records_text(products)},
      {base + ".values.csv", tidy_csv_text(products)},
  };
  for (const auto& [path, content] : texts)
    if (auto failure = files.add(path, content)) return failure;
  if (o.plots) {
    const StationMonth& month = products.month;
    // One element more than the month has days, so that the day number is the index: June gets 31
    // elements, 1 to 30 are used and 0 stays false. Days without an ionogram stay false too and
    // get no plot.
    std::vector<bool> recorded(static_cast<std::size_t>(month.days_in_month) + 1, false);
    for (const auto& [key, ionogram] : month.ionograms)
      recorded[static_cast<std::size_t>(ionogram.day)] = true;
    // One buffer serves every plot in turn, so add_plot must follow its own render call before the
    // next one reuses the buffer.
    PlotImages images;
    auto add_plot = [&](const std::string& plot_base) -> std::optional<vx::FileError> {
      if (auto failure = files.add(plot_base + ".png", images.png)) return failure;
      return files.add(plot_base + ".svg", images.svg);
    };
    for (int day = 1; day <= month.days_in_month; ++day) {
      if (!recorded[static_cast<std::size_t>(day)]) continue;
      char suffix[16];
      // Two digits with a leading zero, so day 5 gives "-05" and the file names sort by day.
      std::snprintf(suffix, sizeof suffix, "-%02d", day);
      if (auto failure = render_day_plot(products, day, base + suffix, images)) return failure;
      if (auto failure = add_plot(base + suffix)) return failure;
    }
    if (auto failure = render_month_plot(products, base, images)) return failure;
    if (auto failure = add_plot(base)) return failure;
  }
  // The paths are handed out only after the commit succeeds; on a failure the caller's list is
  // left as it was.
  if (auto failure = files.commit()) return failure;
  written = files.paths();
  return std::nullopt;
}

}  // namespace

vx::ExitStatus run_vxtab(const std::vector<std::string>& args, std::string& out, std::string& err) {
  // Looked for anywhere in the list and before any parsing, because run_archive gets the arguments
  // whole and parse_options would refuse this one as unknown.
  if (std::find(args.begin(), args.end(), "--archive") != args.end())
    return run_archive(args, out, err);
  MonthOptions o;
  std::string why;
  if (!parse_options(args, o, why)) {
    err += "vxtab: " + why + "\n(vxtab --help gives the options)\n";
    return vx::ExitStatus::error;
  }
  if (o.month_name.empty()) {
    err += "vxtab: no month given (e.g. vxtab JUN93)\n";
    return vx::ExitStatus::error;
  }
  if (!parse_month_name(o.month_name)) {
    err += "vxtab: not a month: " + o.month_name + " (three letters and two digits, e.g. JUN93)\n";
    return vx::ExitStatus::error;
  }
  // Each default stands in only for its own kind of input: with --auto given and no --results,
  // VARNOX.DAT is still read when it is there. This is done here and not in make_month, so a
  // direct caller of make_month gets just the inputs it names.
  if (o.results.empty() && file_exists(kDefaultResults)) o.results.push_back(kDefaultResults);
  if (o.autoscaled.empty() && file_exists(kDefaultAuto)) o.autoscaled.push_back(kDefaultAuto);
  return make_month(o, out, err);
}

// Gives callers outside this file the same parsing as run_vxtab, without the default inputs or the
// check that a month was named.
bool parse_month_options(const std::vector<std::string>& args, MonthOptions& o, std::string& why) {
  return parse_options(args, o, why);
}

// Makes one month from options already parsed. Returns error for a refused value or a failed file,
// and stopped when there is nothing to read. `made` may be null; it is filled only after the
// products are written, so it keeps its old content on the other paths.
vx::ExitStatus make_month(const MonthOptions& o, std::string& out, std::string& err,
                          MonthMade* made) {
  std::string why;
  // Checked here as well as in run_vxtab, since this function can be called directly; the month
  // and year are also needed below.
  const std::optional<MonthName> month_name = parse_month_name(o.month_name);
  if (!month_name) {
    err += "vxtab: not a month: " + o.month_name + " (three letters and two digits, e.g. JUN93)\n";
    return vx::ExitStatus::error;
  }
  StationMonth month;
  month.month = month_name->month;
  month.year = month_name->year;
  month.days_in_month = vx::days_in_month(month.year, month.month);
  // Set before the inputs are read, because it decides which station's rows are taken. When it is
  // empty, the inputs may supply the number.
  month.station_number = o.station_number;

  StationInfo station;
  std::string text;
  if (o.station_file) {
    if (auto failure = vx::read_whole_file(*o.station_file, text)) {
      err += message_of(*failure);
      return vx::ExitStatus::error;
    }
    // Lines merely left out go into month.problems and are printed later with those of the other
    // inputs. A refused value ends the run at once, with only its own message.
    if (const auto refused = read_station_file(text, *o.station_file, station, month.problems)) {
      err += problem_text(*refused);
      return vx::ExitStatus::error;
    }
  }
  // Must follow the station file, as set_station_value overwrites: a file's "latitude = 50"
  // followed by --latitude 52 leaves 52.
  for (const auto& [key, value] : o.station_values)
    if (!set_station_value(station, key, value, why)) {
      err += "vxtab: --" + key + ": " + why + "\n";
      return vx::ExitStatus::error;
    }

  // Having no input at all counts as stopped, not as an error, like inputs that hold nothing of
  // the month.
  if (o.results.empty() && o.autoscaled.empty()) {
    err += "vxtab: nothing to read: no " + std::string(kDefaultResults) + " or " + kDefaultAuto +
           " here, and no --results or --auto given\n";
    return vx::ExitStatus::stopped;
  }
  for (const std::string& path : o.results)
    if (auto failure = read_results_file(path, month)) {
      err += message_of(*failure);
      return vx::ExitStatus::error;
    }
  // Files are read in the order given, all into the same month, after the results tables. The text
  // buffer is reused from one file to the next.
  for (const std::string& path : o.autoscaled) {
    if (auto failure = vx::read_whole_file(path, text)) {
      err += message_of(*failure);
      return vx::ExitStatus::error;
    }
    read_autoscaler_csv(text, path, month);
  }
  // Keeps the day file's name and extension but looks for it in the given folder: "A/X.DAT" with
  // folder "B" becomes "B/X.DAT". This has to happen before the next call opens the file.
  if (o.day_files_folder && !month.autoscaled_day_file.empty()) {
    const vx::PathParts day = vx::fnsplit(month.autoscaled_day_file);
    month.autoscaled_day_file = *o.day_files_folder + "/" + day.name + day.ext;
  }
  // Comes after all inputs are read, since it needs the day file they recorded and acts only if
  // none of them named the station.
  take_station_from_day_file(month);
  // One problem can stand for a run of lines, so the sum takes each problem's own line count and
  // not the number of problems. Lines left out of the station file are included.
  int skipped = 0;
  for (const Problem& problem : month.problems) {
    err += problem_text(problem);
    skipped += problem.lines;
  }

  // No row of the month: nothing is written, and earlier products stay.
  if (month.ionograms.empty()) {
    // The station is named only when it was asked for, because then the month may well have rows,
    // but of another station.
    const std::string whose =
        o.station_number ? " of station " + std::to_string(*o.station_number) : std::string();
    err += "vxtab: nothing to read: no ionogram" + whose + " of " +
           month_title(month.month, month.year) + " in " + input_names(o) +
           "; no product is written\n";
    return vx::ExitStatus::stopped;
  }

  // Derived once, after all inputs are in; the products and the summary's scaling mix both use
  // this table, so their hourly values agree.
  const HourlyTable table = hourly_table(month);
  const MonthProducts products{month, table, station};
  std::vector<std::string> written;
  if (auto failure = write_products(o, products, written)) {
    err += message_of(*failure);
    return vx::ExitStatus::error;
  }
  if (o.verbose)
    for (const std::string& path : written) out += "wrote " + path + "\n";
  // Callers that do not want the list of files, such as run_vxtab, leave this pointer null.
  if (made) {
    made->written = written;
    made->ionograms = month.ionograms.size();
  }
  const ScalingMix mix = scaling_mix(table);
  // Adds a slash only if one is missing, so "out" and "out/" both show as "out/". This is for the
  // summary line alone; write_products builds its own paths.
  const std::string folder = o.out_dir.ends_with('/') ? o.out_dir : o.out_dir + "/";
  // Uses the month's number, which may have come from the inputs and not from an option. Without a
  // number the name is left out too.
  const std::string of_station = month.station_number
                                     ? " of station " + std::to_string(*month.station_number) +
                                           " (" + station_name(station, month) + ")"
                                     : std::string();
  out += o.month_name + ": " + std::to_string(written.size()) + " products in " + folder + "; " +
         counted(month.ionograms.size(), "ionogram") + of_station + "; hourly values " +
         std::to_string(mix.operator_values) + " by the operator, " +
         std::to_string(mix.autoscaler_values) + " by the autoscaler (" + mix.scaling_type + ", " +
         mix.editing + "); " + counted(static_cast<std::size_t>(skipped), "line") + " skipped\n";
  // A note only: the products are already written and the status stays success.
  if (!station.code) err += "vxtab: station code unknown (give --code or a station file)\n";
  return vx::ExitStatus::success;
}

int vxtab_main(int argc, char** argv) {
  // The program's own name is dropped, so the parser sees only the arguments.
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  const vx::ExitStatus status = run_vxtab(args, out, err);
  // Standard output is written and flushed before the messages, so the two keep this order when
  // both go to one terminal. Passing the sizes writes the strings whole, without a format or a
  // terminating zero.
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  std::fflush(stderr);
  return vx::exit_code(status);
}

}  // namespace vxtab
