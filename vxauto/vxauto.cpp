/*
 * Scales one day file, or the days of a month in parallel, into one CSV, with a profile CSV and
 * exchange records on request; an archive run goes whole to run_archive. Arguments and output
 * names are checked before a day is read. Each worker then takes the next day, scales it and
 * leaves the text in that day's slot, while the main thread empties the slots in day order into a
 * temporary CSV. One mutex guards the slots and the progress count. Messages about the days wait
 * until the workers are joined, and the CSV is committed after them.
 */
#include "vxauto.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "archive.h"
#include "archive_tree.h"
#include "atomic_file.h"
#include "autoscale_csv.h"
#include "dayfile.h"
#include "exchange_records.h"
#include "exit_status.h"
#include "file.h"
#include "filenames.h"
#include "header_search.h"
#include "names.h"
#include "profiles.h"
#include "stations.h"
#include "text.h"

namespace vxauto {

namespace as = vx::autoscale;

// The text repeats values the code holds elsewhere: the default name vxauto.csv (Options), the
// profile header line, the 2 km step and the 50 km above the peak (profiles.h). A change to one of
// those needs the same change here.
const vx::ProgramUsage kUsage{
    .name = "vxauto",
    .text =
        "usage: vxauto NAME [--csv FILE] [--profiles FILE] [--sao DIR [--results FILE]\n"
        "              [--meridian DEG]]\n"
        "       vxauto --archive ROOT --out DIR [--sao [--meridian DEG]] [--jobs N]\n"
        "              [--force] [--list-jobs | --month FOLDER/MMMYY | --job N]\n"
        "\n"
        "Proposes the standard parameters of every ionogram of a day file, of\n"
        "every day of a month or of every day file of an archive, by autoscaling,\n"
        "and writes them as a CSV.\n"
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
        "  --sao DIR   also write, for each day, its records for the data centres\n"
        "              into DIR: MONTH-DD.SAO (SAO 4.3) and MONTH-DD.XML (SAO.XML 5),\n"
        "              one record per ionogram with its values, URSI letters and\n"
        "              traces, each file whole or not at all\n"
        "  --results FILE  the operator's results table: in those records an\n"
        "              ionogram the operator saved a row for is the operator's: a\n"
        "              layer the row does not carry has no value (the autoscaler's\n"
        "              h'Es goes with the operator's foEs; foF1, the traces and the\n"
        "              profile stay the autoscaler's); rows of the day files'\n"
        "              station and month; the last row of an ionogram wins;\n"
        "              default VARNOX.DAT beside the day files, when there\n"
        "  --meridian DEG  the meridian (whole degrees east) whose time the recorder's\n"
        "              clock keeps; the records give Universal Time (default 0: the\n"
        "              clock keeps UT)\n"
        "  --help      this text;  --version  the suite's version\n"
        "\n"
        "vxauto writes the SAO records, not vxtab: a record is of one ionogram and\n"
        "carries its traces and profile, which only the run that scales the\n"
        "ionogram holds. Each record says whose each value is (SAO: the edit flags;\n"
        "SAO.XML: the confidence score, 999 for the operator's value).\n"
        "\n"
        "Whole archives:\n"
        "  --archive ROOT  every day file MMMYY.DD (letters in any case) under ROOT\n"
        "              and the folders in it, month by month: for the month JUN93\n"
        "              of ROOT/1993, DIR/1993/JUN93.csv, as 'vxauto JUN93' in\n"
        "              ROOT/1993 writes it, and with --sao the SAO and XML of each\n"
        "              day beside it (the operator's values from VARNOX.DAT of the\n"
        "              day files' folder). ROOT is only read.\n"
        "  --out DIR   where the outputs go, mirroring ROOT's folders; not ROOT\n"
        "              nor a folder inside it\n"
        "  --jobs N    the number of workers (default: one per core); the outputs\n"
        "              are the same for any number\n"
        "  --force     make every month again; without it a month is skipped when\n"
        "              its manifest MMMYY.vxauto.manifest (written after all its\n"
        "              outputs) says this version made them with these options\n"
        "              from the day files as they are now, and they are as written\n"
        "  --list-jobs print the month jobs, FOLDER/MMMYY, one a line\n"
        "  --month FOLDER/MMMYY  make this month job alone;  --job N  the Nth of\n"
        "              --list-jobs: one job of a batch runner, the same files as\n"
        "              the whole run makes\n"
        "A run stopped in any way and started again makes what it had not finished;\n"
        "it removes the temporary files a stopped run left for the products it\n"
        "makes. On a terminal a line shows the months done, ionograms per second\n"
        "and the time left; at the end a line sums up the months and ionograms.\n"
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
        "the other days), or an output could not be written (an archive: a month\n"
        "failed; it is made again by the next run).\n",
    .own_options = kOwnOptions,
};

namespace {

// What parse fills in. An empty name or profiles means the option was not given; csv is never
// empty, so csv_given tells a name the user chose from the default. archive_options is read only
// when archive is set.
struct Options {
  std::string name;
  std::string csv = "vxauto.csv";
  bool csv_given = false;
  std::optional<std::string> sao_dir;
  std::optional<std::string> results;
  std::optional<int> meridian;
  bool archive = false;
  ArchiveOptions archive_options;
  std::string profiles;  // empty: none
};

// A meridian in whole degrees east, -360 to 360.
std::optional<int> meridian_of(const std::string& text) {
  // The sign is taken off first and put back at the end, and zero is matched by its text because
  // the number reader is for positive numbers. So "-75" drops its sign, reads 75 and gives -75,
  // while "361" gives no value.
  const bool negative = !text.empty() && text[0] == '-';
  const std::optional<long> n = text == "0" || text == "-0"
                                    ? std::optional<long>(0)
                                    : vx::positive_number(text.substr(negative));
  if (!n || *n > 360) return std::nullopt;
  return static_cast<int>(negative ? -*n : *n);
}

// Empty on success, else what was wrong.
// (--help and --version are the suite's standard options, taken before this.)
std::string parse(int argc, char** argv, Options& o) {
  // Whether this is an archive run has to be known before the real pass: --sao takes a folder in a
  // day or month run and nothing in an archive run, and --archive may stand after it.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--archive") o.archive = true;
  ArchiveOptions& a = o.archive_options;
  bool archive_only = false, listed_or_one = false;
  // Kept so that an archive option given without --archive can be named in the message once all
  // arguments are seen; "vxauto JUN93 --force" is refused as "--force is for --archive".
  std::string archive_option;  // the first option that only an archive run takes
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as this option's value and moves i past it, so the loop does not
    // read it again as an option or a NAME. A missing or empty value gives the message and leaves
    // the target alone. A leading minus is accepted, which --meridian -75 depends on.
    auto value = [&](const char* what, std::string& into) {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) return arg + " needs " + what;
      into = argv[++i];
      return std::string();
    };
    std::string v, bad;
    if (arg == "--csv") {
      bad = value("a file name", o.csv);
      o.csv_given = true;
    } else if (arg == "--profiles") {
      bad = value("a file name", o.profiles);
    } else if (arg == "--sao" && !o.archive) {
      bad = value("a folder", v);
      o.sao_dir = v;
    } else if (arg == "--results") {
      bad = value("a file name", v);
      o.results = v;
    } else if (arg == "--meridian") {
      bad = value("a meridian in degrees east", v);
      o.meridian = meridian_of(v);
      // The test of bad comes first so that a missing value keeps its own message and is not
      // reported as a bad number; --jobs and --job do the same.
      if (bad.empty() && !o.meridian)
        bad = "--meridian needs a meridian in whole degrees east, -360 to 360: " + v;
      // The value goes into both option sets, since a day or month run reads o.meridian and an
      // archive run reads its own copy. The optional in o also remembers that the option was
      // given, which the checks after the loop need even for a meridian of 0.
      if (o.meridian) a.meridian = *o.meridian;
    } else if (arg == "--archive") {
      bad = value("a folder", a.root);
    } else if (arg == "--out") {
      bad = value("a folder", a.out);
      archive_only = true;
    } else if (arg == "--sao") {
      // Reached only in an archive run, where the records go beside each month's CSV and no folder
      // is named. It does not count as an archive-only option, because the other form of --sao
      // exists too.
      a.sao = true;
    } else if (arg == "--jobs") {
      bad = value("a number", v);
      std::optional<long> n = vx::positive_number(v);
      if (bad.empty() && !n) bad = "--jobs needs a number of 1 or more: " + v;
      if (n) a.workers = static_cast<unsigned>(*n);
      archive_only = true;
    } else if (arg == "--force") {
      a.force = true;
      archive_only = true;
    } else if (arg == "--list-jobs") {
      // The three job options share one flag, so any second one is refused, including a repeat
      // such as --job 3 --job 4.
      if (listed_or_one) return "--list-jobs, --month and --job are one of them at a time";
      a.list_jobs = listed_or_one = archive_only = true;
    } else if (arg == "--job") {
      if (listed_or_one) return "--list-jobs, --month and --job are one of them at a time";
      bad = value("a number", v);
      a.job_number = vx::positive_number(v);
      if (bad.empty() && !a.job_number) bad = "--job needs a number of 1 or more: " + v;
      listed_or_one = archive_only = true;
    } else if (arg == "--month") {
      if (listed_or_one) return "--list-jobs, --month and --job are one of them at a time";
      bad = value("a month job (FOLDER/MMMYY)", v);
      a.month = v;
      listed_or_one = archive_only = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to be an option and falls through to be taken as the NAME.
      return "unknown option " + arg;
    } else if (o.name.empty()) {
      o.name = arg;
    } else {
      return "more than one NAME: " + arg;
    }
    // Fields may already hold an empty or unusable value here. That does no harm because the
    // caller stops on any message and never looks at the options.
    if (!bad.empty()) return bad;
    if (archive_only && archive_option.empty()) archive_option = arg;
    archive_only = false;
  }
  // Rules between options are checked only after the whole line is read, so the order in which
  // they were given does not matter.
  if (o.archive) {
    if (!o.name.empty()) return "--archive takes no NAME: " + o.name;
    if (o.csv_given) return "--csv is for a day or a month; an archive's CSVs go into --out";
    if (!o.profiles.empty()) return "--profiles is for a day or a month";
    if (o.results)
      return "--results is for a day or a month; an archive takes each folder's VARNOX.DAT";
    // Listing the jobs writes no outputs, so it alone can do without --out.
    if (a.out.empty() && !a.list_jobs) return "--archive needs --out DIR";
    if (o.meridian && !a.sao) return "--meridian is for the SAO records: give --sao";
    return "";
  }
  if (!archive_option.empty()) return archive_option + " is for --archive";
  if (o.results && !o.sao_dir) return "--results is read for the SAO records: give --sao DIR";
  if (o.meridian && !o.sao_dir) return "--meridian is for the SAO records: give --sao DIR";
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
  // The dot counts: ".05" has three characters and names a day, while JUN93 has an empty extension
  // and stands for the month. A month name gives all 31 candidates, also for shorter months; the
  // caller drops those that are not there.
  month = parts.ext.size() < 3;
  if (!month) return {name};
  std::vector<std::string> names;
  for (int d = 1; d <= 31; ++d)
    names.push_back(vx::fnmerge(parts.drive, parts.dir, parts.name, vx::day_extension(d)));
  return names;
}

