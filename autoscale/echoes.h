// The echo classes, the first step of scaling: the echoes of one ionogram sorted into what a
// layer can have made and what it cannot.
//
//   interference  a transmitter on one frequency lights up its column at all
//                 heights: many separate echoes in one column, which no
//                 reflecting layer gives (a layer gives one echo per hop and
//                 wave: a handful at most)
//   speckle       single cells with no echo near them in the neighbouring
//                 columns: a trace is continuous in frequency
//   runs          what remains, per column, as runs of cells in height
#pragma once

#include <cstdint>
#include <vector>

#include "grid.h"
#include "rules.h"

namespace vx::autoscale {

struct Run {
  int lo = 0;        // lowest row
  int hi = 0;        // highest row
  bool hop = false;  // at twice or three times the height of a lower run
  // Claimed by another trace (sporadic E over the E trace's foot): not taken
  // onto a fitted trace, but where it lies on one it hides that trace's echo,
  // which is then not missing.
  bool hidden = false;
  // Labelled extraordinary by the mapping: an ordinary echo of the same level
  // lies to its left at sqrt(fx (fx - fH)), and the run climbs steeply from
  // the columns before it (off a trace's flat foot, where both waves lie at
  // the same heights and the mapping cannot tell them apart).
  bool extraordinary = false;
  int thickness() const { return hi - lo + 1; }
};

struct Echoes {
  std::vector<std::vector<Run>> columns;  // [column]
  std::vector<bool> interference;         // [column]
  EchoGrid unspeckled;                    // the grid with interference removed but every speck kept
};

// Runs of one column of the grid, cells closer than `gap` empty rows merged.
std::vector<Run> column_runs(const EchoGrid& grid, int column, int gap);

// The same runs, lowest first, each handed to `visit` as it closes: for a
// caller that only counts or looks at them, with no list made.
template <class Visit>
void for_each_column_run(const EchoGrid& grid, int column, int gap, Visit&& visit) {
  if (column < 0 || column >= kColumns) return;
  const std::uint64_t* words = grid.column_words(column);
  bool open = false;
  Run run;
  // The set cells from the lowest up, a word at a time, each stretch of
  // neighbouring set cells within a word at once.
  for (int w = 0; w < EchoGrid::kWords; ++w) {
    std::uint64_t bits = words[w];
    while (bits != 0) {
      const int start = __builtin_ctzll(bits);
      const std::uint64_t above = ~(bits >> start);
      const int length = above != 0 ? __builtin_ctzll(above) : 64;
      bits &= bits + (bits & (~bits + 1));  // the lowest stretch cleared
      const int lo = w * 64 + start, hi = lo + length - 1;
      if (open && lo - run.hi - 1 <= gap) {
        run.hi = hi;
      } else {
        if (open) visit(static_cast<const Run&>(run));
        run = Run{lo, hi};
        open = true;
      }
    }
  }
  if (open) visit(static_cast<const Run&>(run));
}

// Interference columns removed, speckle removed, runs marked that lie at two
// or three times the height of a lower run of the same column (multiple hops).
Echoes sort_echoes(const EchoGrid& grid, const Rules& rules);

}  // namespace vx::autoscale
