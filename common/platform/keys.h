// Keys as the programs see them, in the PC's convention: a key with a character
// gives its code; a key without one gives 0 and then its scan code (an
// extended key). This module turns what a pipe or a terminal delivers into such
// keys; it is the only key decoder of the suite.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx {

namespace key {
// Characters the programs test.
inline constexpr int CtrlD = 4, CtrlG = 7, Backspace = 8, Tab = 9, CtrlL = 12, Return = 13,
                     CtrlO = 15, CtrlR = 18, Esc = 27, Space = 32;
// Scan codes of extended keys.
inline constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                     F9 = 67, F10 = 68, F11 = 133, F12 = 134;
inline constexpr int Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                     PageDown = 81, Insert = 82, Delete = 83;
inline constexpr int CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPageDown = 118,
                     CtrlHome = 119, CtrlPageUp = 132, CtrlUp = 141, CtrlDown = 145,
                     CtrlInsert = 146, CtrlDelete = 147;
// Shift and Ctrl forms of the function keys.
inline constexpr int ShiftF1 = 84, CtrlF1 = 94, ShiftF11 = 135, ShiftF12 = 136, CtrlF11 = 137,
                     CtrlF12 = 138;
inline constexpr int ShiftTab = 15;
}  // namespace key

// One key press. ch != 0: a character key; ch == 0: an extended key with its
// scan code. shift: a Shift key was held.
struct KeyPress {
  int ch = 0;
  int scan = 0;
  bool shift = false;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

inline KeyPress char_key(int ch) {
  return KeyPress{ch, 0, false};
}
inline KeyPress ext_key(int scan, bool shift = false) {
  return KeyPress{0, scan, shift};
}

// --- The PC's numbering of keys without a character ----------------------
// Function key f (1..12) with the modifiers held: F1..F10 are 59..68, with
// Shift 84..93, Ctrl 94..103, Alt 104..113; F11 and F12 are 133 and 134, with
// Shift 135 and 136, Ctrl 137 and 138, Alt 139 and 140.
KeyPress function_key(int f, bool shift, bool ctrl, bool alt);
// A key of the cursor block (Home, Up, PageUp, Left, Right, End, Down,
// PageDown, Insert, Delete, given by its plain scan code), with Ctrl its Ctrl
// form (119, 141, 132, 115, 116, 117, 145, 118, 146, 147).
KeyPress cursor_key(int plain_scan, bool shift, bool ctrl);

// --- Keys from a pipe or a file -------------------------------------------
// Byte 10 counts as Return (13); 0 followed by s is the extended key s; 0xE0
// followed by s is the extended key s with Shift held; every other byte is the
// character it codes.
enum class Decode { key, need_more, invalid };

struct Decoded {
  Decode status = Decode::need_more;
  KeyPress key{};
  std::size_t used = 0;  // bytes taken from the input
};

Decoded decode_pipe_key(std::string_view bytes);

// --- Keys from an xterm-compatible terminal -------------------------------
// Escape sequences (CSI and SS3, with the xterm modifier parameter) become the
// PC's extended keys: F1..F12, the arrows, Home, End, PageUp, PageDown, Insert,
// Delete, with their Ctrl and Shift forms. `complete` says no more bytes will
// come for now (the short wait after an Esc ran out): a lone Esc is then the
// Esc key. Return (13 or 10) is 13, the Backspace key (127 or 8) is 8.
Decoded decode_terminal_key(std::string_view bytes, bool complete);

}  // namespace vx
