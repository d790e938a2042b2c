/*
 * Feeds a program keys from a byte buffer: wait_key decodes at pos_, and fill reads another chunk
 * only when the bytes there do not make a whole key.
 */
#include "platform/headless.h"

#include <unistd.h>

#include <cerrno>

namespace vx {

HeadlessBackend::HeadlessBackend(int fd) : fd_(fd) {}

HeadlessBackend::HeadlessBackend(std::string keys) : buf_(std::move(keys)), ended_(true) {}

bool HeadlessBackend::fill() {
  if (ended_ || fd_ < 0) return false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    buf_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

std::optional<KeyPress> HeadlessBackend::wait_key(const Screen&) {
  for (;;) {
    const Decoded d = decode_pipe_key(std::string_view(buf_).substr(pos_));
    if (d.status == Decode::key) {
      pos_ += d.used;
      last_shift_ = d.key.shift;
      return d.key;
    }
    // When the input ends on a lone 0 or 0xE0, that byte never becomes a key and the caller gets
    // nullopt.
    if (!fill()) return std::nullopt;
  }
}

}  // namespace vx
