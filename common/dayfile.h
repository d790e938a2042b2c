// Day files of the IPS-42 ionosonde: one file per station and day, holding a
// 16-byte file header and then the day's ionograms, each a 16-byte ionogram
// header followed by its run-length coded echo data in 16-byte blocks.
//
// This module is the one place that knows those bytes. Every field is read and
// written little-endian byte by byte, so nothing depends on the host's byte
// order or on how a compiler packs a struct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vx {

inline constexpr std::size_t kRecordSize = 16;
using Record = std::array<std::uint8_t, kRecordSize>;

// The first ionogram header follows the file header.
inline constexpr std::int32_t kFirstHeader = 16;

// File header.
struct fhead {
  std::int16_t fnum = 0;    // ionograms in the file; 0 = empty file
  std::int32_t fsize = 0;   // size field: read by nobody, copied by writers
  std::uint8_t fsite = 0;   // site (station) number
  std::uint8_t fofset = 0;  // echo offset code; 0 = no offset
  std::int16_t fyear = 0;   // year in full, e.g. 1993
  std::uint8_t fmonth = 0;  // 1..12
  std::uint8_t fday = 0;
  std::uint8_t fhour = 0;
  std::uint8_t fminute = 0;
  std::uint8_t fsecond = 0;
  std::uint8_t fflags = 0;  // 9 when the repair utility rebuilt the header
};

// Ionogram header.
struct ihead {
  std::int16_t inum = 0;     // number within the day, from 1 (or from 0)
  std::int16_t ilcol = 0;    // first frequency column held, from 1
  std::int16_t ircol = 0;    // last frequency column held (informative)
  std::int16_t iheight = 0;  // height bytes per column: 64, or 32 at half resolution
  std::int16_t isize = 0;    // echo data length in 16-byte blocks
  std::uint8_t imonth = 0;
  std::uint8_t iday = 0;
  std::uint8_t ihour = 0;
  std::uint8_t iminute = 0;
  std::uint8_t isecond = 0;
  std::uint8_t iflags = 0;
};

// The ionogram header seen as its sixteen bytes, low byte first in each pair.
struct ionhead {
  std::uint8_t n1 = 0, n2 = 0;  // inum
  std::uint8_t l1 = 0, l2 = 0;  // ilcol
  std::uint8_t r1 = 0, r2 = 0;  // ircol
  std::uint8_t h1 = 0, h2 = 0;  // iheight
  std::uint8_t s1 = 0, s2 = 0;  // isize
  std::uint8_t mon = 0, day = 0, hr = 0, min = 0, sec = 0, flg = 0;
};

// Little-endian fields.
inline std::int16_t get_i16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::int32_t get_i32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void put_i16(std::uint8_t* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u & 0xFF);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}
inline void put_i32(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

fhead decode_fhead(const Record& r);
ihead decode_ihead(const Record& r);
ionhead decode_ionhead(const Record& r);
// The byte view of the 16 bytes at p, wherever they lie in a buffer: a reader
// that looks for headers at every byte offset (the repair utility's search
// window) tests candidates in place without copying them into a Record.
inline ionhead ionhead_at(const std::uint8_t* p) {
  return ionhead{p[0], p[1], p[2],  p[3],  p[4],  p[5],  p[6],  p[7],
                 p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]};
}
Record encode(const fhead& h);
Record encode(const ihead& h);
Record encode(const ionhead& h);

// Header walk: an ionogram header at `off` with `isize` data blocks is followed
// by the next header at off + 16 + 16 * isize. The sum is formed in 32 bits with
// isize signed, as the recorders' readers always did; a damaged size can make it
// negative or wrap, and positioning there then fails.
inline std::int32_t next_header_offset(std::int32_t off, std::int16_t isize) {
  const std::uint32_t sum = static_cast<std::uint32_t>(off) + 16u +
                            16u * static_cast<std::uint32_t>(static_cast<std::int32_t>(isize));
  return static_cast<std::int32_t>(sum);
}

// ---------------------------------------------------------------------------
// Echo data. The bytes after an ionogram header are a stream of height slots,
// column after column from ilcol, iheight slots to a column, lowest height first:
//   - a nonzero byte fills one slot; bits 7..1 are its seven height cells, bit 7
//     the lowest; a set bit is an echo; bit 0 is not a cell;
//   - 0 n (n = 1..255) leaves the next n slots empty, across column ends;
//   - 0 0 ends the data; so does the end of the isize blocks.
//
// decode_echoes makes one pass over the coded bytes and tells the sink what it
// meets, without building a decoded copy:
//   sink.slot(s, byte)  for a nonzero byte filling slot s
//   sink.skip(s, n)     for a run of n empty slots starting at slot s
// The return value says how the data ended.
enum class EchoEnd { marker, end_of_data };

