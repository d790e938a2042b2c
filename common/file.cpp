/*
 * Owns file descriptors reached through the os::ops() table, and builds on them buffered reading,
 * line reading, CR LF appending and the making of folders. Failures come back as return values,
 * with the errno kept in the File. A later success does not clear that errno, so a reader can loop
 * until a short count and ask for the error afterwards. BufferedReader and LineReader only refer
 * to a File, which must outlive them and not be moved by others between their calls.
 */
#include "file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "filenames.h"
#include "os.h"
#include "text.h"

namespace vx {

File::~File() {
  if (fd_ >= 0) os::ops().close(fd_);
}

// The source is left at -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-assignment would close the descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) os::ops().close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    path_ = std::move(other.path_);
  }
  return *this;
}

// The system gets the looked-up name, while path() keeps the one passed in. A refused open still
// returns a File, not open, with the reason in error().
File File::open_with(const std::string& path, int flags, bool look_up) {
  const std::string real = look_up ? resolve_name(path) : path;
  File f;
  f.path_ = path;
  if (path.empty()) {
    f.error_ = ENOENT;
    return f;
  }
  // O_CLOEXEC keeps the descriptor out of programs started by exec. The mode 0666 matters only
  // when O_CREAT makes a file, and the umask narrows it.
  const int fd = os::ops().open(real.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    f.error_ = errno;
    return f;
  }
  f.fd_ = fd;
  return f;
}

// O_NONBLOCK: a FIFO without a writer, or a device, must not hold a reader up;
// on a regular file it changes nothing.
File File::open_read(const std::string& path) {
  return open_with(path, O_RDONLY | O_NONBLOCK, true);
}
File File::open_update(const std::string& path) {
  return open_with(path, O_RDWR | O_NONBLOCK, true);
}
File File::create(const std::string& path) {
  return open_with(path, O_WRONLY | O_CREAT | O_TRUNC, false);
}
File File::append(const std::string& path) {
  return open_with(path, O_WRONLY | O_CREAT | O_APPEND, false);
}

