/*
 * Turns raw bytes into PC-style key presses, one per call and without keeping any state. The pipe
 * decoder needs at most two bytes; the terminal decoder parses an escape sequence, then looks up
 * its final byte or number and gets the scan code from function_key or cursor_key. The caller
 * holds the buffer: it drops the used bytes after a key or an invalid sequence, and calls again
 * with more input after need_more, which takes nothing.
 */
#include "platform/keys.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vx {

Decoded decode_pipe_key(std::string_view b) {
  if (b.empty()) return {Decode::need_more, {}, 0};
  const auto c = static_cast<unsigned char>(b[0]);
  if (c == 0 || c == 0xE0) {
    if (b.size() < 2) return {Decode::need_more, {}, 0};
    return {Decode::key, ext_key(static_cast<unsigned char>(b[1]), c == 0xE0), 2};
  }
  if (c == 10) return {Decode::key, char_key(key::Return), 1};
  return {Decode::key, char_key(c), 1};
}

// Ctrl wins over Alt and Alt over Shift in choosing the code, while the shift flag is passed on
// regardless: Ctrl+Shift+F3 is 94 + 3 - 1 = 96 with shift set.
KeyPress function_key(int f, bool shift, bool ctrl, bool alt) {
  if (f <= 10) {
    int base = key::F1;  // 59..68
    if (ctrl)
      base = key::CtrlF1;  // 94..103
    else if (alt)
      base = 104;  // Alt+F1..F10
    else if (shift)
      base = key::ShiftF1;  // 84..93
    return ext_key(base + f - 1, shift);
  }
  int code = f == 11 ? key::F11 : key::F12;
  if (ctrl)
    code += 4;  // 137, 138
  else if (alt)
    code += 6;  // 139, 140
  else if (shift)
    code += 2;  // 135, 136
  return ext_key(code, shift);
}

KeyPress cursor_key(int plain, bool shift, bool ctrl) {
  // The cursor block, plain and with Ctrl.
  static constexpr std::array<std::array<int, 2>, 10> kCtrlForms = {
      {{key::Home, key::CtrlHome},
       {key::Up, key::CtrlUp},
       {key::PageUp, key::CtrlPageUp},
       {key::Left, key::CtrlLeft},
       {key::Right, key::CtrlRight},
       {key::End, key::CtrlEnd},
       {key::Down, key::CtrlDown},
       {key::PageDown, key::CtrlPageDown},
       {key::Insert, key::CtrlInsert},
       {key::Delete, key::CtrlDelete}}};
  int code = plain;
  if (ctrl)
    for (const auto& f : kCtrlForms)
      if (f[0] == plain) code = f[1];
  return ext_key(code, shift);
}

