// vxmend: start-up, the day-mode run, and the end of a file.
#include "vxmend.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "platform/program.h"
#include "text.h"

namespace vxmend {

void startup(Vxmend& v, int argc, char** argv) {
  vx::print("\n\t\"VXMEND mmmyy.dd snum\":-  READS  Varnox file, to  |snum|.");
  vx::print("\n\t   Then seeks for further Headers.  snum= 0 to check all.");
  vx::print("\n\t      snum  Negative, to  WRITE  New file=  Nmmmyy.dd.");
  vx::print("\n\t     \"VxMend mmmyy.dd -1\" will fix all data & headers.");
  vx::print("\n\t     \"VxMend mmmyy\" checks all month, ==> ScanFix.txt.");

  if (argc < 2 || argv[1] == nullptr || std::strlen(argv[1]) < 2) finish(v, kDone);
  // The name is kept whole, however long.
  v.datfile = argv[1];
  // The count is a 16-bit number: read as atol reads it, then cut to 16 bits.
  if (argc > 2 && argv[2] != nullptr) v.snum = static_cast<std::int16_t>(vx::read_decimal(argv[2]));

  const vx::PathParts parts = vx::fnsplit(v.datfile);
  v.drive = parts.drive;
  v.dir = parts.dir;
  v.name = parts.name;
  v.ext = parts.ext;

  // JUN93, JUN93. and JUN93.5 name a month.
  if (v.ext.size() < 3) month_setup(v);

  if (v.snum < 0) {
    v.out = true;
    v.snum = static_cast<std::int16_t>(-v.snum);
    // No drive or directory: the copy lands in the current directory.
    v.newfile = "n" + v.name + v.ext;
    if (v.day == 0) vx::print("==> %s.", v.newfile.c_str());
  }

  // The date the file's name promises. A repaired copy's leading "n" is
  // skipped, so that nJUN93.05 is read as June 1993.
  const vx::MonthYear my = vx::getmonth(v.name);
  v.zmon = static_cast<std::uint8_t>(my.month);
  v.zyr = static_cast<std::int16_t>(my.year);
  v.zdy = static_cast<std::uint8_t>(vx::read_decimal(v.ext.size() > 1 ? v.ext.substr(1) : ""));
}

bool open_day(Vxmend& v) {
  v.fp.reset();
  v.read_noted = false;
  // A directory opens on this system but is no day file; the old one refused it.
  struct stat st {};
  const std::string real = vx::resolve_name(v.datfile);
  if (::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  vx::File f = vx::File::open_read(v.datfile);
  if (!f.is_open()) return false;
  auto in = std::make_unique<DayInput>(std::move(f));
  // The search steps back to candidates it has passed: an input that cannot be
  // positioned (a pipe) cannot be checked.
  if (in->file.tell() < 0) return false;
  v.fp = std::move(in);
  return true;
}

std::size_t read_day(Vxmend& v, std::uint8_t* p, std::size_t n) {
  const std::size_t got = v.fp->in.read(p, n);
  if (got < n) {
    // What can no longer be read is taken as zeros: a block read past the end
    // of the file, or cut by it, holds zeros behind its last byte.
    std::memset(p + got, 0, n - got);
    note_read_error(v);
  }
  return got;
}

void note_read_error(Vxmend& v) {
  if (v.fp->in.error() == 0 || v.read_noted) return;
  v.read_failed = true;
  v.read_noted = true;
  vx::print("\nCan't read file %s: %s", v.datfile.c_str(), std::strerror(v.fp->in.error()));
}

int wait_key(Vxmend& v) {
  try {
    return vx::getch();
  } catch (const vx::ProgramExit& e) {
    // The keyboard input ended: keep what is written of the repaired copy.
    finish(v, e.status);
  }
}

void finish(Vxmend& v, int status) {
  if (v.outfile.open) {
    v.outfile.open = false;
    const std::vector<std::uint8_t> rest = std::move(v.outfile.pending);
    v.outfile.pending.clear();
    if (!rest.empty() && !v.outfile.file.write_all(rest.data(), rest.size())) {
      vx::print("\nCan't write file %s: %s", v.newfile.c_str(),
                std::strerror(v.outfile.file.error()));
      status = kFileFailed;
    }
    if (!v.outfile.file.close()) {
      vx::print("\nCan't write file %s: %s", v.newfile.c_str(),
                std::strerror(v.outfile.file.error()));
      status = kFileFailed;
    }
  }
  if (v.ptx.is_open() && !v.ptx.close()) {
    vx::print("\nCan't write report file %s: %s", v.ptx.path().c_str(),
              std::strerror(v.ptx.error()));
    status = kFileFailed;
  }
  v.fp.reset();
  if (v.read_failed && status == kDone) status = kFileFailed;
  vx::exit(status);
}

void end_of_file(Vxmend& v) {
  if (v.day == 0) list(v, v.ip.data(), 99);
  vx::print("\n\t##FILE ENDS:  %s  has %d Valid ionogs [from %d]", v.datfile.c_str(), v.tnum,
            v.ntotl);
  if (v.tnew != 0) vx::print(" -- %d breaks.", v.tnew);
  if (v.day != 0) {
    month_report(v);
    v.lastday = v.day;
    return;
  }
  if (v.out) save_repaired(v);
  v.fp.reset();
  finish(v, kDone);
}

void list(const Vxmend& v, const std::uint8_t* ip, int k) {
  if (k == 99) {
    vx::print("\n  inum:    lcol:   rcol:   nhits:  ");
    vx::print("size/16  mon-day   hr-min-sec flgs ##Blocks:");
    return;
  }
  // Each 16-bit field shows as its low byte, a comma and its high byte.
  const vx::ionhead h = vx::ionhead_at(ip);
  vx::print("\n%3d,%3d%5d,%3d", h.n1, h.n2, h.l1, h.l2);
  vx::print("%4d,%3d%5d,%3d%5d,%3d", h.r1, h.r2, h.h1, h.h2, h.s1, h.s2);
  vx::print("%5d%4d %4d%4d%4d ", h.mon, h.day, h.hr, h.min, h.sec);
  vx::print("%4d #%5u+%2d", h.flg, static_cast<unsigned>(static_cast<std::uint16_t>(v.blocks)), k);
}

int run(Vxmend& v, int argc, char** argv) {
  startup(v, argc, argv);
  if (v.day != 0) month_walk(v);

  if (!open_day(v)) {
    vx::print("\nCan't open file %s", v.datfile.c_str());
    vx::tell_why_unreadable(v.datfile);
    finish(v, kStopped);
  }
  check_header(v);
  sequential(v);
  search(v);
  end_of_file(v);
  return kDone;  // end_of_file ends the run in day mode
}

}  // namespace vxmend

int vxmend_main(int argc, char** argv) {
  vxmend::Vxmend v;
  return vxmend::run(v, argc, argv);
}
