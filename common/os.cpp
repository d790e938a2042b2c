/*
 * Keeps the table of file calls that callers reach through ops(). The real table is built once and
 * stays constant, while the one in use starts as a copy that can be altered and is shared by all
 * callers. Nothing here locks it, so an entry should be replaced only while no other thread uses
 * the table.
 */
#include "os.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vx::os {
namespace {

// `names` is left alone when the folder cannot be opened. Each name is copied, since readdir may
// reuse its entry.
int sys_list_directory(const char* path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path);
  if (dir == nullptr) return -1;
  names.clear();
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return 0;
}

Ops make_system_ops() {
  Ops o;
  // open is variadic in C; the lambda settles it to three arguments, and the mode matters only
  // when a file is created.
  o.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
  o.read = [](int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); };
  o.write = [](int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); };
  o.lseek = [](int fd, off_t off, int whence) { return ::lseek(fd, off, whence); };
  o.close = [](int fd) { return ::close(fd); };
  o.fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); };
  o.stat = [](const char* path, struct stat* st) { return ::stat(path, st); };
  o.access = [](const char* path, int mode) { return ::access(path, mode); };
  o.ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
  o.mkdir = [](const char* path, mode_t mode) { return ::mkdir(path, mode); };
  o.rename = [](const char* from, const char* to) { return std::rename(from, to); };
  o.unlink = [](const char* path) { return ::unlink(path); };
  o.fsync = [](int fd) { return ::fsync(fd); };
  o.flock = [](int fd, int operation) { return ::flock(fd, operation); };
  o.list_directory = sys_list_directory;
  return o;
}

}  // namespace

const Ops& system_ops() {
  static const Ops system = make_system_ops();
  return system;
}

Ops& ops() {
  static Ops current = system_ops();
  return current;
}

}  // namespace vx::os
