#include "platform/window_sdl.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "exit_status.h"
#include "platform/redraw.h"
#include "status_line.h"
#include "window_frame.h"

namespace vx {

// --- What needs no display ------------------------------------------------------

std::optional<KeyPress> window_key(std::int32_t sdl_keycode, std::uint16_t sdl_mod) {
  const bool shift = (sdl_mod & KMOD_SHIFT) != 0;
  const bool ctrl = (sdl_mod & KMOD_CTRL) != 0;
  const bool alt = (sdl_mod & KMOD_ALT) != 0;
  // The keypad's cursor block works as such while Num Lock is off; with Num
  // Lock on, its digits and point come as typed text.
  const bool keypad_cursor = (sdl_mod & KMOD_NUM) == 0;
  switch (sdl_keycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return char_key(key::Return);
    case SDLK_ESCAPE:
      return char_key(key::Esc);
    case SDLK_BACKSPACE:
      return char_key(key::Backspace);
    case SDLK_TAB:
      return shift ? ext_key(key::ShiftTab, true) : char_key(key::Tab);
    case SDLK_F1:
    case SDLK_F2:
    case SDLK_F3:
    case SDLK_F4:
    case SDLK_F5:
    case SDLK_F6:
    case SDLK_F7:
    case SDLK_F8:
    case SDLK_F9:
    case SDLK_F10:
    case SDLK_F11:
    case SDLK_F12:
      return function_key(static_cast<int>(sdl_keycode - SDLK_F1) + 1, shift, ctrl, alt);
    default:
      break;
  }
  struct Block {
    std::int32_t key, keypad;
    int scan;
  };
  static constexpr Block kBlock[] = {
      {SDLK_HOME, SDLK_KP_7, key::Home},     {SDLK_UP, SDLK_KP_8, key::Up},
      {SDLK_PAGEUP, SDLK_KP_9, key::PageUp}, {SDLK_LEFT, SDLK_KP_4, key::Left},
      {SDLK_RIGHT, SDLK_KP_6, key::Right},   {SDLK_END, SDLK_KP_1, key::End},
      {SDLK_DOWN, SDLK_KP_2, key::Down},     {SDLK_PAGEDOWN, SDLK_KP_3, key::PageDown},
      {SDLK_INSERT, SDLK_KP_0, key::Insert}, {SDLK_DELETE, SDLK_KP_PERIOD, key::Delete}};
  for (const Block& b : kBlock)
    if (sdl_keycode == b.key || (keypad_cursor && sdl_keycode == b.keypad))
      return cursor_key(b.scan, shift, ctrl);

  // Ctrl with a letter gives its control character (Ctrl+A 1 .. Ctrl+Z 26),
  // and with the brackets and backslash the three after it, as on the PC.
  if (ctrl && !alt) {
    if (sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z)
      return char_key(static_cast<int>(sdl_keycode - SDLK_a) + 1);
    if (sdl_keycode == SDLK_LEFTBRACKET) return char_key(27);
    if (sdl_keycode == SDLK_BACKSLASH) return char_key(28);
    if (sdl_keycode == SDLK_RIGHTBRACKET) return char_key(29);
  }
  return std::nullopt;
}

std::vector<KeyPress> window_text_keys(std::string_view utf8) {
  std::vector<KeyPress> keys;
  for (unsigned char c : utf8)
    if (c >= 32 && c < 127) keys.push_back(char_key(c));  // bytes of other characters are >= 128
  return keys;
}

PictureSize opening_window_size(int usable_w, int usable_h) {
  const PictureSize fit = fit_within(kFrameWidth, kFrameHeight, usable_w, usable_h);
  if (fit.width < kFrameWidth / 4 || fit.height < kFrameHeight / 4)
    return {kFrameWidth / 4, kFrameHeight / 4};
  return fit;
}

bool is_full_screen_toggle(std::int32_t sdl_keycode, std::uint16_t sdl_mod) {
  return (sdl_keycode == SDLK_RETURN || sdl_keycode == SDLK_KP_ENTER) &&
         (sdl_mod & KMOD_ALT) != 0 && (sdl_mod & (KMOD_CTRL | KMOD_SHIFT)) == 0;
}

void square_wave(std::int16_t* out, std::size_t n, int hz, int rate, std::int16_t amplitude,
                 std::uint32_t& phase) {
  if (hz <= 0 || rate <= 0) {
    std::fill(out, out + n, std::int16_t{0});
    return;
  }
  const auto r = static_cast<std::uint32_t>(rate);
  const auto step = static_cast<std::uint32_t>(std::min(hz, rate / 2));
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = phase < r / 2 ? amplitude : static_cast<std::int16_t>(-amplitude);
    phase += step;
    if (phase >= r) phase -= r;
  }
}

