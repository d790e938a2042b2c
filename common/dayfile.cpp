/*
 * Converts headers between their 16 stored bytes and structs, and echo offset codes between their
 * stored, typed and unit forms. Each encode mirrors its decode byte for byte, so a change to one
 * layout must be made in both. No field is checked for range here.
 */
#include "dayfile.h"

namespace vx {

fhead decode_fhead(const Record& r) {
  fhead h;
  h.fnum = get_i16(&r[0]);
  h.fsize = get_i32(&r[2]);
  h.fsite = r[6];
  h.fofset = r[7];
  h.fyear = get_i16(&r[8]);
  h.fmonth = r[10];
  h.fday = r[11];
  h.fhour = r[12];
  h.fminute = r[13];
  h.fsecond = r[14];
  h.fflags = r[15];
  return h;
}

Record encode(const fhead& h) {
  Record r{};
  put_i16(&r[0], h.fnum);
  put_i32(&r[2], h.fsize);
  r[6] = h.fsite;
  r[7] = h.fofset;
  put_i16(&r[8], h.fyear);
  r[10] = h.fmonth;
  r[11] = h.fday;
  r[12] = h.fhour;
  r[13] = h.fminute;
  r[14] = h.fsecond;
  r[15] = h.fflags;
  return r;
}

ihead decode_ihead(const Record& r) {
  ihead h;
  h.inum = get_i16(&r[0]);
  h.ilcol = get_i16(&r[2]);
  h.ircol = get_i16(&r[4]);
  h.iheight = get_i16(&r[6]);
  h.isize = get_i16(&r[8]);
  h.imonth = r[10];
  h.iday = r[11];
  h.ihour = r[12];
  h.iminute = r[13];
  h.isecond = r[14];
  h.iflags = r[15];
  return h;
}

Record encode(const ihead& h) {
  Record r{};
  put_i16(&r[0], h.inum);
  put_i16(&r[2], h.ilcol);
  put_i16(&r[4], h.ircol);
  put_i16(&r[6], h.iheight);
  put_i16(&r[8], h.isize);
  r[10] = h.imonth;
  r[11] = h.iday;
  r[12] = h.ihour;
  r[13] = h.iminute;
  r[14] = h.isecond;
  r[15] = h.iflags;
  return r;
}

ionhead decode_ionhead(const Record& r) {
  return ionhead{r[0], r[1], r[2],  r[3],  r[4],  r[5],  r[6],  r[7],
                 r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15]};
}

Record encode(const ionhead& h) {
  return Record{h.n1, h.n2, h.l1,  h.l2,  h.r1, h.r2,  h.h1,  h.h2,
                h.s1, h.s2, h.mon, h.day, h.hr, h.min, h.sec, h.flg};
}

int analysis_offset(std::uint8_t code) {
  if (code == 0) return 0;
  // Code 132 gives 512 + 32 - 32 = 512, one whole column; code 31 gives -1.
  return 512 * (code / 100) + code % 100 - 32;
}

int operator_offset_units(int u) {
  // Adding 32 first picks the hundred as the stored code would: 100 gives 100 + 412 = 512, and 68
  // gives 480, which is 32 short of a column.
  return u + 412 * ((u + 32) / 100);
}

int site_offset_code(int offset) {
  // 131 becomes 131 + 32 - 36 = 127, and site_offset_shown turns it back: 127 + 36 - 32 = 131.
  return offset + 32 - 36 * (offset / 100);
}

int site_offset_shown(int code) {
  return code + 36 * (code / 64) - 32;
}

bool site_offset_storable(int offset) {
  const int code = site_offset_code(offset);
  // The range alone is not enough: 32 has code 64, which would be shown as 68, so the round trip
  // refuses it.
  return code >= 1 && code <= 255 && site_offset_shown(code) == offset;
}

}  // namespace vx
