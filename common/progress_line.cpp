/*
 * Formats the progress of a run and keeps it as one line on a terminal, redrawn in place while
 * messages are printed above it. show() turns a count into text, stores it in shown_ and has
 * draw_locked() put it out; say() wipes the line, prints its message and draws the stored text
 * again. An empty shown_ means no line is on the terminal. One mutex guards the stored text, the
 * drawing time and the output.
 */
#include "progress_line.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

// How often the line is drawn again at most.
constexpr std::chrono::milliseconds kRedrawInterval{200};

}  // namespace

std::string count_text(std::int64_t n) {
  const bool negative = n < 0;
  std::string digits = std::to_string(negative ? -n : n);
  std::string out;
  // The first group takes the 1 to 3 digits left over from threes: 3410 has 4 digits, so "3", then
  // ",410".
  const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out += digits.substr(0, first);
  for (std::size_t i = first; i < digits.size(); i += 3) out += "," + digits.substr(i, 3);
  return negative ? "-" + out : out;
}

std::string clock_text(double seconds) {
  // Rounded before it is split, so 59.6 gives "1:00", not "0:60"; negative times give "0:00".
  const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
  const long long h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
  char text[48];
  if (h > 0)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", m, s);
  return text;
}

std::string progress_text(const ProgressCount& c, std::string_view items_name) {
  std::string text = std::to_string(c.done) + " of " + std::to_string(c.total) + " months";
  if (c.seconds > 0 && c.items > 0) {
    const double rate = static_cast<double>(c.items) / c.seconds;
    text += ", " + count_text(std::llround(rate)) + " " + std::string(items_name) + "/s";
  }
  // 300 of 1200 bytes in 10 s leaves 900 bytes at the same pace: "0:30 left".
  if (c.seconds > 0 && c.work_done > 0 && c.work_total >= c.work_done) {
    const double per_byte = c.seconds / static_cast<double>(c.work_done);
    text += ", " + clock_text(per_byte * static_cast<double>(c.work_total - c.work_done)) + " left";
  }
  return text;
}

ProgressLine::ProgressLine(std::FILE* stream, bool on_terminal, std::string program)
    : stream_(stream), on_terminal_(on_terminal), program_(std::move(program)) {}

ProgressLine::~ProgressLine() {
  clear();
}

// The caller must hold lock_, which is not recursive.
void ProgressLine::draw_locked() {
  std::string line = program_ + ": " + shown_;
  // A line longer than the terminal is wide would wrap, and the next drawing
  // would begin on the line below: it is cut to the width.
  winsize size{};
  if (::ioctl(::fileno(stream_), TIOCGWINSZ, &size) == 0 && size.ws_col > 1 &&
      line.size() >= size.ws_col)
    line.resize(size.ws_col - 1u);
  std::fputs(("\r" + line + "\033[K").c_str(), stream_);
  std::fflush(stream_);
  last_draw_ = std::chrono::steady_clock::now();
}

void ProgressLine::show(const ProgressCount& count, bool now) {
  if (!on_terminal_) return;
  std::lock_guard<std::mutex> held(lock_);
  // A count that comes too soon is dropped, not stored, so say() may redraw an older one.
  if (!now && !shown_.empty() && std::chrono::steady_clock::now() - last_draw_ < kRedrawInterval)
    return;
  shown_ = progress_text(count);
  draw_locked();
}

void ProgressLine::say(std::string_view text) {
  std::lock_guard<std::mutex> held(lock_);
  const std::string line = program_ + ": " + std::string(text) + "\n";
  if (on_terminal_ && !shown_.empty()) {
    std::fputs(("\r\033[K" + line).c_str(), stream_);
    draw_locked();
  } else {
    std::fputs(line.c_str(), stream_);
    std::fflush(stream_);
  }
}

void ProgressLine::clear() {
  std::lock_guard<std::mutex> held(lock_);
  if (!on_terminal_ || shown_.empty()) return;
  std::fputs("\r\033[K", stream_);
  std::fflush(stream_);
  shown_.clear();
}

}  // namespace vx