// --- The window -------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// A held key repeats after this long, then once for every frame shown.
constexpr auto kRepeatDelay = std::chrono::milliseconds(500);
constexpr int kAudioRate = 44100;
// How long the window sleeps at a time while it waits for a key.
constexpr long long kNapMs = 10;
constexpr std::int16_t kAmplitude = 6000;

bool is_modifier(SDL_Keycode k) {
  switch (k) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// The tone the audio thread plays.
struct Tone {
  std::atomic<int> hz{0};
  int rate = kAudioRate;
  std::uint32_t phase = 0;
};

void play(void* user, Uint8* stream, int len) {
  auto* t = static_cast<Tone*>(user);
  square_wave(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 2,
              t->hz.load(), t->rate, kAmplitude, t->phase);
}

class WindowBackend final : public Backend {
 public:
  WindowBackend(SDL_Window* window, int refresh_hz)
      : window_(window), frame_(std::chrono::microseconds(1000000 / refresh_hz)) {}

  ~WindowBackend() override {
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  std::optional<KeyPress> wait_key(const Screen& screen) override {
    present(screen);
    for (;;) {
      pump();
      if (closed_) throw ProgramExit{0};
      if (!queue_.empty()) {
        const KeyPress k = queue_.front();
        queue_.pop_front();
        return k;
      }
      if (held_) {
        const auto now = Clock::now();
        if (now >= repeat_due_) {
          if (auto k = window_key(held_key_, static_cast<std::uint16_t>(SDL_GetModState()))) {
            // Paced by the frames shown, never ahead of the program: a slow
            // step is followed at once by the next, without a backlog.
            repeat_due_ = std::max(repeat_due_ + frame_, now);
            return *k;
          }
          held_ = false;
          continue;
        }
        wait_event(static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(repeat_due_ - now).count()));
      } else {
        wait_event(250);
      }
    }
  }

  bool key_waiting() override {
    pump();
    check_closed();
    return !queue_.empty();
  }

  bool shift_held() override {
    SDL_PumpEvents();
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
  }

  bool echoes() const override { return true; }

  void present(const Screen& screen) override {
    pump();
    check_closed();
    draw(screen);
  }

  void set_status(const StatusLine& status) override {
    if (status == status_) return;
    status_ = status;
    if (!title_set_)
      SDL_SetWindowTitle(window_, window_title(program_invocation_short_name, status_).c_str());
  }

  void set_title(const std::string& title) override {
    title_set_ = true;
    SDL_SetWindowTitle(window_, title.c_str());
  }

  void take_mouse(bool on) override { mouse_ = on; }
  std::optional<ScreenPoint> last_click() const override { return last_click_; }

  void sound(int hz) override {
    if (!open_audio()) return;
    tone_.hz = hz;
  }

  void nosound() override { tone_.hz = 0; }

  void delay(int ms) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      pump();
      check_closed();
      if (closed_) return;
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return;
      wait_event(static_cast<int>(left));
    }
  }

  const char* name() const override { return "window"; }

 private:
  // Closing the window ends the program at once, with status 0; the program's
  // objects are destroyed on the way out, so its files are closed.
  void check_closed() {
    if (closed_ && !exit_thrown_) {
      exit_thrown_ = true;
      throw ProgramExit{0};
    }
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            show();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            held_ = false;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode sym = e.key.keysym.sym;
        if (is_modifier(sym)) break;
        if (is_full_screen_toggle(sym, e.key.keysym.mod)) {
          if (e.key.repeat == 0) toggle_full_screen();
          held_ = false;
          break;
        }
        const auto k = window_key(sym, e.key.keysym.mod);
        if (!k) {
          held_ = false;  // its character comes as text, repeats and all
          break;
        }
        if (e.key.repeat != 0) break;  // held keys repeat with the frames instead
        queue_.push_back(*k);
        held_ = true;
        held_key_ = sym;
        repeat_due_ = Clock::now() + kRepeatDelay;
        break;
      }
      case SDL_KEYUP:
        if (held_ && e.key.keysym.sym == held_key_) held_ = false;
        break;
      case SDL_TEXTINPUT:
        for (const KeyPress& k : window_text_keys(e.text.text)) queue_.push_back(k);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (mouse_ && e.button.button == SDL_BUTTON_LEFT) click(e.button.x, e.button.y);
        break;
      case SDL_MOUSEWHEEL: {
        if (!mouse_) break;
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        for (; notches > 0; --notches) queue_.push_back(ext_key(key::Right));
        for (; notches < 0; ++notches) queue_.push_back(ext_key(key::Left));
        break;
      }
      default:
        break;
    }
  }

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
  }

  // Waits for events up to timeout_ms, in short naps. (SDL's own waiting
  // wakes itself through a second connection to the X server, and a wake-up
  // still on its way when the window is closed kills the program with an X
  // error instead of letting it end.)
  void wait_event(int timeout_ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(std::max(1, timeout_ms));
    SDL_Event e;
    while (SDL_PollEvent(&e) == 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return;
      SDL_Delay(static_cast<Uint32>(std::min<long long>(left, kNapMs)));
    }
    handle(e);
    pump();
  }

  void draw(const Screen& screen) {
    // The frame does not depend on the window's size: show() scales it.
    const FrameSource now = frame_source(screen, status_);
    if (!frame_is_stale(shown_, now)) return;
    shown_ = now;
    const bool text_mode = !now.graphics;
    StatusLine shown = status_;
    if (shown.fields.empty()) shown.fields.push_back({program_invocation_short_name, "", 0, 0});
    const std::string strip = status_text(shown, kStatusColumns);
    compose_window_frame(screen, strip, true, composed_);
    composed_texts_ = window_frame_texts(screen, strip);
    picture_height_ = text_mode ? Screen::kRows * 16 : std::min(screen.gfx.height, kStatusTop);
    ++frame_version_;
    show();
  }

  // A click on the picture, in window coordinates: the framebuffer pixel it
  // hit is kept, and the click comes as a key.
  void click(int x, int y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (ws == nullptr || ww <= 0 || wh <= 0) return;
    // On a high-resolution display the surface has more pixels than the
    // window has points.
    const int px = static_cast<int>(static_cast<long long>(x) * ws->w / ww);
    const int py = static_cast<int>(static_cast<long long>(y) * ws->h / wh);
    const std::optional<ScreenPoint> p = frame_point(placement_, px, py);
    if (!p || p->y >= picture_height_) return;
    last_click_ = p;
    queue_.push_back(ext_key(key::Click));
  }

  void toggle_full_screen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    show();
  }

  // The last frame drawn, onto the window at its size now.
  void show() {
    if (!shown_) return;
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (ws == nullptr) return;
    placement_ = place_frame(ws->w, ws->h);
    if (placement_.width <= 0 || placement_.height <= 0) return;
    if (scaled_version_ != frame_version_ || scaled_width_ != placement_.width ||
        scaled_height_ != placement_.height) {
      scale_frame(composed_, placement_.width, placement_.height, scaled_, composed_texts_);
      scaled_version_ = frame_version_;
      scaled_width_ = placement_.width;
      scaled_height_ = placement_.height;
    }
    SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    if (SDL_MUSTLOCK(ws)) SDL_LockSurface(ws);
    auto* base = static_cast<std::uint8_t*>(ws->pixels);
    const auto pitch = static_cast<std::size_t>(ws->pitch);
    const bool direct = ws->format->BytesPerPixel == 4 && ws->format->Rmask == 0xFF0000 &&
                        ws->format->Gmask == 0x00FF00 && ws->format->Bmask == 0x0000FF;
    for (int y = 0; y < placement_.height; ++y) {
      const std::uint32_t* src =
          scaled_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(placement_.width);
      std::uint8_t* row = base + static_cast<std::size_t>(placement_.y + y) * pitch;
      if (direct) {
        std::memcpy(row + static_cast<std::size_t>(placement_.x) * 4, src,
                    static_cast<std::size_t>(placement_.width) * 4);
        continue;
      }
      for (int x = 0; x < placement_.width; ++x) {
        const std::uint32_t c = src[x];
        const Uint32 mapped = SDL_MapRGB(ws->format, static_cast<Uint8>(c >> 16),
                                         static_cast<Uint8>(c >> 8), static_cast<Uint8>(c));
        std::memcpy(row + static_cast<std::size_t>(placement_.x + x) * ws->format->BytesPerPixel,
                    &mapped, ws->format->BytesPerPixel);
      }
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    SDL_UpdateWindowSurface(window_);
  }

  bool open_audio() {
    if (audio_ != 0) return true;
    if (audio_failed_) return false;
    audio_failed_ = true;  // until it works: no audio device means silence
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = play;
    want.userdata = &tone_;
    const SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) return false;
    tone_.rate = have.freq;
    audio_ = dev;
    audio_failed_ = false;
    SDL_PauseAudioDevice(audio_, 0);
    return true;
  }

  SDL_Window* window_;
  Clock::duration frame_;
  // What the frame on show was composed from.
  std::optional<FrameSource> shown_;

  // The frame of the screen and the status line, and its scaled pixels.
  Raster composed_;
  TextSpans composed_texts_;
  std::uint64_t frame_version_ = 0;
  int picture_height_ = 0;
  std::vector<std::uint32_t> scaled_;
  std::uint64_t scaled_version_ = 0;
  int scaled_width_ = 0, scaled_height_ = 0;
  FramePlacement placement_;

  StatusLine status_;
  bool title_set_ = false;

  bool mouse_ = false;
  std::optional<ScreenPoint> last_click_;

  std::deque<KeyPress> queue_;
  bool held_ = false;
  SDL_Keycode held_key_ = 0;
  Clock::time_point repeat_due_{};
  bool closed_ = false, exit_thrown_ = false;

  Tone tone_;
  SDL_AudioDeviceID audio_ = 0;
  bool audio_failed_ = false;
};

