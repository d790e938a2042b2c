// The terminal backend: keys from a terminal in raw mode, text on the terminal
// itself. Escape sequences become the PC's extended keys; a lone Esc is told
// from the start of a sequence by a short wait. The terminal's own settings are
// given back on every way out: a normal end, an exit, Ctrl+C, a termination or
// a crash signal, and while the program is suspended.
#pragma once

#include <string>

#include "platform/backend.h"

namespace vx {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on `fd` (standard input). ok() is false when it is
  // not a terminal that can be put in raw mode.
  explicit TerminalBackend(int fd = 0);
  ~TerminalBackend() override;

  bool ok() const { return ok_; }

  std::optional<KeyPress> wait_key(const Screen& screen) override;
  bool key_waiting() override;
  bool shift_held() override { return last_shift_; }
  bool echoes() const override { return true; }
  void present(const Screen& screen) override;
  void sound(int hz) override;
  void delay(int ms) override;
  const char* name() const override { return "terminal"; }

 private:
  // Reads what the terminal has within timeout_ms (-1: wait); false at its end.
  bool fill(int timeout_ms);

  int fd_;
  bool ok_ = false;
  std::string buf_;
  bool last_shift_ = false;
};

// Puts the terminal back as it was found (safe to call from a signal handler).
void restore_terminal();

}  // namespace vx