bool exists(const std::string& name) {
  // Mode 0 asks only whether the name exists, not whether it can be read. A day that is present
  // but refused therefore still reaches read_day and is reported, not silently passed over.
  return vx::access(name, 0) == 0;
}

// Why the ionograms of a damaged day stop following one another.
std::string damage_cause(const Day& d) {
  // Ionograms are numbered from 1 here. The first follows the file header and has no predecessor
  // to name, hence the two wordings: damage at 5 speaks of where ionogram 4 ends, damage at 1 of
  // the file header.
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
  // A worker fills the slot under the lock, once, and sets done along with the rest; the main
  // thread then takes the rows out. The report and the failure flag stay until all workers are
  // joined.
  std::string rows;
  std::string profile_rows;
  std::vector<std::string> report;
  // Also set when the day's exchange records could not be written, so that either failure reaches
  // the exit status.
  bool unreadable = false;  // the system refused to open or read the day
  bool done = false;
};

// The month (JUN93) and day of a day's exchange records: those of its name,
// or of its file header for a name that gives no date (JUN93.05.bak).
std::pair<std::string, int> record_month_and_day(const Day& day) {
  // Three sources are tried in order: the full name as a day file name, then the month from the
  // stem with the day from getday, and last the file header. The result names the SAO and XML
  // files and selects the month of the operator's rows.
  const vx::PathParts parts = vx::fnsplit(day.name);
  if (std::optional<vx::DayFileName> d = vx::day_file_name(parts.name + parts.ext))
    return {d->month, d->day};
  if (std::optional<std::string> m = vx::month_name(parts.name))
    if (const int d = vx::getday(day.name); d >= 1 && d <= 31) return {*m, d};
  std::string month = "???";
  if (day.header_month >= 1 && day.header_month <= 12)
    month = vx::kMonthAbbreviations[static_cast<std::size_t>(day.header_month - 1)];
  for (char& c : month) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The remainder is taken twice so that a negative year still gives two digits: -7 leaves -7,
  // then 93, where a single remainder would produce characters below '0'.
  const int yy = ((day.header_year % 100) + 100) % 100;
  month += static_cast<char>('0' + yy / 10);
  month += static_cast<char>('0' + yy % 10);
  return {month, std::clamp(day.header_day, 1, 31)};
}

