#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>

#include "file.h"
#include "kitty.h"
#include "sixel.h"
#include "text.h"
#include "text_picture.h"

namespace vx {

namespace {

// How long after an Esc the rest of an escape sequence may take to arrive.
constexpr int kEscapeWaitMs = 40;

// The terminal's settings as found, for the signal handlers.
struct termios g_saved;
int g_fd = -1;
volatile std::sig_atomic_t g_raw = 0;
// The text cursor is hidden while a picture is on show.
volatile std::sig_atomic_t g_cursor_hidden = 0;
constexpr std::string_view kHideCursor = "\x1b[?25l", kShowCursor = "\x1b[?25h";

struct termios raw_from(const struct termios& t) {
  struct termios raw = t;
  // No line editing or echo, no Ctrl+S/Q flow control, no Ctrl+O or Ctrl+V
  // swallowed by the terminal, Return read as CR; Ctrl+C still interrupts and
  // output still turns "\n" into CR LF.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void reapply_raw() {
  if (g_fd < 0) return;
  struct termios raw = raw_from(g_saved);
  tcsetattr(g_fd, TCSANOW, &raw);
  g_raw = 1;
}

void install_handlers();

void on_fatal(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void on_stop(int) {
  restore_terminal();
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
}

void on_continue(int) {
  reapply_raw();
  std::signal(SIGTSTP, on_stop);
}

// The signals that end a program unless it catches them: the operator's
// (Ctrl+C, Ctrl+Backslash), the system's (a hangup, a termination, the output's
// reader gone, as in "vxshow JUN93 | head", a CPU or file-size limit reached)
// and the crash signals. Each gives the terminal back before the program ends
// as the signal would have ended it.
constexpr int kEnding[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXCPU,
                           SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGABRT};

constexpr std::size_t kEndingCount = std::size(kEnding);
// What each of them did before, to be put back when the terminal is given back.
struct sigaction g_before[kEndingCount];

void install_handlers() {
  // A signal the program was started to ignore (nohup, or SIGPIPE ignored by
  // whoever started it) stays ignored.
  for (std::size_t i = 0; i < kEndingCount; ++i) {
    sigaction(kEnding[i], nullptr, &g_before[i]);
    if (g_before[i].sa_handler != SIG_IGN) std::signal(kEnding[i], on_fatal);
  }
  std::signal(SIGTSTP, on_stop);
  std::signal(SIGCONT, on_continue);
}

// The terminal's answers to the questions of start_pictures:
//   ESC [ ? Ps ; Ps ... c      device attributes, one parameter per feature
//                              (4 is sixel graphics); it comes last
//   ESC [ 6 ; h ; w t          a character cell is w x h pixels
//   ESC [ 4 ; h ; w t          the text area is w x h pixels
//   ESC _ G ... ESC \          the kitty graphics protocol's answer ("OK")
//   ESC [ ? 2 ; 0 ; w ; h S    the largest sixel image is w x h pixels (the
//                              answer of xterm's XTSMGRAPHICS; a status other
//                              than 0, or another item than 2, says nothing)
struct Reply {
  enum { none, partial, whole } state = none;
  enum { attributes, cell_size, area_size, kitty, graphics } kind = attributes;
  std::size_t len = 0;
  bool sixel = false;
  bool ok = false;  // the kitty answer says OK; the graphics answer gives a size
  int height = 0, width = 0;
};

Reply reply_at(std::string_view b, std::size_t pos) {
  Reply r;
  const std::string_view rest = b.substr(pos);
  if (rest.size() >= 2 && rest[0] == '\x1b' && rest[1] == '_') {
    r.kind = Reply::kitty;
    const std::size_t st = rest.find("\x1b\\");
    if (st == std::string_view::npos) {
      r.state = Reply::partial;
      return r;
    }
    r.state = Reply::whole;
    r.len = st + 2;
    r.ok = rest.substr(0, st).find(";OK") != std::string_view::npos;
    return r;
  }
  if (rest.size() < 2 || rest[0] != '\x1b' || rest[1] != '[') return r;
  // Answers with a "?" (attributes, graphics) never begin a key.
  const bool marked = rest.size() > 2 && rest[2] == '?';
  constexpr std::size_t kMostParams = 8;
  int params[kMostParams] = {};
  std::size_t count = 0;
  int param = 0;
  for (std::size_t i = marked ? 3 : 2; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c >= '0' && c <= '9') {
      param = std::min(param * 10 + (c - '0'), 100000);
      continue;
    }
    const bool ends = marked ? (c == 'c' || c == 'S') : c == 't';
    if (c != ';' && !ends) return r;  // some other sequence
    if (marked && c != 'S' && param == 4) r.sixel = true;
    if (count < kMostParams) params[count] = param;
    ++count;
    param = 0;
    if (c == ';') continue;
    if (!marked && (count != 3 || (params[0] != 4 && params[0] != 6))) return r;
    r.state = Reply::whole;
    r.len = i + 1;
    if (c == 'c') {
      r.kind = Reply::attributes;
    } else if (c == 'S') {
      r.kind = Reply::graphics;
      r.ok = count >= 4 && params[0] == 2 && params[1] == 0 && params[2] > 0 && params[3] > 0;
      r.width = params[2];
      r.height = params[3];
    } else {
      r.kind = params[0] == 6 ? Reply::cell_size : Reply::area_size;
      r.height = params[1];
      r.width = params[2];
    }
    return r;
  }
  // A size report is told from a key only by its end; until then it is taken
  // as one only when it starts as one.
  if (!marked && !(rest.size() >= 4 && (rest[2] == '4' || rest[2] == '6') && rest[3] == ';'))
    return r;
  r.state = Reply::partial;
  return r;
}

// The write end of the pipe the resize signal writes to, and its read end.
int g_resize_pipe[2] = {-1, -1};
struct sigaction g_before_resize;

void on_resize(int) {
  const int saved = errno;
  const char byte = 1;
  if (g_resize_pipe[1] >= 0) [[maybe_unused]]
    auto n = ::write(g_resize_pipe[1], &byte, 1);
  errno = saved;
}

void remove_handlers() {
  for (std::size_t i = 0; i < kEndingCount; ++i) sigaction(kEnding[i], &g_before[i], nullptr);
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGCONT, SIG_DFL);
}

void watch_resizes() {
  if (::pipe(g_resize_pipe) != 0) {
    g_resize_pipe[0] = g_resize_pipe[1] = -1;
    return;
  }
  for (int end : g_resize_pipe) {
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction a {};
  a.sa_handler = on_resize;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &a, &g_before_resize);
}

void stop_watching_resizes() {
  if (g_resize_pipe[0] < 0) return;
  sigaction(SIGWINCH, &g_before_resize, nullptr);
  ::close(g_resize_pipe[0]);
  ::close(g_resize_pipe[1]);
  g_resize_pipe[0] = g_resize_pipe[1] = -1;
}

// The group of the status line's notice that no picture is shown: after
// every group of the program's own.
constexpr int kNoticeGroup = 1 << 20;

int cells_for(int pixels, int cell) {
  return (pixels + cell - 1) / cell;
}

}  // namespace

