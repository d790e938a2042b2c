/*
 * Builds the bytes of a day file in memory: simple_day and noon_day make a list of ionograms with
 * iono, and day_file joins the encoded headers and data. It writes fnum as given, so both builders
 * pass the count they used for the list.
 */
#include "support/dayfile_builder.h"

namespace vxtest {

Iono iono(int inum, int hour, int minute, int isize, int day, int month) {
  Iono io;
  io.h.inum = static_cast<std::int16_t>(inum);
  io.h.ilcol = 1;
  io.h.ircol = 577;
  io.h.iheight = 64;
  io.h.isize = static_cast<std::int16_t>(isize);
  io.h.imonth = static_cast<std::uint8_t>(month);
  io.h.iday = static_cast<std::uint8_t>(day);
  io.h.ihour = static_cast<std::uint8_t>(hour);
  io.h.iminute = static_cast<std::uint8_t>(minute);
  io.h.isecond = 0;
  io.h.iflags = 9;
  return io;
}

vx::fhead file_header(int fnum, int day, int month, int year, int site) {
  vx::fhead f;
  f.fnum = static_cast<std::int16_t>(fnum);
  f.fsize = 0;
  f.fsite = static_cast<std::uint8_t>(site);
  f.fofset = 0;
  f.fyear = static_cast<std::int16_t>(year);
  f.fmonth = static_cast<std::uint8_t>(month);
  f.fday = static_cast<std::uint8_t>(day);
  f.fflags = 9;
  return f;
}

Bytes day_file(const vx::fhead& fh, const std::vector<Iono>& ionograms) {
  Bytes out;
  const vx::Record r = vx::encode(fh);
  out.insert(out.end(), r.begin(), r.end());
  for (const Iono& io : ionograms) {
    const vx::Record h = vx::encode(io.h);
    out.insert(out.end(), h.begin(), h.end());
    Bytes data = io.data;
    // A block is 16 bytes, so isize 2 gives 32: 20 bytes of data gain 12 zeros, 40 lose the last
    // 8. A zero or negative isize writes no data.
    const std::size_t len = io.h.isize > 0 ? static_cast<std::size_t>(io.h.isize) * 16 : 0;
    data.resize(len, 0);
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

Bytes simple_day(int n, int isize) {
  std::vector<Iono> list;
  // k = 6 is 75 minutes after midnight, so 1:15.
  for (int k = 1; k <= n; ++k) list.push_back(iono(k, (k - 1) * 15 / 60, (k - 1) * 15 % 60, isize));
  return day_file(file_header(n), list);
}

Bytes noon_day(int count, int site, int month) {
  std::vector<Iono> ionograms;
  // Only the ionogram headers take `month`; the file header stays in June.
  for (int k = 1; k <= count; ++k) ionograms.push_back(iono(k, 12, 15 * (k - 1), 1, 5, month));
  return day_file(file_header(count, 5, 6, 1993, site), ionograms);
}

}  // namespace vxtest
