// The window backend's parts that need no display: SDL's key events and typed
// text as the PC's keys, the scale factor, the picture shown and the tone.
#ifdef VX_HAVE_SDL

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "font8x8.h"
#include "platform/window_sdl.h"

namespace {

using vx::char_key;
using vx::ext_key;
using vx::KeyPress;
namespace key = vx::key;

// One key event and the press it has to give. `mod` holds SDL's modifier bits, in which left and
// right Ctrl or Shift are separate and Num Lock counts as well.
struct KeyCase {
  const char* what;
  SDL_Keycode sym;
  Uint16 mod;
  // Empty where the key event gives no press: a lone modifier, or a key whose character comes as
  // typed text instead.
  std::optional<KeyPress> want;
};

// The second argument of `ext_key` marks Shift. It goes with extended keys only: Ctrl+Shift+Left
// is 115 with the mark, while Ctrl+Shift+R is the same press as Ctrl+R. A Ctrl+letter is the
// letter's place in the alphabet, so A is 1 and Z is 26.
TEST(WindowKeys, KeyEventsAsThePcsKeys) {
  const std::vector<KeyCase> cases = {
      {"Return", SDLK_RETURN, KMOD_NONE, char_key(13)},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, char_key(13)},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, char_key(27)},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, char_key(8)},
      {"Tab", SDLK_TAB, KMOD_NONE, char_key(9)},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, ext_key(15, true)},
      {"F1", SDLK_F1, KMOD_NONE, ext_key(59)},
      {"F10", SDLK_F10, KMOD_NONE, ext_key(68)},
      {"F11", SDLK_F11, KMOD_NONE, ext_key(133)},
      {"F12", SDLK_F12, KMOD_NONE, ext_key(134)},
      {"Shift+F1", SDLK_F1, KMOD_RSHIFT, ext_key(84, true)},
      {"Ctrl+F2", SDLK_F2, KMOD_LCTRL, ext_key(95)},
      {"Home", SDLK_HOME, KMOD_NONE, ext_key(71)},
      {"Up", SDLK_UP, KMOD_NONE, ext_key(72)},
      {"PageUp", SDLK_PAGEUP, KMOD_NONE, ext_key(73)},
      {"Left", SDLK_LEFT, KMOD_NONE, ext_key(75)},
      {"Right", SDLK_RIGHT, KMOD_NONE, ext_key(77)},
      {"End", SDLK_END, KMOD_NONE, ext_key(79)},
      {"Down", SDLK_DOWN, KMOD_NONE, ext_key(80)},
      {"PageDown", SDLK_PAGEDOWN, KMOD_NONE, ext_key(81)},
      {"Insert", SDLK_INSERT, KMOD_NONE, ext_key(82)},
      {"Delete", SDLK_DELETE, KMOD_NONE, ext_key(83)},
      {"Shift+Down", SDLK_DOWN, KMOD_LSHIFT, ext_key(80, true)},
      {"Shift+Right with Num Lock", SDLK_RIGHT, KMOD_RSHIFT | KMOD_NUM, ext_key(77, true)},
      {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, ext_key(115)},
      {"Ctrl+Right", SDLK_RIGHT, KMOD_RCTRL, ext_key(116)},
      {"Ctrl+End", SDLK_END, KMOD_LCTRL, ext_key(117)},
      {"Ctrl+PageDown", SDLK_PAGEDOWN, KMOD_LCTRL, ext_key(118)},
      {"Ctrl+Home", SDLK_HOME, KMOD_RCTRL, ext_key(119)},
      {"Ctrl+PageUp", SDLK_PAGEUP, KMOD_LCTRL, ext_key(132)},
      {"Ctrl+Up", SDLK_UP, KMOD_LCTRL, ext_key(141)},
      {"Ctrl+Down", SDLK_DOWN, KMOD_LCTRL, ext_key(145)},
      {"Ctrl+Insert", SDLK_INSERT, KMOD_LCTRL, ext_key(146)},
      {"Ctrl+Delete", SDLK_DELETE, KMOD_LCTRL, ext_key(147)},
      {"Ctrl+Shift+Left", SDLK_LEFT, KMOD_LCTRL | KMOD_LSHIFT, ext_key(115, true)},
      {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, ext_key(72)},
      {"keypad 3 without Num Lock", SDLK_KP_3, KMOD_NONE, ext_key(81)},
      {"Ctrl+keypad 1", SDLK_KP_1, KMOD_LCTRL, ext_key(117)},
      {"keypad point", SDLK_KP_PERIOD, KMOD_NONE, ext_key(83)},
      {"keypad 8 with Num Lock: typed text", SDLK_KP_8, KMOD_NUM, std::nullopt},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, char_key(1)},
      {"Ctrl+D", SDLK_d, KMOD_LCTRL, char_key(key::CtrlD)},
      {"Ctrl+G", SDLK_g, KMOD_RCTRL, char_key(key::CtrlG)},
      {"Ctrl+L", SDLK_l, KMOD_LCTRL, char_key(key::CtrlL)},
      {"Ctrl+O", SDLK_o, KMOD_LCTRL, char_key(key::CtrlO)},
      {"Ctrl+R", SDLK_r, KMOD_LCTRL, char_key(key::CtrlR)},
      {"Ctrl+Shift+R", SDLK_r, KMOD_LCTRL | KMOD_LSHIFT, char_key(key::CtrlR)},
      {"Ctrl+Z", SDLK_z, KMOD_LCTRL, char_key(26)},
      {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, char_key(27)},
      {"a: typed text", SDLK_a, KMOD_NONE, std::nullopt},
      {"Shift+a: typed text", SDLK_a, KMOD_LSHIFT, std::nullopt},
      {"Space: typed text", SDLK_SPACE, KMOD_NONE, std::nullopt},
      {"digit: typed text", SDLK_5, KMOD_NONE, std::nullopt},
      {"Ctrl+Alt+a (AltGr): typed text", SDLK_a, KMOD_LCTRL | KMOD_RALT, std::nullopt},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {"Ctrl alone", SDLK_RCTRL, KMOD_RCTRL, std::nullopt},
  };
  // An empty `want` equals only an empty result, so a typed character that also gave a press here
  // fails. The loop goes on after a failure, and `what` tells which row it was.
  for (const KeyCase& c : cases) EXPECT_EQ(vx::window_key(c.sym, c.mod), c.want) << c.what;
}

