// The console, keyboard, speaker and clock of the old PC run time, under the
// names the programs have always called them by.
//
// Text written by a program goes to standard output (so a session can be logged
// and tested) and onto the screen in memory: the text screen, or, while the
// graphics are shown, the picture at the text cursor. Output is flushed before
// every key read, since prompts end without a line end.
//
// Keys follow the PC: getch gives a key's character, or 0 and then its scan
// code. A prompt that reads a typed line takes the whole line through its
// Return and reads the word or number from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/screen.h"

namespace vx {

// What the speaker and the delay did, in order: kept for tests, and written to
// the file named by VARNOX_SOUNDLOG when that is set ("sound 350", "delay
// 1000", "nosound").
struct SoundEvent {
  enum Kind { sound, nosound, delay } kind;
  int value = 0;
  friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};

class Console {
 public:
  explicit Console(std::unique_ptr<Backend> backend);
  ~Console();

  Backend& backend() { return *backend_; }
  Screen& screen() { return screen_; }

  // Where text output goes besides the screen: standard output by default, or a
  // string (tests).
  void capture_output(std::string* sink) { sink_ = sink; }

  // Keyboard.
  int getch();
  int getche();
  int kbhit();
  int bioskey(int cmd);
  // The next whole key, as a press (line input and the key decoders' users).
  KeyPress read_key();

  // Text.
  void write(std::string_view text);
  void flush();
  void clrscr();

  // A whole typed line, without its Return. Backspace edits it; the line is
  // echoed where the backend echoes.
  std::string read_line();

  // Speaker and time.
  void sound(int hz);
  void nosound();
  void delay(int ms);
  const std::vector<SoundEvent>& sound_events() const { return sounds_; }

  // The graphics screen starts or ends (the graphics layer calls these).
  void enter_graphics(int width, int height);
  void leave_graphics();
  // The picture changed (the graphics layer calls this after drawing).
  void touched() { ++screen_.version; }

  // Writes a PNG snapshot of the graphics screen to VARNOX_SNAPSHOT (or the
  // folder set here) each time a key is awaited while the picture is shown.
  void set_snapshot_dir(std::string dir) { snapshot_dir_ = std::move(dir); }

  // The readout shown with the picture and the window's title, passed to the
  // backend (see status_line.h); the mouse, where the backend has one.
  void set_status(const StatusLine& s) { backend_->set_status(s); }
  void set_title(const std::string& title) { backend_->set_title(title); }
  void take_mouse(bool on) { backend_->take_mouse(on); }
  std::optional<ScreenPoint> last_click() const { return backend_->last_click(); }

 private:
  KeyPress wait_for_key();
  void put_char_text(unsigned char ch);
  void put_char_graphics(unsigned char ch);
  void log_sound(SoundEvent e);

  std::unique_ptr<Backend> backend_;
  Screen screen_;
  std::string* sink_ = nullptr;
  std::string out_;  // standard output not yet written
  int pending_scan_ = -1;
  std::vector<SoundEvent> sounds_;
  std::string sound_log_;
  std::string snapshot_dir_;
  int snapshot_count_ = 0;
};

// The console of this run. Installing one replaces the previous; the programs
// reach it only through the functions below.
Console& console();
void install_console(std::unique_ptr<Console> c);
std::unique_ptr<Console> release_console();

// --- The run-time operations, as the programs call them --------------------
int getch();
int getche();
int kbhit();
int bioskey(int cmd);  // 2: shift flags, bits 0 and 1 the right and left Shift
void clrscr();

// printf to the console.
void print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void put_text(std::string_view text);

// Reading from typed lines, as scanf does: blank lines are passed over, the
// whole line with the word or number is used up.
std::string read_line();
std::string scan_word();             // the first blank-delimited word
std::optional<long> scan_int();      // "%d": nullopt when the line holds no number
std::optional<double> scan_float();  // "%f"

void sound(int hz);
void nosound();
void delay(int ms);

// The readout with the picture, the window's title, and the mouse (see
// Console).
void set_status(const StatusLine& s);
void set_title(const std::string& title);
void take_mouse(bool on);
std::optional<ScreenPoint> last_click();

// Today's date, from the system clock.
struct date {
  int da_year;
  char da_day;
  char da_mon;
};
void getdate(date* d);

}  // namespace vx
