#include "product_files.h"

#include <fcntl.h>
#include <sys/file.h>

#include "os.h"

namespace vxtab {
namespace {

// The lock on the output folder for the renames, let go when it ends. A folder
// that cannot be locked (a file system without locks) is written all the same.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    fd_ = vx::os::ops().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd_ >= 0) vx::os::ops().flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) vx::os::ops().close(fd_);  // closing lets the lock go
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

ProductFiles::ProductFiles(std::string folder) : folder_(std::move(folder)) {}

std::optional<vx::FileError> ProductFiles::add(const std::string& path, std::string_view bytes) {
  auto file = std::make_unique<vx::AtomicFile>(path);
  if (file->write(bytes)) file->finish();
  if (file->failed()) return file->failed();
  files_.push_back(std::move(file));
  paths_.push_back(path);
  return std::nullopt;
}

std::optional<vx::FileError> ProductFiles::commit() {
  const FolderLock lock(folder_);
  for (const auto& file : files_)
    if (!file->commit()) return file->failed();
  return std::nullopt;
}

}  // namespace vxtab
