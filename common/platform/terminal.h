// The terminal backend: keys from a terminal in raw mode, text on the terminal
// itself. Escape sequences become the PC's extended keys; a lone Esc is told
// from the start of a sequence by a short wait. The terminal's own settings are
// given back on every way out: a normal end, an exit, Ctrl+C, a termination or
// a crash signal, and while the program is suspended.
//
// Pictures: when the graphics screen is first shown, the terminal is asked for
// its device attributes; a terminal that lists sixel graphics (parameter 4) is
// sent the picture as a sixel image each time it changes. Any other terminal
// gets one plain line saying that it cannot show pictures and naming the folder
// where each picture is written as a PNG file instead (./varnox-pictures, or
// the snapshot folder of VARNOX_SNAPSHOT, whose snapshots are then the
// pictures). The terminal's answer is never read as keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace vx {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on `fd` (standard input). ok() is false when it is
  // not a terminal that can be put in raw mode.
  // reply_wait_ms: how long the terminal may take to answer the question for
  // its device attributes.
  explicit TerminalBackend(int fd = 0, int reply_wait_ms = kReplyWaitMs);
  ~TerminalBackend() override;

  bool ok() const { return ok_; }

  static constexpr int kReplyWaitMs = 500;
  static constexpr const char* kPictureFolder = "varnox-pictures";

  enum class Pictures { unasked, sixel, none };
  Pictures pictures() const { return pictures_; }

  std::optional<KeyPress> wait_key(const Screen& screen) override;
  bool key_waiting() override;
  bool shift_held() override { return last_shift_; }
  bool echoes() const override { return true; }
  void present(const Screen& screen) override;
  void text_cleared() override;
  void sound(int hz) override;
  void delay(int ms) override;
  const char* name() const override { return "terminal"; }

 private:
  // Reads what the terminal has within timeout_ms (-1: wait); false at its end.
  bool fill(int timeout_ms);
  // Writes all of `bytes` to the terminal.
  bool send(std::string_view bytes);
  // Removes device-attribute answers from the front of the input; false when
  // one is there but not whole yet.
  bool drop_replies();
  void start_pictures();
  void write_picture(const Screen& screen);

  int fd_;
  int reply_wait_ms_;
  bool ok_ = false;
  std::string buf_;
  bool last_shift_ = false;

  Pictures pictures_ = Pictures::unasked;
  bool showing_ = false;  // the graphics screen is on show
  std::uint64_t shown_version_ = 0;
  std::string picture_dir_;  // where this backend writes pictures itself (empty: it does not)
  int pictures_written_ = 0;
};

// Puts the terminal back as it was found (safe to call from a signal handler).
void restore_terminal();

}  // namespace vx