// The results table the SAO records take the operator's values from: the one
// given, else VARNOX.DAT beside the day files when there.
std::optional<std::string> results_table_of(const Options& o) {
  // A table named by the user is returned without looking for it, so that a wrong name shows up as
  // a read error. Only the default may be absent, and then there are no operator's values.
  if (o.results) return o.results;
  const vx::PathParts parts = vx::fnsplit(o.name);
  const std::string here = vx::fnmerge(parts.drive, parts.dir, "VARNOX", ".DAT");
  if (exists(here)) return vx::resolve_name(here);
  return std::nullopt;
}

}  // namespace

double station_gyro(int fsite) {
  const vx::Site s = vx::getsite(fsite, vx::SiteVariant::varnox);
  // The clamp keeps the table index within 0 to 7 whatever row the site lookup gives.
  const auto row = static_cast<std::size_t>(std::clamp(s.row, 0, 7));
  return vx::kGyrofrequency120km[row];
}

// Ionograms are first scaled one by one, then compared within the day, so the second step needs
// the complete list in time with the ionograms. Scaling i belongs to ionogram i; day_rows,
// profile_rows and the exchange records rely on that pairing.
std::vector<as::Scaling> scale_day(const Day& day) {
  const as::Station station{station_gyro(day.site)};
  std::vector<as::Scaling> out;
  out.reserve(day.ionograms.size());
  for (const DayIonogram& ion : day.ionograms)
    out.push_back(as::autoscale(grid_of(ion, day.offset_code), station));
  as::check_against_neighbours(out);
  return out;
}

