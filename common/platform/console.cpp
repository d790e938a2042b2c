#include "platform/console.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "exit_status.h"
#include "file.h"
#include "platform/headless.h"
#include "png_write.h"
#include "text.h"

namespace vx {

namespace {

// Text on the graphics screen is light grey on black, as the PC's teletype
// output draws it.
constexpr std::uint8_t kTextColour = 7;

std::unique_ptr<Console>& current() {
  static std::unique_ptr<Console> c;
  return c;
}

}  // namespace

Console::Console(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  if (const char* dir = std::getenv("VARNOX_SNAPSHOT"); dir != nullptr && *dir != '\0')
    snapshot_dir_ = dir;
  if (const char* log = std::getenv("VARNOX_SOUNDLOG"); log != nullptr && *log != '\0')
    sound_log_ = log;
}

Console::~Console() {
  flush();
}

// --- Keyboard ---------------------------------------------------------------

KeyPress Console::wait_for_key() {
  flush();
  if (screen_.mode == Screen::Mode::graphics && !snapshot_dir_.empty()) {
    ++snapshot_count_;
    const std::string path = format("%s/screen-%04d.png", snapshot_dir_.c_str(), snapshot_count_);
    if (!write_png(screen_.gfx, path)) {
      std::fprintf(stderr, "\nSnapshot %s could not be written.", path.c_str());
      std::fflush(stderr);
    }
  }
  const std::optional<KeyPress> k = backend_->wait_key(screen_);
  if (!k) throw ProgramExit{kEndOfInput};
  return *k;
}

KeyPress Console::read_key() {
  if (pending_scan_ >= 0) {
    const int scan = pending_scan_;
    pending_scan_ = -1;
    return ext_key(scan, backend_->shift_held());
  }
  return wait_for_key();
}

int Console::getch() {
  if (pending_scan_ >= 0) {
    const int scan = pending_scan_;
    pending_scan_ = -1;
    return scan;
  }
  const KeyPress k = wait_for_key();
  if (k.ch == 0) {
    pending_scan_ = k.scan;
    return 0;
  }
  return k.ch;
}

int Console::getche() {
  const bool was_pending = pending_scan_ >= 0;
  const int c = getch();
  // A scan code is not a character and is never echoed, nor is a control
  // character (an Esc echoed would start an escape sequence on the terminal).
  if (!was_pending && c >= 32 && c != 127 && backend_->echoes()) {
    const char ch = static_cast<char>(c);
    write(std::string_view(&ch, 1));
  }
  return c;
}

int Console::kbhit() {
  return (pending_scan_ >= 0 || backend_->key_waiting()) ? 1 : 0;
}

int Console::bioskey(int cmd) {
  // Only the shift flags are asked for: bit 1 left Shift (reported for either).
  if (cmd == 2) return backend_->shift_held() ? 0x02 : 0;
  return 0;
}

std::string Console::read_line() {
  std::string line;
  const bool echo = backend_->echoes();
  for (;;) {
    const KeyPress k = read_key();
    if (k.ch == 0) continue;  // extended keys have no place in a typed line
    if (k.ch == key::Return) {
      if (echo) write("\n");
      return line;
    }
    if (k.ch == key::Backspace) {
      if (!line.empty()) {
        line.pop_back();
        if (echo) write("\b \b");
      }
      continue;
    }
    if (k.ch < 32 || k.ch == 127) continue;
    line += static_cast<char>(k.ch);
    if (echo) {
      const char ch = static_cast<char>(k.ch);
      write(std::string_view(&ch, 1));
    }
  }
}

// --- Text -------------------------------------------------------------------

void Console::write(std::string_view text) {
  if (sink_ != nullptr)
    sink_->append(text);
  else
    out_.append(text);
  const bool graphics = screen_.mode == Screen::Mode::graphics && screen_.gfx.width > 0;
  for (unsigned char ch : text) {
    if (graphics)
      put_char_graphics(ch);
    else
      put_char_text(ch);
  }
  ++screen_.version;
  backend_->text_written();
  if (out_.size() > (1 << 16)) flush();
}

void Console::flush() {
  if (!out_.empty()) {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }
  std::fflush(stdout);
}

namespace {

// The PC's teletype rules for one character at a cursor (col, row) on a screen
// of 80 columns and `rows` rows: line end to the start of the next row, carriage
// return to column 0, backspace one column back, tabs to the next multiple of
// 8, a full row or the last row's line end scrolls. put(col, row, ch) draws a
// character; scroll() moves the screen up a row.
template <class Put, class Scroll>
void teletype(unsigned char ch, int& col, int& row, int rows, Put&& put, Scroll&& scroll) {
  auto newline = [&] {
    col = 0;
    if (++row >= rows) {
      scroll();
      row = rows - 1;
    }
  };
  switch (ch) {
    case '\n':
      newline();
      return;
    case '\r':
      col = 0;
      return;
    case '\b':
      if (col > 0) --col;
      return;
    case '\a':
      return;
    case '\t':
      do {
        put(col, row, ' ');
        if (++col >= Screen::kCols) newline();
      } while (col % 8 != 0);
      return;
    default:
      break;
  }
  put(col, row, ch);
  if (++col >= Screen::kCols) newline();
}

}  // namespace

void Console::put_char_text(unsigned char ch) {
  auto& text = screen_.text;
  teletype(
      ch, screen_.col, screen_.row, Screen::kRows,
      [&](int c, int r, unsigned char x) {
        text[static_cast<std::size_t>(r * Screen::kCols + c)] = x;
      },
      [&] {
        std::memmove(text.data(), text.data() + Screen::kCols, Screen::kCols * (Screen::kRows - 1));
        std::memset(text.data() + Screen::kCols * (Screen::kRows - 1), 0, Screen::kCols);
      });
}

void Console::put_char_graphics(unsigned char ch) {
  Screen& s = screen_;
  teletype(
      ch, s.graphics_col, s.graphics_row, s.text_rows_graphics(),
      [&](int c, int r, unsigned char x) {
        draw_cell(s.gfx, c * 8, r * s.cell_height, x, kTextColour, 0, s.cell_height);
        note_cell_text(s.texts, c * 8, r * s.cell_height, x, kTextColour, 0, s.cell_height);
      },
      [&] {
        scroll_up(s.gfx, s.cell_height);
        scroll_spans(s.texts, s.cell_height);
      });
}

void Console::clrscr() {
  // What was written before goes out first, so that the clearing follows it.
  flush();
  backend_->text_cleared();
  screen_.text.fill(0);
  screen_.col = screen_.row = 0;
  ++screen_.version;
  backend_->present(screen_);
}

void Console::enter_graphics(int width, int height) {
  screen_.mode = Screen::Mode::graphics;
  screen_.gfx = Raster(width, height);
  screen_.texts.clear();
  screen_.cell_height = height >= 480 ? 16 : 14;
  screen_.graphics_col = screen_.graphics_row = 0;
  ++screen_.version;
}

void Console::leave_graphics() {
  // Setting the text mode again clears the text screen.
  screen_.mode = Screen::Mode::text;
  screen_.text.fill(0);
  screen_.col = screen_.row = 0;
  screen_.texts.clear();
  ++screen_.version;
  // What was written on the picture is out before the backend takes it away.
  flush();
  backend_->present(screen_);
}

// --- Speaker and time ---------------------------------------------------------

void Console::log_sound(SoundEvent e) {
  sounds_.push_back(e);
  if (sound_log_.empty()) return;
  static const char* const kNames[] = {"sound", "nosound", "delay"};
  const std::string line = e.kind == SoundEvent::nosound
                               ? std::string("nosound\n")
                               : format("%s %d\n", kNames[e.kind], e.value);
  File f = File::append(sound_log_);
  if (!f.write_all(line.data(), line.size())) {
    std::fprintf(stderr, "\nSound log %s could not be written.", sound_log_.c_str());
    sound_log_.clear();
  }
}

void Console::sound(int hz) {
  log_sound({SoundEvent::sound, hz});
  backend_->sound(hz);
}

void Console::nosound() {
  log_sound({SoundEvent::nosound, 0});
  backend_->nosound();
}

void Console::delay(int ms) {
  log_sound({SoundEvent::delay, ms});
  flush();
  backend_->present(screen_);
  if (ms > 0) backend_->delay(ms);
}

// --- The installed console and the run-time operations -------------------------

Console& console() {
  auto& c = current();
  if (!c) c = std::make_unique<Console>(std::make_unique<HeadlessBackend>(0));
  return *c;
}

void install_console(std::unique_ptr<Console> c) {
  current() = std::move(c);
}

std::unique_ptr<Console> release_console() {
  return std::move(current());
}

int getch() {
  return console().getch();
}
int getche() {
  return console().getche();
}
int kbhit() {
  return console().kbhit();
}
int bioskey(int cmd) {
  return console().bioskey(cmd);
}
void clrscr() {
  console().clrscr();
}

void print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string s = vformat(fmt, args);
  va_end(args);
  console().write(s);
}

