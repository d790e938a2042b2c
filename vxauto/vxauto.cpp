#include "vxauto.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "atomic_file.h"
#include "autoscale_csv.h"
#include "dayfile.h"
#include "exit_status.h"
#include "filenames.h"
#include "header_search.h"
#include "names.h"
#include "profiles.h"
#include "stations.h"
#include "text.h"

namespace vxauto {

namespace as = vx::autoscale;

const vx::ProgramUsage kUsage{
    .name = "vxauto",
    .text =
        "usage: vxauto NAME [--csv FILE] [--profiles FILE]\n"
        "\n"
        "Proposes the standard parameters of every ionogram of a day file, or of\n"
        "every day of a month, by autoscaling, and writes them as a CSV.\n"
        "\n"
        "  NAME        a day file (JUN93.05), or a month (JUN93): every day file\n"
        "              JUN93.01 to JUN93.31 that is present, in the current folder\n"
        "              or the folder named with it\n"
        "  --csv FILE  the CSV to write (default vxauto.csv); it is replaced whole\n"
        "              only once complete, and only when it is a CSV vxauto wrote:\n"
        "              a day file read, a folder or any other file is refused\n"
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
        "factor, empty when none was scaled; ql is the URSI qualifying letter (U, D, E) and dl "
        "the\n"
        "descriptive letter (A B F G L R S E D), each empty when there is none;\n"
        "conf is the confidence, 0 to 1.\n"
        "\n"
        "Days are scaled on all cores; a month shows its progress on a terminal.\n"
        "Day files are only read. A day is read as vxmend reads it: past damage\n"
        "(lost, inserted or garbled bytes) its ionogram headers are searched for,\n"
        "so every ionogram that 'vxmend NAME -1' recovers is scaled; the damage is\n"
        "reported with the ionogram where it begins.\n"
        "\n"
        "Exit status: 0 done, 1 nothing to read, 2 an argument or the CSV's name\n"
        "was refused, a day file could not be opened or read (the CSV then holds\n"
        "the other days), or the CSV could not be written.\n",
    .own_options = kOwnOptions,
};

namespace {

struct Options {
  std::string name;
  std::string csv = "vxauto.csv";
  std::string profiles;  // empty: none
};

// Empty on success, else what was wrong.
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

// One line on standard error.
void say(const std::string& text) {
  std::fprintf(stderr, "vxauto: %s\n", text.c_str());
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

// Why the ionograms of a damaged day stop following one another.
std::string damage_cause(const Day& d) {
  const int k = d.damaged_at;
  switch (d.damage) {
    case DamageKind::out_of_place:
      return k > 1 ? "its header is not where ionogram " + std::to_string(k - 1) + " ends"
                   : "its header is not behind the file header";
    case DamageKind::refused:
      return "its header is not an ionogram header of this day";
    case DamageKind::data_cut:
      return "the file ends inside its echo data";
    case DamageKind::not_an_ionogram:
      return "the bytes where it should begin, to the end of the file, are no ionogram";
    case DamageKind::file_ends:
      return "the file ends before it, of the " + std::to_string(d.counted) + " its header counts";
    case DamageKind::none:
      break;
  }
  return "";
}

std::string count_of(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " ionogram" : " ionograms");
}

// One day's work: its rows, and what standard error says about it.
struct DaySlot {
  std::string rows;
  std::string profile_rows;
  std::vector<std::string> report;
  bool unreadable = false;  // the system refused to open or read the day
  bool done = false;
};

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
  for (const DayIonogram& ion : day.ionograms)
    out.push_back(as::autoscale(grid_of(ion, day.offset_code), station));
  as::check_against_neighbours(out);
  return out;
}

std::string day_rows(const std::string& file, const std::vector<DayIonogram>& ionograms,
                     const std::vector<as::Scaling>& scalings) {
  std::string text;
  vx::AutoscaleRow row;
  row.file = file;
  for (std::size_t i = 0; i < ionograms.size() && i < scalings.size(); ++i) {
    const DayIonogram& ion = ionograms[i];
    row.inum = ion.inum;
    row.day = ion.day;
    row.hour = ion.hour;
    row.minute = ion.minute;
    for (as::Parameter p : as::kAllParameters) {
      const as::Value& v = scalings[i][p];
      row.param = std::string(as::parameter_name(p));
      row.value = v.value;
      row.ql = as::qualifier_letter(v.ql);
      row.dl = as::descriptor_letter(v.dl);
      row.conf = v.confidence;
      vx::append_autoscale_row(text, row);
      // A profile parameter's 95 % band, as two params of its own.
      if (as::has_band(p)) {
        const std::string name = row.param;
        row.param = name + "lo";
        row.value = v.low;
        vx::append_autoscale_row(text, row);
        row.param = name + "hi";
        row.value = v.high;
        vx::append_autoscale_row(text, row);
      }
    }
  }
  return text;
}

std::vector<std::string> day_report(const Day& d) {
  std::vector<std::string> lines;
  const std::string& name = d.name;
  const std::string repair = " Try: vxmend " + name + " -1";
  switch (d.status) {
    case DayStatus::unreadable:
      lines.push_back(d.error ? d.error->message() : "cannot read " + name);
      break;
    case DayStatus::no_bytes:
      lines.push_back(name + " is empty: it has no bytes, not even a file header");
      return lines;
    case DayStatus::too_short:
      lines.push_back(name + " is too short for its file header: " + std::to_string(d.bytes) +
                      " bytes of " + std::to_string(vx::kRecordSize));
      return lines;
    case DayStatus::empty:
      lines.push_back(name + " is empty");
      return lines;
    case DayStatus::read:
      break;
  }
  if (d.misdated)
    lines.push_back(name + ": its file header is dated " + std::to_string(d.header_day) + "/" +
                    std::to_string(d.header_month) + "/" + std::to_string(d.header_year) +
                    ", not as its name; every ionogram was searched for as vxmend searches." +
                    repair);
  if (d.damage != DamageKind::none) {
    const std::size_t n = d.ionograms.size();
    const std::string scaled =
        n == 0   ? std::string("no ionogram header was found in it")
        : n == 1 ? std::string("the 1 ionogram found as vxmend finds it was scaled")
                 : "the " + count_of(n) + " found as vxmend finds them were scaled";
    lines.push_back(name + ": ionogram " + std::to_string(d.damaged_at) + " is damaged (" +
                    damage_cause(d) + "); " + scaled + "." + repair);
  } else if (d.status == DayStatus::read && d.counted != static_cast<int>(d.ionograms.size())) {
    lines.push_back(name + ": its file header counts " + count_of(std::max(d.counted, 0)) + ", " +
                    std::to_string(d.ionograms.size()) + " follow it and were scaled." + repair);
  }
  return lines;
}

}  // namespace vxauto