// One row object is reused, and each parameter overwrites the fields that change. A day without
// ionograms gives an empty string, which the main thread takes as nothing scaled.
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
        // The plain name is copied before row.param is overwritten, otherwise the second suffix
        // would be added to the first (hmF2lohi). The letters and the confidence are left as they
        // were, so hmF2, hmF2lo and hmF2hi carry the same ones.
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

// Builds the messages without printing them, since it runs on a worker. The result is empty for a
// day with nothing to say.
std::vector<std::string> day_report(const Day& d) {
  std::vector<std::string> lines;
  const std::string& name = d.name;
  const std::string repair = " Try: vxmend " + name + " -1";
  switch (d.status) {
    // Unlike the three cases after it, this one goes on to the checks below: ionograms may have
    // been read before the system refused, and damage found among them is still worth a line.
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
  // Damage and a wrong count exclude each other: where ionograms are lost the count is usually off
  // as well, and the damage line already explains it.
  if (d.damage != DamageKind::none) {
    const std::size_t n = d.ionograms.size();
    const std::string scaled =
        n == 0   ? std::string("no ionogram header was found in it")
        : n == 1 ? std::string("the 1 ionogram found as vxmend finds it was scaled")
                 : "the " + count_of(n) + " found as vxmend finds them were scaled";
    lines.push_back(name + ": ionogram " + std::to_string(d.damaged_at) + " is damaged (" +
                    damage_cause(d) + "); " + scaled + "." + repair);
  } else if (d.status == DayStatus::read && d.counted != static_cast<int>(d.ionograms.size())) {
    // A negative count is raised to 0 because count_of takes an unsigned number, where -1 would
    // print as an enormous one. With 96 counted and 90 found the line reads "counts 96 ionograms,
    // 90 follow it and were scaled".
    lines.push_back(name + ": its file header counts " + count_of(std::max(d.counted, 0)) + ", " +
                    std::to_string(d.ionograms.size()) + " follow it and were scaled." + repair);
  }
  return lines;
}

}  // namespace vxauto

