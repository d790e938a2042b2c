// The one-line readout shown with the picture while a day is scaled: which
// file and ionogram are on show, each active cursor's value, the save flag and
// what just happened. The terminal draws it as a line of text, the window as a
// strip below the picture; both take the same text from status_text.
#pragma once

#include <string>
#include <vector>

namespace vx {

struct CursorReadout {
  std::string letters;  // the layer and its URSI letters, e.g. "foF2"
  std::string value;    // as shown, e.g. "5.30" (empty: not yet placed)
  friend bool operator==(const CursorReadout&, const CursorReadout&) = default;
};

struct StatusLine {
  std::string file;                    // the day file, e.g. "JUN93.05"
  std::string when;                    // the ionogram's date and time, e.g. "05/06/93 12:00"
  int number = 0;                      // the ionogram's number in the day (0: none on show)
  std::vector<CursorReadout> cursors;  // the active cursors, in their order
  int current = -1;                    // index of the current cursor (-1: none)
  bool save = false;                   // rows are written when stepping on
  std::string event;  // what just happened: "saved 5 12:00", "last ionogram of the day"
  friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

// The readout as one line of exactly `width` characters (cut or padded with
// blanks): "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 >h'F 250< | save | saved
// 5 12:00". The current cursor is between > and <; parts left empty are left
// out with their separator. A width of 0 or less gives an empty line.
std::string status_text(const StatusLine& s, int width);

// The window's title for the picture on show: "varnox - JUN93.05 - 05/06/93
// 12:00", or the program's name alone while no file is open.
std::string window_title(const std::string& program, const StatusLine& s);

}  // namespace vx
