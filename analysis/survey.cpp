// The outer shell of varnox: the banner, the help file, the name prompt, the
// survey of a day file (its listing of ionograms) and the steps from one day's
// file to the next.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "data_dir.h"
#include "dayfile.h"
#include "file.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "stations.h"
#include "text.h"
#include "varnox.h"

namespace varnox {
namespace {

// Prints the help file (the current directory's, else the installed one) up to
// its first line holding a "|", which ends the part meant for the operator.
// Lines are taken up to 80 characters at a time; a missing help file shows
// nothing.
void help() {
  vx::File f = vx::File::open_read(vx::find_data_file("varnox.hlp"));
  if (!f.is_open()) return;
  std::string text;
  char buf[4096];
  for (std::size_t got; (got = f.read(buf, sizeof buf)) > 0;) text.append(buf, got);
  f.close();

  vx::print("\n");
  std::string aline;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // DOS line end
    aline += text[i];
    if (text[i] != '\n' && aline.size() < 80 && i + 1 < text.size()) continue;
    if (aline.find('|') != std::string::npos) return;
    vx::put_text(aline);
    aline.clear();
  }
}

// The name moves to the day before or after the current file's day, within
// the month or not: a missing day is reported by the survey.
void step_to_day(Varnox& v, bool previous) {
  vx::stepday(v.day_file, previous ? -1 : 1);
}

// The scan code of an extended key at a prompt between files: PageUp or
// PageDown moves the name to the previous or next day (true); any other key
// does nothing.
bool day_step_from_scan(Varnox& v) {
  const int scan = vx::getch();
  if (!is_day_step_key(scan)) return false;
  step_to_day(v, scan == vx::key::PageUp);
  return true;
}

// A key at a prompt between files, with the same use of PageUp and PageDown.
bool day_step_from_key(Varnox& v) {
  return vx::getch() == 0 && day_step_from_scan(v);
}

// The name of the next day file, typed by the operator: false when it is too
// short to be one (the program ends).
bool ask_name(Varnox& v) {
  vx::print("\nEnter file name to analyse: ");
  v.day_file = vx::scan_word();
  return v.day_file.size() >= 2;
}

// The listing of a surveyed file's ionograms. A long day is shown by its first
// and last three ionograms and every 50th (every 100th beyond 400), with dots
// where ionograms are left out. The listed numbers count from 1 also in a file
// whose first ionogram is numbered 0.
Outcome list_ionograms(const Varnox& v, vx::File& f, int count) {
  int number_shift = 0;
  std::int32_t offset = vx::kFirstHeader;
  const int every = count > 400 ? 100 : 50;
  for (int k = 1; k <= count; ++k) {
    vx::Record r;
    if (!f.seek(offset) || vx::read_record(f, r) != vx::ReadResult::ok) {
      vx::tell_damaged_ionogram(v.day_file, k);
      return Outcome::short_read;
    }
    const vx::ihead h = vx::decode_ihead(r);
    if (k == 1 && h.inum == 0) number_shift = 1;
    const bool shown = count <= 20 || k <= 3 || k >= count - 2 || k % every == 0;
    if (shown) {
      vx::print("\n%d\t", h.inum + number_shift);
      vx::print("%02d/%02d/%4d\t", h.iday, h.imonth, v.year);
      vx::print("%02d:%02d:%02d\t", h.ihour, h.iminute, h.isecond);
      vx::print("%d\t%d\t%d\t%d", h.ilcol, h.ircol, h.iheight, 16 * h.isize);
    } else if (k == 4 || k == count - 3) {
      vx::print("\n...");
    }
    offset = vx::next_header_offset(offset, h.isize);
  }
  return Outcome::done;
}

}  // namespace

