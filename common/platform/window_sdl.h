// The window backend: an SDL2 window showing the text screen or the graphics
// screen, scaled up by a whole factor, with the keyboard given to the programs
// as the PC's characters and scan codes, and tones played as a square wave.
//
// The pieces that need no display are plain functions, so they can be tried
// anywhere: how SDL's key events and typed text become key presses, the scale
// factor, the picture the window shows and the tone's samples.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "raster.h"

namespace vx {

// Opens the window; nullptr when no window can be opened here.
std::unique_ptr<Backend> make_window_backend();

// A key event (SDL keycode and modifier state) as the PC's key, for keys
// without a character of their own or with Ctrl held: Return, Esc, Backspace,
// Tab, the function keys, the cursor block (also on the keypad without Num
// Lock) and Ctrl+letter (1..26). nullopt for the keys whose character comes as
// typed text (letters, digits, signs, Space), and for the modifiers themselves.
std::optional<KeyPress> window_key(std::int32_t sdl_keycode, std::uint16_t sdl_mod);

// Typed text (UTF-8) as character keys; characters outside ASCII are dropped.
std::vector<KeyPress> window_text_keys(std::string_view utf8);

// The largest whole factor by which a w x h picture fits a display of
// display_w x display_h; at least 1.
int window_scale(int display_w, int display_h, int w, int h);

// What the window shows of the screen: the graphics framebuffer in graphics
// mode; in text mode the 80 x 25 text cells of 8 x 16 pixels, light grey on
// black, drawn into `text` (with the cursor as an underline when `cursor`).
const Raster& window_picture(const Screen& screen, Raster& text, bool cursor);

// Square-wave samples of `hz` at `rate` samples a second: the first half of
// each period high, the second low (silence for hz <= 0). `phase` carries on
// from one call to the next so that the tone runs on without a click.
void square_wave(std::int16_t* out, std::size_t n, int hz, int rate, std::int16_t amplitude,
                 std::uint32_t& phase);

}  // namespace vx
