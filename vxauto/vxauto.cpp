#include "vxauto.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "atomic_file.h"
#include "cli.h"
#include "exit_status.h"
#include "file.h"
#include "filenames.h"
#include "names.h"
#include "os.h"
#include "profiles.h"
#include "stations.h"
#include "text.h"

namespace vxauto {

namespace {

namespace as = vx::autoscale;

const char* const kUsage =
    "usage: vxauto NAME [--csv FILE] [--profiles FILE]\n"
    "\n"
    "Proposes the standard parameters of every ionogram of a day file, or of\n"
    "every day of a month, by autoscaling, and writes them as a CSV.\n"
    "\n"
    "  NAME        a day file (JUN93.05), or a month (JUN93): every day file\n"
    "              JUN93.01 to JUN93.31 that is present, in the current folder\n"
    "              or the folder named with it\n"
    "  --csv FILE  the CSV to write (default vxauto.csv); it is replaced whole\n"
    "              only once complete\n"
    "  --profiles FILE  also the true-height profile fitted to each ionogram's\n"
    "              ordinary trace, as a CSV with the header line\n"
    "                file,inum,day,hour,minute,height_km,fN_MHz,fN_low,fN_high\n"
    "              a row every 2 km from the profile's base to 50 km above its\n"
    "              F2 peak: the plasma frequency and its 95 % band (written\n"
    "              whole, as the CSV)\n"
    "  --help      this text;  --version  the suite's version\n"
    "\n"
    "The CSV has the header line\n"
    "  file,inum,day,hour,minute,param,value,ql,dl,conf\n"
    "and one row per ionogram and parameter; param is foE, foF1, foF2, fmin,\n"
    "foEs, hE (h'E of the normal E layer), hF, M3000, hEs (h'Es), or one of\n"
    "the fitted profile's hmF2, ymF2 and hmE, each followed by its 95 % band\n"
    "as NAMElo and NAMEhi (hmF2lo, hmF2hi, ...); value is in MHz, km or the\n"
    "factor, empty when none was scaled; ql is the URSI qualifying letter (U, D, E) and dl the\n"
    "descriptive letter (A B F G L R S E D), each empty when there is none;\n"
    "conf is the confidence, 0 to 1.\n"
    "\n"
    "Days are scaled on all cores; a month shows its progress on a terminal.\n"
    "Day files are only read. A damaged day is scaled as far as it can be read\n"
    "and the damage is reported with the day and the ionogram number.\n"
    "\n"
    "Exit status: 0 done, 1 nothing to read, 2 the CSV could not be written.\n";

std::string number_text(as::Parameter p, double x) {
  if (as::is_height(p)) return vx::format("%.1f", x);
  if (p == as::Parameter::M3000) return vx::format("%.2f", x);
  return vx::format("%.3f", x);
}

std::string value_text(as::Parameter p, const std::optional<double>& v) {
  return v ? number_text(p, *v) : std::string();
}

std::string letter_text(char c) {
  return c == '\0' ? std::string() : std::string(1, c);
}

struct Options {
  std::string name;
  std::string csv = "vxauto.csv";
  std::string profiles;  // empty: none
};

// Empty on success, else the message.
// (--help and --version are the suite's standard options, taken before this.)
std::string parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--csv") {
      if (i + 1 >= argc) return "--csv needs a file name";
      o.csv = argv[++i];
      if (o.csv.empty()) return "--csv needs a file name";
    } else if (a == "--profiles") {
      if (i + 1 >= argc) return "--profiles needs a file name";
      o.profiles = argv[++i];
      if (o.profiles.empty()) return "--profiles needs a file name";
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else if (o.name.empty()) {
      o.name = a;
    } else {
      return "more than one NAME: " + a;
    }
  }
  if (o.name.empty()) return "no NAME given";
  return "";
}

// The days to read: the file itself, or days 01..31 of a month (a name whose
// extension, dot included, is shorter than three characters).
std::vector<std::string> day_names(const std::string& name, bool& month) {
  const vx::PathParts parts = vx::fnsplit(name);
  month = parts.ext.size() < 3;
  if (!month) return {name};
  std::vector<std::string> names;
  for (int d = 1; d <= 31; ++d)
    names.push_back(vx::fnmerge(parts.drive, parts.dir, parts.name, vx::day_extension(d)));
  return names;
}

bool exists(const std::string& name) {
  return vx::access(name, 0) == 0;
}

std::string base_name(const std::string& path) {
  const vx::PathParts p = vx::fnsplit(path);
  return p.name + p.ext;
}