namespace {

// Modifier bits of the xterm parameter (value - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// Alt has no form here and is dropped: Alt+Up gives plain Up.
KeyPress nav_key(int plain, int mods) {
  return cursor_key(plain, (mods & kShift) != 0, (mods & kCtrl) != 0);
}

KeyPress xterm_function_key(int f, int mods) {
  return function_key(f, (mods & kShift) != 0, (mods & kCtrl) != 0, (mods & kAlt) != 0);
}

std::optional<KeyPress> tilde_key(int n, int mods) {
  switch (n) {
    case 1:
    case 7:
      return nav_key(key::Home, mods);
    case 2:
      return nav_key(key::Insert, mods);
    case 3:
      return nav_key(key::Delete, mods);
    case 4:
    case 8:
      return nav_key(key::End, mods);
    case 5:
      return nav_key(key::PageUp, mods);
    case 6:
      return nav_key(key::PageDown, mods);
    // The numbers skip 16 and 22, so the offset grows by one after each gap: 15 is F5, 17 is F6
    // and 23 is F11.
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return xterm_function_key(n - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return xterm_function_key(n - 11, mods);
    case 23:
    case 24:
      return xterm_function_key(n - 12, mods);
    default:
      return std::nullopt;
  }
}

std::optional<KeyPress> letter_key(char final, int mods) {
  switch (final) {
    case 'A':
      return nav_key(key::Up, mods);
    case 'B':
      return nav_key(key::Down, mods);
    case 'C':
      return nav_key(key::Right, mods);
    case 'D':
      return nav_key(key::Left, mods);
    case 'H':
      return nav_key(key::Home, mods);
    case 'F':
      return nav_key(key::End, mods);
    case 'P':
      return xterm_function_key(1, mods);
    case 'Q':
      return xterm_function_key(2, mods);
    case 'R':
      return xterm_function_key(3, mods);
    case 'S':
      return xterm_function_key(4, mods);
    case 'Z':
      return ext_key(key::ShiftTab, true);
    default:
      return std::nullopt;
  }
}

Decoded plain_char(unsigned char c) {
  if (c == 13 || c == 10) return {Decode::key, char_key(key::Return), 1};
  if (c == 127 || c == 8) return {Decode::key, char_key(key::Backspace), 1};
  return {Decode::key, char_key(c), 1};
}

}  // namespace

Decoded decode_terminal_key(std::string_view b, bool complete) {
  if (b.empty()) return {Decode::need_more, {}, 0};
  const auto c = static_cast<unsigned char>(b[0]);
  if (c != 27) return plain_char(c);

  const Decoded lone_esc{Decode::key, char_key(key::Esc), 1};
  if (b.size() == 1) return complete ? lone_esc : Decoded{Decode::need_more, {}, 0};
  const char intro = b[1];
  if (intro != '[' && intro != 'O') return lone_esc;  // Esc, then the next key on its own

  // Collect the parameters up to the final byte (0x40..0x7E).
  std::size_t i = 2;
  // The Linux console's F1..F5: ESC [ [ A..E.
  if (intro == '[' && i < b.size() && b[i] == '[') {
    if (i + 1 >= b.size()) return complete ? lone_esc : Decoded{Decode::need_more, {}, 0};
    const char f = b[i + 1];
    if (f >= 'A' && f <= 'E') return {Decode::key, xterm_function_key(f - 'A' + 1, 0), i + 2};
    return {Decode::invalid, {}, i + 2};
  }
  std::array<int, 4> params{};
  std::size_t count = 0;
  bool have_digit = false;
  for (; i < b.size(); ++i) {
    const auto ch = static_cast<unsigned char>(b[i]);
    if (std::isdigit(ch)) {
      // The cap keeps a long run of digits from overflowing int. Parameters past the fourth are
      // read over but not stored.
      if (count < params.size()) params[count] = std::min(params[count] * 10 + (ch - '0'), 1000);
      have_digit = true;
      continue;
    }
    if (ch == ';') {
      ++count;
      have_digit = false;
      continue;
    }
    if (ch >= 0x40 && ch <= 0x7E) break;
    // Anything else does not belong to a key sequence.
    return {Decode::invalid, {}, i + 1};
  }
  // The input ran out before a final byte. Once complete is set only the Esc is taken, so ESC [ 5
  // comes out as Esc, [ and 5 over three calls.
  if (i >= b.size()) return complete ? lone_esc : Decoded{Decode::need_more, {}, 0};
  // Each semicolon counted the parameter before it; this counts the last one. ESC [ A has none,
  // ESC [ 5 ~ has one.
  if (have_digit || count > 0) ++count;
  const char final = b[i];
  const std::size_t used = i + 1;
  // The second parameter is the modifier bits plus one: ESC [ 1 ; 5 A gives 5 - 1 = 4, Ctrl, so Up
  // becomes 141. A missing or zero one means no modifiers.
  const int mods = count >= 2 && params[1] > 0 ? params[1] - 1 : 0;

  // A tilde needs a number to name the key. After ESC O a single parameter is the modifier itself,
  // so ESC O 5 P is Ctrl+F1, code 94.
  std::optional<KeyPress> k;
  if (final == '~')
    k = count >= 1 ? tilde_key(params[0], mods) : std::nullopt;
  else if (intro == 'O' && count == 1)  // ESC O 5 P and the like
    k = letter_key(final, params[0] > 0 ? params[0] - 1 : 0);
  else
    k = letter_key(final, mods);
  // The whole sequence is reported as used, so that the caller can skip it and its tail is not
  // read as typed characters.
  if (!k) return {Decode::invalid, {}, used};
  return {Decode::key, *k, used};
}

}  // namespace vx
