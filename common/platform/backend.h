// The one interface between the programs' console and a real device.
//
// The console (console.h) keeps the screen as plain memory: the 80 x 25 text
// screen and the graphics framebuffer. A backend only delivers keys, shows that
// screen, and plays tones. Three exist: headless (keys from a pipe, picture in
// memory), terminal (raw-mode terminal) and window (SDL2).
#pragma once

#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/screen.h"
#include "status_line.h"

namespace vx {

namespace key {
// The extended key a mouse click on the picture gives (where the program has
// asked for the mouse); Backend::last_click says which pixel it hit.
inline constexpr int Click = 240;
}  // namespace key

// A pixel of the screen in the framebuffer's own coordinates (of the graphics
// screen, or of the 640 x 400 text screen).
struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Waits for the next key; shows the screen first where the device has one.
  // nullopt: the input has ended and no key will ever come.
  virtual std::optional<KeyPress> wait_key(const Screen& screen) = 0;
  // A key is already waiting (typed ahead). A pipe never has one: scripted keys
  // are taken as pressed one at a time, when the program waits for a key.
  virtual bool key_waiting() = 0;
  // Shift is held: at this moment (window), or with the key just read.
  virtual bool shift_held() = 0;
  // Typed characters are echoed by line input and getche (never from a pipe).
  virtual bool echoes() const = 0;

  // The screen changed; a backend that shows it may redraw now.
  virtual void present(const Screen&) {}
  // Text the program wrote, for a backend that shows it itself (the terminal
  // shows standard output; the window draws the screen).
  virtual void text_written() {}
  // The text screen was cleared (clrscr), for a backend that shows text on a
  // device of its own: the terminal clears itself, a pipe gets nothing.
  virtual void text_cleared() {}

  // The readout shown with the picture, and the window's title (a backend
  // without them ignores both).
  virtual void set_status(const StatusLine&) {}
  virtual void set_title(const std::string&) {}

  // Mouse: once taken, a click on the screen comes as the extended key
  // key::Click and the wheel as Right (away from the operator) and Left.
  virtual void take_mouse(bool) {}
  // Where the last click hit.
  virtual std::optional<ScreenPoint> last_click() const { return std::nullopt; }

  virtual void sound(int /*hz*/) {}
  virtual void nosound() {}
  // Waits ms milliseconds (the headless backend does not wait).
  virtual void delay(int ms) = 0;

  virtual const char* name() const = 0;
};

}  // namespace vx