template <class Sink>
EchoEnd decode_echoes(std::span<const std::uint8_t> data, Sink&& sink) {
  std::uint32_t slot = 0;
  std::size_t i = 0;
  const std::size_t n = data.size();
  while (i < n) {
    const std::uint8_t b = data[i++];
    if (b != 0) {
      sink.slot(slot, b);
      ++slot;
      continue;
    }
    if (i >= n) break;  // a zero with no count byte left: the data end here
    const std::uint8_t run = data[i++];
    if (run == 0) return EchoEnd::marker;
    sink.skip(slot, run);
    slot += run;
  }
  return EchoEnd::end_of_data;
}

// Bits 7..1 of a slot byte are cells 0..6, from the lowest height upward.
inline constexpr int kCellsPerSlot = 7;
inline bool cell_set(std::uint8_t slot_byte, int cell) {
  return ((slot_byte >> (7 - cell)) & 1) != 0;
}

// Calls f(column, height_byte, cell) for every echo cell of an ionogram, with
// column = ilcol + slot / iheight and height_byte = slot % iheight. A height
// count that is not positive has no columns, and nothing is delivered.
template <class F>
EchoEnd for_each_echo(std::span<const std::uint8_t> data, int ilcol, int iheight, F&& f) {
  struct CellSink {
    int ilcol, iheight;
    F& f;
    void slot(std::uint32_t s, std::uint8_t b) {
      const long col = ilcol + static_cast<long>(s / static_cast<std::uint32_t>(iheight));
      const int hb = static_cast<int>(s % static_cast<std::uint32_t>(iheight));
      for (int c = 0; c < kCellsPerSlot; ++c)
        if (cell_set(b, c)) f(col, hb, c);
    }
    void skip(std::uint32_t, std::uint8_t) {}
  };
  struct NoSink {
    void slot(std::uint32_t, std::uint8_t) {}
    void skip(std::uint32_t, std::uint8_t) {}
  };
  if (iheight <= 0) return decode_echoes(data, NoSink{});
  return decode_echoes(data, CellSink{ilcol, iheight, f});
}

// ---------------------------------------------------------------------------
// Echo offset code (fofset). A positive offset moves the echoes up; 512 units are
// one whole column (one frequency step), 8 units one height byte of a 64-byte
// column. Two codings of the same byte are in use.

// The analysis program reads a nonzero code c as 512 * (c / 100) + c % 100 - 32;
// code 0 is no offset.
int analysis_offset(std::uint8_t code);

// The operator's additional offset u, typed in the same decimal manner, in offset
// units: u + 412 * ((u + 32) / 100), the division truncating toward zero.
int operator_offset_units(int u);

// The station utility writes an offset u as u + 32 - 36 * (u / 100), so that
// u = 100 h + r (r = 0..31) becomes 64 h + 32 + r, and shows a stored code b as
// b + 36 * (b / 64) - 32. The code is returned whole; the file stores its low
// 8 bits.
int site_offset_code(int offset);
int site_offset_shown(int code);

// True when the station utility can store `offset` in the one byte so that it
// reads back as typed: -31..31, 100..131, 200..231 and 300..331. (A code of 0
// would mean no offset at all.)
bool site_offset_storable(int offset);

}  // namespace vx

// ---------------------------------------------------------------------------
// Reading whole records. Day files are read in 16-byte units; a read that
// returns less than asked for is a failure of the file, never a partial record.
#include "file.h"

namespace vx {

enum class ReadResult { ok, short_read };

template <class Reader>
ReadResult read_record(Reader& in, Record& r) {
  return in.read(r.data(), r.size()) == r.size() ? ReadResult::ok : ReadResult::short_read;
}

// Reads up to `blocks` 16-byte blocks into dst (which holds that many) and
// returns how many came whole.
template <class Reader>
std::size_t read_blocks(Reader& in, std::uint8_t* dst, std::size_t blocks) {
  return in.read(dst, blocks * kRecordSize) / kRecordSize;
}

// The header walk: for ionogram k = 1..count, position at the walked offset,
// read its header and call each(k, offset, header_record); each returns false
// to stop the walk there.
enum class WalkEnd { complete, stopped, seek_failed, short_header };

template <class Each>
WalkEnd walk_headers(File& f, int count, Each&& each) {
  std::int32_t off = kFirstHeader;
  for (int k = 1; k <= count; ++k) {
    if (!f.seek(off)) return WalkEnd::seek_failed;
    Record r;
    if (read_record(f, r) != ReadResult::ok) return WalkEnd::short_header;
    if (!each(k, off, r)) return WalkEnd::stopped;
    off = next_header_offset(off, get_i16(&r[8]));
  }
  return WalkEnd::complete;
}

}  // namespace vx
