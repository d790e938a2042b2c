/*
 * Switches the process to another directory in the constructor and back in the destructor,
 * reporting a failed change as a test failure without throwing.
 */
#include "support/in_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vxtest {
namespace {

std::string current_directory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      ADD_FAILURE() << "getcwd: " << std::strerror(errno);
      return {};
    }
    // ERANGE means the path did not fit, so try again with 8192 bytes, then 16384.
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

void enter(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir " << dir << ": " << std::strerror(errno);
}

}  // namespace

InDirectory::InDirectory(const std::string& dir) : previous_(current_directory()) {
  enter(dir);
}

InDirectory::~InDirectory() {
  if (!previous_.empty()) enter(previous_);
}

}  // namespace vxtest
