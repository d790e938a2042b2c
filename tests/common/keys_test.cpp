/*
 * Checks the decoders that turn input bytes into key presses, and the helpers that build key codes
 * from a key and its modifiers. Piped input and terminal input have separate decoders, but both
 * return a status, a key and the number of bytes used, so a caller can drop those bytes and decode
 * the rest. A status of need_more means the bytes so far are only the beginning of a key. Plain
 * characters are compared with char_key, and keys known by scan code with ext_key, whose second
 * argument is the Shift flag.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::char_key;
using vx::ext_key;
using vx::KeyPress;
namespace key = vx::key;

// One decoding case: the input, the key expected from its front, and how many bytes that key takes
// up.
struct KeyCase {
  std::string bytes;
  KeyPress key;
  std::size_t used;
};

// Builds a string from byte values. Unlike a string literal turned into a std::string, it keeps
// zero bytes, which the two-byte pipe keys start with.
std::string b(std::initializer_list<int> v) {
  std::string s;
  for (int c : v) s += static_cast<char>(c);
  return s;
}

// In a pipe, a byte of 0 or 0xE0 announces a scan code in the next byte, and 0xE0 also sets the
// Shift flag: 0xE0 80 is Down with Shift. Other bytes stand for themselves, as 0xE9 does, except
// that a line feed counts as Return. Bytes after the key are left alone: 0xE0 77 x uses 2.
TEST(PipeKeys, BytesToKeys) {
  const std::vector<KeyCase> cases = {
      {"a", char_key('a'), 1},
      {"\n", char_key(key::Return), 1},
      {"\r", char_key(key::Return), 1},
      {b({27}), char_key(key::Esc), 1},
      {b({0, 72}), ext_key(key::Up), 2},
      {b({0, 133}), ext_key(key::F11), 2},
      {b({0xE0, 80}), ext_key(key::Down, true), 2},
      {b({0xE0, 77, 'x'}), ext_key(key::Right, true), 2},
      {b({4}), char_key(key::CtrlD), 1},
      {b({0xE9}), char_key(0xE9), 1},
  };
  for (const auto& c : cases) {
    const vx::Decoded d = vx::decode_pipe_key(c.bytes);
    EXPECT_EQ(d.status, vx::Decode::key);
    EXPECT_EQ(d.key, c.key);
    EXPECT_EQ(d.used, c.used);
  }
}

// A prefix without its scan code is not a key yet, and neither is empty input.
TEST(PipeKeys, AnExtendedKeyCutByTheEndOfInputNeedsMore) {
  EXPECT_EQ(vx::decode_pipe_key(b({0})).status, vx::Decode::need_more);
  EXPECT_EQ(vx::decode_pipe_key(b({0xE0})).status, vx::Decode::need_more);
  EXPECT_EQ(vx::decode_pipe_key("").status, vx::Decode::need_more);
}

// In sequences with a semicolon, the number after it is one plus the modifiers, with Shift as 1
// and Ctrl as 4: 2 is Shift, 5 is Ctrl and 6 is both. Ctrl selects another scan code, while Shift
// is reported in the flag. Terminals differ in what they send for one key, so F1, Home and End
// appear in several forms. The last case holds two keys and must use only the first 3 bytes.
TEST(TerminalKeys, EscapeSequencesToScanCodes) {
  const std::vector<KeyCase> cases = {
      {"\x1bOP", ext_key(key::F1), 3},
      {"\x1bOS", ext_key(key::F4), 3},
      {"\x1b[11~", ext_key(key::F1), 5},
      {"\x1b[15~", ext_key(key::F5), 5},
      {"\x1b[17~", ext_key(key::F6), 5},
      {"\x1b[21~", ext_key(key::F10), 5},
      {"\x1b[23~", ext_key(key::F11), 5},
      {"\x1b[24~", ext_key(key::F12), 5},
      {"\x1b[[A", ext_key(key::F1), 4},
      {"\x1b[A", ext_key(key::Up), 3},
      {"\x1b[B", ext_key(key::Down), 3},
      {"\x1b[C", ext_key(key::Right), 3},
      {"\x1b[D", ext_key(key::Left), 3},
      {"\x1bOA", ext_key(key::Up), 3},
      {"\x1b[H", ext_key(key::Home), 3},
      {"\x1b[F", ext_key(key::End), 3},
      {"\x1b[1~", ext_key(key::Home), 4},
      {"\x1b[4~", ext_key(key::End), 4},
      {"\x1b[7~", ext_key(key::Home), 4},
      {"\x1b[8~", ext_key(key::End), 4},
      {"\x1b[2~", ext_key(key::Insert), 4},
      {"\x1b[3~", ext_key(key::Delete), 4},
      {"\x1b[5~", ext_key(key::PageUp), 4},
      {"\x1b[6~", ext_key(key::PageDown), 4},
      // Ctrl forms the programs use.
      {"\x1b[1;5D", ext_key(key::CtrlLeft), 6},
      {"\x1b[1;5C", ext_key(key::CtrlRight), 6},
      {"\x1b[1;5F", ext_key(key::CtrlEnd), 6},
      {"\x1b[1;5H", ext_key(key::CtrlHome), 6},
      {"\x1b[5;5~", ext_key(key::CtrlPageUp), 6},
      {"\x1b[6;5~", ext_key(key::CtrlPageDown), 6},
      {"\x1b[2;5~", ext_key(key::CtrlInsert), 6},
      {"\x1b[3;5~", ext_key(key::CtrlDelete), 6},
      {"\x1b[1;5A", ext_key(key::CtrlUp), 6},
      {"\x1b[1;5B", ext_key(key::CtrlDown), 6},
      // Shift keeps the scan code and is reported with it.
      {"\x1b[1;2B", ext_key(key::Down, true), 6},
      {"\x1b[1;2A", ext_key(key::Up, true), 6},
      {"\x1b[6;2~", ext_key(key::PageDown, true), 6},
      {"\x1b[1;6D", ext_key(key::CtrlLeft, true), 6},
      {"\x1b[1;2P", ext_key(key::ShiftF1, true), 6},
      {"\x1b[15;5~", ext_key(98, false), 7},  // Ctrl+F5
      {"\x1b[24;2~", ext_key(key::ShiftF12, true), 7},
      {"\x1b[Z", ext_key(key::ShiftTab, true), 3},
      // Keys with characters.
      {"\r", char_key(key::Return), 1},
      {"\n", char_key(key::Return), 1},
      {"\x7f", char_key(key::Backspace), 1},
      {"\x08", char_key(key::Backspace), 1},
      {"q", char_key('q'), 1},
      {"\x0f", char_key(key::CtrlO), 1},
      {"\x1b[A\x1b[B", ext_key(key::Up), 3},
  };
  for (const auto& c : cases) {
    // False means that more bytes may still come; these sequences are complete and must be
    // recognised without that wait ending.
    const vx::Decoded d = vx::decode_terminal_key(c.bytes, false);
    EXPECT_EQ(d.status, vx::Decode::key) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes) << " gave " << d.key.ch << "/"
                            << d.key.scan;
    EXPECT_EQ(d.used, c.used) << testing::PrintToString(c.bytes);
  }
}

TEST(TerminalKeys, ALoneEscIsToldFromASequenceByTheWait) {
  EXPECT_EQ(vx::decode_terminal_key("\x1b", false).status, vx::Decode::need_more);
  EXPECT_EQ(vx::decode_terminal_key("\x1b[", false).status, vx::Decode::need_more);
  EXPECT_EQ(vx::decode_terminal_key("\x1b[1;5", false).status, vx::Decode::need_more);
  // True says the wait for more bytes is over, so the lone byte is the Esc key itself and no
  // longer a possible beginning.
  const vx::Decoded lone = vx::decode_terminal_key("\x1b", true);
  EXPECT_EQ(lone.status, vx::Decode::key);
  EXPECT_EQ(lone.key, char_key(key::Esc));
  EXPECT_EQ(lone.used, 1u);
  // Esc followed by an ordinary key: the Esc comes first, on its own.
  const vx::Decoded esc_then_q = vx::decode_terminal_key("\x1bq", false);
  EXPECT_EQ(esc_then_q.key, char_key(key::Esc));
  EXPECT_EQ(esc_then_q.used, 1u);
}

TEST(TerminalKeys, UnknownSequencesAreSwallowedWhole) {
  // The 5 bytes up to the closing ~ are used up together and the x stays for the next call;
  // otherwise the tail of the sequence would be read as typed characters.
  const vx::Decoded d = vx::decode_terminal_key("\x1b[99~x", false);
  EXPECT_EQ(d.status, vx::Decode::invalid);
  EXPECT_EQ(d.used, 5u);
  EXPECT_EQ(vx::decode_terminal_key("\x1b[?1;2c", false).status, vx::Decode::invalid);
}

}  // namespace

namespace {

// F1 to F10 lie in one run of codes per modifier, while F11 and F12 have codes of their own: plain
// F10 is 68, but F11 is 133. Shift changes the code and sets the flag as well. With Shift and Ctrl
// together the Ctrl code wins and the flag stays set, as for F12.
TEST(PcKeys, FunctionKeysWithTheirModifiers) {
  struct Case {
    int f;
    bool shift, ctrl, alt;
    vx::KeyPress want;
  };
  const std::vector<Case> cases = {
      {1, false, false, false, ext_key(key::F1)},
      {10, false, false, false, ext_key(68)},
      {2, true, false, false, ext_key(85, true)},
      {3, false, true, false, ext_key(96)},
      {10, false, false, true, ext_key(113)},
      {11, false, false, false, ext_key(133)},
      {12, false, false, false, ext_key(134)},
      {11, true, false, false, ext_key(135, true)},
      {12, false, true, false, ext_key(key::CtrlF12)},
      {11, false, false, true, ext_key(139)},
      {12, true, true, false, ext_key(key::CtrlF12, true)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vx::function_key(c.f, c.shift, c.ctrl, c.alt), c.want) << "F" << c.f;
}

TEST(PcKeys, TheCursorBlockAndItsCtrlForms) {
  // Pairs of a plain scan code and its Ctrl code. They follow no formula, so each one is listed.
  const std::vector<std::pair<int, int>> forms = {
      {key::Home, 119},   {key::Up, 141},    {key::PageUp, 132}, {key::Left, 115},
      {key::Right, 116},  {key::End, 117},   {key::Down, 145},   {key::PageDown, 118},
      {key::Insert, 146}, {key::Delete, 147}};
  for (const auto& [plain, ctrl] : forms) {
    EXPECT_EQ(vx::cursor_key(plain, false, false), ext_key(plain));
    // Unlike on the function keys, Shift alone keeps the scan code here and only sets the flag.
    EXPECT_EQ(vx::cursor_key(plain, true, false), ext_key(plain, true));
    EXPECT_EQ(vx::cursor_key(plain, false, true), ext_key(ctrl)) << plain;
    EXPECT_EQ(vx::cursor_key(plain, true, true), ext_key(ctrl, true)) << plain;
  }
}

}  // namespace
