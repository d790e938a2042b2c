#include "platform/terminal.h"

#include <poll.h>
#include <sys/stat.h>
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

#include "file.h"
#include "png_write.h"
#include "sixel.h"
#include "text.h"

namespace vx {

namespace {

// How long after an Esc the rest of an escape sequence may take to arrive.
constexpr int kEscapeWaitMs = 40;

// The terminal's settings as found, for the signal handlers.
struct termios g_saved;
int g_fd = -1;
volatile std::sig_atomic_t g_raw = 0;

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

// The terminal's answer to the device-attributes question "ESC [ c":
// ESC [ ? Ps ; Ps ... c, one parameter per feature; 4 is sixel graphics.
struct Reply {
  enum { none, partial, whole } state = none;
  std::size_t len = 0;
  bool sixel = false;
};

Reply reply_at(std::string_view b, std::size_t pos) {
  Reply r;
  const std::string_view intro = "\x1b[?";
  const std::string_view rest = b.substr(pos);
  if (rest.substr(0, intro.size()) != intro) return r;
  int param = 0;
  for (std::size_t i = intro.size(); i < rest.size(); ++i) {
    const char c = rest[i];
    if (c >= '0' && c <= '9') {
      param = std::min(param * 10 + (c - '0'), 100000);
    } else if (c == ';' || c == 'c') {
      if (param == 4) r.sixel = true;
      param = 0;
      if (c == 'c') {
        r.state = Reply::whole;
        r.len = i + 1;
        return r;
      }
    } else {
      return r;  // some other sequence
    }
  }
  r.state = Reply::partial;
  return r;
}

void remove_handlers() {
  for (std::size_t i = 0; i < kEndingCount; ++i) sigaction(kEnding[i], &g_before[i], nullptr);
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGCONT, SIG_DFL);
}

}  // namespace

void restore_terminal() {
  if (g_raw && g_fd >= 0) {
    tcsetattr(g_fd, TCSANOW, &g_saved);
    g_raw = 0;
  }
}

TerminalBackend::TerminalBackend(int fd, int reply_wait_ms)
    : fd_(fd), reply_wait_ms_(reply_wait_ms) {
  if (!isatty(fd_) || tcgetattr(fd_, &g_saved) != 0) return;
  g_fd = fd_;
  install_handlers();
  reapply_raw();
  ok_ = g_raw != 0;
}

TerminalBackend::~TerminalBackend() {
  if (!ok_) return;
  restore_terminal();
  remove_handlers();
  g_fd = -1;
}

bool TerminalBackend::fill(int timeout_ms) {
  struct pollfd p {
    fd_, POLLIN, 0
  };
  for (;;) {
    const int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r == 0;  // timed out: nothing more for now, but not the end
    char chunk[256];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    buf_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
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
  present(screen);
  for (;;) {
    if (!drop_replies()) {
      // An answer that came late, not yet whole: wait for its end.
      const std::size_t before = buf_.size();
      if (!fill(kEscapeWaitMs)) return std::nullopt;
      if (buf_.size() == before) buf_.clear();  // it will not be completed: not a key either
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
    if (buf_.size() == before) return std::nullopt;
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

void TerminalBackend::start_pictures() {
  pictures_ = Pictures::none;
  if (send("\x1b[c")) {
    // Keys typed meanwhile stay in the input, before and after the answer.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(reply_wait_ms_);
    for (;;) {
      bool found = false;
      for (std::size_t pos = buf_.find('\x1b'); pos != std::string::npos;
           pos = buf_.find('\x1b', pos + 1)) {
        const Reply r = reply_at(buf_, pos);
        if (r.state != Reply::whole) continue;
        buf_.erase(pos, r.len);
        pictures_ = r.sixel ? Pictures::sixel : Pictures::none;
        found = true;
        break;
      }
      if (found) break;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !fill(static_cast<int>(left))) break;
    }
  }
  if (pictures_ == Pictures::sixel) return;

  std::string folder;
  std::string note;
  if (const char* snap = std::getenv("VARNOX_SNAPSHOT"); snap != nullptr && *snap != '\0') {
    folder = snap;  // the console's snapshots are the pictures
  } else {
    char cwd[4096];
    const std::string here = getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" : "";
    folder = here + kPictureFolder;
    struct stat st {};
    if (::mkdir(kPictureFolder, 0777) != 0 &&
        !(errno == EEXIST && ::stat(kPictureFolder, &st) == 0 && S_ISDIR(st.st_mode))) {
      note = format(
          "\nThis terminal cannot show pictures, and the folder %s for them cannot be "
          "made (%s).\n",
          folder.c_str(), std::strerror(errno));
    } else {
      picture_dir_ = kPictureFolder;
    }
  }
  if (note.empty())
    note = format(
        "\nThis terminal cannot show pictures: each picture is written as a PNG file "
        "to %s\n",
        folder.c_str());
  send(note);
}

void TerminalBackend::write_picture(const Screen& screen) {
  if (picture_dir_.empty()) return;
  ++pictures_written_;
  const std::string path = format("%s/screen-%04d.png", picture_dir_.c_str(), pictures_written_);
  if (!write_png(screen.gfx, path)) {
    std::fprintf(stderr, "\nPicture %s could not be written.", path.c_str());
    std::fflush(stderr);
    picture_dir_.clear();  // said once; the operator knows where to look
  }
}

void TerminalBackend::present(const Screen& screen) {
  if (!ok_) return;
  const bool graphics = screen.mode == Screen::Mode::graphics && screen.gfx.width > 0;
  if (!graphics) {
    // Back to the text screen: the picture goes, as a mode change clears it.
    if (showing_ && pictures_ == Pictures::sixel) send("\x1b[H\x1b[2J");
    showing_ = false;
    return;
  }
  if (pictures_ == Pictures::unasked) start_pictures();
  if (showing_ && screen.version == shown_version_) return;
  showing_ = true;
  shown_version_ = screen.version;
  if (pictures_ == Pictures::sixel) {
    // From the top left corner; what the program wrote below the picture
    // since it was last drawn is cleared away (the picture holds that text).
    send("\x1b[H" + encode_sixel(screen.gfx) + "\x1b[J");
  } else {
    write_picture(screen);
  }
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