// SDL's drivers that show nothing on a screen; used only when asked for by
// name (SDL_VIDEODRIVER), never in place of a display that failed.
bool draws_nowhere(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
}

// The display the window would go to, as the environment names it.
std::string display_name() {
  if (const char* w = std::getenv("WAYLAND_DISPLAY"); w != nullptr && *w != '\0')
    return std::string("WAYLAND_DISPLAY=") + w;
  if (const char* x = std::getenv("DISPLAY"); x != nullptr && *x != '\0')
    return std::string("DISPLAY=") + x;
  return "no display named";
}

// One line on standard error saying which display was tried and why there is
// no window on it.
void note_no_window(const std::string& why) {
  std::fprintf(stderr, "%s: no window on %s (%s): the terminal is used instead.\n",
               program_invocation_short_name, display_name().c_str(), why.c_str());
  std::fflush(stderr);
}

// Standard error sent nowhere while it lives: the display libraries print a
// line of their own for every connection refused, and the program says it
// once, in its own words.
class QuietErrors {
 public:
  QuietErrors() : saved_(::dup(2)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietErrors() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  int saved_;
};

// Starts SDL's video on a real display. A busy X server may refuse a
// connection for a moment (the connect would block), so a display that is
// named is tried a few times before the program does without a window.
bool start_video() {
  const bool asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
  const bool named = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  std::string why = "no display is named";
  {
    QuietErrors quiet;
    for (int attempt = 0; attempt < (named ? 10 : 1); ++attempt) {
      if (attempt > 0) SDL_Delay(50);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        continue;
      }
      if (asked || !draws_nowhere(SDL_GetCurrentVideoDriver())) return true;
      why = "no display server answers there";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  }
  if (named) note_no_window(why.empty() ? "it cannot be opened" : why);
  return false;
}

}  // namespace