std::size_t File::read(void* buf, std::size_t n) {
  if (fd_ < 0) {
    error_ = EBADF;
    return 0;
  }
  auto* p = static_cast<std::uint8_t*>(buf);
  std::size_t got = 0;
  // One system read may give less than asked, so the loop runs until n bytes, the end or an error.
  // Bytes read before an error still count in the result.
  while (got < n) {
    const ssize_t r = os::ops().read(fd_, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      break;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

bool File::write_all(const void* buf, std::size_t n) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  const auto* p = static_cast<const std::uint8_t*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = os::ops().write(fd_, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    // A write that takes nothing sets no errno; calling it a full disk ends a loop that might
    // otherwise never finish.
    if (w == 0) {
      error_ = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

bool File::seek(std::int64_t offset) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  if (offset < 0) {
    error_ = EINVAL;
    return false;
  }
  if (os::ops().lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = errno;
    return false;
  }
  return true;
}

std::int64_t File::tell() {
  if (fd_ < 0) return -1;
  const off_t at = os::ops().lseek(fd_, 0, SEEK_CUR);
  if (at < 0) error_ = errno;
  return at;
}

std::int64_t File::size() {
  if (fd_ < 0) return -1;
  struct stat st {};
  if (os::ops().fstat(fd_, &st) != 0) {
    error_ = errno;
    return -1;
  }
  return st.st_size;
}

bool File::truncate(std::int64_t length) {
  if (fd_ < 0 || length < 0) return false;
  return os::ops().ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

bool File::close() {
  if (fd_ < 0) return true;
  // The descriptor is given up before the call, so the destructor cannot close it again after a
  // failure, when the number may already belong to another file.
  const int fd = std::exchange(fd_, -1);
  if (os::ops().close(fd) != 0) {
    error_ = errno;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

BufferedReader::BufferedReader(File& file, std::size_t buffer_size)
    : file_(file), buf_(buffer_size) {
  // Reading starts where the file stands; where that cannot be told, as on a pipe, positions count
  // from 0.
  const std::int64_t at = file_.tell();
  pos_ = buf_start_ = at < 0 ? 0 : at;
}

// Takes what the buffer holds, then refills and goes on. With bytes 0 to 65535 buffered, a read of
// 16 at 65530 copies 6, refills at 65536 and copies 10.
std::size_t BufferedReader::read_through(void* out, std::size_t n) {
  auto* p = static_cast<std::uint8_t*>(out);
  std::size_t got = 0;
  while (got < n) {
    const std::int64_t rel = pos_ - buf_start_;
    if (rel >= 0 && static_cast<std::uint64_t>(rel) < buf_len_) {
      const std::size_t avail = buf_len_ - static_cast<std::size_t>(rel);
      const std::size_t take = std::min(avail, n - got);
      std::memcpy(p + got, buf_.data() + rel, take);
      got += take;
      pos_ += static_cast<std::int64_t>(take);
      continue;
    }
    // Refill the buffer from the logical position.
    if (pos_ != buf_start_ + static_cast<std::int64_t>(buf_len_) && !file_.seek(pos_)) return got;
    buf_start_ = pos_;
    buf_len_ = file_.read(buf_.data(), buf_.size());
    if (buf_len_ == 0) return got;
  }
  return got;
}

std::span<const std::uint8_t> BufferedReader::buffered() {
  const std::int64_t rel = pos_ - buf_start_;
  if (rel >= 0 && static_cast<std::uint64_t>(rel) < buf_len_)
    return {buf_.data() + rel, buf_len_ - static_cast<std::size_t>(rel)};
  // When the buffer is just used up, the file already stands at pos_ and no seek is made; only a
  // jump needs one.
  if (pos_ != buf_start_ + static_cast<std::int64_t>(buf_len_) && !file_.seek(pos_)) return {};
  buf_start_ = pos_;
  buf_len_ = file_.read(buf_.data(), buf_.size());
  return {buf_.data(), buf_len_};
}

bool BufferedReader::seek(std::int64_t offset) {
  if (offset < 0) return false;
  // Only the logical position moves; the file itself is sought at the next refill, if the buffer
  // does not hold that offset.
  pos_ = offset;
  return true;
}

// ---------------------------------------------------------------------------

DosText DosText::append(const std::string& path) {
  DosText t;
  t.file_ = File::append(path);
  return t;
}

// The text should come with bare "\n": "a\nb" goes out as "a\r\nb", but a CR already before the LF
// would be doubled.
bool DosText::write(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  // Taken before the write, since after a failure this size is the only mark of where the text
  // began.
  const std::int64_t before = file_.size();
  cut_short_ = false;
  if (file_.write_all(out.data(), out.size())) return true;
  // Take back what went in of this text, and only that: the file must have
  // grown by no more than the text since.
  const std::int64_t now = before < 0 ? -1 : file_.size();
  // With 100 bytes before and a text of 20, a size of 112 is cut back to 100. Growth beyond 20
  // cannot come from this text alone, so then nothing is cut.
  if (before < 0 || now < 0)
    cut_short_ = true;  // what went in cannot be known
  else if (now > before && now - before <= static_cast<std::int64_t>(out.size()))
    cut_short_ = !file_.truncate(before);
  return false;
}

bool DosText::print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string s = vformat(fmt, args);
  va_end(args);
  return write(s);
}

namespace {

// What a path names, as the system's stat sees it through links.
enum class PathKind { directory, other, missing, unknown };

PathKind kind_of(const std::filesystem::path& path, int& reason) {
  struct stat st {};
  if (os::ops().stat(path.c_str(), &st) == 0) {
    reason = 0;
    return S_ISDIR(st.st_mode) ? PathKind::directory : PathKind::other;
  }
  reason = errno;
  // ENOTDIR means that something above is a file. Counting it as missing lets make_directories
  // climb to that file and refuse there.
  return reason == ENOENT || reason == ENOTDIR ? PathKind::missing : PathKind::unknown;
}

// More missing folders than this on one path is a name gone wrong.
constexpr std::size_t kMostMissingFolders = 1000;

}  // namespace

LineReader::LineReader(File& file, std::size_t piece_size)
    : file_(file), piece_buffer_(piece_size) {}

// Alternates between giving a line out of piece_ and reading the next piece. Pieces "ab" and
// "c\nd" give "abc" from joined_, then "d" at the end of the file.
bool LineReader::next(std::string_view& line) {
  for (;;) {
    if (!piece_.empty()) {
      const std::size_t end = piece_.find('\n');
      if (end == std::string_view::npos) {
        partial_.append(piece_);
        piece_ = {};
      } else {
        if (partial_.empty()) {
          line = piece_.substr(0, end);
        } else {
          partial_.append(piece_.substr(0, end));
          // The line given is a view, so its text moves to joined_, where it stays whole while
          // partial_ collects the next one.
          joined_.swap(partial_);
          partial_.clear();
          line = joined_;
        }
        piece_.remove_prefix(end + 1);
        // The CR is removed only after joining, so a CR LF split between two pieces is still
        // recognised.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
      }
    }
    if (at_end_) {
      // The last line, without a line end; none when the read failed.
      if (partial_.empty() || file_.error() != 0) return false;
      joined_.swap(partial_);
      partial_.clear();
      line = joined_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return true;
    }
    const std::size_t n = file_.read(piece_buffer_.data(), piece_buffer_.size());
    piece_ = std::string_view(piece_buffer_.data(), n);
    // File::read stops short only at the end or on an error, so no further read is needed.
    if (n < piece_buffer_.size()) at_end_ = true;
  }
}

std::optional<FileError> read_whole_file(const std::string& path, std::string& text) {
  File file = File::open_read(path);
  if (!file.is_open()) return FileError{FileAction::open, path, file.error()};
  text.clear();
  char buffer[1 << 16];
  while (true) {
    const std::size_t n = file.read(buffer, sizeof buffer);
    text.append(buffer, n);
    // A file of exactly 65536 bytes takes a second read, which gives 0 and ends the loop.
    if (n < sizeof buffer) break;
  }
  if (file.error() != 0) return FileError{FileAction::read, path, file.error()};
  return std::nullopt;
}

int make_directories(const std::string& dir_name) {
  const std::filesystem::path dir = dir_name;
  if (dir.empty()) return ENOENT;
  int reason = 0;
  PathKind kind = kind_of(dir, reason);
  if (kind == PathKind::directory) return 0;
  if (kind == PathKind::unknown) return reason;
  if (kind == PathKind::other) return ENOTDIR;

  // The missing folders, the deepest first.
  std::vector<std::filesystem::path> missing;
  std::filesystem::path above = dir;
  // "a/b/" has an empty last part; its parent path "a/b" is the folder to start from. A bare root
  // is left alone.
  if (above.has_relative_path() && !above.has_filename()) above = above.parent_path();
  do {
    const std::filesystem::path name = above.filename();
    // Dot parts are stepped over, not made. For "new/../b" with no "new", the list becomes
    // "new/../b", "new", and "new" must exist before the first can be made.
    if (name == "." || name == "..") {
      above = above.parent_path();
    } else {
      missing.push_back(above);
      if (missing.size() > kMostMissingFolders) return ENAMETOOLONG;
      above = missing.back().parent_path();
    }
    // A relative path is used up here; its first folder is made in the current directory.
    if (above.empty()) break;
    kind = kind_of(above, reason);
    // An unknown state also ends the climb, and mkdir then supplies the reason if it refuses.
    if (kind == PathKind::other) return ENOTDIR;
  } while (kind == PathKind::missing);

  // Runs backwards, from the top down, because mkdir does not make the folders above its own.
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (os::ops().mkdir(folder->c_str(), 0777) == 0) continue;
    const int refused = errno;
    int ignored = 0;
    // EEXIST is accepted if a folder stands there now, for instance one that another program made
    // since the check.
    if (refused != EEXIST || kind_of(*folder, ignored) != PathKind::directory) return refused;
  }
  // A name that ends in "." or ".." steps back over what was made: it is there
  // only if it names a folder now.
  kind = kind_of(dir, reason);
  if (kind == PathKind::directory) return 0;
  return kind == PathKind::other ? ENOTDIR : (reason != 0 ? reason : ENOENT);
}

}  // namespace vx
