// Helpers of the varnox tests: day files with chosen echo data, runs of the
// built program with a key script, its picture snapshots, and an in-process
// console for tests that drive the program's stages on a record of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "raster.h"
#include "support/dayfile_builder.h"
#include "support/keyscript.h"
#include "support/process.h"
#include "support/scripted_console.h"
#include "support/tempdir.h"

namespace vxtest {

// The coded echo stream of a column-by-column list of slot bytes (0 = no
// echo): nonzero bytes as they are, runs of empty slots as 0 n (n up to 255),
// then the end marker 0 0.
Bytes code_slots(const std::vector<std::uint8_t>& slots);

// An ionogram whose isize holds the data exactly (rounded up to whole blocks).
Iono iono_with(int inum, int hour, int minute, const Bytes& data, int height = 64);

// Runs varnox in `dir` (headless) with the key script and arguments.
RunResult run_varnox(const TempDir& dir, const std::vector<std::string>& args,
                     const std::string& script,
                     std::vector<std::pair<std::string, std::string>> env = {});

// Snapshot n (from 1) of a run that had VARNOX_SNAPSHOT=<dir>; fails the test
// (and returns an empty raster) when it is missing or not in the palette.
vx::Raster snapshot(const std::string& dir, int n);
int count_snapshots(const std::string& dir);

// Pixels of colour c, as "x,y" strings in row order, for readable failures.
std::vector<std::string> pixels_of(const vx::Raster& r, int colour);

// The first pixel where two rasters differ, "" when they are the same.
std::string first_difference(const vx::Raster& got, const vx::Raster& want);

}  // namespace vxtest
