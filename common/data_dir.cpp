/*
 * Lists the paths where an installed file may lie and picks the first one this process may read.
 * The list is built afresh on each call, from the bare name, the running program's own location
 * and the configured directory.
 */
#include "data_dir.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "os.h"

#if !defined(VX_DATADIR_FROM_BINDIR) || !defined(VX_DATADIR)
#error "VX_DATADIR_FROM_BINDIR and VX_DATADIR are given by the build's install directories"
#endif

namespace vx {

namespace {

// The directory of the running program, or empty when the system cannot say.
std::filesystem::path program_dir() {
  std::error_code ec;
  // The link names the executable itself, however the program was called, so PATH and the current
  // directory play no part.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

}  // namespace

std::vector<std::string> data_file_candidates(const std::string& name) {
  std::vector<std::string> places{name};
  if (const auto dir = program_dir(); !dir.empty())
    places.push_back((dir / VX_DATADIR_FROM_BINDIR / name).lexically_normal().string());
  places.push_back((std::filesystem::path(VX_DATADIR) / name).string());
  return places;
}

std::string find_data_file(const std::string& name) {
  for (const std::string& place : data_file_candidates(name))
    if (os::ops().access(place.c_str(), R_OK) == 0) return place;
  return name;
}

}  // namespace vx
