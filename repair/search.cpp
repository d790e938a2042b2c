// vxmend: the byte-wise search for ionogram headers.
//
// Lost or inserted bytes move every header behind them off the 16-byte grid,
// so the search does not walk the headers: it reads the file 16 bytes at a time
// into the last slot of a 48-byte window and tests a candidate header at each
// of the 16 byte positions of the middle slot (running up to 15 bytes into the
// last slot). A candidate that passes the field tests is read again from its
// first byte, which puts the search in step with it; one whose time runs
// backwards is passed over. The block counter advances by one for every step
// and one for every candidate read again, so across an intact ionogram of
// `size` data blocks it grows by exactly size + 1: a header found at offset 0
// with the counter where the previous ionogram's length put it follows on
// without a break, anything else is a break.
#include <cstring>

#include "platform/console.h"
#include "vxmend.h"

namespace vxmend {

namespace {

// Sixteen-bit arithmetic of the counters, wrapping as the recorder's PC did.
std::int16_t plus(std::int16_t a, int b) {
  return static_cast<std::int16_t>(a + b);
}

bool writing(const Vxmend& v) {
  return v.out && v.day == 0;
}

// The search prompt: after every 10 accepted headers, unless the count is 0.
void prompt(Vxmend& v) {
  if (v.day == 0)
    vx::print(" %s : Seek for 10 more headers ? [esc=stop, 1= do All]", v.datfile.c_str());
  if (v.snum != 0 && v.day == 0) {
    const int key = wait_key(v);
    if (key == 27) finish(v, kDone);
    if (key == '1') v.snum = 0;
    list(v, v.ip.data(), 99);
  }
  v.prompt = 1;
}

enum class Step { go_on, end_of_file };

// A candidate passed the field tests at window position q + 1. Returns whether
// the step goes on with position q + 1, ends here (the candidate ran backwards
// in time), or the input ended inside the ionogram being copied.
enum class Found { go_on, step_ends, end_of_file };

Found take_candidate(Vxmend& v, int q) {
  // Back to the candidate's first byte: q - 47 bytes from here, a move inside
  // the input's buffer. The header and its first two data blocks fill the window.
  const std::int64_t first = v.fp->in.tell() + q - 47;
  v.fp->in.seek(first);
  const std::size_t got = read_day(v, v.ib.data(), kWindow);
  v.blocks = plus(v.blocks, 1);

  // Time order: hour 0 after a later hour is the next day's first sweep.
  if (!time_order(v, v.ib.data())) {
    v.blocks = plus(v.blocks, 1);
    return Found::step_ends;
  }

  const std::uint8_t* h = v.ib.data();
  if (v.day == 0) list(v, h, q - 15);
  v.tnum = plus(v.tnum, 1);
  if (!(v.blocks == v.nexhed && q == 15)) v.tnew = plus(v.tnew, 1);
  const vx::ionhead b = vx::ionhead_at(h);
  v.lnum = vx::get_i16(h);
  v.lhr = b.hr;
  v.zmin = b.min;
  v.size = vx::get_i16(h + 8);
  v.nexhed = plus(v.blocks, v.size + 1);
  v.posn = first + kWindow;
  if (v.snum != 0) ++v.prompt;
  if (writing(v) && !copy_found(v, static_cast<int>(got))) return Found::end_of_file;
  return Found::go_on;
}

// One search step over the next 16 bytes of the input.
Step step(Vxmend& v) {
  auto& ib = v.ib;
  if (read_day(v, ib.data() + kLast, 16) < 16) return Step::end_of_file;

  // Position by position the window shifts left by one slot (position q takes
  // the byte of q + 16), and for q = 15..30 the candidate at q + 1 is tested.
  // A test reads only positions above q, which the shift has not reached yet,
  // so the tests run on the window as it stood and the shift is done at once
  // behind the last position passed; a candidate read again replaces the
  // whole window anyway.
  int q = 0;
  for (;;) {
    int hit = -1;
    for (int p = q < 15 ? 15 : q; p <= 30; ++p) {
      if (field_test(v, ib.data() + p + 1)) {
        hit = p;
        break;
      }
    }
    if (hit < 0) {
      std::memmove(ib.data() + q, ib.data() + q + 16, static_cast<std::size_t>(32 - q));
      break;
    }
    const Found f = take_candidate(v, hit);
    if (f == Found::end_of_file) return Step::end_of_file;
    if (f == Found::step_ends) return Step::go_on;  // the counter has advanced already
    q = hit + 1;
  }
  v.blocks = plus(v.blocks, 1);
  return Step::go_on;
}

}  // namespace

bool field_test(const Vxmend& v, const std::uint8_t* c) {
  const vx::ionhead h = vx::ionhead_at(c);
  // The cheap and most selective tests first: most positions fail on the
  // high byte of ircol.
  if (h.r2 != 2 || h.h2 != 0 || h.mon != v.zmon) return false;
  if (h.s2 >= 3 || (h.flg & 0xCF) != v.zflg) return false;
  if (h.day != v.zdy && h.day != v.zdy + 1) return false;
  if (h.hr >= 24) return false;
  if (h.h1 != v.zht && h.h1 != v.zht / 2) return false;
  if (h.l2 >= 2) return false;
  const std::int16_t inum = vx::get_i16(c);
  return inum != v.lnum && inum < 4444;
}

bool time_order(const Vxmend& v, const std::uint8_t* c) {
  const vx::ionhead h = vx::ionhead_at(c);
  if (h.hr < v.lhr && h.hr != 0) return false;
  if (h.hr == v.lhr && h.min < v.zmin) return false;
  return true;
}

void search(Vxmend& v) {
  prompt(v);
  while (step(v) == Step::go_on) {
    if (v.prompt > 10) prompt(v);
  }
}

}  // namespace vxmend