void restore_terminal() {
  if (g_cursor_hidden && g_fd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(g_fd, kShowCursor.data(), kShowCursor.size());
    g_cursor_hidden = 0;
  }
  if (g_raw && g_fd >= 0) {
    tcsetattr(g_fd, TCSANOW, &g_saved);
    g_raw = 0;
  }
}

PictureLayout layout_picture(TerminalPictures kind, const TerminalGeometry& g, int src_width,
                             int src_height) {
  PictureLayout l;
  l.top_row = 2;
  const int cw = g.cell_width > 0 ? g.cell_width : kAssumedCellWidth;
  const int ch = g.cell_height > 0 ? g.cell_height : kAssumedCellHeight;
  switch (kind) {
    case TerminalPictures::text: {
      // Two picture pixels to a cell, one above the other.
      l.image =
          fit_within(src_width, src_height, g.columns, std::max(0, g.rows - 1) * 2, 2 * cw, ch);
      l.columns = l.image.width;
      l.rows = (l.image.height + 1) / 2;
      break;
    }
    case TerminalPictures::sixel: {
      const int most_width = g.graphics_width > 0 ? g.graphics_width : kSixelLimit;
      const int most_height = g.graphics_height > 0 ? g.graphics_height : kSixelLimit;
      const PictureSize fit =
          fit_within(src_width, src_height, std::min(g.columns * cw, most_width),
                     std::min(std::max(0, g.rows - 2) * ch, most_height));
      l.image = fit;
      l.columns = cells_for(fit.width, cw);
      l.rows = cells_for(fit.height, ch);
      break;
    }
    case TerminalPictures::kitty: {
      const PictureSize fit =
          fit_within(src_width, src_height, g.columns * cw, std::max(0, g.rows - 1) * ch);
      l.columns = cells_for(fit.width, cw);
      l.rows = cells_for(fit.height, ch);
      l.image = fit.width > src_width ? PictureSize{src_width, src_height} : fit;
      break;
    }
    default:
      l.image = {};
      break;
  }
  return l;
}

