// vxmend: month mode. Every day file .01 to .31 of a month is checked in turn,
// with no questions asked and nothing written but the check report
// ScanFix.txt, a DOS text file in the current directory that each run appends
// to: a heading, one line per day file checked, and the missing days, seven to
// a line. The run's part is kept until the end and written with the earlier
// report through a temporary file, so the report is whole or as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "atomic_file.h"
#include "cli.h"
#include "file.h"
#include "names.h"
#include "os.h"
#include "platform/console.h"
#include "text.h"
#include "vxmend.h"

namespace vxmend {

namespace {

constexpr const char* kReport = "ScanFix.txt";
constexpr int kLastDay = 31;
// Missing days listed to a line of the report.
constexpr int kMissingPerLine = 7;

// Every "\n" of the text becomes CR LF, as a DOS text has it.
Outcome report(Vxmend& v, const std::string& text) {
  for (char ch : text) {
    if (ch == '\n') v.report_text += '\r';
    v.report_text += ch;
  }
  return std::nullopt;
}

// The summary of a day file checked (or of a first day that is missing), on
// the console and in the report.
Outcome end_of_month_day(Vxmend& v) {
  print_summary(v);
  if (Outcome end = month_report(v)) return end;
  v.last_reported_day = v.month_day;
  return std::nullopt;
}

// One day file, open in hand: the header check, then the search from the
// first ionogram on with the default expectations (nothing is trusted).
Outcome check_month_day(Vxmend& v) {
  if (Outcome end = check_header(v)) return end;
  v.search.next_header_block = static_cast<std::int16_t>(v.search.block_counter + 2);
  if (Outcome end = search(v)) return end;
  return end_of_month_day(v);
}

}  // namespace

Outcome month_setup(Vxmend& v) {
  v.mode = Mode::month;
  v.month_day = 1;
  v.path.ext = vx::day_extension(v.month_day);
  v.day_file_name += v.path.ext;
  // The earlier report is read now: a name that cannot be a report, or a
  // report that cannot be read, ends the run before any day is checked.
  struct stat there {};
  if (vx::os::ops().stat(kReport, &there) == 0 && S_ISDIR(there.st_mode))
    return made_file_failed(MadeFile::report, vx::FileAction::open, kReport, EISDIR);
  if (const auto failure = vx::read_whole_file(kReport, v.report_earlier)) {
    if (failure->action != vx::FileAction::open || failure->system_error != ENOENT)
      return made_file_failed(MadeFile::report, failure->action, kReport, failure->system_error);
    v.report_earlier.clear();
  }
  // The report is appended to: a report the operator may not write, or a
  // folder where none may be made, is refused now, as opening it would be.
  const bool there_before = !v.report_earlier.empty() || vx::os::ops().stat(kReport, &there) == 0;
  if (vx::os::ops().access(there_before ? kReport : ".", W_OK) != 0)
    return made_file_failed(MadeFile::report, vx::FileAction::open, kReport, errno);
  v.report_due = true;
  return report(v, vx::format("\n\t    SCANFIX:  VxMend run for month %s.", v.path.name.c_str()));
}

Outcome month_report(Vxmend& v) {
  std::string line = vx::format("\n%s has %d Valid ionogs [from %d]", v.day_file_name.c_str(),
                                v.valid_count, v.announced_count);
  if (v.break_count != 0)
    line += vx::format(" -- %d breaks.", v.break_count);
  else if (v.valid_count != 0 && v.valid_count == v.announced_count)
    line += " --O.K.";
  if (v.bad_header) line += " Bad File Header";
  return report(v, line);
}

std::optional<vx::FileError> save_report(Vxmend& v) {
  v.report_due = false;
  return vx::write_file_atomically(kReport, v.report_earlier + v.report_text);
}

RunEnd month_walk(Vxmend& v) {
  // The first day is reported whether or not its file is there.
  if (open_day(v)) {
    if (Outcome end = check_month_day(v)) return *end;
  } else {
    vx::print("\nCan't open file %s", v.day_file_name.c_str());
    vx::tell_why_unreadable(v.day_file_name);
    if (Outcome end = end_of_month_day(v)) return *end;
  }

  // Every month has 31 days here; the days a month lacks are missing files.
  for (;;) {
    v.day_input.reset();
    if (v.month_day >= kLastDay) return ending(vx::ExitStatus::success);
    ++v.month_day;
    v.day_file_name =
        vx::fnmerge(v.path.drive, v.path.dir, v.path.name, vx::day_extension(v.month_day));
    if (!open_day(v)) {
      // Seven missing days to a line, each line headed "No File:".
      if ((v.month_day - v.last_reported_day) % kMissingPerLine == 1) {
        if (Outcome end = report(v, "\nNo File:")) return *end;
      }
      if (Outcome end = report(v, vx::format(" %s;", v.day_file_name.c_str()))) return *end;
      continue;
    }
    v.valid_count = 0;
    v.break_count = 0;
    v.bad_header = false;
    v.search.block_counter = 0;
    v.search.rules.day = static_cast<std::uint8_t>(v.month_day);
    if (Outcome end = check_month_day(v)) return *end;
  }
}

}  // namespace vxmend