// Writes the text to `path` through a temporary name beside it, renamed over it
// only once whole.
bool write_whole(const std::string& path, const std::string& text, vx::FileError& error) {
  const std::string temp = path + ".part";
  vx::File f = vx::File::create(temp);
  if (!f.is_open()) {
    error = {vx::FileAction::create, path, f.error()};
    return false;
  }
  if (!f.write_all(text.data(), text.size())) {
    error = {vx::FileAction::write, path, f.error()};
    f.close();
    std::remove(temp.c_str());
    return false;
  }
  if (!f.close()) {
    error = {vx::FileAction::close, path, f.error()};
    std::remove(temp.c_str());
    return false;
  }
  if (vx::os::ops().rename(temp.c_str(), path.c_str()) != 0) {
    error = {vx::FileAction::write, path, errno};
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

double station_gyro(int fsite) {
  const vx::Site s = vx::getsite(fsite, vx::SiteVariant::varnox);
  const auto row = static_cast<std::size_t>(std::clamp(s.row, 0, 7));
  return vx::kGyrofrequency120km[row];
}

std::vector<as::Scaling> scale_day(const Day& day) {
  const as::Station station{station_gyro(day.site)};
  std::vector<as::Scaling> out;
  out.reserve(day.ionograms.size());
  for (const DayIonogram& ion : day.ionograms) out.push_back(as::autoscale(ion.grid, station));
  as::check_against_neighbours(out);
  return out;
}

std::string day_rows(const std::string& file, const std::vector<DayIonogram>& ionograms,
                     const std::vector<as::Scaling>& scalings) {
  std::string text;
  for (std::size_t i = 0; i < ionograms.size() && i < scalings.size(); ++i) {
    const DayIonogram& ion = ionograms[i];
    for (as::Parameter p : as::kAllParameters) {
      const as::Value& v = scalings[i][p];
      const std::string name(as::parameter_name(p));
      const std::string ql = letter_text(as::qualifier_letter(v.ql));
      const std::string dl = letter_text(as::descriptor_letter(v.dl));
      auto row = [&](const std::string& param, const std::optional<double>& x) {
        text += vx::format("%s,%d,%d,%d,%d,%s,%s,%s,%s,%.2f\n", file.c_str(), ion.inum, ion.day,
                           ion.hour, ion.minute, param.c_str(), value_text(p, x).c_str(),
                           ql.c_str(), dl.c_str(), v.confidence);
      };
      row(name, v.value);
      // A profile parameter's 95 % band, as two params of its own.
      if (as::has_band(p)) {
        row(name + "lo", v.low);
        row(name + "hi", v.high);
      }
    }
  }
  return text;
}

}  // namespace vxauto

int vxauto_main(int argc, char** argv) {
  using vx::ExitStatus;
  using namespace vxauto;
  Options o;
  const vx::ProgramUsage usage{.name = "vxauto", .text = kUsage, .own_long_options = true};
  if (auto status = vx::take_standard_options(argc, argv, usage)) return vx::exit_code(*status);
  const std::string bad = parse(argc, argv, o);
  if (!bad.empty()) {
    std::fprintf(stderr, "vxauto: %s\n%s", bad.c_str(), kUsage);
    return vx::exit_code(ExitStatus::error);
  }

  bool month = false;
  std::vector<std::string> names = day_names(o.name, month);
  std::vector<std::string> present;
  for (const std::string& n : names)
    if (exists(n)) present.push_back(n);
  if (!month && present.empty()) {
    std::fprintf(stderr, "vxauto: cannot open %s: %s\n", o.name.c_str(), std::strerror(ENOENT));
    return vx::exit_code(ExitStatus::stopped);
  }

  // Days on all cores; each day's rows kept in its place, so the CSV is in day
  // order whatever finishes first.
  struct Result {
    Day day;
    std::string rows;
    std::string profile_rows;
  };
  std::vector<Result> results(present.size());
  std::atomic<std::size_t> next{0}, done{0};
  std::mutex progress;
  const bool show_progress = month && ::isatty(2) == 1;
  auto work = [&] {
    for (;;) {
      const std::size_t i = next++;
      if (i >= present.size()) return;
      Result& r = results[i];
      r.day = read_day(present[i]);
      const std::vector<as::Scaling> scalings = scale_day(r.day);
      r.rows = day_rows(base_name(present[i]), r.day.ionograms, scalings);
      if (!o.profiles.empty())
        r.profile_rows = profile_rows(base_name(present[i]), r.day.ionograms, scalings);
      r.day.ionograms.clear();
      r.day.ionograms.shrink_to_fit();
      const std::size_t n = ++done;
      if (show_progress) {
        std::lock_guard<std::mutex> lock(progress);
        std::fprintf(stderr, "\rvxauto: %zu of %zu days scaled", n, present.size());
        std::fflush(stderr);
      }
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min<std::size_t>(cores, std::max<std::size_t>(1, present.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  if (show_progress) std::fputc('\n', stderr);

  std::string csv = kCsvHeader;
  std::string profiles = kProfilesHeader;
  bool any = false;
  for (const Result& r : results) {
    const Day& d = r.day;
    const int day_number = vx::getday(d.name);
    switch (d.status) {
      case DayStatus::unreadable:
        std::fprintf(stderr, "vxauto: %s %s: %s\n",
                     ("cannot " + std::string(vx::action_name(d.error.action))).c_str(),
                     d.error.name.c_str(), d.error.reason());
        break;
      case DayStatus::empty:
        std::fprintf(stderr, "vxauto: %s is empty\n", d.name.c_str());
        break;
      case DayStatus::damaged:
        std::fprintf(stderr, "vxauto: %s (day %d) is damaged at ionogram %d: %s\n", d.name.c_str(),
                     day_number, d.damaged_at, d.damage.c_str());
        break;
      case DayStatus::read:
        break;
    }
    if (!r.rows.empty()) any = true;
    csv += r.rows;
    profiles += r.profile_rows;
  }
  if (!any) {
    std::fprintf(stderr, "vxauto: no ionogram to read in %s\n", o.name.c_str());
    return vx::exit_code(ExitStatus::stopped);
  }
  vx::FileError error;
  if (!write_whole(o.csv, csv, error)) {
    std::fprintf(stderr, "vxauto: %s %s: %s\n",
                 ("cannot " + std::string(vx::action_name(error.action))).c_str(),
                 error.name.c_str(), error.reason());
    return vx::exit_code(ExitStatus::error);
  }
  if (!o.profiles.empty()) {
    if (const std::optional<vx::FileError> failed =
            vx::write_file_atomically(o.profiles, profiles)) {
      std::fprintf(stderr, "vxauto: %s\n", failed->message().c_str());
      return vx::exit_code(ExitStatus::error);
    }
  }
  return vx::exit_code(ExitStatus::success);
}
