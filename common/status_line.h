// The one-line readout shown with the picture while a day is scaled: which
// file and ionogram are on show, each active cursor's value, the save flag and
// what just happened. The terminal draws it as a line of text, the window as a
// strip below the picture; both take the same text from status_text, at the
// width each has.
//
// The readout is a list of fields, each with a full and a compact form and a
// rank of importance. Where the line has room, every field is shown in full;
// where it has not, the line is made to fit in these steps, each taken only
// while the line is still too long:
//   1. the groups are parted by "|" instead of " | ";
//   2. fields take their compact form, the least important rank first;
//   3. fields are left out, the least important first (of one rank, the
//      last first); a field ranked kAlwaysShown never is;
//   4. what is left is cut at the width.
#pragma once

#include <string>
#include <vector>

namespace vx {

// A field of this rank is never left out (varnox: the save flag, what just
// happened and the current cursor).
inline constexpr int kAlwaysShown = 1000;

struct StatusField {
  std::string full;     // as shown where there is room, e.g. "foF 8.09"
  std::string compact;  // the short form, e.g. "F 8.09" (empty: the full form)
  int rank = 0;         // importance: the lower, the sooner compacted and left out
  int group = 0;        // neighbouring fields of one group are parted by a blank,
                        // groups by " | "
  friend bool operator==(const StatusField&, const StatusField&) = default;
};

struct StatusLine {
  std::vector<StatusField> fields;  // in the order shown
  // What the window's title says after the program's name ("JUN93.05 -
  // 05/06/93 12:00"); empty: the name alone.
  std::string title;
  friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

// The readout as one line of exactly `width` characters, fitted as above and
// padded with blanks: "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 >h'F 250< |
// save | saved 5 12:00". A width of 0 or less gives an empty line.
std::string status_text(const StatusLine& s, int width);

// The window's title: "varnox - JUN93.05 - 05/06/93 12:00", or the program's
// name alone while the status line gives no title.
std::string window_title(const std::string& program, const StatusLine& s);

}  // namespace vx
