// Times vxmend's check of a busy month against cat of the same files.
//
// The month: 31 busy day files JUN93.01 to JUN93.31 made by vxsynth, an
// ionogram every 5 minutes (288 a day).
// Both commands run several times in turn on the same files, after a first
// cat that brings them into the page cache; the medians are compared. The
// goal: vxmend's month check takes at most 4 times as long as cat.
//
//   build/bench/bench_vxmend_month [--runs N] [--keep DIR]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "busy_day.h"
#include "file.h"
#include "text.h"
#include "whole_program.h"

namespace {

// The month: vxsynth's busy days 1 to 31, an ionogram every 5 minutes.
std::size_t write_month(const std::string& dir, int interval) {
  std::size_t total = 0;
  for (int d = 1; d <= 31; ++d) {
    const vxbench::BusyDay day = vxbench::make_busy_day(interval, d);
    vxbench::write_day(dir, vx::format("JUN93.%02d", d), day.bytes);
    total += day.bytes.size();
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const vxbench::WholeProgramRun run = vxbench::whole_program_run(argc, argv, "vxmend-month");
  if (run.dir.empty()) return 1;
  const int runs = run.runs;
  const std::string dir = run.dir;
  setenv("VARNOX_DISPLAY", "headless", 1);

  const std::size_t bytes = write_month(dir, 5);
  std::vector<std::string> cat = {"cat"};
  for (int d = 1; d <= 31; ++d) {
    char name[16];
    std::snprintf(name, sizeof name, "JUN93.%02d", d);
    cat.push_back(name);
  }
  const std::string vxmend = std::string(VX_BIN_DIR) + "/vxmend";

  int st = 0;
  vxbench::timed(dir, cat, &st);  // into the page cache
  std::vector<double> tc, tv;
  for (int r = 0; r < runs; ++r) {
    tc.push_back(vxbench::timed(dir, cat, &st));
    tv.push_back(vxbench::timed(dir, {vxmend, "JUN93"}, &st));
    if (st != 0) {
      std::fprintf(stderr, "vxmend ended with status %d\n", st);
      return 1;
    }
    std::filesystem::remove(dir + "/ScanFix.txt");
  }
  const double c = vxbench::median(tc), v = vxbench::median(tv);
  std::printf("month: 31 day files, %.1f MB, in %s\n", bytes / 1e6, dir.c_str());
  std::printf("cat:          %7.1f ms (median of %d)\n", c * 1e3, runs);
  std::printf("vxmend JUN93: %7.1f ms (median of %d), %.0f MB/s\n", v * 1e3, runs, bytes / v / 1e6);
  std::printf("ratio vxmend / cat: %.2f (goal: at most 4)\n", v / c);
  if (!run.kept) std::filesystem::remove_all(dir);
  return 0;
}