TEST(WindowKeys, TypedTextAsCharacters) {
  const std::vector<KeyPress> want = {char_key('J'), char_key('u'), char_key('{'), char_key('}'),
                                      char_key(' '), char_key('9'), char_key('.')};
  // Six bytes of UTF-8 go in: two for the first character, one for the x, three for the last. Lead
  // and continuation bytes must both be dropped, or one character would turn into several keys.
  EXPECT_EQ(vx::window_text_keys("Ju{} 9."), want);
  // Characters outside ASCII have no place in the programs' prompts.
  EXPECT_EQ(vx::window_text_keys("\xc3\xa9x\xe2\x82\xac"), std::vector<KeyPress>{char_key('x')});
  // 0x7f is within ASCII but is a control character, so a test for bytes below 128 alone would let
  // it through.
  EXPECT_TRUE(vx::window_text_keys("\x7f").empty());
}

// The side that runs out first sets the size and the other follows from 640 x 496, rounded to the
// nearest pixel. For 1366 x 768 the height binds: 768 * 640 / 496 = 990.97, so 991. For 1280 x
// 1024 the width binds: 1280 * 496 / 640 = 992.
TEST(WindowSize, TheLargestThatFitsTheUsableAreaWithTheFramesShape) {
  struct Case {
    int usable_w, usable_h;
    vx::PictureSize want;
  };
  for (const Case& c : {
           Case{1366, 768, {991, 768}},    // a laptop: not the frame's own 640 x 496
           Case{1366, 740, {955, 740}},    // less a panel
           Case{1280, 1024, {1280, 992}},  // twice the frame
           Case{1920, 1080, {1394, 1080}},
           Case{3840, 2160, {2787, 2160}},
           Case{640, 496, {640, 496}},
           Case{600, 400, {516, 400}},  // a small screen: the window smaller than the frame
           Case{100, 80, {160, 124}},   // never below a quarter of it
           Case{0, 0, {160, 124}},
       })
    EXPECT_EQ(vx::opening_window_size(c.usable_w, c.usable_h), c.want)
        << c.usable_w << "x" << c.usable_h;
}

