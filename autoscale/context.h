// What every stage of the autoscaler reads: the sorted echoes, the station
// and the rules.
#pragma once

#include <cmath>
#include <vector>

#include "echoes.h"
#include "grid.h"
#include "rules.h"

namespace vx::autoscale {

struct Context {
  const Echoes& echoes;
  double gyro_120 = 1.45;  // MHz, the station's FH(120km)
  const Rules& rules;

  // The runs of a column; none off the picture.
  const std::vector<Run>& runs(int c) const {
    static const std::vector<Run> kNone;
    if (c < 0 || c >= kColumns) return kNone;
    return echoes.columns[static_cast<std::size_t>(c)];
  }
  bool interference(int c) const {
    return c >= 0 && c < kColumns && echoes.interference[static_cast<std::size_t>(c)];
  }
};

// A band of picture rows (of a run's lowest cell).
struct Band {
  int lo = 0, hi = 0;
  bool holds(int row) const { return row >= lo && row <= hi; }
};
inline Band band_of(double lo_km, double hi_km) {
  return Band{static_cast<int>(std::lround(height_row(lo_km))),
              static_cast<int>(std::lround(height_row(hi_km)))};
}

// The echoes one stage may use, column by column: runs of a height band with
// the multiple hops and whatever an earlier stage has claimed left out.
using ColumnRuns = std::vector<std::vector<Run>>;

// One column's echo on a trace followed column by column: its lowest and
// highest row.
struct ClimbStep {
  int column = 0, lo = 0, hi = 0;
};

}  // namespace vx::autoscale