std::string why_no_picture(TerminalPictures kind, const PictureLayout& layout) {
  if (kind == TerminalPictures::none) return "no picture: VARNOX_TERMINAL_GRAPHICS=none";
  if (layout.image.width <= 0 || layout.image.height <= 0)
    return "no picture: the terminal is too small for it";
  return {};
}

std::string tmux_passthrough(std::string_view sequence) {
  std::string out = "\x1bPtmux;";
  for (char c : sequence) {
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  out += "\x1b\\";
  return out;
}

std::string terminal_frame(TerminalPictures kind, const TerminalGeometry& g, const Raster& picture,
                           const std::string& status, bool clear, bool passthrough,
                           const TextSpans& texts) {
  std::string out;
  if (kind == TerminalPictures::kitty) out += kKittyDeleteAll;
  if (clear) out += "\x1b[H\x1b[2J";
  out += "\x1b[1;1H\x1b[7m" + status + "\x1b[0m";
  const PictureLayout l = layout_picture(kind, g, picture.width, picture.height);
  if (l.image.width > 0 && l.image.height > 0) {
    switch (kind) {
      case TerminalPictures::sixel: {
        out += format("\x1b[%d;1H", l.top_row);
        const std::string image =
            encode_sixel(fit_picture_with_text(picture, texts, l.image.width, l.image.height));
        out += passthrough ? tmux_passthrough(image) : image;
        break;
      }
      case TerminalPictures::kitty:
        out += format("\x1b[%d;1H", l.top_row);
        out += encode_kitty(fit_picture_with_text(picture, texts, l.image.width, l.image.height),
                            l.columns, l.rows);
        break;
      case TerminalPictures::text: {
        // Two pixels to a cell: no text survives; it is put in the cells.
        const Raster under = texts.empty() ? picture : without_text(picture, texts);
        out += encode_text_picture(fit_picture(under, l.image.width, l.image.height), l.top_row, 1);
        for (const CellText& c :
             text_in_cells(texts, picture.width, picture.height, l.columns, l.rows))
          out += format("\x1b[%d;%dH\x1b[%d;%dm", l.top_row + c.row, 1 + c.column,
                        text_foreground_code(c.colour), text_background_code(c.background)) +
                 c.text + "\x1b[0m";
        break;
      }
      default:
        break;
    }
  }
  out += "\x1b[H";
  return out;
}

TerminalBackend::TerminalBackend(int fd, int reply_wait_ms)
    : fd_(fd), reply_wait_ms_(reply_wait_ms) {
  if (!isatty(fd_) || tcgetattr(fd_, &g_saved) != 0) return;
  g_fd = fd_;
  install_handlers();
  reapply_raw();
  ok_ = g_raw != 0;
  if (ok_) {
    watch_resizes();
    read_size();
  }
}

TerminalBackend::~TerminalBackend() {
  if (!ok_) return;
  if (shown_ && pictures_ == Pictures::kitty) send(kKittyDeleteAll);
  stop_watching_resizes();
  restore_terminal();
  remove_handlers();
  g_fd = -1;
}

void TerminalBackend::read_size() {
  struct winsize ws {};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  geometry_.columns = ws.ws_col;
  geometry_.rows = ws.ws_row;
  // The pixels, where the terminal tells them this way; otherwise the cells
  // keep the size the terminal gave when asked.
  if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
    geometry_.cell_width = ws.ws_xpixel / ws.ws_col;
    geometry_.cell_height = ws.ws_ypixel / ws.ws_row;
  }
}

