// vxmend: the file header check against the name, and the sequential stage
// that reads the first ionograms as they come and trusts them.
#include <algorithm>

#include "platform/console.h"
#include "platform/keys.h"
#include "vxmend.h"

namespace vxmend {

Outcome check_header(Vxmend& v) {
  vx::HeaderRules& rules = v.search.rules;
  rules.start_day_file();

  // A short read is not an error here: whatever the record then holds is
  // judged (a file too short for a header keeps the bytes of the last one).
  vx::Record r = vx::encode(v.file_header);
  const std::size_t got = v.day_input->in.read(r.data(), r.size());
  if (got < r.size()) note_read_error(v);
  v.file_header = vx::decode_fhead(r);
  vx::fhead& f = v.file_header;

  v.announced_count = f.fnum;
  vx::print("\n  File= %s  of %d/%d/%d,  Site# %d. %5d Ionograms.       \tHeader:",
            v.day_file_name.c_str(), f.fday, f.fmonth, f.fyear, f.fsite, f.fnum);
  if (v.mode == Mode::day) print_heading();

  // A file may be dated the day after its name: a recording that began before
  // midnight is named after the day it started.
  const vx::NamedDate named{v.expected_year, rules.month, rules.day};
  if (vx::file_header_dated(f, named)) return std::nullopt;

  vx::print("\n\t##### Expect Yr,Mn,Dy=%d,%d,%d;  Header=> %d,%d,%d.\n", v.expected_year,
            rules.month, rules.day, f.fyear, f.fmonth, f.fday);
  // The header is rebuilt from the name; count, size and time stay as read.
  f.fyear = v.expected_year;
  f.fmonth = rules.month;
  f.fday = rules.day;
  f.fsite = 1;
  f.fofset = 0;
  f.fflags = rules.flags;
  v.bad_header = true;
  // Checking a day without writing, the operator may stop at the warning.
  if (v.mode == Mode::day && !v.write_mode && vx::getch() == vx::key::Esc)
    return ending(vx::ExitStatus::stopped);
  return std::nullopt;
}

Outcome sequential(Vxmend& v) {
  if (v.write_mode) {
    if (Outcome end = create_repaired(v)) return end;
    const vx::Record r = vx::encode(v.file_header);
    if (Outcome end = write_repaired(v, r.data(), r.size())) return end;
  }
  if (v.bad_header) {
    // A bad header is one break; the search then finds every ionogram itself.
    v.break_count = static_cast<std::int16_t>(v.break_count + 1);
    return std::nullopt;
  }

  vx::Record header{};
  const int trusted = std::max<int>(v.count, 1);
  for (int n = 0; n < trusted; ++n) {
    if (v.day_input->in.read(header.data(), header.size()) != header.size()) {
      note_read_error(v);
      vx::print("\n##File Ends");
      return ending(vx::ExitStatus::stopped);
    }
    v.search.block_counter = static_cast<std::int16_t>(v.search.block_counter + 1);
    v.valid_count = static_cast<std::int16_t>(v.valid_count + 1);
    if (v.write_mode) {
      if (Outcome end = write_repaired(v, header.data(), header.size())) return end;
    }
    const std::int16_t size = vx::get_i16(header.data() + 8);
    print_row(v, header.data(), 0);
    // The data pass through the middle slot of the search window, so the
    // search begins with the last block of the last trusted ionogram there.
    std::uint8_t* block = v.search.window.data() + vx::kSearchMiddleSlot;
    for (int b = 0; b < size; ++b) {
      read_day(v, block, vx::kRecordSize);
      v.search.block_counter = static_cast<std::int16_t>(v.search.block_counter + 1);
      if (v.write_mode) {
        if (Outcome end = write_repaired(v, block, vx::kRecordSize)) return end;
      }
    }
  }

  // The last trusted ionogram says what the others must look like.
  v.search.rules.trust(vx::decode_ionhead(header));
  v.search.next_header_block = static_cast<std::int16_t>(v.search.block_counter + 2);
  return std::nullopt;
}

}  // namespace vxmend