int vxauto_main(int argc, char** argv) {
  using vx::ExitStatus;
  using namespace vxauto;
  Options o;
  const std::string bad = parse(argc, argv, o);
  if (!bad.empty()) {
    say(bad);
    std::fputs("Try 'vxauto --help'.\n", stderr);
    return vx::exit_code(ExitStatus::error);
  }

  bool month = false;
  const std::vector<std::string> names = day_names(o.name, month);
  std::vector<std::string> present;
  for (const std::string& n : names)
    if (exists(n)) present.push_back(n);
  if (!month && present.empty()) {
    say(vx::FileError{vx::FileAction::open, o.name, ENOENT}.message());
    return vx::exit_code(ExitStatus::stopped);
  }
  if (present.empty()) {
    say("no ionogram to read in " + o.name);
    return vx::exit_code(ExitStatus::stopped);
  }
  for (const std::string* target : {&o.csv, &o.profiles}) {
    if (target->empty()) continue;
    if (const std::optional<std::string> why = target_refusal(*target, present)) {
      say("cannot write " + *target + ": " + *why);
      return vx::exit_code(ExitStatus::error);
    }
  }
  // The CSV goes into a temporary file of its own beside the target, which
  // takes the target's name only once whole.
  vx::AtomicFile csv(o.csv);
  if (!csv.write(vx::autoscale_csv_header_line())) {
    say(csv.failed()->message());
    return vx::exit_code(ExitStatus::error);
  }

  // Days on all cores. Each day's rows go into its slot, and the slots are
  // written in day order as they are done, whatever finishes first.
  std::vector<DaySlot> slots(present.size());
  std::mutex lock;
  std::condition_variable slot_done;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::size_t finished = 0;
  const bool show_progress = month && ::isatty(2) == 1;
  auto work = [&] {
    for (;;) {
      const std::size_t i = next++;
      if (i >= present.size() || stop) return;
      const Day day = read_day(present[i]);
      const std::vector<as::Scaling> scalings = scale_day(day);
      std::string rows = day_rows(base_name(present[i]), day.ionograms, scalings);
      std::string profiles;
      if (!o.profiles.empty())
        profiles = profile_rows(base_name(present[i]), day.ionograms, scalings);
      std::vector<std::string> report = day_report(day);
      std::lock_guard<std::mutex> held(lock);
      slots[i].rows = std::move(rows);
      slots[i].profile_rows = std::move(profiles);
      slots[i].report = std::move(report);
      slots[i].unreadable = day.status == DayStatus::unreadable;
      slots[i].done = true;
      ++finished;
      if (show_progress) {
        std::fprintf(stderr, "\rvxauto: %zu of %zu days scaled", finished, present.size());
        std::fflush(stderr);
      }
      slot_done.notify_all();
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(cores, present.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);

  bool any = false;
  std::string profiles = kProfilesHeader;
  for (DaySlot& slot : slots) {
    std::string rows;
    {
      std::unique_lock<std::mutex> held(lock);
      slot_done.wait(held, [&] { return slot.done; });
      rows = std::move(slot.rows);
      slot.rows.clear();
      slot.rows.shrink_to_fit();
      profiles += slot.profile_rows;
      slot.profile_rows.clear();
      slot.profile_rows.shrink_to_fit();
    }
    if (rows.empty()) continue;
    any = true;
    if (!csv.write(rows)) {
      stop = true;
      break;
    }
  }
  for (std::thread& t : threads) t.join();
  if (show_progress) std::fputc('\n', stderr);

  bool unreadable = false;
  for (const DaySlot& slot : slots) {
    for (const std::string& line : slot.report) say(line);
    unreadable = unreadable || slot.unreadable;
  }
  if (csv.failed() || (any && !csv.commit())) {
    say(csv.failed()->message());
    return vx::exit_code(ExitStatus::error);
  }
  if (!any) {
    say("no ionogram to read in " + o.name);
    return vx::exit_code(unreadable ? ExitStatus::error : ExitStatus::stopped);
  }
  if (!o.profiles.empty()) {
    if (const std::optional<vx::FileError> failed =
            vx::write_file_atomically(o.profiles, profiles)) {
      say(failed->message());
      return vx::exit_code(ExitStatus::error);
    }
  }
  // The CSV holds what could be read; a day the system would not give whole is
  // a failure all the same, named above.
  return vx::exit_code(unreadable ? ExitStatus::error : ExitStatus::success);
}
