// The outer shell of varnox: the banner, the help file, the name prompt, the
// survey of a day file (its listing of ionograms) and the steps from one day's
// file to the next.
#include <cstdint>
#include <string>

#include "dayfile.h"
#include "file.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "platform/program.h"
#include "stations.h"
#include "text.h"
#include "varnox.h"

namespace varnox {
namespace {

// Prints the help file of the current directory up to its first line holding a
// "|", which ends the part meant for the operator. Lines are taken up to 80
// characters at a time; a missing help file shows nothing.
void help() {
  vx::File f = vx::File::open_read("varnox.hlp");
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

// The day before (PageUp, 73) or after (PageDown, 81) the current file's day,
// within the month or not: a missing day is reported by the survey.
void daystep(Varnox& v, int key) {
  vx::stepday(v.datfile, key == vx::key::PageUp ? -1 : 1);
}

bool is_daystep(int scan) {
  return scan == vx::key::PageUp || scan == vx::key::PageDown;
}

}  // namespace

int getfile(Varnox& v) {
  if (vx::access(v.datfile, 4) != 0) {
    vx::print("\nCan't access data file %s  ", v.datfile.c_str());
    return kNoFile;
  }
  vx::File f = vx::File::open_read(v.datfile);
  if (!f.is_open()) {
    vx::print("\nCan't open file %s  ", v.datfile.c_str());
    return kNoFile;
  }
  vx::Record r;
  if (vx::read_record(f, r) != vx::ReadResult::ok) {
    vx::print("\nError in file info.");
    return kShortRead;
  }
  const vx::fhead fh = vx::decode_fhead(r);

  const vx::Site site = vx::getsite(fh.fsite, vx::SiteVariant::varnox);
  v.insite = site.site_number;
  v.dsite = site.row;
  v.dname = site.name;
  v.dyear = fh.fyear;
  v.filofset = vx::analysis_offset(fh.fofset);
  v.bitofset = v.filofset;

  const int ntotl = fh.fnum;
  if (ntotl == 0) {
    f.close();
    vx::print("\nFile %s is empty.", v.datfile.c_str());
    return kEmptyFile;
  }
  vx::print("\n%s  File: %s.   %d Ionograms are:\n", v.dname.c_str(), v.datfile.c_str(), ntotl);
  vx::print("No.        DATE           TIME          FREQUENCIES   HEIGHTS  BYTES");

  // A long day is shown by its first and last three ionograms and every 50th
  // (every 100th beyond 400), with dots where ionograms are left out.
  v.inad = 0;
  std::int32_t off = vx::kFirstHeader;
  const int j = ntotl > 400 ? 100 : 50;
  for (int k = 1; k <= ntotl; ++k) {
    if (!f.seek(off)) return kShortRead;
    if (vx::read_record(f, r) != vx::ReadResult::ok) return kShortRead;
    const vx::ihead h = vx::decode_ihead(r);
    if (k == 1 && h.inum == 0) v.inad = 1;
    const bool shown = ntotl <= 20 || k <= 3 || k >= ntotl - 2 || k % j == 0;
    if (shown) {
      vx::print("\n%d\t", h.inum + v.inad);
      vx::print("%02d/%02d/%4d\t", h.iday, h.imonth, v.dyear);
      vx::print("%02d:%02d:%02d\t", h.ihour, h.iminute, h.isecond);
      vx::print("%d\t%d\t%d\t%d", h.ilcol, h.ircol, h.iheight, 16 * h.isize);
    } else if (k == 4 || k == ntotl - 3) {
      vx::print("\n...");
    }
    off = vx::next_header_offset(off, h.isize);
  }
  return 0;
}

}  // namespace varnox

int varnox_main(int argc, char** argv) {
  using namespace varnox;
  Varnox v;

  vx::clrscr();
  vx::print("\n        VARNOX system, used with an IPS-42 ionosonde");
  vx::print("\n        Version 5.0: day-file survey, ionogram display and scaling");
  vx::print("\n        Ionospheric Data Reduction, Ionosonde Network\n");

  if (argc > 1) v.datfile = argv[1];
  if (argc > 2) v.bofset = static_cast<std::int16_t>(vx::read_decimal(argv[2]));

  bool ask = true;
  if (v.datfile.size() > 3) {
    ask = false;
  } else if (v.datfile.find_first_of("h?") != std::string::npos) {
    help();
  }

  for (;;) {
    if (ask) {
      vx::print("\nEnter file name to analyse: ");
      v.datfile = vx::scan_word();
      if (v.datfile.size() < 2) return 0;
    }
    ask = true;

    const int e = getfile(v);
    if (e != 0) {
      vx::print("\n ##File error %d,  PageDn(Up) for Next(prev) file", e);
      if (vx::getch() == 0) {
        const int scan = vx::getch();
        if (is_daystep(scan)) {
          daystep(v, scan);
          ask = false;
        }
      }
      continue;
    }

    const int a = analyse(v);
    if (is_daystep(a)) {
      daystep(v, a);
      ask = false;
      continue;
    }
    if (a != kEndFile) {
      vx::print("\nError %d in ANALYSE()", a);
      if (a == kNoFile) vx::print(" - No File %s", v.datfile.c_str());
    }
    vx::print("\nAnother file to analyse ? [Y or N;   PageDn,Up= Next,Prev day] ");
    const int c = vx::getch();
    if (c == 'Y' || c == 'y') continue;
    if (c == 0) {
      const int scan = vx::getch();
      if (is_daystep(scan)) {
        daystep(v, scan);
        ask = false;
        continue;
      }
    }
    return 0;
  }
}
