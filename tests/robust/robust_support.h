// Helpers of the robustness tests: running a program as an unprivileged user
// (the tests run as root, whom file modes do not stop), a small disk that can
// be filled, and what a DOS text file must look like.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/dayfile_builder.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/text_search.h"

namespace vxtest {

// The user "nobody": what file modes apply to.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// Empty when programs can be run as another user here, else why not.
std::string why_no_other_user();

// The run changed so that the program runs as nobody, with no groups. The
// program is copied into `bin_dir` first, so that nobody can run it wherever
// the build lies.
RunSpec as_nobody(RunSpec job, const TempDir& bin_dir);

// Lets everyone into the directory (a test directory is made for root alone).
void open_to_all(const std::string& dir);

// A tmpfs of a few kilobytes mounted on a directory of the test's own, in a
// mount namespace of this test process, so that it disappears with it.
class SmallDisk {
 public:
  explicit SmallDisk(int kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Empty when mounted, else why it could not be.
  const std::string& failure() const { return failure_; }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes a filler file until the disk refuses more; true when it did.
  bool fill();

 private:
  TempDir mount_point_;
  std::string path_;
  std::string failure_;
  bool mounted_ = false;
};

// True when every line break of the text is CR LF and no CR stands alone.
bool is_dos_text(const std::string& text);

}  // namespace vxtest
