// The byte-wise search for ionogram headers.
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
#include "header_search.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text.h"

namespace vx {

NamedDate named_date(const PathParts& name) {
  NamedDate d;
  const MonthYear named = getmonth(name.name);
  d.month = static_cast<std::uint8_t>(named.month);
  d.year = static_cast<std::int16_t>(named.year);
  const std::string& ext = name.ext;
  d.day = static_cast<std::uint8_t>(read_decimal(ext.size() > 1 ? ext.substr(1) : ""));
  return d;
}

bool file_header_dated(const fhead& f, const NamedDate& named) {
  return f.fyear == named.year && f.fmonth == named.month &&
         (f.fday == named.day || f.fday == named.day + 1);
}

bool HeaderRules::fields_pass(const std::uint8_t* c) const {
  const ionhead h = ionhead_at(c);
  // The cheap and most selective tests first: most positions fail on the
  // high byte of ircol (the last column of an IPS-42 ionogram is 512 or more).
  if (h.r2 != 2 || h.h2 != 0 || h.mon != month) return false;
  if (h.s2 >= 3 || (h.flg & kComparedFlagBits) != flags) return false;
  if (h.day != day && h.day != day + 1) return false;
  if (h.hr >= kHoursPerDay) return false;
  if (minute_checked && h.min >= kMinutesPerHour) return false;
  if (h.h1 != height && h.h1 != height / 2) return false;
  if (h.l2 >= 2) return false;
  const std::int16_t inum = get_i16(c);
  return inum != last_inum && inum < kInumLimit;
}

bool HeaderRules::in_time_order(const std::uint8_t* c) const {
  const ionhead h = ionhead_at(c);
  if (h.hr < last_hour && h.hr != 0) return false;
  if (h.hr == last_hour && h.min < last_minute) return false;
  return true;
}

void HeaderRules::start_day_file() {
  height = kFullHeight;
  last_hour = 0;
  flags = kRecorderFlags;
  last_minute = 0;
}

void HeaderRules::trust(const ionhead& h) {
  height = h.h1;
  last_hour = h.hr;
  flags = static_cast<std::uint8_t>(h.flg & kComparedFlagBits);
  last_minute = h.min;
}

void HeaderRules::take(const std::uint8_t* c) {
  const ionhead h = ionhead_at(c);
  last_inum = get_i16(c);
  last_hour = h.hr;
  last_minute = h.min;
}

std::size_t read_or_zeros(BufferedReader& in, std::uint8_t* p, std::size_t n,
                          const SearchHooks& hooks) {
  const std::size_t got = in.read(p, n);
  if (got < n) {
    // What can no longer be read is taken as zeros: a block read past the end
    // of the file, or cut by it, holds zeros behind its last byte.
    std::memset(p + got, 0, n - got);
    if (hooks.short_read) hooks.short_read();
  }
  return got;
}

FoundData read_found_data(BufferedReader& in, const FoundHeader& found, const SearchHooks& hooks) {
  FoundData data;
  const int size = found.size();
  // The header and the first two blocks are in the window.
  const int in_window = std::clamp(size, 0, 2);
  const std::size_t from_window = kRecordSize * static_cast<std::size_t>(1 + in_window);
  data.cut = found.window_bytes < from_window;
  if (size <= 0) return data;
  data.blocks.resize(static_cast<std::size_t>(size) * kRecordSize);
  std::memcpy(data.blocks.data(), found.window.data() + kRecordSize, from_window - kRecordSize);
  for (int b = 3; b <= size; ++b) {
    std::uint8_t* block = data.blocks.data() + kRecordSize * static_cast<std::size_t>(b - 1);
    if (read_or_zeros(in, block, kRecordSize, hooks) < kRecordSize) data.cut = true;
  }
  if (size >= 3) in.seek(found.offset + kSearchWindowBytes);
  return data;
}

namespace {

// Window positions q = 15..30 test the candidates that start at q + 1, the
// sixteen byte positions of the middle slot.
constexpr int kFirstTested = kSearchMiddleSlot - 1;

// Sixteen-bit arithmetic of the counters, wrapping as the recorder's PC did.
std::int16_t plus(std::int16_t a, int b) {
  return static_cast<std::int16_t>(a + b);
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
void run_ahead(HeaderSearch& s, BufferedReader& in) {
  const std::span<const std::uint8_t> ahead = in.buffered();
  const std::size_t blocks = ahead.size() / 16;
  const std::uint8_t* middle = s.window.data() + kSearchMiddleSlot;
  std::size_t n = 0;
  for (; n < blocks; ++n) {
    const std::uint8_t* last = ahead.data() + 16 * n;
    if (possible(middle, last, s.rules.month, s.rules.flags) != 0) break;
    middle = last;
  }
  if (n == 0) return;
  const std::uint8_t* before =
      n >= 2 ? ahead.data() + 16 * (n - 2) : s.window.data() + kSearchMiddleSlot;
  std::memcpy(s.window.data(), before, 16);
  std::memcpy(s.window.data() + kSearchMiddleSlot, middle, 16);
  std::memcpy(s.window.data() + kSearchLastSlot, middle, 16);
  s.block_counter = plus(s.block_counter, static_cast<int>(n));
  in.seek(in.tell() + static_cast<std::int64_t>(16 * n));
}

// A candidate read again from its first byte.
struct Reread {
  std::int64_t first = 0;  // input position of its first byte
  std::size_t got = 0;     // bytes that came of the window's 48
};

// A candidate passed the field tests at window position q + 1: the input goes
// back to its first byte, q - 47 bytes from here (a move inside the input's
// buffer), and the header and its first two data blocks fill the window.
Reread read_candidate_again(HeaderSearch& s, BufferedReader& in, int q, const SearchHooks& hooks) {
  Reread r;
  r.first = in.tell() + q - 47;
  in.seek(r.first);
  r.got = read_or_zeros(in, s.window.data(), kSearchWindowBytes, hooks);
  s.block_counter = plus(s.block_counter, 1);
  return r;
}

// A candidate whose time runs backwards is passed over, and the step ends.
// The window holds its header and the 32 bytes behind it; the next step reads
// the last slot again, so that it tests the bytes behind the header from the
// middle slot on, where they lie, and the header of the next ionogram is found
// in its place even when the one passed over is empty. That step is counted
// as the passing over. When the file ends inside the window, the next step
// meets its end.
void pass_over(HeaderSearch& s, BufferedReader& in, const Reread& r) {
  if (r.got == kSearchWindowBytes) {
    in.seek(r.first + kSearchLastSlot);
    return;
  }
  s.block_counter = plus(s.block_counter, 1);
}

// The candidate read again at window position q + 1 is taken: the rules and
// the counter follow it, and the user is told.
TakeResult take(HeaderSearch& s, int q, const Reread& r, const SearchHooks& hooks) {
  const std::uint8_t* h = s.window.data();
  const FoundHeader found{
      .window = s.window,
      .window_bytes = r.got,
      .offset = r.first,
      .offset_in_block = q - kFirstTested,
      .follows_on = s.block_counter == s.next_header_block && q == kFirstTested};
  s.rules.take(h);
  s.next_header_block = plus(s.block_counter, window_header_size(s.window) + 1);
  return hooks.take ? hooks.take(found) : TakeResult::go_on;
}

// What a search step leaves: the file ended, or the run ends, or neither.
enum class StepEnd { go_on, file_ended, stopped };

// One search step over the next 16 bytes of the input. `in_order` tells
// whether the middle slot is left holding the 16 bytes just read.
StepEnd step(HeaderSearch& s, BufferedReader& in, bool& in_order, const SearchHooks& hooks) {
  in_order = false;
  SearchWindow& w = s.window;
  // The common case, 16 bytes that are in the input's buffer, costs no call.
  if (in.read(w.data() + kSearchLastSlot, 16) < 16) {
    if (hooks.short_read) hooks.short_read();
    return StepEnd::file_ended;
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
    std::uint32_t maybe = possible(w.data() + kSearchMiddleSlot, w.data() + kSearchLastSlot,
                                   s.rules.month, s.rules.flags);
    if (q > kFirstTested) maybe &= ~0u << (q - kFirstTested);
    for (; maybe != 0; maybe &= maybe - 1) {
      const int p = kFirstTested + std::countr_zero(maybe);
      if (s.rules.fields_pass(w.data() + p + 1)) {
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
      in_order = q <= kSearchMiddleSlot;
      break;
    }
    const Reread r = read_candidate_again(s, in, hit, hooks);
    if (!s.rules.in_time_order(w.data())) {
      pass_over(s, in, r);
      return StepEnd::go_on;
    }
    switch (take(s, hit, r, hooks)) {
      case TakeResult::go_on:
        break;
      case TakeResult::file_ended:
        return StepEnd::file_ended;
      case TakeResult::stop:
        return StepEnd::stopped;
    }
    // The window now starts with the header. Its data fill the middle slot and
    // the search goes on behind the position found; a header without data is
    // followed by the next header at once, which the search tests from the
    // middle slot's first byte, unless the file ended inside the window.
    const bool empty = window_header_size(w) == 0 && r.got == kSearchWindowBytes;
    q = empty ? kFirstTested : hit + 1;
  }
  s.block_counter = plus(s.block_counter, 1);
  return StepEnd::go_on;
}

}  // namespace

SearchEnd search_headers(HeaderSearch& s, BufferedReader& in, const SearchHooks& hooks) {
  bool in_order = false;
  for (;;) {
    if (in_order && s.run_ahead) run_ahead(s, in);
    switch (step(s, in, in_order, hooks)) {
      case StepEnd::go_on:
        break;
      case StepEnd::file_ended:
        return SearchEnd::file_ended;
      case StepEnd::stopped:
        return SearchEnd::stopped;
    }
    if (hooks.after_step && !hooks.after_step()) return SearchEnd::stopped;
  }
}

}  // namespace vx
