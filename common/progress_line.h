// The progress line of a long run over many months, on a terminal:
//
//   vxauto: 12 of 120 months, 3,410 ionograms/s, 1:32 left
//
// months done (scaled, skipped as up to date, or failed) of all, the rate of
// this run's work so far, and the time left at that rate, worked out from
// the bytes still to read. The line is drawn again in place ("\r", the rest
// of the line cleared) at most a few times a second, only when the stream is
// a terminal; a message of the run is printed on a line of its own above it.
// When the stream is no terminal nothing of the line is written, only the
// messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace vx {

struct ProgressCount {
  std::size_t done = 0, total = 0;  // months
  std::int64_t items = 0;           // ionograms handled so far by this run
  std::int64_t work_done = 0;       // bytes read so far of the months to make
  std::int64_t work_total = 0;      // bytes of all the months to make
  double seconds = 0;               // since this run's work began
};

// The line's text, without the program's name: "12 of 120 months, 3,410
// ionograms/s, 1:32 left". The rate and time left are left out until there is
// work done to reckon them from.
std::string progress_text(const ProgressCount& count, std::string_view items_name = "ionograms");

// "1:32", "1:02:03": a time of whole seconds.
std::string clock_text(double seconds);

// "350,400": a count with thousands marked.
std::string count_text(std::int64_t n);

class ProgressLine {
 public:
  // Draws on `stream` when `on_terminal`; `program` begins every line.
  ProgressLine(std::FILE* stream, bool on_terminal, std::string program);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The line for `count`; drawn when the last drawing is long enough ago, or
  // `now` is set.
  void show(const ProgressCount& count, bool now = false);
  // A message on a line of its own ("vxauto: " + text), the progress line
  // drawn again below it.
  void say(std::string_view text);
  // Takes the line off the terminal (before the summary).
  void clear();

  bool on_terminal() const { return on_terminal_; }

 private:
  void draw_locked();

  std::FILE* stream_;
  bool on_terminal_;
  std::string program_;
  std::mutex lock_;
  std::string shown_;  // the text on the terminal now, empty when none
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace vx
