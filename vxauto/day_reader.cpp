#include "day_reader.h"

#include <cerrno>

#include "dayfile.h"
#include "file.h"

namespace vxauto {

namespace {
// The loader's buffer: 18000 bytes, 1125 blocks.
constexpr int kLoaderBlocks = 1125;
}  // namespace

vx::autoscale::EchoGrid grid_of(const std::vector<std::uint8_t>& echo_data, int ilcol, int iheight,
                                std::uint8_t offset_code) {
  return vx::autoscale::grid_from_echoes(echo_data, ilcol, iheight,
                                         vx::analysis_offset(offset_code));
}

Day read_day(const std::string& name) {
  Day day;
  day.name = name;
  vx::File f = vx::File::open_read(name);
  if (!f.is_open()) {
    day.status = DayStatus::unreadable;
    day.error = {vx::FileAction::open, name, f.error()};
    return day;
  }
  vx::Record header;
  if (vx::read_record(f, header) != vx::ReadResult::ok) {
    day.status = DayStatus::unreadable;
    day.error = {vx::FileAction::read, name, f.error() != 0 ? f.error() : EIO};
    return day;
  }
  const vx::fhead fh = vx::decode_fhead(header);
  day.site = fh.fsite;
  if (fh.fnum <= 0) {
    day.status = DayStatus::empty;
    return day;
  }
  std::vector<std::uint8_t> data;
  const vx::WalkEnd end =
      vx::walk_headers(f, fh.fnum, [&](int k, std::int32_t, const vx::Record& r) {
        const vx::ihead h = vx::decode_ihead(r);
        if (h.isize < 0 || h.isize > kLoaderBlocks) {
          day.status = DayStatus::damaged;
          day.damaged_at = k;
          day.damage = "its size of " + std::to_string(h.isize) + " blocks cannot be loaded";
          return false;
        }
        data.assign(static_cast<std::size_t>(h.isize) * vx::kRecordSize, 0);
        const std::size_t got = vx::read_blocks(f, data.data(), static_cast<std::size_t>(h.isize));
        if (got < static_cast<std::size_t>(h.isize)) {
          day.status = DayStatus::damaged;
          day.damaged_at = k;
          day.damage = "its echo data end early";
          return false;
        }
        DayIonogram ion;
        ion.number = k;
        ion.inum = h.inum;
        ion.day = h.iday;
        ion.hour = h.ihour;
        ion.minute = h.iminute;
        ion.grid = grid_of(data, h.ilcol, h.iheight, fh.fofset);
        ion.grid.day = h.iday;
        ion.grid.hour = h.ihour;
        ion.grid.minute = h.iminute;
        day.ionograms.push_back(std::move(ion));
        return true;
      });
  if (end == vx::WalkEnd::seek_failed || end == vx::WalkEnd::short_header) {
    day.status = DayStatus::damaged;
    day.damaged_at = static_cast<int>(day.ionograms.size()) + 1;
    day.damage = "its header cannot be read";
  }
  return day;
}

}  // namespace vxauto
