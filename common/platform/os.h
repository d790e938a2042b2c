// The one thin place where the suite calls the operating system for files.
//
// Every open, read, write, seek, close and truncation of the programs goes through this
// table, so a test can make a single call fail (a disk that fills, a write that
// is refused, a close that reports an error) and see what the program says.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace vx::os {

struct Ops {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buf, std::size_t n);
  ssize_t (*write)(int fd, const void* buf, std::size_t n);
  off_t (*lseek)(int fd, off_t off, int whence);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* st);
  int (*access)(const char* path, int mode);
  int (*ftruncate)(int fd, off_t length);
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
