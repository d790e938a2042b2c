// Peak memory of vxauto autoscaling a busy month, against vxmend's check of
// the same day files.
//
// The month: vxsynth's busy month (blanketing Es, spread F, fade-outs, strong
// interference, F1 inflections mixed over the days), an ionogram every 5
// minutes: 30 days of 288. Each program runs on it as a child process, and
// its maximum resident set is read from the system when it ends. The goal:
// vxauto's peak at most 64 MiB, whatever the number of cores (every day's
// grids are never held at once; a day's grids are decoded one at a time).
//
//   build/bench/bench_vxauto_memory [--vxauto PATH] [--interval MIN] [--keep DIR]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "busy_day.h"
#include "synth.h"
#include "text.h"
#include "whole_program.h"

namespace {

constexpr long kGoalKiB = 64 * 1024;

// vxsynth's busy month, `interval` minutes between ionograms; its bytes.
std::size_t write_month(const std::string& dir, int interval) {
  std::vector<std::string> args = {"vxsynth", "--busy", "--interval", std::to_string(interval),
                                   "JUN93"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  vx::synth::Vxsynth v;
  if (const auto refusal = vx::synth::parse_args(static_cast<int>(argv.size()), argv.data(), v))
    throw std::runtime_error(refusal->reason);
  std::size_t total = 0;
  for (int d = 1; d <= 30; ++d) {
    const std::vector<std::uint8_t> bytes = vx::synth::make_day(v, d).bytes;
    vxbench::write_day(dir, vx::format("JUN93.%02d", d), bytes);
    total += bytes.size();
  }
  return total;
}

struct Peak {
  long max_rss_kib = 0;
  double seconds = 0;
  int status = -1;
};

// Runs argv in dir, output to /dev/null; its peak resident set and time.
Peak measured(const std::string& dir, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("VARNOX_DISPLAY", "headless", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Peak p;
  int status = 0;
  rusage ru{};
  if (pid < 0 || wait4(pid, &status, 0, &ru) < 0) return p;
  p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  p.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  p.max_rss_kib = ru.ru_maxrss;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  std::string vxauto = VX_BIN_DIR "/vxauto";
  int interval = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--vxauto") == 0) vxauto = argv[++i];
    if (std::strcmp(argv[i], "--interval") == 0) interval = std::max(1, std::atoi(argv[++i]));
  }
  const vxbench::WholeProgramRun run = vxbench::whole_program_run(argc, argv, "vxauto-memory");
  if (run.dir.empty()) return 1;
  const std::size_t bytes = write_month(run.dir, interval);

  const Peak mend = measured(run.dir, {VX_BIN_DIR "/vxmend", "JUN93"});
  const Peak autoscaled = measured(run.dir, {vxauto, "JUN93", "--csv", "vxauto.csv"});
  std::printf("busy month: 30 day files, an ionogram every %d minutes, %.1f MB, %u cores\n",
              interval, bytes / 1e6, std::max(1u, std::thread::hardware_concurrency()));
  std::printf("vxmend JUN93: peak %.1f MiB, %.3f s (status %d)\n", mend.max_rss_kib / 1024.0,
              mend.seconds, mend.status);
  std::printf(
      "vxauto JUN93: peak %.1f MiB, %.3f s (status %d); %.1f times vxmend's peak\n",
      autoscaled.max_rss_kib / 1024.0, autoscaled.seconds, autoscaled.status,
      mend.max_rss_kib > 0 ? static_cast<double>(autoscaled.max_rss_kib) / mend.max_rss_kib : 0.0);
  std::printf("goal: vxauto's peak at most %ld MiB\n", kGoalKiB / 1024);
  if (!run.kept) std::filesystem::remove_all(run.dir);
  if (autoscaled.status != 0) return 1;
  return autoscaled.max_rss_kib <= kGoalKiB ? 0 : 2;
}
