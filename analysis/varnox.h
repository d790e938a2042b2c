// varnox, the analysis program: it surveys a day file of the IPS-42 ionosonde,
// lets the operator pick its ionograms one after another, loads each, draws it
// as a frequency-height picture on the graphics screen and gives the keyboard to
// the scaling.
//
// The program-wide variables of the analysis live in one record, `Varnox`, under
// their old names, so that a test can run the program (or any stage of it) on a
// record of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "file.h"
#include "scaling.h"

namespace varnox {

// The echo buffer of one load: 1125 blocks of 16 bytes. An ionogram with more
// echo data than this cannot be loaded.
inline constexpr std::size_t kDiskbuf = 18000;
inline constexpr int kDiskbufBlocks = static_cast<int>(kDiskbuf / 16);

// The ionogram descriptor: the ionogram on show. It owns its echo data.
struct iodes {
  std::unique_ptr<std::uint8_t[]> bufp;  // echo data, run-length coded; null when empty
  std::size_t length = 0;                // bytes of echo data loaded (16 * isize)
  std::int16_t lcol = 1;                 // first frequency column held
  std::int16_t rcol = 577;               // last frequency column held
  std::int16_t height = 64;              // height bytes per column
  std::int16_t year = 0;                 // the day file's year
  std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint8_t flags = 8;  // iflags with bit 6 cleared and bit 7 set
  std::int16_t age = 0;
  std::uint16_t ionum = 0;  // number asked for (0xFFFF: same number, other day)
};

// Allocates the echo buffer of a load (nullptr when there is no room).
using Diskalloc = std::uint8_t* (*)(std::size_t);
std::uint8_t* default_diskalloc(std::size_t n);

struct Varnox {
  // The day file and the station it comes from (set by the survey).
  std::string datfile;  // name of the day file, as typed or stepped to
  int bofset = 0;       // the operator's additional echo offset (second argument)
  std::string dname;    // station name
  int dsite = 0;        // station row
  int insite = 0;       // site number (above 99 replaced by 1)
  int dyear = 0;        // year of the day file
  int filofset = 0;     // echo offset of the day file
  int bitofset = 0;     // echo offset the display uses
  int inad = 0;         // 1 when the first ionogram is numbered 0

  // The selection loop.
  int gmode = -1;    // -1 graphics not started, 0 text screen, 1 picture shown
  int gramflag = 0;  // selection code: an ionogram number, or a code <= 0
  int dbug = 0;      // trace switch

  // The loader: the ionogram last loaded.
  int lastload = 0;
  std::uint8_t dmonth = 0, dday = 0, dhour = 0, dmin = 0, dsec = 0;
  Diskalloc diskalloc = default_diskalloc;

  // The locator's memory: the ionogram last located and three anchors behind it.
  int lasnum = 0;
  std::int32_t lasoff = 0;
  int b9num = 0;
  std::int32_t b9off = 0;
  int b18num = 0;
  std::int32_t b18off = 0;
  int b27num = 0;
  std::int32_t b27off = 0;
  int max = 0;              // ionogram count read at the last restart
  std::int32_t offset = 0;  // header offset reached by the walk

  // The display: the ionogram last passed to it.
  int lasmin = 0, lashour = 0, lasday = 0;
  int lasbitofset = 0;
  // The display drew the picture afresh, with no cursor on it yet; false when
  // it left the picture on show as it was. The scaling reads and clears it.
  bool drawn = false;

  // The scaling: cursors, their values and the results table.
  Scaling scl;

  iodes iode;
};

// Result codes of the stages.
inline constexpr int kEmptyFile = 1;
inline constexpr int kEndFile = 4;
inline constexpr int kNoFile = 40;
inline constexpr int kShortRead = 41;
inline constexpr int kOutside = 44;

// Survey: lists the day file named in datfile and sets the per-file state.
// 0 listed, 1 empty, 40 not accessible, 41 a header cannot be read.
int getfile(Varnox& v);

// The ionogram loop on the surveyed file: 4 the operator ended the file, 73 or 81
// the previous or next day asked for at the first prompt, or the loader's 40, 41, 44.
int analyse(Varnox& v);
// Turns the key the scaling ended with into a selection code in gramflag (0), or
// 4 (end the file), 73 or 81 (another day, from the first prompt only).
int getinum(Varnox& v, int key);
int empty(iodes& d);
void beep(int herz);

// Positions the open day file at the header of ionogram n (-1: the one last
// located, found afresh). 0, 41 (cannot position or read), 44 (n outside the file).
int seek(Varnox& v, vx::File& f, int n);
// Loads the ionogram gramflag selects. 0, 40, 41 or 44.
int load(Varnox& v, iodes& d);

// Draws the descriptor's ionogram, unless the same picture is already shown.
void cdisplay(Varnox& v, const iodes& d);
void grafmode();

// The scaling's keyboard loop: 0 for Esc, -96 for a redraw of the same
// ionogram, otherwise the scan code of the key that ended the scaling.
int scale(Varnox& v, int key);

}  // namespace varnox

// The program body, for vx::run_program and for tests.
int varnox_main(int argc, char** argv);
