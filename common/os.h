// The one thin place where the suite calls the operating system for files.
//
// The bottom layer of the shared code: it includes nothing of ours. The files
// of the suite are opened, read, written, positioned, truncated, queried and
// closed through this table, and directories are listed and made through it,
// so that a test can make a single call fail (a disk that fills, a write that
// is refused, a close that reports an error) and see what the program says. An
// entry may be any callable, so a test's fake keeps its own state. (The few
// calls that still go around it are listed in docs/architecture.md.)
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vx::os {

struct Ops {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, void* buf, std::size_t n)> read;
  std::function<ssize_t(int fd, const void* buf, std::size_t n)> write;
  std::function<off_t(int fd, off_t off, int whence)> lseek;
  std::function<int(int fd)> close;
  std::function<int(int fd, struct stat* st)> fstat;
  std::function<int(const char* path, struct stat* st)> stat;
  std::function<int(const char* path, int mode)> access;
  std::function<int(int fd, off_t length)> ftruncate;
  std::function<int(const char* path, mode_t mode)> mkdir;
  // The names of a directory's entries, "." and ".." left out, in the order the
  // system lists them: 0, or -1 with errno set when it cannot be read.
  std::function<int(const char* path, std::vector<std::string>& names)> list_directory;
  // Gives the file `from` the name `to`, replacing a file of that name in one
  // step: 0, or -1 with errno set.
  std::function<int(const char* from, const char* to)> rename;
  // Removes the name `path` (a file, or a link itself, never what it points to):
  // 0, or -1 with errno set.
  std::function<int(const char* path)> unlink;
  // Asks the system to put the file's data on the disk before it answers:
  // 0, or -1 with errno set.
  std::function<int(int fd)> fsync;
  // An advisory lock on an open file or folder (flock's LOCK_EX, LOCK_UN...),
  // held until it is let go or the descriptor is closed: 0, or -1 with errno.
  std::function<int(int fd, int operation)> flock;
};

// The table in use. Starts as the real system calls.
Ops& ops();
// The real system calls, for tests that replace only one entry.
const Ops& system_ops();

// Replaces the table for the lifetime of the object (tests only).
class ScopedOps {
 public:
  explicit ScopedOps(const Ops& replacement) : saved_(ops()) { ops() = replacement; }
  ~ScopedOps() { ops() = saved_; }
  ScopedOps(const ScopedOps&) = delete;
  ScopedOps& operator=(const ScopedOps&) = delete;

 private:
  Ops saved_;
};

}  // namespace vx::os
