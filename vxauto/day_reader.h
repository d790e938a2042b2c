// Reading one day file for the autoscaler as vxmend reads it to repair it: the
// first ionogram taken where the file header puts it when its header passes
// the checks, then every ionogram that the suite's header search finds behind
// it (header_search.h). On an intact day that is the header walk; past damage
// (lost, inserted or garbled bytes) the search finds the headers off the grid,
// so every ionogram that `vxmend NAME -1` recovers is scaled, and nothing that
// is not a header is taken for one. Where vxmend loses ionograms of an intact
// day (a first one of half resolution makes it pass over every full one) and
// where it takes a header that cannot be placed in the day (a minute past 59,
// a first header that fails the checks), vxauto differs: it takes each header
// by the checks alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"
#include "grid.h"

namespace vxauto {

// One ionogram found, with its echo data as the file holds them (decoded into
// a grid only when it is scaled).
struct DayIonogram {
  int number = 0;  // the nth ionogram found in the file, from 1
  int inum = 0;    // the header's own number
  int day = 0, hour = 0, minute = 0;
  int ilcol = 0, iheight = 0;
  std::int64_t offset = 0;  // where its header lies in the file
  std::vector<std::uint8_t> echo_data;
};

enum class DayStatus {
  read,        // the ionograms were read (see `damage` for what was wrong)
  empty,       // the file header counts no ionograms and none follow it
  no_bytes,    // the file has no bytes at all
  too_short,   // the file ends inside its 16-byte file header
  unreadable,  // the file cannot be opened, or a read failed (see `error`)
};

// What was wrong with a day whose ionograms were read.
enum class DamageKind {
  none,
  out_of_place,     // the ionogram's header is not where the one before ends
  refused,          // the first ionogram's header fails the checks of a header
  data_cut,         // the file ends inside the ionogram's echo data
  not_an_ionogram,  // the bytes where it should be (up to the file's end) are none
  file_ends,        // the file ends before it, short of the count of its header
};

struct Day {
  std::string name;  // as found
  DayStatus status = DayStatus::read;
  std::vector<DayIonogram> ionograms;
  std::int64_t bytes = 0;  // the file's size

  // The file header: its count, station and echo offset, and whether it is
  // dated as the name says (when it is not, every ionogram was searched for).
  int counted = 0;
  int site = 0;
  std::uint8_t offset_code = 0;
  bool misdated = false;
  int header_year = 0, header_month = 0, header_day = 0;

  // The first place where the ionograms stop following one another as the
  // header walk reads them: ionogram `damaged_at` in the walk's count, the one
  // vxshow and varnox name for it.
  DamageKind damage = DamageKind::none;
  int damaged_at = 0;

  // A read of the file that failed (not its end), or the file could not be
  // opened.
  std::optional<vx::FileError> error;
};

// Reads the day file `name` (looked up as the operators type it).
Day read_day(const std::string& name);

// The grid of one ionogram's echo data under a file's offset code, placed as
// the display draws it.
vx::autoscale::EchoGrid grid_of(const std::vector<std::uint8_t>& echo_data, int ilcol, int iheight,
                                std::uint8_t offset_code);
vx::autoscale::EchoGrid grid_of(const DayIonogram& ionogram, std::uint8_t offset_code);

}  // namespace vxauto