Outcome survey(Varnox& v) {
  if (vx::access(v.day_file, 4) != 0) {
    vx::print("\nCan't access data file %s  ", v.day_file.c_str());
    vx::tell_why_unreadable(v.day_file);
    return Outcome::no_file;
  }
  vx::File f = vx::File::open_read(v.day_file);
  if (!f.is_open()) {
    vx::print("\nCan't open file %s  ", v.day_file.c_str());
    vx::tell_system_reason(v.day_file, f.error());
    return Outcome::no_file;
  }
  vx::Record r;
  if (vx::read_record(f, r) != vx::ReadResult::ok) {
    vx::print("\nError in file info.");
    if (f.error() != 0) vx::tell_system_reason(v.day_file, f.error());
    return Outcome::short_read;
  }
  const vx::fhead fh = vx::decode_fhead(r);

  const vx::Site site = vx::getsite(fh.fsite, vx::SiteVariant::varnox);
  v.site_number = site.site_number;
  v.station_row = site.row;
  v.station_name = site.name;
  v.year = fh.fyear;
  v.file_offset = vx::analysis_offset(fh.fofset);
  v.display_offset = v.file_offset;

  const int count = fh.fnum;
  if (count == 0) {
    f.close();
    vx::print("\nFile %s is empty.", v.day_file.c_str());
    return Outcome::empty_file;
  }
  vx::print("\n%s  File: %s.   %d Ionograms are:\n", v.station_name.c_str(), v.day_file.c_str(),
            count);
  vx::print("No.        DATE           TIME          FREQUENCIES   HEIGHTS  BYTES");
  return list_ionograms(v, f, count);
}

vx::ExitStatus varnox_body(Varnox& v, int argc, char** argv) {
  vx::clrscr();
  vx::print("\n        VARNOX system, used with an IPS-42 ionosonde");
  vx::print("\n        Version 5.0: day-file survey, ionogram display and scaling");
  vx::print("\n        Ionospheric Data Reduction, Ionosonde Network\n");

  // --auto may stand anywhere; the other arguments are read in their order.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--auto")
      v.propose = true;
    else
      args.emplace_back(argv[i]);
  }
  if (!args.empty()) v.day_file = args[0];
  if (args.size() > 1) v.operator_offset = static_cast<std::int16_t>(vx::read_decimal(args[1]));

  bool ask = true;
  if (v.day_file.size() > 3) {
    ask = false;
  } else if (v.day_file.find_first_of("h?") != std::string::npos) {
    help();
  }

  for (;;) {
    if (ask && !ask_name(v)) return vx::ExitStatus::success;
    ask = true;

    if (const Outcome e = survey(v); e != Outcome::done) {
      vx::print("\n ##File error %d,  PageDn(Up) for Next(prev) file", number_of(e));
      ask = !day_step_from_key(v);
      continue;
    }

    const Outcome a = analyse(v);
    if (a == Outcome::no_room) return vx::ExitStatus::success;
    if (a == Outcome::no_graphics) return vx::ExitStatus::stopped;
    if (a == Outcome::previous_day || a == Outcome::next_day) {
      step_to_day(v, a == Outcome::previous_day);
      ask = false;
      continue;
    }
    if (a != Outcome::end_of_file) {
      vx::print("\nError %d in ANALYSE()", number_of(a));
      if (a == Outcome::no_file) vx::print(" - No File %s", v.day_file.c_str());
    }
    vx::print("\nAnother file to analyse ? [Y or N;   PageDn,Up= Next,Prev day] ");
    const int c = vx::getch();
    if (c == 'Y' || c == 'y') continue;
    if (c == 0 && day_step_from_scan(v)) {
      ask = false;
      continue;
    }
    return vx::ExitStatus::success;
  }
}

}  // namespace varnox

int varnox_main(int argc, char** argv) {
  varnox::Varnox v;
  vx::ExitStatus status = vx::ExitStatus::success;
  try {
    status = varnox::varnox_body(v, argc, argv);
  } catch (const vx::ProgramExit& e) {
    // The window closed or the keyboard input ended: what the table did not
    // take is still told.
    status = static_cast<vx::ExitStatus>(e.status);
  }
  return vx::exit_code(varnox::tell_what_was_not_saved(v.scaling, status));
}
