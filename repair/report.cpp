// vxmend: month mode. Every day file .01 to .31 of a month is checked in turn,
// with no questions asked and nothing written but the check report
// ScanFix.txt, a DOS text file in the current directory that each run appends
// to: a heading, one line per day file checked, and the missing days, seven to
// a line.
#include <cerrno>
#include <cstring>

#include "cli.h"
#include "names.h"
#include "platform/console.h"
#include "text.h"
#include "vxmend.h"

namespace vxmend {

namespace {

constexpr const char* kReport = "ScanFix.txt";

void report(Vxmend& v, const std::string& text) {
  if (!v.ptx.write(text)) report_failed(v, "write", v.ptx.error());
}

// One day file, open in hand: the header check, then the search from the
// first ionogram on with the default expectations (nothing is trusted).
void check_day(Vxmend& v) {
  check_header(v);
  v.nexhed = static_cast<std::int16_t>(v.blocks + 2);
  search(v);
  end_of_file(v);
}

}  // namespace

void report_failed(Vxmend& v, const char* what, int err) {
  vx::print("\nCan't %s report file %s: %s", what, kReport, std::strerror(err));
  v.ptx.close();
  finish(v, kFileFailed);
}

void month_setup(Vxmend& v) {
  v.day = 101;
  v.ext = vx::day_extension(v.day - 100);
  v.datfile += v.ext;
  v.ptx = vx::DosText::append(kReport);
  if (!v.ptx.is_open()) report_failed(v, "open", v.ptx.error());
  report(v, vx::format("\n\t    SCANFIX:  VxMend run for month %s.", v.name.c_str()));
}

void month_report(Vxmend& v) {
  std::string line =
      vx::format("\n%s has %d Valid ionogs [from %d]", v.datfile.c_str(), v.tnum, v.ntotl);
  if (v.tnew != 0)
    line += vx::format(" -- %d breaks.", v.tnew);
  else if (v.tnum != 0 && v.tnum == v.ntotl)
    line += " --O.K.";
  if (v.badin) line += " Bad File Header";
  report(v, line);
}

void month_walk(Vxmend& v) {
  // The first day is reported whether or not its file is there.
  if (open_day(v)) {
    check_day(v);
  } else {
    vx::print("\nCan't open file %s", v.datfile.c_str());
    vx::tell_why_unreadable(v.datfile);
    end_of_file(v);
  }

  // Every month has 31 days here; the days a month lacks are missing files.
  for (;;) {
    v.fp.reset();
    if (v.day > 130) finish(v, kDone);
    ++v.day;
    v.datfile = vx::fnmerge(v.drive, v.dir, v.name, vx::day_extension(v.day - 100));
    if (!open_day(v)) {
      // Seven missing days to a line, each line headed "No File:".
      if ((v.day - v.lastday) % 7 == 1) report(v, "\nNo File:");
      report(v, vx::format(" %s;", v.datfile.c_str()));
      continue;
    }
    v.tnum = 0;
    v.tnew = 0;
    v.badin = false;
    v.blocks = 0;
    v.zdy = static_cast<std::uint8_t>(v.day - 100);
    check_day(v);
  }
}

}  // namespace vxmend
