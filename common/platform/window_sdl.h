// The window backend: an SDL2 window showing the text screen or the graphics
// screen with the status line below it, in one frame scaled to the largest
// size the window has room for (see window_frame.h), with the keyboard given
// to the programs as the PC's characters and scan codes, and tones played as
// a square wave. The window can be resized and maximised; Alt+Enter switches
// it to full screen and back. On a high-resolution display it draws in the
// display's own pixels. Where the program takes the mouse, a click on the
// picture is the key key::Click (Backend::last_click says where) and the wheel
// is Right and Left.
//
// The pieces that need no display are plain functions, so they can be tried
// anywhere: how SDL's key events and typed text become key presses, the scale
// factor, the frame the window shows and the tone's samples.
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
#include "window_frame.h"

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

// The size the window opens at on a display whose usable area (without
// panels and docks) is usable_w x usable_h, less the window's borders: the
// largest at which the frame fits it with its shape kept (the frame is scaled
// smoothly to any size), never below a quarter of the frame's own.
PictureSize opening_window_size(int usable_w, int usable_h);

// Alt+Enter: the key that switches between the window and full screen, and is
// not given to the program.
bool is_full_screen_toggle(std::int32_t sdl_keycode, std::uint16_t sdl_mod);

// Square-wave samples of `hz` at `rate` samples a second: the first half of
// each period high, the second low (silence for hz <= 0). `phase` carries on
// from one call to the next so that the tone runs on without a click.
void square_wave(std::int16_t* out, std::size_t n, int hz, int rate, std::int16_t amplitude,
                 std::uint32_t& phase);

}  // namespace vx
