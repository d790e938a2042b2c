// Key scripts in a readable notation, turned into the bytes a headless program
// reads from its standard input:
//   "JUN93.05<Return>"  characters as typed
//   "<F2> <Right> <Shift+Down> <Ctrl+PageUp> <Esc>"  named keys
// Blanks and line ends outside <...> only separate; a typed blank is <Space>.
// Names: F1..F12, Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert,
// Delete, each with Ctrl+ or Shift+ in front; Return, Esc, Space, Backspace,
// Tab; Ctrl+A .. Ctrl+Z; Ext:N for the extended key with scan code N; Byte:N
// for a raw byte.
#pragma once

#include <string>
#include <string_view>

namespace vxtest {

std::string keys(std::string_view script);

}  // namespace vxtest
