// The terminal backend: keys from a terminal in raw mode, text on the terminal
// itself. Escape sequences become the PC's extended keys; a lone Esc is told
// from the start of a sequence by a short wait. The terminal's own settings are
// given back on every way out: a normal end, an exit, Ctrl+C, a termination or
// a crash signal, and while the program is suspended.
//
// Pictures: when the graphics screen is first shown, the terminal is asked
// whether it speaks the kitty graphics protocol, how large its character cells
// and its text area are in pixels, and for its device attributes (whose
// parameter 4 is sixel graphics). VARNOX_TERMINAL_GRAPHICS=sixel|kitty|text|
// none chooses instead of the answer. The picture is fitted below a one-line
// status bar, keeping its shape: as a sixel image, as a kitty image, or, where
// the terminal draws no images, as a text picture of half-block cells in the
// 16 colours. It is drawn again when the picture changes and when the
// terminal is resized (SIGWINCH). Inside tmux 3.4 or later, sixel images are
// wrapped in tmux's passthrough when tmux itself does not draw them. The
// terminal's answers are never read as keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "picture_fit.h"
#include "platform/backend.h"
#include "platform/redraw.h"
#include "raster.h"
#include "status_line.h"
#include "text_spans.h"

namespace vx {

// What the terminal can show, as far as this program knows.
enum class TerminalPictures { unasked, sixel, kitty, text, none };

// The terminal's size: character cells, the pixels of one cell where the
// terminal has said (0 where it has not), and the largest sixel image it
// draws, where it has said (0 where it has not: then kSixelLimit).
struct TerminalGeometry {
  int columns = 80;
  int rows = 24;
  int cell_width = 0;
  int cell_height = 0;
  int graphics_width = 0;
  int graphics_height = 0;
  friend bool operator==(const TerminalGeometry&, const TerminalGeometry&) = default;
};

// A sixel terminal that does not say how large an image it draws is sent
// none larger than this either way: xterm draws nothing at all of an image
// beyond its limit, which is 1000 x 1000 unless set otherwise.
inline constexpr int kSixelLimit = 1000;

// Where the picture goes on the terminal: from cell (top_row, 1), `columns` x
// `rows` cells, as an image of `image` pixels (for a text picture, pixels are
// half cells).
struct PictureLayout {
  int top_row = 2;
  int columns = 0;
  int rows = 0;
  PictureSize image;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// Cells of an unknown size are taken as 8 x 16 pixels.
inline constexpr int kAssumedCellWidth = 8, kAssumedCellHeight = 16;

// The picture of src_width x src_height fitted to the terminal below the status
// line (row 1). A sixel image leaves the last row free, since a terminal
// scrolls when an image reaches its bottom line, and stays within the largest
// image the terminal draws; a kitty image may fill the last row. A kitty image
// larger than the framebuffer is sent at the framebuffer's size and enlarged
// by the terminal.
PictureLayout layout_picture(TerminalPictures kind, const TerminalGeometry& g, int src_width,
                             int src_height);

// A sixel image (or any escape sequence) wrapped for tmux's passthrough: each
// Esc doubled inside ESC P tmux ; ... ESC backslash.
std::string tmux_passthrough(std::string_view sequence);

// Why no picture is shown where the graphics screen is on show (the status
// line says it): none is wanted, or the terminal has no room for one. Empty
// where the picture is shown.
std::string why_no_picture(TerminalPictures kind, const PictureLayout& layout);

// Everything sent to draw one frame: the screen cleared when `clear`, the
// status line in reverse video on row 1, the picture (see layout_picture), and
// the cursor parked at the top left corner, so that text the program writes
// before the next frame lands on the status line and never scrolls the picture.
//
// Where the picture is shrunk, the text on it (`texts`, as visible_spans gives
// them) is kept legible: a sixel or kitty image has it drawn again whole (see
// fit_picture_with_text); a text picture has it as the terminal's own text in
// the cells it covers, in its colour, the picture's blocks under it left out.
std::string terminal_frame(TerminalPictures kind, const TerminalGeometry& g, const Raster& picture,
                           const std::string& status, bool clear, bool passthrough,
                           const TextSpans& texts = {});

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on `fd` (standard input). ok() is false when it is
  // not a terminal that can be put in raw mode.
  // reply_wait_ms: how long the terminal may take to answer its questions.
  explicit TerminalBackend(int fd = 0, int reply_wait_ms = kReplyWaitMs);
  ~TerminalBackend() override;

  bool ok() const { return ok_; }

  static constexpr int kReplyWaitMs = 500;

  using Pictures = TerminalPictures;
  Pictures pictures() const { return pictures_; }
  const TerminalGeometry& geometry() const { return geometry_; }
  bool passthrough() const { return passthrough_; }
  // Frames drawn so far (each picture change, resize or status change).
  int frames_drawn() const { return frames_drawn_; }

  std::optional<KeyPress> wait_key(const Screen& screen) override;
  bool key_waiting() override;
  bool shift_held() override { return last_shift_; }
  bool echoes() const override { return true; }
  void present(const Screen& screen) override;
  void text_cleared() override;
  void text_written() override;
  void set_status(const StatusLine& status) override;
  void sound(int hz) override;
  void delay(int ms) override;
  const char* name() const override { return "terminal"; }

 private:
  // Reads what the terminal has within timeout_ms (-1: wait); false at its end.
  // A resize of the terminal ends the wait too (resized_).
  bool fill(int timeout_ms);
  // Notes a resize signalled since the last look (resized_).
  void take_resize();
  // Writes all of `bytes` to the terminal.
  bool send(std::string_view bytes);
  // Removes the terminal's answers from the front of the input; false when
  // one is there but not whole yet.
  bool drop_replies();
  // What the terminal answered to questions about its pictures.
  struct Answers {
    bool attributes = false;  // the device attributes came, so all answers have
    bool sixel = false, kitty = false;
    int cell_width = 0, cell_height = 0;
    int area_width = 0, area_height = 0;
    int graphics_width = 0, graphics_height = 0;
  };
  // Sends the questions (the device attributes last) and reads the answers
  // until the attributes come or the terminal has had its time.
  Answers ask(const std::string& questions);
  void start_pictures();
  void read_size();
  void draw(const Screen& screen);
  FrameRoom room() const;

  int fd_;
  int reply_wait_ms_;
  bool ok_ = false;
  std::string buf_;
  bool last_shift_ = false;

  Pictures pictures_ = Pictures::unasked;
  bool passthrough_ = false;
  TerminalGeometry geometry_;
  // What the picture on show was drawn from (none while the text screen is
  // on show).
  std::optional<FrameSource> shown_;
  bool clear_next_ = true;
  bool resized_ = false;
  StatusLine status_;
  int frames_drawn_ = 0;
};

// Puts the terminal back as it was found (safe to call from a signal handler).
void restore_terminal();

}  // namespace vx