bool TerminalBackend::fill(int timeout_ms) {
  struct pollfd p[2] = {{fd_, POLLIN, 0}, {g_resize_pipe[0], POLLIN, 0}};
  const nfds_t watched = g_resize_pipe[0] >= 0 ? 2 : 1;
  for (;;) {
    const int r = poll(p, watched, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r == 0;  // timed out: nothing more for now, but not the end
    if (watched == 2 && (p[1].revents & POLLIN)) {
      char drain[64];
      while (::read(g_resize_pipe[0], drain, sizeof drain) > 0) {
      }
      resized_ = true;
      if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
    }
    char chunk[256];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    buf_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

void TerminalBackend::take_resize() {
  if (g_resize_pipe[0] < 0) return;
  char drain[64];
  while (::read(g_resize_pipe[0], drain, sizeof drain) > 0) resized_ = true;
}

bool TerminalBackend::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TerminalBackend::drop_replies() {
  for (;;) {
    const Reply r = reply_at(buf_, 0);
    if (r.state == Reply::none) return true;
    if (r.state == Reply::partial) return false;
    buf_.erase(0, r.len);
  }
}

std::optional<KeyPress> TerminalBackend::wait_key(const Screen& screen) {
  // A key already typed is taken without drawing first: a held key never
  // queues frames, and the picture is drawn once the keys stop coming.
  if (!key_waiting()) present(screen);
  take_resize();
  for (;;) {
    if (resized_) {
      resized_ = false;
      // The terminal has laid out its screen anew, whatever its size now:
      // the picture on show is no longer known to be whole, and is drawn
      // again from a clear screen.
      clear_next_ = true;
      read_size();
      if (shown_) {
        shown_->room = {};
        present(screen);
      }
    }
    if (!drop_replies()) {
      // An answer that came late, not yet whole: wait for its end.
      const std::size_t before = buf_.size();
      if (!fill(kEscapeWaitMs)) return std::nullopt;
      if (buf_.size() == before && !resized_)
        buf_.clear();  // it will not be completed: not a key either
      continue;
    }
    Decoded d = decode_terminal_key(buf_, false);
    if (d.status == Decode::need_more && !buf_.empty()) {
      // An Esc, or the start of a sequence: give the rest a moment to come.
      const std::size_t before = buf_.size();
      if (!fill(kEscapeWaitMs)) return std::nullopt;
      if (buf_.size() == before)
        d = decode_terminal_key(buf_, true);
      else
        continue;
    }
    if (d.status == Decode::key || d.status == Decode::invalid) {
      buf_.erase(0, d.used);
      if (d.status == Decode::invalid) continue;
      last_shift_ = d.key.shift;
      return d.key;
    }
    const std::size_t before = buf_.size();
    if (!fill(-1)) return std::nullopt;
    if (buf_.size() == before && !resized_) return std::nullopt;
  }
}

bool TerminalBackend::key_waiting() {
  // Take what has come, so that a late answer of the terminal does not count as
  // a key typed ahead.
  struct pollfd p {
    fd_, POLLIN, 0
  };
  while (poll(&p, 1, 0) > 0) {
    if (!(p.revents & POLLIN) || !fill(0)) break;
  }
  drop_replies();
  return !buf_.empty();
}

namespace {

// VARNOX_TERMINAL_GRAPHICS, when it names a way of showing pictures.
std::optional<TerminalPictures> chosen_pictures() {
  const char* want = std::getenv("VARNOX_TERMINAL_GRAPHICS");
  if (want == nullptr || *want == '\0') return std::nullopt;
  const std::string_view w = want;
  if (w == "sixel") return TerminalPictures::sixel;
  if (w == "kitty") return TerminalPictures::kitty;
  if (w == "text") return TerminalPictures::text;
  if (w == "none") return TerminalPictures::none;
  std::fprintf(stderr,
               "VARNOX_TERMINAL_GRAPHICS must be sixel, kitty, text or none (not %s): the "
               "terminal is asked instead.\n",
               want);
  std::fflush(stderr);
  return std::nullopt;
}

// The kitty question is not put to tmux or screen (which take it for a window
// title) nor to the Linux console (which would print it).
bool may_ask_kitty() {
  const char* tmux = std::getenv("TMUX");
  if (tmux != nullptr && *tmux != '\0') return false;
  const char* term = std::getenv("TERM");
  const std::string_view t = term != nullptr ? term : "";
  return !(t.starts_with("screen") || t.starts_with("tmux") || t.starts_with("linux"));
}

// tmux 3.4 or later, from what tmux tells the programs it starts.
bool inside_tmux_with_passthrough() {
  const char* tmux = std::getenv("TMUX");
  const char* program = std::getenv("TERM_PROGRAM");
  const char* version = std::getenv("TERM_PROGRAM_VERSION");
  if (tmux == nullptr || *tmux == '\0' || program == nullptr || version == nullptr ||
      std::string_view(program) != "tmux")
    return false;
  int major = 0, minor = 0;
  if (std::sscanf(version, "%d.%d", &major, &minor) < 1) return false;
  return major > 3 || (major == 3 && minor >= 4);
}

}  // namespace

TerminalBackend::Answers TerminalBackend::ask(const std::string& questions) {
  Answers a;
  if (!send(questions)) return a;
  // Keys typed meanwhile stay in the input, before and after the answers.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(reply_wait_ms_);
  for (bool done = false; !done;) {
    for (std::size_t pos = buf_.find('\x1b'); pos != std::string::npos;) {
      const Reply r = reply_at(buf_, pos);
      if (r.state != Reply::whole) {
        pos = buf_.find('\x1b', pos + 1);
        continue;
      }
      buf_.erase(pos, r.len);
      switch (r.kind) {
        case Reply::kitty:
          a.kitty = a.kitty || r.ok;
          break;
        case Reply::cell_size:
          a.cell_width = r.width;
          a.cell_height = r.height;
          break;
        case Reply::area_size:
          a.area_width = r.width;
          a.area_height = r.height;
          break;
        case Reply::graphics:
          // Of several answers, the last that gives a size.
          if (r.ok) {
            a.graphics_width = r.width;
            a.graphics_height = r.height;
          }
          break;
        case Reply::attributes:
          a.sixel = r.sixel;
          a.attributes = true;
          done = true;
          break;
      }
      pos = buf_.find('\x1b', pos);
    }
    if (done) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !fill(static_cast<int>(left))) break;
  }
  return a;
}

void TerminalBackend::start_pictures() {
  const std::optional<TerminalPictures> chosen = chosen_pictures();
  // The kitty question is a one-pixel image to be checked, not shown; the
  // device attributes come last, since every terminal answers them.
  std::string questions;
  if (!chosen && may_ask_kitty()) questions += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  questions += "\x1b[16t\x1b[14t\x1b[c";
  const Answers first = ask(questions);
  if (first.cell_width > 0) {
    geometry_.cell_width = first.cell_width;
    geometry_.cell_height = first.cell_height;
  }
  if (geometry_.cell_width <= 0 && first.area_width > 0 && geometry_.columns > 0) {
    geometry_.cell_width = first.area_width / geometry_.columns;
    geometry_.cell_height = first.area_height / geometry_.rows;
  }
  if (chosen)
    pictures_ = *chosen;
  else
    pictures_ = first.kitty ? Pictures::kitty : first.sixel ? Pictures::sixel : Pictures::text;
  // Inside tmux that draws no sixels itself, they go through to the terminal
  // tmux runs in.
  passthrough_ = pictures_ == Pictures::sixel && !first.sixel && inside_tmux_with_passthrough();

  // A sixel terminal is asked how large an image it draws (xterm's
  // XTSMGRAPHICS: the largest now, then the largest it can be set to, which
  // does not shrink with the window), only once it has said it draws sixels:
  // a terminal that does not know the question might take it for another.
  // The attributes asked for again mark the end of the answers, or of none.
  if (pictures_ == Pictures::sixel && first.sixel && !passthrough_) {
    const Answers graphics = ask("\x1b[?2;1;0S\x1b[?2;4;0S\x1b[c");
    geometry_.graphics_width = graphics.graphics_width;
    geometry_.graphics_height = graphics.graphics_height;
  }
}

void TerminalBackend::draw(const Screen& screen) {
  // The size as the terminal has it now: a terminal that settles its font
  // after starting (or is resized while the program was stopped) is drawn at
  // the size it has.
  read_size();
  StatusLine shown = status_;
  if (shown.fields.empty()) shown.fields.push_back({program_invocation_short_name, "", 0, 0});
  const std::string no_picture = why_no_picture(
      pictures_, layout_picture(pictures_, geometry_, screen.gfx.width, screen.gfx.height));
  if (!no_picture.empty())
    shown.fields.push_back({no_picture, "no picture", kAlwaysShown, kNoticeGroup});
  const std::string status = status_text(shown, geometry_.columns);
  if (!g_cursor_hidden) {
    send(kHideCursor);
    g_cursor_hidden = 1;
  }
  send(terminal_frame(pictures_, geometry_, screen.gfx, status, clear_next_, passthrough_,
                      visible_spans(screen.gfx, screen.texts)));
  clear_next_ = false;
  shown_ = frame_source(screen, status_, room());
  ++frames_drawn_;
}

FrameRoom TerminalBackend::room() const {
  return {geometry_.columns, geometry_.rows, geometry_.cell_width, geometry_.cell_height};
}

void TerminalBackend::present(const Screen& screen) {
  if (!ok_) return;
  const bool graphics = screen.mode == Screen::Mode::graphics && screen.gfx.width > 0;
  if (!graphics) {
    // Back to the text screen: the picture goes, as a mode change clears it.
    if (shown_) {
      if (pictures_ == Pictures::kitty) send(kKittyDeleteAll);
      send("\x1b[H\x1b[2J");
    }
    if (g_cursor_hidden) {
      send(kShowCursor);
      g_cursor_hidden = 0;
    }
    shown_.reset();
    clear_next_ = true;
    return;
  }
  if (pictures_ == Pictures::unasked) start_pictures();
  if (!frame_is_stale(shown_, frame_source(screen, status_, room()))) return;
  draw(screen);
}

void TerminalBackend::text_written() {
  // The program's text went to the terminal over the picture; the next frame
  // starts from a clear screen so that none of it is left beside the picture.
  // (A text picture covers every cell it and its status line have, and
  // clears the rest of each of its rows, so it needs no clearing.)
  if (shown_ && pictures_ != Pictures::text) clear_next_ = true;
}

void TerminalBackend::set_status(const StatusLine& status) {
  status_ = status;
}

void TerminalBackend::text_cleared() {
  // Cursor home, then the screen erased: the terminal shows the cleared text
  // screen as the PC did.
  if (ok_) send("\x1b[H\x1b[2J");
}

void TerminalBackend::sound(int) {
  // The terminal's bell stands in for the speaker.
  const char bell = '\a';
  [[maybe_unused]] const ssize_t n = ::write(1, &bell, 1);
}

void TerminalBackend::delay(int ms) {
  struct timespec t {
    ms / 1000, static_cast<long>(ms % 1000) * 1000000L
  };
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace vx
