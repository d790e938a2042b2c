// vxmend: the file header check against the name, and the sequential stage
// that reads the first ionograms as they come and trusts them.
#include <algorithm>

#include "platform/console.h"
#include "vxmend.h"

namespace vxmend {

void check_header(Vxmend& v) {
  v.zht = 64;
  v.lhr = 0;
  v.zflg = 9;
  v.zmin = 0;

  // A short read is not an error here: whatever the record then holds is
  // judged (a file too short for a header keeps the bytes of the last one).
  vx::Record r = vx::encode(v.file_header);
  const std::size_t got = v.fp->in.read(r.data(), r.size());
  if (got < r.size()) note_read_error(v);
  v.file_header = vx::decode_fhead(r);
  vx::fhead& f = v.file_header;

  v.ntotl = f.fnum;
  vx::print("\n  File= %s  of %d/%d/%d,  Site# %d. %5d Ionograms.       \tHeader:",
            v.datfile.c_str(), f.fday, f.fmonth, f.fyear, f.fsite, f.fnum);
  if (v.day == 0) list(v, v.ip.data(), 99);

  // A file may be dated the day after its name: a recording that began before
  // midnight is named after the day it started.
  const bool good =
      f.fyear == v.zyr && f.fmonth == v.zmon && (f.fday == v.zdy || f.fday == v.zdy + 1);
  if (good) return;

  vx::print("\n\t##### Expect Yr,Mn,Dy=%d,%d,%d;  Header=> %d,%d,%d.\n", v.zyr, v.zmon, v.zdy,
            f.fyear, f.fmonth, f.fday);
  // The header is rebuilt from the name; count, size and time stay as read.
  f.fyear = v.zyr;
  f.fmonth = v.zmon;
  f.fday = v.zdy;
  f.fsite = 1;
  f.fofset = 0;
  f.fflags = v.zflg;
  v.badin = true;
  if (v.day == 0 && !v.out) {
    if (wait_key(v) == 27) finish(v, kStopped);
  }
}

void sequential(Vxmend& v) {
  if (v.out) {
    create_repaired(v);
    const vx::Record r = vx::encode(v.file_header);
    write_repaired(v, r.data(), r.size());
  }
  if (v.badin) {
    // A bad header is one break; the search then finds every ionogram itself.
    v.tnew = static_cast<std::int16_t>(v.tnew + 1);
    return;
  }

  const int count = std::max<int>(v.snum, 1);
  for (int n = 0; n < count; ++n) {
    if (v.fp->in.read(v.ip.data(), v.ip.size()) != v.ip.size()) {
      note_read_error(v);
      vx::print("\n##File Ends");
      finish(v, kStopped);
    }
    v.blocks = static_cast<std::int16_t>(v.blocks + 1);
    v.tnum = static_cast<std::int16_t>(v.tnum + 1);
    if (v.out) write_repaired(v, v.ip.data(), v.ip.size());
    v.size = vx::get_i16(v.ip.data() + 8);
    list(v, v.ip.data(), 0);
    // The data pass through the middle slot of the search window, so the
    // search begins with the last block of the last trusted ionogram there.
    for (int b = 0; b < v.size; ++b) {
      read_day(v, v.ib.data() + kMiddle, 16);
      v.blocks = static_cast<std::int16_t>(v.blocks + 1);
      if (v.out) write_repaired(v, v.ib.data() + kMiddle, 16);
    }
  }

  // The last trusted ionogram says what the others must look like.
  const vx::ionhead h = vx::ionhead_at(v.ip.data());
  v.zht = h.h1;
  v.lhr = h.hr;
  v.zflg = static_cast<std::uint8_t>(h.flg & 0xCF);
  v.zmin = h.min;
  v.nexhed = static_cast<std::int16_t>(v.blocks + 2);
}

}  // namespace vxmend