// Checks come before work: a refused argument or output name ends the run before any day is read.
// Exit status 1 means nothing to read, 2 a refusal or a failure.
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
  if (o.archive) return vx::exit_code(run_archive(o.archive_options));

  bool month = false;
  const std::vector<std::string> names = day_names(o.name, month);
  std::vector<std::string> present;
  for (const std::string& n : names)
    if (exists(n)) present.push_back(n);
  if (!month && present.empty()) {
    // exists gives only yes or no, so the error is put together here with ENOENT to read like a
    // failed open.
    say(vx::FileError{vx::FileAction::open, o.name, ENOENT}.message());
    return vx::exit_code(ExitStatus::stopped);
  }
  if (present.empty()) {
    say("no ionogram to read in " + o.name);
    return vx::exit_code(ExitStatus::stopped);
  }
  // Both output names are tested against the days about to be read, before either is opened, so
  // that a mistyped name cannot replace one of the inputs.
  for (const std::string* target : {&o.csv, &o.profiles}) {
    if (target->empty()) continue;
    if (const std::optional<std::string> why = target_refusal(*target, present)) {
      say("cannot write " + *target + ": " + *why);
      return vx::exit_code(ExitStatus::error);
    }
  }
  // The exchange records' folder, and the operator's values they take (read
  // once the month is known from the first day read).
  OperatorValues operator_values;
  // Workers reach the table at the same time; the flag lets one read it while the others wait.
  // Afterwards the values are only read, so they need no lock.
  std::once_flag operator_values_read;
  const std::optional<std::string> results_table = results_table_of(o);
  if (o.sao_dir) {
    if (const int why = vx::make_directories(*o.sao_dir); why != 0) {
      say(vx::FileError{vx::FileAction::create, *o.sao_dir, why}.message());
      return vx::exit_code(ExitStatus::error);
    }
  }
  // The CSV goes into a temporary file of its own beside the target, which
  // takes the target's name only once whole.
  vx::AtomicFile csv(o.csv);
  // The header is written at once, so a folder that cannot be written to is found before hours of
  // data are scaled.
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
  // Set when the CSV can no longer be written. Workers finish the day they are on and take no
  // other.
  std::atomic<bool> stop{false};
  std::size_t finished = 0;
  const bool show_progress = month && ::isatty(2) == 1;
  auto work = [&] {
    for (;;) {
      // The atomic increment hands out each index once. It runs past the end by as many as there
      // are workers, which is how they learn that no day is left.
      const std::size_t i = next++;
      if (i >= present.size() || stop) return;
      const Day day = read_day(present[i]);
      const std::vector<vx::autoscale::Scaling> scalings = scale_day(day);
      std::string rows = day_rows(vx::base_name(present[i]), day.ionograms, scalings);
      std::string profiles;
      if (!o.profiles.empty())
        profiles = profile_rows(vx::base_name(present[i]), day.ionograms, scalings);
      std::vector<std::string> report = day_report(day);
      bool failed = day.status == DayStatus::unreadable;
      if (o.sao_dir) {
        const auto [month_name, day_number] = record_month_and_day(day);
        // The month is copied into the capture by name because a structured binding cannot be
        // captured directly before C++20.
        std::call_once(operator_values_read, [&, month = month_name] {
          operator_values = read_operator_values(results_table, month);
        });
        // Without the operator's values a record would give the
        // autoscaler's as if none were scaled by hand: none is written.
        if (!operator_values.error) {
          ExchangeFiles files =
              write_exchange_records(*o.sao_dir, month_name, day_number, day, scalings,
                                     operator_values, RecorderClock{o.meridian.value_or(0)});
          for (std::string& line : files.report) report.push_back(std::move(line));
          failed = failed || files.failed;
        }
      }
      // Reading, scaling and writing records are done outside the lock, so workers hold one
      // another up only for this hand-over. The progress line is printed inside it so that its
      // count never steps back.
      std::lock_guard<std::mutex> held(lock);
      slots[i].rows = std::move(rows);
      slots[i].profile_rows = std::move(profiles);
      slots[i].report = std::move(report);
      slots[i].unreadable = failed;
      slots[i].done = true;
      ++finished;
      if (show_progress) {
        std::fprintf(stderr, "\rvxauto: %zu of %zu days scaled", finished, present.size());
        std::fflush(stderr);
      }
      // The main thread may be waiting for a later or an earlier day than this one; it wakes,
      // tests its own slot and sleeps again if that is not done.
      slot_done.notify_all();
    }
  };
  // hardware_concurrency may return 0 when the number is unknown, which would start no worker and
  // leave the main thread waiting for ever. One day on eight cores starts one worker.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(cores, present.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);

  bool any = false;
  std::string profiles = kProfilesHeader;
  // Taking the slots in order makes the output the same however the threads are scheduled. If day
  // 3 finishes before day 1, its rows wait in its slot.
  for (DaySlot& slot : slots) {
    std::string rows;
    {
      std::unique_lock<std::mutex> held(lock);
      slot_done.wait(held, [&] { return slot.done; });
      // The text is moved out under the lock and written after it is released, so a slow disk does
      // not hold up the workers. Clearing the slot lets go of the memory of days already written.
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
      // The threads must still be joined below: they use this function's locals by reference, and
      // destroying a joinable thread ends the program.
      stop = true;
      break;
    }
  }
  for (std::thread& t : threads) t.join();
  // The progress line ends in no newline, so without this the first message would be printed on
  // the same line.
  if (show_progress) std::fputc('\n', stderr);

  bool unreadable = false;
  for (const std::string& line : operator_values.report) say(line);
  if (operator_values.error) {
    say(operator_values.error->message());
    // The CSV does not use the operator's values and is still completed; only the exit status
    // tells that the records were left out.
    unreadable = true;
  }
  for (const DaySlot& slot : slots) {
    for (const std::string& line : slot.report) say(line);
    unreadable = unreadable || slot.unreadable;
  }
  // commit is tried only when no write failed and at least one day gave rows. A run that scaled
  // nothing therefore leaves an existing CSV as it was and does not replace it with a bare header.
  if (csv.failed() || (any && !csv.commit())) {
    say(csv.failed()->message());
    return vx::exit_code(ExitStatus::error);
  }
  if (!any) {
    say("no ionogram to read in " + o.name);
    return vx::exit_code(unreadable ? ExitStatus::error : ExitStatus::stopped);
  }
  // Written after the CSV is committed, so a failure here leaves the new CSV in place and still
  // ends with status 2. If no profile was fitted the file holds the header line alone.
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
