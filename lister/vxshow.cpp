#include "vxshow.h"

#include <climits>
#include <cstdint>

#include "cli.h"
#include "dayfile.h"
#include "exit_status.h"
#include "file.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr const char* kColumns =
    "\n  inum:    lcol:   rcol:   nhits:   size/16  mon-day   hr-min-sec flgs  #Block#";

// Headers listed between two pauses.
constexpr int kRowsPerPage = 20;

// The access mode that asks whether a file may be read.
constexpr int kReadAccess = 4;

// The last day a month can have.
constexpr int kLastDay = 31;

// One key press at a pause. A key without a character arrives as 0 and then its
// scan code; both belong to the one press, so the scan code is taken here and
// cannot answer the next pause or question by itself.
int pause_key() {
  const int c = vx::getch();
  if (c == 0) vx::getch();
  return c;
}

// The ionogram header in hand during the walk of one file.
struct WalkedHeader {
  int index = 0;            // 1-based place in the file
  std::int32_t offset = 0;  // file position of the header
  vx::ionhead bytes;        // the header byte by byte
  int inum = 0;             // its number
  int previous_inum = 0;    // the number of the one before (0 before the first)
};

// One listing row: every byte of the header as an unsigned number, then its
// position counted in 16-byte blocks (the low 16 bits, as the column is wide).
void print_row(const WalkedHeader& h) {
  const vx::ionhead& b = h.bytes;
  vx::print("\n%3d,%3d%5d,%3d", b.n1, b.n2, b.l1, b.l2);
  vx::print("%4d,%3d%5d,%3d %5d,%3d", b.r1, b.r2, b.h1, b.h2, b.s1, b.s2);
  vx::print("%5d%4d %4d%4d%4d ", b.mon, b.day, b.hr, b.min, b.sec);
  vx::print("%4d  #%6u", b.flg, static_cast<unsigned>(h.offset / 16) & 0xFFFFu);
}

// The ionograms of a day are numbered one after the other, from 1 (a recorder
// that counts from 0 gives 0 first: numbers of 1 or less count as 1). A sane
// header also has less than 1024 data blocks, a month of at most 12 and a
// first frequency column below 256; a header that breaks any of this marks the
// place where the file was damaged.
bool consistent(const WalkedHeader& h) {
  const int counted = h.inum > 1 ? h.inum : 1;
  return counted == h.previous_inum + 1 && h.bytes.s2 <= 3 && h.bytes.mon <= 12 && h.bytes.l2 == 0;
}

// Walks the ionogram headers of the open file from byte 16, listing or checking
// each, and ends with the number of the last one when all were read.
void walk(Vxshow& s, vx::File& day_file, int announced) {
  WalkedHeader h;
  const vx::WalkEnd end =
      vx::walk_headers(day_file, announced, [&](int k, std::int32_t offset, const vx::Record& r) {
        h.index = k;
        h.offset = offset;
        h.bytes = vx::decode_ionhead(r);
        h.previous_inum = h.inum;
        h.inum = vx::decode_ihead(r).inum;
        if (s.mode == ShowMode::listing) {
          print_row(h);
          if (h.index % kRowsPerPage == 0) {
            // Esc ends the listing: the rest of this file and of the following
            // days is checked instead.
            if (pause_key() == vx::key::Esc) s.mode = ShowMode::checking;
            vx::put_text(kColumns);
          }
          return true;
        }
        if (!consistent(h)) {
          vx::print("\n##> Error at i,inum,lnum=%4d,%4d,%4d : s2,mon,l2%4d%4d%4d", h.index, h.inum,
                    h.previous_inum, h.bytes.s2, h.bytes.mon, h.bytes.l2);
          return false;
        }
        return true;
      });
  switch (end) {
    case vx::WalkEnd::complete:
      vx::print(" %3d O.K. ", h.inum);
      if (h.inum != announced) vx::put_text("??");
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
void show_day_file(Vxshow& s) {
  const char* name = s.day_file_name.c_str();
  if (vx::access(s.day_file_name, kReadAccess) != 0) {
    vx::print("\nCan't access file %s ", name);
    vx::tell_why_unreadable(s.day_file_name);
    return;
  }
  vx::File day_file = vx::File::open_read(s.day_file_name);
  if (!day_file.is_open()) {
    vx::print("\nCan't open file %s  ", name);
    vx::tell_system_reason(s.day_file_name, day_file.error());
    return;
  }
  vx::Record r;
  if (vx::read_record(day_file, r) != vx::ReadResult::ok) {
    vx::print("\nCan't read Header for %s", name);
    if (day_file.error() != 0) vx::tell_system_reason(s.day_file_name, day_file.error());
    return;
  }
  const vx::fhead file_header = vx::decode_fhead(r);
  const int announced = file_header.fnum;
  if (announced == 0) {
    vx::print("\nFile %s is empty.", name);
    return;
  }
  vx::print("\n File= %s  for %d/%d/%d,  Site# %d. %5d Ionograms:\t\tHeader@", name,
            file_header.fday, file_header.fmonth, file_header.fyear, file_header.fsite, announced);
  if (s.mode == ShowMode::listing) vx::put_text(kColumns);
  walk(s, day_file, announced);
}

vx::ExitStatus show(Vxshow& s) {
  for (;;) {
    if (s.day_file_name.size() < 2) return vx::ExitStatus::success;
    s.day_number = vx::getday(s.day_file_name);
    if (s.day_number == 0) {
      // A month name: no file is opened for it; its days 01 to 31 follow
      // without questions.
      s.mode = ShowMode::month;
    } else {
      show_day_file(s);
    }
    // The next day of the same month. A day number past 31 ends the run below,
    // so the largest one only has to be kept from overflowing here.
    vx::setday(s.day_file_name, s.day_number < INT_MAX ? s.day_number + 1 : s.day_number);
    if (s.mode != ShowMode::month) {
      vx::put_text("  Next Day ? ");
      if (vx::getch() != vx::key::Return) return vx::ExitStatus::success;
    }
    if (s.day_number >= kLastDay) return vx::ExitStatus::success;
  }
}

}  // namespace

int vxshow_main(int argc, char** argv) {
  Vxshow s;
  vx::put_text(" VXSHOW [mmmyy.dd] lists ionog headers.  [mmmyy=>all Days, esc=>stop]");
  if (argc == 2) {
    s.day_file_name = argv[1];
  } else {
    vx::put_text("\nEnter file name to analyse: ");
    s.day_file_name = vx::scan_word();
  }
  return vx::exit_code(show(s));
}
