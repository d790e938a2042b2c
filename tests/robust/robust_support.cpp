/*
 * Support for tests that need a refused write or a full disk. A job is rewritten to start through
 * setpriv as an unprivileged user, and a tmpfs is mounted in a namespace private to the test
 * process. Both need root, so tests ask why_no_other_user() or failure() first and skip on a
 * non-empty answer.
 */
#include "robust_support.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vxtest {

namespace {

const char* kSetpriv = "/usr/bin/setpriv";

// The mounts of this process are its own from the first SmallDisk on.
std::string own_mount_namespace() {
  // Runs once per process; later disks get the same result, failure included.
  static std::string failure = [] {
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // Without this, mounts could propagate back to the namespace the process came from.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("making / private: ") + std::strerror(errno);
    return std::string();
  }();
  return failure;
}

}  // namespace

std::string why_no_other_user() {
  if (access(kSetpriv, X_OK) != 0) return "setpriv (util-linux) is not installed";
  if (geteuid() != 0) return "the tests do not run as root, so they cannot change the user";
  return "";
}

RunSpec as_nobody(RunSpec job, const TempDir& bin_dir) {
  open_to_all(bin_dir.path());
  const std::string name = std::filesystem::path(bin(job.program)).filename().string();
  const std::string copy = bin_dir / name;
  // A bin_dir used for a second run keeps its first copy.
  if (!std::filesystem::exists(copy)) {
    std::filesystem::copy_file(bin(job.program), copy);
    chmod(copy.c_str(), 0755);
  }
  // setpriv takes its own options first, then the copy's path, then the program's arguments in
  // their old order.
  std::vector<std::string> args = {"--reuid=" + std::to_string(kNobody),
                                   "--regid=" + std::to_string(kNogroup), "--clear-groups", copy};
  args.insert(args.end(), job.args.begin(), job.args.end());
  job.program = kSetpriv;
  job.args = std::move(args);
  return job;
}

void open_to_all(const std::string& dir) {
  chmod(dir.c_str(), 0755);
}

SmallDisk::SmallDisk(int kilobytes) : path_(mount_point_.path()) {
  failure_ = own_mount_namespace();
  if (!failure_.empty()) return;
  const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
  if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    failure_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // Runs before mount_point_ is destroyed, so the directory is no longer covered by then;
  // MNT_DETACH succeeds even if a file there is still open.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

bool SmallDisk::fill() {
  const std::string filler = path_ + "/filler";
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return errno == ENOSPC;
  std::vector<char> block(4096, 'x');
  bool full = false;
  // Stops after 4 GiB (2^20 blocks of 4096 bytes) and then returns false.
  for (int i = 0; i < 1 << 20; ++i) {
    if (write(fd, block.data(), block.size()) < 0) {
      full = errno == ENOSPC;
      break;
    }
  }
  // Single bytes, to use up the last partial page too.
  while (full && write(fd, "x", 1) == 1) {
  }
  close(fd);
  return full;
}

bool is_dos_text(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

}  // namespace vxtest
