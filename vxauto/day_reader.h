// Reading one day file for the autoscaler: every ionogram varnox could load,
// as the grid it would draw, and where the file stops being readable.
#pragma once

#include <string>
#include <vector>

#include "exit_status.h"
#include "grid.h"

namespace vxauto {

struct DayIonogram {
  int number = 0;  // the nth header of the file, from 1
  int inum = 0;    // the header's own number
  int day = 0, hour = 0, minute = 0;
  vx::autoscale::EchoGrid grid;
};

enum class DayStatus {
  read,       // every ionogram the file header counts was read
  damaged,    // the walk stopped at `damaged_at` (see `damage`)
  empty,      // the file header counts no ionograms
  unreadable  // the file cannot be opened, or its header cannot be read
};

struct Day {
  std::string name;  // as found
  DayStatus status = DayStatus::read;
  std::vector<DayIonogram> ionograms;
  int damaged_at = 0;   // the ionogram number at which reading stopped
  std::string damage;   // what was wrong there
  vx::FileError error;  // for unreadable
  int site = 0;
};

// Loads the ionograms the way varnox's loader does: the header walk from byte
// 16, each ionogram's isize blocks read whole (at most the loader's 1125),
// the echo offset of the file header applied as the display applies it.
Day read_day(const std::string& name);

// The grid of one ionogram's echo data under a file's offset code.
vx::autoscale::EchoGrid grid_of(const std::vector<std::uint8_t>& echo_data, int ilcol, int iheight,
                                std::uint8_t offset_code);

}  // namespace vxauto
