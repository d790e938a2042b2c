// Finding the ionograms of a damaged day file.
//
// When a recording loses or gains a few bytes (a tape drop-out, a glitch of the
// recorder's interface), every ionogram header behind the damage is off the
// 16-byte grid and the header walk reads echo data as headers. The ionograms
// are still there: this module finds them by testing every byte position of
// the file for a header that shows what the recorder writes into each one (the
// date of the day file's name, the flags of the recorder, columns and height
// of an IPS-42 ionogram, a plausible size and number, a time that follows the
// last ionogram taken), and takes up the walk again from each header it finds.
//
// One search for every program: vxmend lists and copies what it finds into its
// repaired copy, vxauto scales it. Both see the same ionograms.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "dayfile.h"
#include "file.h"
#include "names.h"

namespace vx {

// Flags that the recorder sets on every header; bits 4 and 5 vary and are not
// compared.
inline constexpr std::uint8_t kRecorderFlags = 9;
inline constexpr std::uint8_t kComparedFlagBits = 0xCF;
// Height bytes per column of a full-resolution ionogram; a half-resolution one
// has half as many.
inline constexpr std::int16_t kFullHeight = 64;
// Ionograms of a day are numbered below this.
inline constexpr std::int16_t kInumLimit = 4444;
inline constexpr int kHoursPerDay = 24;
inline constexpr int kMinutesPerHour = 60;

// The date a day file's name promises: JUN93.05 is 5 June 1993 (a repaired
// copy's leading "n" is skipped, so nJUN93.05 is too). Each part is 0 where the
// name does not give it.
struct NamedDate {
  std::int16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
};
NamedDate named_date(const PathParts& name);

// A day file's header may be dated its name's day or the day after: a
// recording that began before midnight is named after the day it started.
bool file_header_dated(const fhead& header, const NamedDate& named);

// What a header must show to be taken for an ionogram's, and what the last
// ionogram taken showed.
struct HeaderRules {
  // The date of the day file's name; the day after is accepted too.
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  // Height bytes per column: this or half of it.
  std::int16_t height = kFullHeight;
  // Compared through kComparedFlagBits.
  std::uint8_t flags = kRecorderFlags;
  // The last ionogram taken: its time, which the next must not run back from
  // (but past midnight, to hour 0), and its number, which the next must not
  // repeat.
  std::uint8_t last_hour = 0, last_minute = 0;
  std::int16_t last_inum = -1;
  // The minute must be one of an hour. vxmend takes a header whatever its
  // minute (its listing shows the byte as recorded and its repaired copy keeps
  // the ionogram for the operator to judge); the autoscaler cannot place such
  // an ionogram in the day and leaves it out.
  bool minute_checked = true;

  // The tests of the header's own fields (c points at its 16 bytes).
  bool fields_pass(const std::uint8_t* c) const;
  // False when the header's time runs backwards against the last one taken.
  bool in_time_order(const std::uint8_t* c) const;
  bool pass(const std::uint8_t* c) const { return fields_pass(c) && in_time_order(c); }

  // A new day file: its ionograms may have any height, flags and time again
  // (the number of the last one taken stays).
  void start_day_file();
  // An ionogram trusted without tests: the others must look like it.
  void trust(const ionhead& h);
  // An ionogram taken: the next must follow it in time and number.
  void take(const std::uint8_t* c);
};

// The search window: three 16-byte slots. Candidates start in the middle slot
// and may run into the last one.
inline constexpr int kSearchWindowBytes = 48;
inline constexpr int kSearchMiddleSlot = 16;
inline constexpr int kSearchLastSlot = 32;
using SearchWindow = std::array<std::uint8_t, kSearchWindowBytes>;

// Where the search stands in a day file. The block counter advances by one for
// every 16 bytes stepped over and one for every candidate read again, so across
// an intact ionogram of `size` data blocks it grows by exactly size + 1.
struct HeaderSearch {
  HeaderRules rules;
  SearchWindow window{};
  std::int16_t block_counter = 0;
  // What the counter must be when the next header follows on without a break.
  std::int16_t next_header_block = 0;
  // Steps that cannot find a header are taken on the input's buffer in place
  // (off only to show that this changes nothing).
  bool run_ahead = true;
};

// The data blocks of the header at the start of a window.
inline std::int16_t window_header_size(const SearchWindow& w) {
  return get_i16(w.data() + 8);
}

// A header that passed every test.
struct FoundHeader {
  // The header (its first 16 bytes) and up to two data blocks behind it.
  const SearchWindow& window;
  // How many of the window's bytes the input still held (48 unless it ends).
  std::size_t window_bytes = 0;
  // The input position of its first byte.
  std::int64_t offset = 0;
  // Its first byte's place in the 16-byte slot where it was found, 0..15.
  int offset_in_block = 0;
  // It lies where the previous ionogram's length put it: no break.
  bool follows_on = false;
  std::int16_t size() const { return window_header_size(window); }
};

enum class TakeResult {
  go_on,       // the search goes on behind the header
  file_ended,  // the input ended inside the ionogram: the search ends
  stop         // the run ends (the taker says why)
};
enum class SearchEnd { file_ended, stopped };

// What the search tells its user. Each may be empty.
struct SearchHooks {
  // A read of the input came short: its end, or a read error to look at.
  std::function<void()> short_read;
  // A header found and taken. The input stands behind the window; the taker
  // may read on (the ionogram's data) if it puts the input back there.
  std::function<TakeResult(const FoundHeader&)> take;
  // After every step of 16 bytes: false ends the search (vxmend's prompt).
  std::function<bool()> after_step;
};

// The byte-wise search from the input's position to its end. The middle slot
// of the window holds the 16 bytes before that position (or what the search
// was begun with).
SearchEnd search_headers(HeaderSearch& search, BufferedReader& in, const SearchHooks& hooks);

// Reads n bytes at the input's position into p; what the input no longer holds
// is taken as zeros (and short_read told). Returns how many came.
std::size_t read_or_zeros(BufferedReader& in, std::uint8_t* p, std::size_t n,
                          const SearchHooks& hooks);

// The echo data of a header just found: its size data blocks, the first two
// from the window, the rest from the input (zeros where the input ends); the
// input is then put back behind the window. A size below 0 has no data.
struct FoundData {
  std::vector<std::uint8_t> blocks;  // size * 16 bytes
  bool cut = false;                  // the input ended inside them
};
FoundData read_found_data(BufferedReader& in, const FoundHeader& found, const SearchHooks& hooks);

}  // namespace vx
