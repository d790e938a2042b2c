#include "vxshow.h"

#include <climits>

#include "cli.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr const char* kColumns =
    "\n  inum:    lcol:   rcol:   nhits:   size/16  mon-day   hr-min-sec flgs  #Block#";

// Headers listed between two pauses.
constexpr int kRowsPerPage = 20;

// One key press at a pause. A key without a character arrives as 0 and then its
// scan code; both belong to the one press, so the scan code is taken here and
// cannot answer the next pause or question by itself.
int pause_key() {
  const int c = vx::getch();
  if (c == 0) vx::getch();
  return c;
}

// One listing row: every byte of the header as an unsigned number, then its
// position counted in 16-byte blocks (the low 16 bits, as the column is wide).
void print_row(const Vxshow& s) {
  const vx::ionhead& p = s.ip;
  vx::print("\n%3d,%3d%5d,%3d", p.n1, p.n2, p.l1, p.l2);
  vx::print("%4d,%3d%5d,%3d %5d,%3d", p.r1, p.r2, p.h1, p.h2, p.s1, p.s2);
  vx::print("%5d%4d %4d%4d%4d ", p.mon, p.day, p.hr, p.min, p.sec);
  vx::print("%4d  #%6u", p.flg, static_cast<unsigned>(s.off / 16) & 0xFFFFu);
}

// The ionograms of a day are numbered one after the other, from 1 (a recorder
// that counts from 0 gives 0 first: numbers of 1 or less count as 1). A sane
// header also has less than 1024 data blocks, a month of at most 12 and a
// first frequency column below 256; a header that breaks any of this marks the
// place where the file was damaged.
bool consistent(const Vxshow& s) {
  const int counted = s.inum > 1 ? s.inum : 1;
  return counted == s.lnum + 1 && s.ip.s2 <= 3 && s.ip.mon <= 12 && s.ip.l2 == 0;
}

// Walks the ionogram headers of the open file from byte 16, listing or checking
// each, and ends with the number of the last one when all were read.
void walk(Vxshow& s) {
  s.off = vx::kFirstHeader;
  s.inum = 0;
  s.i = 1;
  const vx::WalkEnd end =
      vx::walk_headers(s.ptr, s.ntotl, [&](int k, std::int32_t off, const vx::Record& r) {
        s.i = k;
        s.off = off;
        s.ip = vx::decode_ionhead(r);
        const vx::ihead h = vx::decode_ihead(r);
        s.lnum = s.inum;
        s.inum = h.inum;
        s.size = h.isize;
        if (s.show > 0) {
          print_row(s);
          if (s.i % kRowsPerPage == 0) {
            // Esc ends the listing: the rest of this file and of the following
            // days is checked instead.
            if (pause_key() == vx::key::Esc) s.show = 0;
            vx::put_text(kColumns);
          }
          return true;
        }
        if (!consistent(s)) {
          vx::print("\n##> Error at i,inum,lnum=%4d,%4d,%4d : s2,mon,l2%4d%4d%4d", s.i, s.inum,
                    s.lnum, s.ip.s2, s.ip.mon, s.ip.l2);
          return false;
        }
        return true;
      });
  switch (end) {
    case vx::WalkEnd::complete:
      vx::print(" %3d O.K. ", s.inum);
      if (s.inum != s.ntotl) vx::put_text("??");
      break;
    case vx::WalkEnd::seek_failed:
      vx::put_text("\n#Data ends.");
      break;
    case vx::WalkEnd::short_header:
      vx::put_text("\n#No Header.");
      break;
    case vx::WalkEnd::stopped:
      break;
  }
}

// One day file: its title line, then the listing or the check of its headers.
// The file is opened for reading only, so write-protected archives list like
// any other, and no byte of a day file is ever changed.
void one_file(Vxshow& s) {
  const char* fn = s.datfile.c_str();
  if (vx::access(s.datfile, 4) != 0) {
    vx::print("\nCan't access file %s ", fn);
    vx::tell_why_unreadable(s.datfile);
    return;
  }
  s.ptr = vx::File::open_read(s.datfile);
  if (!s.ptr.is_open()) {
    vx::print("\nCan't open file %s  ", fn);
    vx::tell_system_reason(s.datfile, s.ptr.error());
    return;
  }
  vx::Record r;
  if (vx::read_record(s.ptr, r) != vx::ReadResult::ok) {
    vx::print("\nCan't read Header for %s", fn);
    if (s.ptr.error() != 0) vx::tell_system_reason(s.datfile, s.ptr.error());
    return;
  }
  s.fp = vx::decode_filhead(r);
  s.ntotl = s.fp.fnum;
  if (s.ntotl == 0) {
    s.ptr.close();
    vx::print("\nFile %s is empty.", fn);
    return;
  }
  vx::print("\n File= %s  for %d/%d/%d,  Site# %d. %5d Ionograms:\t\tHeader@", fn, s.fp.fday,
            s.fp.fmon, s.fp.fyear, s.fp.fsite, s.ntotl);
  if (s.show > 0) vx::put_text(kColumns);
  walk(s);
}

}  // namespace

int vxshow_main(int argc, char** argv) {
  Vxshow s;
  vx::put_text(" VXSHOW [mmmyy.dd] lists ionog headers.  [mmmyy=>all Days, esc=>stop]");
  if (argc == 2) {
    s.datfile = argv[1];
  } else {
    vx::put_text("\nEnter file name to analyse: ");
    s.datfile = vx::scan_word();
  }
  for (;;) {
    if (s.datfile.size() < 2) return 0;
    const vx::PathParts parts = vx::fnsplit(s.datfile);
    s.drive = parts.drive;
    s.dir = parts.dir;
    s.name = parts.name;
    s.ext = parts.ext;
    s.dayn = vx::getday(s.datfile);
    if (s.dayn == 0) {
      // A month name: no file is opened for it; its days 01 to 31 follow
      // without questions.
      s.show = -1;
    } else {
      one_file(s);
    }
    // The next day of the same month. A day number past 31 ends the run below,
    // so the largest one only has to be kept from overflowing here.
    vx::setday(s.datfile, s.dayn < INT_MAX ? s.dayn + 1 : s.dayn);
    if (s.show >= 0) {
      vx::put_text("  Next Day ? ");
      if (vx::getch() != vx::key::Return) return 0;
    }
    s.ptr.close();
    if (s.dayn >= 31) return 0;
  }
}
