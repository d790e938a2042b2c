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
//
// The bytes behind a header that is read again are examined where they lie:
// behind a header with no data blocks the next header may follow at once, and
// behind a header passed over for its time the search goes on from the bytes
// that follow it, so that the header of the next ionogram is found in place.
#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/console.h"
#include "platform/keys.h"
#include "vxmend.h"

namespace vxmend {

namespace {

// Window positions q = 15..30 test the candidates that start at q + 1, the
// sixteen byte positions of the middle slot.
constexpr int kFirstTested = kMiddleSlot - 1;
// Accepted headers between two search prompts.
constexpr int kHeadersBetweenPrompts = 10;

// Sixteen-bit arithmetic of the counters, wrapping as the recorder's PC did.
std::int16_t plus(std::int16_t a, int b) {
  return static_cast<std::int16_t>(a + b);
}

bool copying(const Vxmend& v) {
  return v.write_mode && v.mode == Mode::day;
}

// The search prompt: after every 10 accepted headers, unless the count is 0.
Outcome prompt(Vxmend& v) {
  if (v.mode == Mode::day)
    vx::print(" %s : Seek for 10 more headers ? [esc=stop, 1= do All]", v.day_file_name.c_str());
  if (v.count != 0 && v.mode == Mode::day) {
    const int key = vx::getch();
    if (key == vx::key::Esc) return ending(vx::ExitStatus::success);
    if (key == '1') v.count = 0;
    print_heading();
  }
  v.accepted_since_prompt = 1;
  return std::nullopt;
}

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
                       std::uint8_t expected_month, std::uint8_t expected_flags) {
  // Whole slots are loaded; the sixteen candidates' bytes are shifted out of
  // them in registers.
  const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(middle_slot));
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_slot));
  const __m128i ircol_high = byte_of_candidates<5>(middle, last);
  const __m128i iheight_high = byte_of_candidates<7>(middle, last);
  const __m128i month = byte_of_candidates<10>(middle, last);
  const __m128i flags = byte_of_candidates<15>(middle, last);
  __m128i m = _mm_cmpeq_epi8(ircol_high, _mm_set1_epi8(2));
  m = _mm_and_si128(m, _mm_cmpeq_epi8(iheight_high, _mm_setzero_si128()));
  m = _mm_and_si128(m, _mm_cmpeq_epi8(month, _mm_set1_epi8(static_cast<char>(expected_month))));
  m = _mm_and_si128(
      m, _mm_cmpeq_epi8(_mm_and_si128(flags, _mm_set1_epi8(static_cast<char>(kComparedFlagBits))),
                        _mm_set1_epi8(static_cast<char>(expected_flags))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
}
#else
std::uint32_t possible(const std::uint8_t* middle_slot, const std::uint8_t* last_slot,
                       std::uint8_t expected_month, std::uint8_t expected_flags) {
  auto at = [&](int j) { return j < 16 ? middle_slot[j] : last_slot[j - 16]; };
  std::uint32_t bits = 0;
  for (int k = 0; k < 16; ++k) {
    if (at(k + 5) == 2 && at(k + 7) == 0 && at(k + 10) == expected_month &&
        (at(k + 15) & kComparedFlagBits) == expected_flags)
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
  const std::span<const std::uint8_t> ahead = v.day_input->in.buffered();
  const std::size_t blocks = ahead.size() / 16;
  const std::uint8_t* middle = v.window.data() + kMiddleSlot;
  std::size_t s = 0;
  for (; s < blocks; ++s) {
    const std::uint8_t* last = ahead.data() + 16 * s;
    if (possible(middle, last, v.expected_month, v.expected_flags) != 0) break;
    middle = last;
  }
  if (s == 0) return;
  const std::uint8_t* before = s >= 2 ? ahead.data() + 16 * (s - 2) : v.window.data() + kMiddleSlot;
  std::memcpy(v.window.data(), before, 16);
  std::memcpy(v.window.data() + kMiddleSlot, middle, 16);
  std::memcpy(v.window.data() + kLastSlot, middle, 16);
  v.block_counter = plus(v.block_counter, static_cast<int>(s));
  v.day_input->in.seek(v.day_input->in.tell() + static_cast<std::int64_t>(16 * s));
}

// A candidate read again from its first byte.
struct Reread {
  std::int64_t first = 0;  // input position of its first byte
  std::size_t got = 0;     // bytes that came of the window's 48
};

// A candidate passed the field tests at window position q + 1: the input goes
// back to its first byte, q - 47 bytes from here (a move inside the input's
// buffer), and the header and its first two data blocks fill the window.
Reread read_candidate_again(Vxmend& v, int q) {
  Reread r;
  r.first = v.day_input->in.tell() + q - 47;
  v.day_input->in.seek(r.first);
  r.got = read_day(v, v.window.data(), kWindowBytes);
  v.block_counter = plus(v.block_counter, 1);
  return r;
}

// A candidate whose time runs backwards is passed over, and the step ends.
// The window holds its header and the 32 bytes behind it; the next step reads
// the last slot again, so that it tests the bytes behind the header from the
// middle slot on, where they lie, and the header of the next ionogram is found
// in its place even when the one passed over is empty. That step is counted
// as the passing over. When the file ends inside the window, the next step
// meets its end.
void pass_over(Vxmend& v, const Reread& r) {
  if (r.got == kWindowBytes) {
    v.day_input->in.seek(r.first + kLastSlot);
    return;
  }
  v.block_counter = plus(v.block_counter, 1);
}

// The candidate read again at window position q + 1 is accepted: listed,
// counted, and copied in write mode.
CopyResult accept(Vxmend& v, int q, const Reread& r) {
  const std::uint8_t* h = v.window.data();
  if (v.mode == Mode::day) print_row(v, h, q - kFirstTested);
  v.valid_count = plus(v.valid_count, 1);
  if (!(v.block_counter == v.next_header_block && q == kFirstTested))
    v.break_count = plus(v.break_count, 1);
  const vx::ionhead b = vx::ionhead_at(h);
  v.last_inum = vx::get_i16(h);
  v.last_hour = b.hr;
  v.last_minute = b.min;
  v.next_header_block = plus(v.block_counter, found_size(v) + 1);
  if (v.count != 0) ++v.accepted_since_prompt;
  if (!copying(v)) return {};
  return copy_found(v, static_cast<int>(r.got), r.first + kWindowBytes);
}

// What a search step leaves: the file ended, or the run ends, or neither.
struct StepEnd {
  bool file_ended = false;
  Outcome run_end;
};

StepEnd file_ended() {
  StepEnd s;
  s.file_ended = true;
  return s;
}

StepEnd run_ends(Outcome end) {
  StepEnd s;
  s.run_end = std::move(end);
  return s;
}

// One search step over the next 16 bytes of the input. `in_order` tells
// whether the middle slot is left holding the 16 bytes just read.
StepEnd step(Vxmend& v, bool& in_order) {
  in_order = false;
  Window& w = v.window;
  // The common case, 16 bytes that are in the input's buffer, costs no call.
  if (v.day_input->in.read(w.data() + kLastSlot, 16) < 16) {
    note_read_error(v);
    return file_ended();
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
    std::uint32_t maybe =
        possible(w.data() + kMiddleSlot, w.data() + kLastSlot, v.expected_month, v.expected_flags);
    if (q > kFirstTested) maybe &= ~0u << (q - kFirstTested);
    for (; maybe != 0; maybe &= maybe - 1) {
      const int p = kFirstTested + std::countr_zero(maybe);
      if (field_test(v, w.data() + p + 1)) {
        hit = p;
        break;
      }
    }
    if (hit < 0) {
      if (q == 0)
        std::memmove(w.data(), w.data() + 16, 32);
      else
        std::memmove(w.data() + q, w.data() + q + 16, static_cast<std::size_t>(32 - q));
      // The last slot holds the input's last 16 bytes, whether read by the
      // step or again with a candidate.
      in_order = q <= kMiddleSlot;
      break;
    }
    const Reread r = read_candidate_again(v, hit);
    if (!time_order(v, w.data())) {
      pass_over(v, r);
      return {};
    }
    const CopyResult copy = accept(v, hit, r);
    if (copy.end) return run_ends(copy.end);
    if (copy.cut) return file_ended();
    // The window now starts with the header. Its data fill the middle slot and
    // the search goes on behind the position found; a header without data is
    // followed by the next header at once, which the search tests from the
    // middle slot's first byte, unless the file ended inside the window.
    const bool empty = found_size(v) == 0 && r.got == kWindowBytes;
    q = empty ? kFirstTested : hit + 1;
  }
  v.block_counter = plus(v.block_counter, 1);
  return {};
}

}  // namespace

bool field_test(const Vxmend& v, const std::uint8_t* c) {
  const vx::ionhead h = vx::ionhead_at(c);
  // The cheap and most selective tests first: most positions fail on the
  // high byte of ircol.
  if (h.r2 != 2 || h.h2 != 0 || h.mon != v.expected_month) return false;
  if (h.s2 >= 3 || (h.flg & kComparedFlagBits) != v.expected_flags) return false;
  if (h.day != v.expected_day && h.day != v.expected_day + 1) return false;
  if (h.hr >= 24) return false;
  if (h.h1 != v.expected_height && h.h1 != v.expected_height / 2) return false;
  if (h.l2 >= 2) return false;
  const std::int16_t inum = vx::get_i16(c);
  return inum != v.last_inum && inum < 4444;
}

bool time_order(const Vxmend& v, const std::uint8_t* c) {
  const vx::ionhead h = vx::ionhead_at(c);
  if (h.hr < v.last_hour && h.hr != 0) return false;
  if (h.hr == v.last_hour && h.min < v.last_minute) return false;
  return true;
}

Outcome search(Vxmend& v) {
  if (Outcome end = prompt(v)) return end;
  bool in_order = false;
  for (;;) {
    if (in_order && v.run_ahead) run_ahead(v);
    const StepEnd s = step(v, in_order);
    if (s.run_end) return s.run_end;
    if (s.file_ended) return std::nullopt;
    if (v.accepted_since_prompt > kHeadersBetweenPrompts) {
      if (Outcome end = prompt(v)) return end;
    }
  }
}

}  // namespace vxmend