void put_text(std::string_view text) {
  console().write(text);
}

std::string read_line() {
  return console().read_line();
}

namespace {

// The next line that holds more than blanks, and the position of its first
// other character: scanf passes over blank lines before a word or a number.
std::pair<std::string, std::size_t> next_filled_line() {
  for (;;) {
    std::string line = console().read_line();
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i < line.size()) return {std::move(line), i};
  }
}

}  // namespace

std::string scan_word() {
  auto [line, i] = next_filled_line();
  std::size_t j = i;
  while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
  return line.substr(i, j - i);
}

std::optional<long> scan_int() {
  auto [line, i] = next_filled_line();
  std::size_t j = i;
  if (j < line.size() && (line[j] == '+' || line[j] == '-')) ++j;
  if (j >= line.size() || !std::isdigit(static_cast<unsigned char>(line[j]))) return std::nullopt;
  return read_decimal(std::string_view(line).substr(i));
}

std::optional<double> scan_float() {
  auto [line, i] = next_filled_line();
  const char* start = line.c_str() + i;
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  if (end == start) return std::nullopt;
  return v;
}

void set_status(const StatusLine& s) {
  console().set_status(s);
}
void set_title(const std::string& title) {
  console().set_title(title);
}
void take_mouse(bool on) {
  console().take_mouse(on);
}
std::optional<ScreenPoint> last_click() {
  return console().last_click();
}

void sound(int hz) {
  console().sound(hz);
}
void nosound() {
  console().nosound();
}
void delay(int ms) {
  console().delay(ms);
}

void getdate(date* d) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  d->da_year = tm.tm_year + 1900;
  d->da_mon = static_cast<char>(tm.tm_mon + 1);
  d->da_day = static_cast<char>(tm.tm_mday);
}

}  // namespace vx
