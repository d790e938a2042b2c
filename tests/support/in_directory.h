// Runs the code of a test in another working directory for the lifetime of
// the object, as a program started there would see it; the directory the test
// was in is taken again afterwards. A directory that cannot be entered fails
// the test with the system's reason.
#pragma once

#include <string>

namespace vxtest {

class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace vxtest
