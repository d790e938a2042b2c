// The headless backend: keys from a pipe, a file or a string, the picture kept
// in memory. Nothing is echoed, delays and tones do not wait.
#pragma once

#include <string>

#include "platform/backend.h"

namespace vx {

class HeadlessBackend : public Backend {
 public:
  // Keys from this file descriptor (standard input).
  explicit HeadlessBackend(int fd);
  // Keys from these bytes.
  explicit HeadlessBackend(std::string keys);

  std::optional<KeyPress> wait_key(const Screen& screen) override;
  bool key_waiting() override { return false; }
  bool shift_held() override { return last_shift_; }
  bool echoes() const override { return false; }
  void delay(int) override {}
  const char* name() const override { return "headless"; }

 private:
  bool fill();

  int fd_ = -1;
  std::string buf_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  bool last_shift_ = false;
};

}  // namespace vx
