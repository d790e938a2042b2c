#include "day_reader.h"

#include <algorithm>
#include <cstring>

#include "dayfile.h"
#include "file.h"
#include "header_search.h"
#include "names.h"

namespace vxauto {

vx::autoscale::EchoGrid grid_of(const std::vector<std::uint8_t>& echo_data, int ilcol, int iheight,
                                std::uint8_t offset_code) {
  return vx::autoscale::grid_from_echoes(echo_data, ilcol, iheight,
                                         vx::analysis_offset(offset_code));
}

vx::autoscale::EchoGrid grid_of(const DayIonogram& ionogram, std::uint8_t offset_code) {
  vx::autoscale::EchoGrid grid =
      grid_of(ionogram.echo_data, ionogram.ilcol, ionogram.iheight, offset_code);
  grid.day = ionogram.day;
  grid.hour = ionogram.hour;
  grid.minute = ionogram.minute;
  return grid;
}

namespace {

// An ionogram read: its header's fields and its data.
DayIonogram ionogram_of(const std::uint8_t* header, std::int64_t offset,
                        std::vector<std::uint8_t> data, int number) {
  vx::Record r;
  std::memcpy(r.data(), header, r.size());
  const vx::ihead h = vx::decode_ihead(r);
  DayIonogram ion;
  ion.number = number;
  ion.inum = h.inum;
  ion.day = h.iday;
  ion.hour = h.ihour;
  ion.minute = h.iminute;
  ion.ilcol = h.ilcol;
  ion.iheight = h.iheight;
  ion.offset = offset;
  ion.echo_data = std::move(data);
  return ion;
}

std::int64_t end_of(const DayIonogram& ion) {
  return ion.offset + static_cast<std::int64_t>(vx::kRecordSize + ion.echo_data.size());
}

// Where the ionograms found stop following one another from byte 16 on, as
// the header walk would read them; `first_refused` when the first ionogram's
// header failed the checks, `cut` when the file ends inside the last one.
void find_damage(Day& day, bool first_refused, bool cut) {
  if (first_refused) {
    day.damage = DamageKind::refused;
    day.damaged_at = 1;
    return;
  }
  std::int64_t expected = vx::kFirstHeader;
  for (const DayIonogram& ion : day.ionograms) {
    if (ion.offset != expected) {
      day.damage = DamageKind::out_of_place;
      day.damaged_at = ion.number;
      return;
    }
    expected = end_of(ion);
  }
  const int found = static_cast<int>(day.ionograms.size());
  if (cut && found > 0) {
    day.damage = DamageKind::data_cut;
    day.damaged_at = found;
  } else if (found < day.counted) {
    // (Bytes behind as many ionograms as the header counts are no damage: the
    // walk never reads them.)
    day.damage = expected < day.bytes ? DamageKind::not_an_ionogram : DamageKind::file_ends;
    day.damaged_at = found + 1;
  }
}

}  // namespace

Day read_day(const std::string& name) {
  Day day;
  day.name = name;
  vx::File file = vx::File::open_read(name);
  if (!file.is_open()) {
    day.status = DayStatus::unreadable;
    day.error = vx::FileError{vx::FileAction::open, name, file.error()};
    return day;
  }
  day.bytes = file.size();
  vx::BufferedReader in(file);
  vx::SearchHooks hooks;
  hooks.short_read = [&] {
    if (in.error() != 0 && !day.error)
      day.error = vx::FileError{vx::FileAction::read, name, in.error()};
  };

  vx::Record header{};
  const std::size_t got = in.read(header.data(), header.size());
  if (got < header.size()) {
    hooks.short_read();
    day.status =
        day.error ? DayStatus::unreadable : (got == 0 ? DayStatus::no_bytes : DayStatus::too_short);
    return day;
  }
  const vx::fhead fh = vx::decode_fhead(header);
  day.counted = fh.fnum;
  day.site = fh.fsite;
  day.offset_code = fh.fofset;
  day.header_year = fh.fyear;
  day.header_month = fh.fmonth;
  day.header_day = fh.fday;

  // Every header must show the date of the file's name. A file whose name
  // gives no date (a copy kept as JUN93.05.bak or JUN93.copy) is dated by its
  // own file header instead, so a renamed day is still read.
  vx::HeaderSearch search;
  vx::NamedDate named = vx::named_date(vx::fnsplit(name));
  if (named.month == 0 || named.day == 0) named = {fh.fyear, fh.fmonth, fh.fday};
  search.rules.month = named.month;
  search.rules.day = named.day;
  day.misdated = !vx::file_header_dated(fh, named);

  bool first_refused = false;
  bool cut = false;
  if (!day.misdated) {
    // The first ionogram lies behind the file header. When it passes the
    // checks, the others must show its flags and follow it in time, as
    // behind the ionogram vxmend trusts.
    vx::Record first{};
    const std::size_t first_got = in.read(first.data(), first.size());
    if (first_got == first.size() && search.rules.pass(first.data())) {
      const int size = vx::get_i16(first.data() + 8);
      std::vector<std::uint8_t> data(static_cast<std::size_t>(size) * vx::kRecordSize);
      for (int b = 0; b < size; ++b) {
        std::uint8_t* block = data.data() + vx::kRecordSize * static_cast<std::size_t>(b);
        if (vx::read_or_zeros(in, block, vx::kRecordSize, hooks) < vx::kRecordSize) cut = true;
      }
      // The search begins with the ionogram's last block in the window's
      // middle slot, the counter behind it.
      if (size > 0)
        std::memcpy(search.window.data() + vx::kSearchMiddleSlot,
                    data.data() + data.size() - vx::kRecordSize, vx::kRecordSize);
      search.block_counter = static_cast<std::int16_t>(1 + size);
      search.rules.trust(vx::decode_ionhead(first));
      // A day may mix full- and half-resolution ionograms: both are taken
      // whatever the first one is. (vxmend expects the height of the one it
      // trusts, and behind a first ionogram of 32-byte columns finds no
      // ionogram of 64.)
      search.rules.height = vx::kFullHeight;
      day.ionograms.push_back(ionogram_of(first.data(), vx::kFirstHeader, std::move(data), 1));
    } else if (first_got < first.size()) {
      // The file ends inside the first header: there is nothing to search.
      hooks.short_read();
      cut = true;
    } else {
      // Refused: every ionogram is searched for from the file header on.
      first_refused = true;
      in.seek(vx::kFirstHeader);
    }
  }
  search.next_header_block = static_cast<std::int16_t>(search.block_counter + 2);

  hooks.take = [&](const vx::FoundHeader& found) {
    vx::FoundData data = vx::read_found_data(in, found, hooks);
    day.ionograms.push_back(ionogram_of(found.window.data(), found.offset, std::move(data.blocks),
                                        static_cast<int>(day.ionograms.size()) + 1));
    cut = data.cut;
    return data.cut ? vx::TakeResult::file_ended : vx::TakeResult::go_on;
  };
  if (!cut) vx::search_headers(search, in, hooks);

  if (day.error) {
    day.status = DayStatus::unreadable;
  } else if (day.ionograms.empty() && day.counted <= 0) {
    day.status = DayStatus::empty;
    return day;
  }
  find_damage(day, first_refused, cut);
  return day;
}

}  // namespace vxauto
