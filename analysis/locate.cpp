// Finding and loading one ionogram of a day file.
//
// A day file has no index: the nth ionogram is found by walking the headers
// from the start, adding the sizes. To make stepping through a day cheap the
// locator remembers where it last stopped (lasnum/lasoff) and keeps three
// earlier positions as anchors, about 9, 18 and 27 ionograms behind, so that a
// step forward reads one header and a short step back starts from an anchor
// below the target instead of from the start of the file.
#include <cstdint>
#include <new>
#include <string>

#include "cli.h"
#include "dayfile.h"
#include "file.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "varnox.h"

namespace varnox {

std::uint8_t* default_diskalloc(std::size_t n) {
  return new (std::nothrow) std::uint8_t[n];
}

int seek(Varnox& v, vx::File& f, int n) {
  if (n == -1) {
    n = v.lasnum;
    v.b27num = n + 1;  // below the third anchor: found afresh from the start
  }

  int counter = 0;
  // A newly surveyed file (graphics not yet started in this loop), the first
  // ionogram and anything below the third anchor are found from the start.
  if (v.gmode < 0 || n == 1 || n < v.b27num) {
    vx::Record r;
    if (!f.seek(0) || vx::read_record(f, r) != vx::ReadResult::ok) return kShortRead;
    counter = 1;
    v.b27num = v.b18num = v.b9num = 1;
    v.offset = v.b27off = v.b18off = v.b9off = vx::kFirstHeader;
    v.max = vx::decode_fhead(r).fnum;
  } else if (n < v.b18num) {
    counter = v.b27num;
    v.offset = v.b27off;
  } else if (n < v.b9num) {
    counter = v.b18num;
    v.offset = v.b18off;
  } else if (n < v.lasnum) {
    counter = v.b9num;
    v.offset = v.b9off;
  } else {
    counter = v.lasnum;
    v.offset = v.lasoff;
  }

  if (n < 1 || n > v.max) return kOutside;

  if (!f.seek(v.offset)) return kShortRead;
  while (counter < n) {
    vx::Record r;
    if (vx::read_record(f, r) != vx::ReadResult::ok) return kShortRead;
    v.offset = vx::next_header_offset(v.offset, vx::decode_ihead(r).isize);
    if (!f.seek(v.offset)) return kShortRead;
    ++counter;
    if (counter == n - 27) {
      v.b27num = counter;
      v.b27off = v.offset;
    }
    if (counter == n - 18) {
      v.b18num = counter;
      v.b18off = v.offset;
    }
    if (counter == n - 9) {
      v.b9num = counter;
      v.b9off = v.offset;
    }
  }

  // Moving on past the nearest anchor by more than eight: the last position
  // becomes the nearest anchor and the others move back one place.
  if (n > v.lasnum && v.lasnum - 8 > v.b9num) {
    v.b27num = v.b18num;
    v.b27off = v.b18off;
    v.b18num = v.b9num;
    v.b18off = v.b9off;
    v.b9num = v.lasnum;
    v.b9off = v.lasoff;
  }
  v.lasnum = n;
  v.lasoff = v.offset;
  return 0;
}

namespace {

bool is_daystep(int scan) {
  return scan == vx::key::PageUp || scan == vx::key::PageDown;
}

// The loader's day steps (Ctrl+Home, Ctrl+End, Ctrl+Insert, Ctrl+Delete): the
// name moves to the previous or next day's file. When that file is missing the
// operator may step on over missing days with PageUp or PageDown, or go back to
// the file before with any other key, which loads the last ionogram again.
void step_day(Varnox& v, const std::string& saved) {
  const bool back_asked = v.gramflag == -102 || v.gramflag == -104;
  int key = 0;
  for (;;) {
    const bool back = back_asked || key == vx::key::PageUp;
    vx::stepday(v.datfile, back ? -1 : 1);
    if (vx::access(v.datfile, 0) == 0) return;
    beep(350);
    beep(250);
    vx::print("\nFILE %s IS NOT AVAILABLE.   (PageUp/Dn for Prev/Next?)", v.datfile.c_str());
    key = vx::getch();
    if (key == 0) {
      key = vx::getch();
      if (is_daystep(key)) continue;
    }
    v.datfile = saved;
    v.gramflag = v.lastload;
    return;
  }
}

// The ionogram number a selection code asks for, given the file's count.
int chosen(const Varnox& v, int count) {
  const int g = v.gramflag;
  if (g > 0) return g;
  const int last = v.lastload;
  switch (g) {
    case -104:
    case -103:
      return -1;  // the number last located, in the other day's file
    case -102:
    case -101:
    case -90:
      return 1;
    case -99:
      return count;
    case -98:
      return last - 1 > 1 ? last - 1 : 1;
    case -97:
      return last + 1 < count ? last + 1 : count;
    case -95:
      return last + 6 < count ? last + 6 : count;
    case -94:
      return last - 6 > 1 ? last - 6 : 1;
    case -93:
      return last + 24 < count ? last + 24 : count;
    case -92:
      return last - 24 > 1 ? last - 24 : 1;
    default:
      return last;  // 0 and -96 among them: the last loaded again
  }
}

// A damaged ionogram stops the loading: standard error names it and the
// repair that mends the day file.
int damaged(const Varnox& v, int number) {
  vx::tell_damaged_ionogram(v.datfile, number);
  return kShortRead;
}

}  // namespace

int load(Varnox& v, iodes& d) {
  const std::string saved = v.datfile;
  if (v.gramflag >= -104 && v.gramflag <= -100) step_day(v, saved);

  std::unique_ptr<std::uint8_t[]> diskbuf(v.diskalloc(kDiskbuf));
  if (!diskbuf) {
    vx::print("\nLOAD: No room for ionogram");
    vx::exit(0);
  }

  vx::File f = vx::File::open_read(v.datfile);
  if (!f.is_open()) return kNoFile;
  vx::Record r;
  if (vx::read_record(f, r) != vx::ReadResult::ok) return kShortRead;
  const vx::fhead fh = vx::decode_fhead(r);
  v.dyear = fh.fyear;

  const int number = chosen(v, fh.fnum);
  if (const int e = seek(v, f, number); e != 0) return e == kShortRead ? damaged(v, number) : e;

  if (vx::read_record(f, r) != vx::ReadResult::ok) return damaged(v, number);
  const vx::ihead h = vx::decode_ihead(r);
  // Echo data beyond the buffer cannot be loaded; such an ionogram counts as
  // one whose data cannot be read whole, as does a negative size.
  if (h.isize < 0 || h.isize > kDiskbufBlocks) return damaged(v, number);
  const auto blocks = static_cast<std::size_t>(h.isize);
  if (vx::read_blocks(f, diskbuf.get(), blocks) < blocks) return damaged(v, number);
  f.close();

  v.dmonth = h.imonth;
  v.dday = h.iday;
  v.dhour = h.ihour;
  v.dmin = h.iminute;
  v.dsec = h.isecond;
  if (number > 0) v.lastload = number;

  d.lcol = h.ilcol;
  d.rcol = h.ircol;
  d.height = h.iheight;
  d.year = static_cast<std::int16_t>(v.dyear);
  d.month = h.imonth;
  d.day = h.iday;
  d.hour = h.ihour;
  d.minute = h.iminute;
  d.second = h.isecond;
  d.flags = static_cast<std::uint8_t>((h.iflags & 0x3F) | 0x80);
  d.bufp = std::move(diskbuf);
  d.length = blocks * vx::kRecordSize;
  d.ionum = static_cast<std::uint16_t>(number);
  return 0;
}

}  // namespace varnox