TEST(WindowPicture, TheTextScreenInCellsOfEightBySixteen) {
  vx::Screen s;
  s.text[0] = 'H';
  s.text[1] = 'i';
  // The last cell, index 1999: it shows that rows are 80 cells apart and that all 25 are drawn.
  s.text[static_cast<std::size_t>(24 * 80 + 79)] = '#';
  s.col = 2;
  s.row = 0;
  vx::Raster text;
  // `pic` may refer to `text` or to the screen's own raster, so both must outlive it.
  const vx::Raster& pic = vx::window_picture(s, text, true);
  ASSERT_EQ(pic.width, 640);
  ASSERT_EQ(pic.height, 400);
  // Counts the wrong pixels of a cell's 128 and reports once, rather than once a pixel.
  auto expect_cell = [&](int col, int row, unsigned char ch) {
    const vx::Glyph& g = vx::glyph(ch);
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        // The glyph has eight rows, each shown twice: y 4 and 5 both read row 2. Bit 7 is the
        // leftmost pixel.
        const bool on = (g[static_cast<std::size_t>(y / 2)] >> (7 - x)) & 1;
        wrong += pic.at(col * 8 + x, row * 16 + y) != (on ? 7 : 0);
      }
    EXPECT_EQ(wrong, 0) << "cell " << col << "," << row;
  };
  expect_cell(0, 0, 'H');
  expect_cell(1, 0, 'i');
  expect_cell(79, 24, '#');
  // An empty cell is blank, not the box of an unknown character.
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pic.at(x, y), 0);
  // The cursor: the cell's two bottom rows.
  for (int x = 16; x < 24; ++x) {
    // Column 2 covers x 16 to 23. The cell holds no character, so anything lit there is the
    // cursor.
    EXPECT_EQ(pic.at(x, 13), 0);
    EXPECT_EQ(pic.at(x, 14), 7);
    EXPECT_EQ(pic.at(x, 15), 7);
  }
  // A raster of its own, so that no cursor drawn earlier can be left in it.
  vx::Raster no_cursor;
  EXPECT_EQ(vx::window_picture(s, no_cursor, false).at(16, 15), 0);

  // In graphics mode the window shows the framebuffer itself.
  s.mode = vx::Screen::Mode::graphics;
  s.gfx = vx::Raster(640, 350);
  // The addresses are compared: a copy with equal pixels would not do.
  EXPECT_EQ(&vx::window_picture(s, text, true), &s.gfx);
}

TEST(WindowTone, ASquareWaveOfTheAskedFrequency) {
  // 1000 Hz at 8000 samples a second: four samples high, four low.
  std::vector<std::int16_t> a(16);
  // The caller keeps the phase between calls. Zero starts the wave at the beginning of its high
  // half.
  std::uint32_t phase = 0;
  vx::square_wave(a.data(), a.size(), 1000, 8000, 100, phase);
  const std::vector<std::int16_t> want = {100, 100, 100, 100, -100, -100, -100, -100,
                                          100, 100, 100, 100, -100, -100, -100, -100};
  EXPECT_EQ(a, want);
  // In pieces, the wave runs on where it stopped.
  std::vector<std::int16_t> b(16);
  phase = 0;
  vx::square_wave(b.data(), 6, 1000, 8000, 100, phase);
  // The first piece ends two samples into the low half, so this one must open with two more low
  // samples. Starting afresh, it would open with four high ones.
  vx::square_wave(b.data() + 6, 10, 1000, 8000, 100, phase);
  EXPECT_EQ(b, want);

  // 440 Hz over one second: 440 periods, two edges each.
  std::vector<std::int16_t> s(44100);
  // Back to zero, as the calls above have moved it on.
  phase = 0;
  vx::square_wave(s.data(), s.size(), 440, 44100, 3000, phase);
  int edges = 0;
  for (std::size_t i = 1; i < s.size(); ++i) edges += s[i] != s[i - 1];
  // A period is about 100.2 samples, so the edges fall unevenly. 880 half periods have 879 changes
  // between them, and one more or less depends on where the buffer ends.
  EXPECT_NEAR(edges, 880, 1);

  // No tone: silence.
  std::vector<std::int16_t> q(8, 7);
  // The buffer starts full of sevens, so silence has to be written and not just left alone. A
  // frequency of 0 has no period to divide by.
  vx::square_wave(q.data(), q.size(), 0, 8000, 100, phase);
  EXPECT_EQ(q, std::vector<std::int16_t>(8, 0));
}

}  // namespace

#endif  // VX_HAVE_SDL