std::unique_ptr<Backend> make_window_backend() {
  // Ctrl+C in the terminal the program was started from stops it as it stops
  // every other program; closing the window is the window's own way out.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The picture is put on the window as it is, pixel for pixel: the
  // display's own framebuffer, with no 3D renderer behind it (which would also
  // make SDL create the window a second time).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!start_video()) return nullptr;

  SDL_Rect usable{0, 0, kFrameWidth, kFrameHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) usable = {0, 0, mode.w, mode.h};
  }
  // The window opens at the largest size at which the frame fits the
  // display's usable area with its shape kept; the operator may resize it,
  // maximise it or make it full screen.
  const PictureSize size = opening_window_size(usable.w, usable.h);
  int refresh = 60;
  if (SDL_DisplayMode mode{}; SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    refresh = mode.refresh_rate;

  SDL_Window* w = SDL_CreateWindow(
      program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
      size.height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w == nullptr) {
    note_no_window(SDL_GetError());
    SDL_Quit();
    return nullptr;
  }
  // The window manager's borders, known once the window is there, come off
  // the usable area: the window with its title bar fits the screen.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 &&
      top + left + bottom + right > 0) {
    const PictureSize inside =
        opening_window_size(usable.w - left - right, usable.h - top - bottom);
    if (inside != size) {
      SDL_SetWindowSize(w, inside.width, inside.height);
      SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  SDL_SetWindowMinimumSize(w, kFrameWidth / 4, kFrameHeight / 4);
  SDL_StartTextInput();
  SDL_RaiseWindow(w);
  return std::make_unique<WindowBackend>(w, refresh);
}

}  // namespace vx
