/*
 * Codes echo data for crafted ionograms, runs varnox with a key script and turns the pictures it
 * leaves into rasters to compare. A directory links the last two steps: the caller passes it in
 * the run's environment, then reads pictures from it by number. Hung runs and unreadable pictures
 * are recorded as non-fatal failures, so the helpers still return and the test goes on.
 */
#include "varnox_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file.h"
#include "platform/headless.h"
#include "support/png_read.h"
#include "text.h"

namespace vxtest {

Bytes code_slots(const std::vector<std::uint8_t>& slots) {
  Bytes out;
  std::size_t i = 0;
  while (i < slots.size()) {
    if (slots[i] != 0) {
      out.push_back(slots[i++]);
      continue;
    }
    std::size_t run = 0;
    // A run is at least 1 here, so the pair 0 0 can only be the end marker. Longer runs are split:
    // 300 empty slots give 0 255 0 45.
    while (i < slots.size() && slots[i] == 0 && run < 255) {
      ++run;
      ++i;
    }
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(run));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

Iono iono_with(int inum, int hour, int minute, const Bytes& data, int height) {
  // 17 bytes take 2 blocks of 16, 16 bytes take 1.
  Iono io = iono(inum, hour, minute, static_cast<int>((data.size() + 15) / 16));
  io.h.iheight = static_cast<std::int16_t>(height);
  io.data = data;
  return io;
}

RunResult run_varnox(const TempDir& dir, const std::vector<std::string>& args,
                     const std::string& script,
                     std::vector<std::pair<std::string, std::string>> env) {
  RunSpec how = program_run("varnox", dir.path(), args, keys(script), 30);
  how.env = std::move(env);
  RunResult r = run(how);
  // Only a killed run fails here; the exit status is left to the caller.
  EXPECT_FALSE(r.killed) << "varnox hung; output so far:\n" << r.out;
  return r;
}

vx::Raster snapshot(const std::string& dir, int n) {
  const std::string path = vx::format("%s/screen-%04d.png", dir.c_str(), n);
  vxtest::RgbImage img;
  vx::Raster r;
  if (!vxtest::read_png(path, img)) {
    ADD_FAILURE() << "no snapshot " << path;
    return r;
  }
  if (!vxtest::to_raster(img, r)) ADD_FAILURE() << "snapshot " << path << " is not in the palette";
  return r;
}

int count_snapshots(const std::string& dir) {
  int n = 0;
  // Searching back from position 0 matches only a prefix, so other files are not counted.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("screen-", 0) == 0) ++n;
  return n;
}

std::vector<std::string> pixels_of(const vx::Raster& r, int colour) {
  std::vector<std::string> out;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      if (r.at(x, y) == colour) out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

std::string first_difference(const vx::Raster& got, const vx::Raster& want) {
  // Sizes must agree first, since the loops below read both rasters within got's bounds.
  if (got.width != want.width || got.height != want.height)
    return vx::format("size %dx%d, expected %dx%d", got.width, got.height, want.width, want.height);
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (got.at(x, y) != want.at(x, y))
        return vx::format("pixel (%d, %d) is colour %d, expected %d", x, y, got.at(x, y),
                          want.at(x, y));
  return "";
}

}  // namespace vxtest
