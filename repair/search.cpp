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
#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The positions q = 15..30 whose candidates can pass at all, as bits 0..15:
// a header has 2 as the high byte of ircol (its byte 5), 0 as that of iheight
// (byte 7), the expected month (byte 10) and the expected flags (byte 15).
// Echo data almost never show all four, so the full field tests run on very
// few positions. The candidate of q = 15 + k starts at byte k of the middle
// slot, so its byte i is byte k + i of the middle and last slots taken
// together.
#if defined(__SSE2__)
template <int I>
__m128i byte_of_candidates(__m128i middle, __m128i last) {
  return _mm_or_si128(_mm_srli_si128(middle, I), _mm_slli_si128(last, 16 - I));
}

std::uint32_t possible(const std::uint8_t* middle_slot, const std::uint8_t* last_slot,
                       std::uint8_t zmon, std::uint8_t zflg) {
  // Whole slots are loaded; the sixteen candidates' bytes are shifted out of
  // them in registers.
  const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(middle_slot));
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_slot));
  const __m128i r2 = byte_of_candidates<5>(middle, last);
  const __m128i h2 = byte_of_candidates<7>(middle, last);
  const __m128i mon = byte_of_candidates<10>(middle, last);
  const __m128i flg = byte_of_candidates<15>(middle, last);
  __m128i m = _mm_cmpeq_epi8(r2, _mm_set1_epi8(2));
  m = _mm_and_si128(m, _mm_cmpeq_epi8(h2, _mm_setzero_si128()));
  m = _mm_and_si128(m, _mm_cmpeq_epi8(mon, _mm_set1_epi8(static_cast<char>(zmon))));
  m = _mm_and_si128(m, _mm_cmpeq_epi8(_mm_and_si128(flg, _mm_set1_epi8(static_cast<char>(0xCF))),
                                      _mm_set1_epi8(static_cast<char>(zflg))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
}
#else
std::uint32_t possible(const std::uint8_t* middle_slot, const std::uint8_t* last_slot,
                       std::uint8_t zmon, std::uint8_t zflg) {
  auto at = [&](int j) { return j < 16 ? middle_slot[j] : last_slot[j - 16]; };
  std::uint32_t bits = 0;
  for (int k = 0; k < 16; ++k) {
    if (at(k + 5) == 2 && at(k + 7) == 0 && at(k + 10) == zmon && (at(k + 15) & 0xCF) == zflg)
      bits |= 1u << k;
  }
  return bits;
}
#endif

// While the middle slot holds the 16 bytes just before the input's position,
// a step whose sixteen candidates cannot pass only moves on: the counter goes
// up by one and the window shifts by a slot. Such steps are taken here on the
// input's buffer in place, as many as come before one that may find a header
// (or before the buffer's end); the window is then set as they would have
// left it, and the next step runs in full.
void run_ahead(Vxmend& v) {
  const std::span<const std::uint8_t> ahead = v.fp->in.buffered();
  const std::size_t blocks = ahead.size() / 16;
  const std::uint8_t* middle = v.ib.data() + kMiddle;
  std::size_t s = 0;
  for (; s < blocks; ++s) {
    const std::uint8_t* last = ahead.data() + 16 * s;
    if (possible(middle, last, v.zmon, v.zflg) != 0) break;
    middle = last;
  }
  if (s == 0) return;
  const std::uint8_t* before = s >= 2 ? ahead.data() + 16 * (s - 2) : v.ib.data() + kMiddle;
  std::memcpy(v.ib.data(), before, 16);
  std::memcpy(v.ib.data() + kMiddle, middle, 16);
  std::memcpy(v.ib.data() + kLast, middle, 16);
  v.blocks = plus(v.blocks, static_cast<int>(s));
  v.fp->in.seek(v.fp->in.tell() + static_cast<std::int64_t>(16 * s));
}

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

// One search step over the next 16 bytes of the input. `in_order` tells
// whether the middle slot is left holding the 16 bytes just read.
Step step(Vxmend& v, bool& in_order) {
  in_order = false;
  auto& ib = v.ib;
  // The common case, 16 bytes that are in the input's buffer, costs no call.
  if (v.fp->in.read(ib.data() + kLast, 16) < 16) {
    note_read_error(v);
    return Step::end_of_file;
  }

  // Position by position the window shifts left by one slot (position q takes
  // the byte of q + 16), and for q = 15..30 the candidate at q + 1 is tested.
  // A test reads only positions above q, which the shift has not reached yet,
  // so the tests run on the window as it stood and the shift is done at once
  // behind the last position passed; a candidate read again replaces the
  // whole window anyway.
  int q = 0;
  for (;;) {
    int hit = -1;
    std::uint32_t maybe = possible(ib.data() + kMiddle, ib.data() + kLast, v.zmon, v.zflg);
    if (q > 15) maybe &= ~0u << (q - 15);
    for (; maybe != 0; maybe &= maybe - 1) {
      const int p = 15 + std::countr_zero(maybe);
      if (field_test(v, ib.data() + p + 1)) {
        hit = p;
        break;
      }
    }
    if (hit < 0) {
      if (q == 0)
        std::memmove(ib.data(), ib.data() + 16, 32);
      else
        std::memmove(ib.data() + q, ib.data() + q + 16, static_cast<std::size_t>(32 - q));
      // The last slot holds the input's last 16 bytes, whether read by the
      // step or again with a candidate.
      in_order = q <= 16;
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
  bool in_order = false;
  for (;;) {
    if (in_order && v.run_ahead) run_ahead(v);
    if (step(v, in_order) == Step::end_of_file) return;
    if (v.prompt > 10) prompt(v);
  }
}

}  // namespace vxmend
