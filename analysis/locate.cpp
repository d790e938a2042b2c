// Finding and loading one ionogram of a day file.
//
// A day file has no index: the nth ionogram is found by walking the headers
// from the start, adding the sizes. To make stepping through a day cheap the
// locator remembers where it last stopped and keeps three
// earlier positions as anchors, about 9, 18 and 27 ionograms behind, so that a
// step forward reads one header and a short step back starts from an anchor
// below the target instead of from the start of the file.
#include <cstdint>
#include <new>
#include <string>

#include "cli.h"
#include "dayfile.h"
#include "file.h"
#include "filenames.h"
#include "names.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "stations.h"
#include "varnox.h"

namespace varnox {

std::uint8_t* default_echo_allocator(std::size_t bytes) {
  return new (std::nothrow) std::uint8_t[bytes];
}

namespace {

// The walk begins again at the start of the file: every anchor is the first
// ionogram, and the count is read afresh from the file header.
Outcome restart(Varnox& v, vx::File& f) {
  vx::Record r;
  if (!f.seek(0) || vx::read_record(f, r) != vx::ReadResult::ok) return Outcome::short_read;
  v.far_anchor = v.middle_anchor = v.near_anchor = {1, vx::kFirstHeader};
  v.count_at_restart = vx::decode_fhead(r).fnum;
  return Outcome::done;
}

// The nearest remembered position at or below n to walk on from.
Anchor start_below(const Varnox& v, int n) {
  if (n < v.middle_anchor.number) return v.far_anchor;
  if (n < v.near_anchor.number) return v.middle_anchor;
  if (n < v.located.number) return v.near_anchor;
  return v.located;
}

}  // namespace

Outcome seek(Varnox& v, vx::File& f, int n) {
  if (n == -1) {
    n = v.located.number;
    v.far_anchor.number = n + 1;  // below the third anchor: found afresh from the start
  }

  Anchor at;
  // A newly surveyed file (graphics not yet started in this loop), the first
  // ionogram and anything below the third anchor are found from the start.
  if (v.screen == Screen::not_started || n == 1 || n < v.far_anchor.number) {
    if (const Outcome o = restart(v, f); o != Outcome::done) return o;
    at = v.far_anchor;
  } else {
    at = start_below(v, n);
  }

  if (n < 1 || n > v.count_at_restart) return Outcome::outside;

  if (!f.seek(at.offset)) return Outcome::short_read;
  while (at.number < n) {
    vx::Record r;
    if (vx::read_record(f, r) != vx::ReadResult::ok) return Outcome::short_read;
    at.offset = vx::next_header_offset(at.offset, vx::decode_ihead(r).isize);
    if (!f.seek(at.offset)) return Outcome::short_read;
    ++at.number;
    if (at.number == n - 27) v.far_anchor = at;
    if (at.number == n - 18) v.middle_anchor = at;
    if (at.number == n - 9) v.near_anchor = at;
  }

  // Moving on past the nearest anchor by more than eight: the last position
  // becomes the nearest anchor and the others move back one place.
  if (n > v.located.number && v.located.number - 8 > v.near_anchor.number) {
    v.far_anchor = v.middle_anchor;
    v.middle_anchor = v.near_anchor;
    v.near_anchor = v.located;
  }
  v.located = {n, at.offset};
  return Outcome::done;
}

namespace {

// The loader's day steps (Ctrl+Home, Ctrl+End, Ctrl+Insert, Ctrl+Delete): the
// name moves to the previous or next day's file. When that file is missing the
// operator may step on over missing days with PageUp or PageDown, or go back to
// the file before with any other key, which loads the last ionogram again.
void step_day(Varnox& v, const std::string& saved) {
  const bool back_asked = moves_to_previous_day(v.selection);
  int key = 0;
  for (;;) {
    const bool back = back_asked || key == vx::key::PageUp;
    vx::stepday(v.day_file, back ? -1 : 1);
    if (vx::access(v.day_file, 0) == 0) return;
    beep(350);
    beep(250);
    vx::print("\nFILE %s IS NOT AVAILABLE.   (PageUp/Dn for Prev/Next?)", v.day_file.c_str());
    key = vx::getch();
    if (key == 0) {
      key = vx::getch();
      if (is_day_step_key(key)) continue;
    }
    v.day_file = saved;
    v.selection = v.last_loaded;
    return;
  }
}

int at_least_first(int n) {
  return n > 1 ? n : 1;
}
int at_most(int n, int count) {
  return n < count ? n : count;
}

// The ionogram number the selection asks for, given the file's count.
int chosen(const Varnox& v, int count) {
  if (v.selection > 0) return v.selection;
  const int last = v.last_loaded;
  switch (static_cast<Step>(v.selection)) {
    case Step::previous_day_same_number:
    case Step::next_day_same_number:
      return -1;  // the number last located, in the other day's file
    case Step::previous_day_first:
    case Step::next_day_first:
    case Step::first:
      return 1;
    case Step::last:
      return count;
    case Step::back_1:
      return at_least_first(last - 1);
    case Step::forward_1:
      return at_most(last + 1, count);
    case Step::forward_6:
      return at_most(last + 6, count);
    case Step::back_6:
      return at_least_first(last - 6);
    case Step::forward_24:
      return at_most(last + 24, count);
    case Step::back_24:
      return at_least_first(last - 24);
    default:
      return last;  // 0 and the redraw among them: the last loaded again
  }
}

// A damaged ionogram stops the loading: standard error names it and the
// repair that mends the day file.
Outcome damaged(const Varnox& v, int number) {
  vx::tell_damaged_ionogram(v.day_file, number);
  return Outcome::short_read;
}

}  // namespace

Outcome load(Varnox& v, Ionogram& ionogram) {
  const std::string saved = v.day_file;
  if (moves_to_another_day(v.selection)) step_day(v, saved);

  std::unique_ptr<std::uint8_t[]> echoes(v.echo_allocator(kEchoBufferBytes));
  if (!echoes) {
    vx::print("\nLOAD: No room for ionogram");
    return Outcome::no_room;
  }

  vx::File f = vx::File::open_read(v.day_file);
  if (!f.is_open()) return Outcome::no_file;
  vx::Record r;
  if (vx::read_record(f, r) != vx::ReadResult::ok) return Outcome::short_read;
  const vx::fhead fh = vx::decode_fhead(r);
  v.year = fh.fyear;
  const vx::Site station = vx::getsite(fh.fsite, vx::SiteVariant::varnox);

  const int number = chosen(v, fh.fnum);
  if (const Outcome o = seek(v, f, number); o != Outcome::done)
    return o == Outcome::short_read ? damaged(v, number) : o;

  if (vx::read_record(f, r) != vx::ReadResult::ok) return damaged(v, number);
  const vx::ihead h = vx::decode_ihead(r);
  // Echo data beyond the buffer cannot be loaded; such an ionogram counts as
  // one whose data cannot be read whole, as does a negative size.
  if (h.isize < 0 || h.isize > kEchoBufferBlocks) return damaged(v, number);
  const auto blocks = static_cast<std::size_t>(h.isize);
  if (vx::read_blocks(f, echoes.get(), blocks) < blocks) return damaged(v, number);
  f.close();

  v.loaded_station = station;
  v.loaded_month = h.imonth;
  v.loaded_day = h.iday;
  v.loaded_hour = h.ihour;
  v.loaded_minute = h.iminute;
  if (number > 0) v.last_loaded = number;

  ionogram.first_column = h.ilcol;
  ionogram.column_bytes = h.iheight;
  ionogram.year = static_cast<std::int16_t>(v.year);
  ionogram.month = h.imonth;
  ionogram.day = h.iday;
  ionogram.hour = h.ihour;
  ionogram.minute = h.iminute;
  ionogram.second = h.isecond;
  ionogram.echoes = std::move(echoes);
  ionogram.echo_bytes = blocks * vx::kRecordSize;
  return Outcome::done;
}

}  // namespace varnox
