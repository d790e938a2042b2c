/*
 * Runs a program as a child process and measures its wall-clock time, exit status and peak memory.
 * timed moves the whole process into the given folder so that the child starts there, then moves
 * back, so two threads must not call it at once. whole_program_run settles the run count and the
 * folder from the command line, and median reduces a list of times to one.
 */
#include "whole_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace vxbench {

double timed(const std::string& dir, std::vector<std::string> args, int* status, bool keep_stderr,
             long* peak_kib) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (!keep_stderr) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // -1 does not decode as a normal exit, so when posix_spawnp fails the status comes out as 128.
  int st = -1;
  struct rusage usage {};
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0)
    wait4(pid, &st, 0, &usage);
  const auto t1 = std::chrono::steady_clock::now();
  std::filesystem::current_path(was);
  posix_spawn_file_actions_destroy(&fa);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
  if (peak_kib != nullptr) *peak_kib = usage.ru_maxrss;
  return std::chrono::duration<double>(t1 - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // An even count takes the upper middle value: 1, 2, 3, 4 gives 3. The list must not be empty.
  return v[v.size() / 2];
}

WholeProgramRun whole_program_run(int argc, char** argv, const std::string& prefix) {
  WholeProgramRun run;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      run.runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
      keep = argv[++i];
  }
  if (!keep.empty()) {
    std::filesystem::create_directories(keep);
    run.dir = keep;
    run.kept = true;
    return run;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the X's within tmpl itself, which then holds the folder's real name.
  if (mkdtemp(tmpl.data()) != nullptr) run.dir = tmpl;
  return run;
}

}  // namespace vxbench
