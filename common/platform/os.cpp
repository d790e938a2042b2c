/*
 * Keeps two tables of file calls: a constant one that forwards to the system, and the one in use,
 * which starts as its copy and can be changed through the reference from ops.
 */
#include "platform/os.h"

#include <fcntl.h>
#include <unistd.h>

namespace vx::os {
namespace {

// The system's open is declared variadic, so its address does not fit the three-argument pointer
// in Ops; this wrapper does.
int sys_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t sys_read(int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); }
ssize_t sys_write(int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); }
off_t sys_lseek(int fd, off_t off, int whence) { return ::lseek(fd, off, whence); }
int sys_close(int fd) { return ::close(fd); }
int sys_fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int sys_access(const char* path, int mode) { return ::access(path, mode); }
int sys_ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }

const Ops kSystem{sys_open,  sys_read,  sys_write,  sys_lseek,
                  sys_close, sys_fstat, sys_access, sys_ftruncate};

}  // namespace

const Ops& system_ops() { return kSystem; }

Ops& ops() {
  static Ops current = kSystem;
  return current;
}

}  // namespace vx::os
