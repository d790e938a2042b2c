#include "atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include "os.h"

namespace vx {
namespace {

// The folder part of a path ("" for a bare name) and the name in it.
void split_path(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder.clear();
    name = path;
  } else {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

// A name for the temporary file no other writer in any process uses now: the
// process number, a count within it and a random part, so that even two runs
// in separate containers sharing a folder meet only by chance, and then the
// exclusive creation makes the second try another name.
std::string temporary_name(const std::string& path) {
  static std::atomic<unsigned> count{0};
  static const unsigned long long seed = [] {
    std::random_device device;
    return (static_cast<unsigned long long>(device()) << 32) ^ device();
  }();
  std::string folder, name;
  split_path(path, folder, name);
  char tail[96];
  std::snprintf(tail, sizeof tail, ".%ld.%u.%llx.tmp", static_cast<long>(::getpid()), count++,
                seed ^ (static_cast<unsigned long long>(count.load()) * 0x9E3779B97F4A7C15ull));
  return folder + "." + name + tail;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  if (path_.empty() || path_.back() == '/') {
    failure_ = FileError{FileAction::create, path_, path_.empty() ? ENOENT : EISDIR};
    return;
  }
  // O_EXCL: a name already there, a link included, is never opened; another
  // name is tried instead.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporary_name(path_);
    fd_ = os::ops().open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0666);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  failure_ = FileError{FileAction::create, path_, errno};
  temporary_.clear();
}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    os::ops().close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    os::ops().unlink(temporary_.c_str());
    temporary_.clear();
  }
}

bool AtomicFile::write(std::string_view bytes) {
  if (failure_ || finished_ || committed_) return false;
  if (!write_here(bytes)) return false;
  written_ += bytes.size();
  return true;
}

bool AtomicFile::overwrite(std::size_t offset, std::string_view bytes) {
  if (failure_ || finished_ || committed_) return false;
  if (offset > written_ || bytes.size() > written_ - offset) {
    failure_ = FileError{FileAction::write, path_, EINVAL};
    discard();
    return false;
  }
  if (os::ops().lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    failure_ = FileError{FileAction::write, path_, errno};
    discard();
    return false;
  }
  if (!write_here(bytes)) return false;
  if (os::ops().lseek(fd_, 0, SEEK_END) < 0) {
    failure_ = FileError{FileAction::write, path_, errno};
    discard();
    return false;
  }
  return true;
}

bool AtomicFile::write_here(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = os::ops().write(fd_, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failure_ = FileError{FileAction::write, path_, w < 0 ? errno : ENOSPC};
      discard();
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

bool AtomicFile::finish() {
  if (failure_) return false;
  if (finished_ || committed_) return true;
  // A file system that cannot sync (EINVAL) still gets the rename: the bytes
  // are whole in the system's cache, which is what a later reader sees.
  if (os::ops().fsync(fd_) != 0 && errno != EINVAL) {
    failure_ = FileError{FileAction::write, path_, errno};
    discard();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (os::ops().close(fd) != 0) {
    failure_ = FileError{FileAction::close, path_, errno};
    discard();
    return false;
  }
  finished_ = true;
  return true;
}

bool AtomicFile::commit() {
  if (failure_) return false;
  if (committed_) return true;
  if (!finish()) return false;
  if (os::ops().rename(temporary_.c_str(), path_.c_str()) != 0) {
    failure_ = FileError{FileAction::write, path_, errno};
    discard();
    return false;
  }
  temporary_.clear();
  committed_ = true;
  return true;
}

std::optional<FileError> write_file_atomically(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  if (file.write(bytes)) file.commit();
  return file.failed();
}

std::optional<TemporaryName> temporary_name_of(std::string_view name) {
  // "." PRODUCT "." PROCESS "." COUNT "." RANDOM ".tmp", as temporary_name makes it.
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kEnd)) return std::nullopt;
  std::string_view rest = name.substr(1, name.size() - 1 - kEnd.size());
  auto last_field = [&rest](bool hex) -> std::optional<std::string_view> {
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view field = rest.substr(dot + 1);
    if (field.empty()) return std::nullopt;
    for (char c : field) {
      const bool digit = c >= '0' && c <= '9';
      const bool hex_letter = c >= 'a' && c <= 'f';
      if (!digit && !(hex && hex_letter)) return std::nullopt;
    }
    rest = rest.substr(0, dot);
    return field;
  };
  if (!last_field(true) || !last_field(false)) return std::nullopt;
  const std::optional<std::string_view> process = last_field(false);
  if (!process || process->size() > 9 || rest.empty()) return std::nullopt;
  TemporaryName t;
  t.product = std::string(rest);
  for (char c : *process) t.process = t.process * 10 + (c - '0');
  return t;
}

bool process_is_gone(long process) {
  if (process <= 0 || process == static_cast<long>(::getpid())) return false;
  if (::kill(static_cast<pid_t>(process), 0) != 0) return errno == ESRCH;
  // A process that has ended but was not yet waited for (a zombie) is still
  // there for kill(); its state in /proc says it is gone. (A system without
  // /proc, or one that will not say, leaves it there.)
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", process);
  const int fd = os::ops().open(path, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  char stat[512];
  const ssize_t n = os::ops().read(fd, stat, sizeof stat - 1);
  os::ops().close(fd);
  if (n <= 0) return false;
  // "PID (COMMAND) STATE ...": the command may hold blanks and parentheses.
  const std::string_view line(stat, static_cast<std::size_t>(n));
  const std::size_t end = line.rfind(')');
  return end != std::string_view::npos && end + 2 < line.size() && line[end + 2] == 'Z';
}

}  // namespace vx
