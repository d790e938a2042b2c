// Peak memory (and whole-run speed) of a headless varnox stepping a busy day:
// the program is run on the day with Return, then Down for every further
// ionogram, and its maximum resident set is read from the system afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "busy_day.h"

int main(int argc, char** argv) {
  const std::string varnox = argc > 1 ? argv[1] : VX_BIN_DIR "/varnox";
  const vxbench::BusyDay day = vxbench::make_busy_day();
  const std::string dir = vxbench::write_busy_day(day);

  // Return shows ionogram 1; Down steps through the rest; Esc, q and n end.
  std::string keys = "\r";
  for (int k = 2; k <= day.ionograms; ++k) keys += std::string("\0\x50", 2);
  keys += "\x1bqn";
  const std::string keyfile = dir + "/keys";
  {
    std::FILE* f = std::fopen(keyfile.c_str(), "wb");
    if (f == nullptr || std::fwrite(keys.data(), 1, keys.size(), f) != keys.size()) {
      std::fprintf(stderr, "cannot write %s\n", keyfile.c_str());
      return 1;
    }
    std::fclose(f);
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(keyfile.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    setenv("VARNOX_DISPLAY", "headless", 1);
    execl(varnox.c_str(), "varnox", "JUN93.05", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) < 0) {
    std::perror("wait4");
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove_all(dir);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not end cleanly (status %d)\n", varnox.c_str(), status);
    return 1;
  }
  std::printf("busy day: %d ionograms, %zu bytes of coded echo data, file of %zu bytes\n",
              day.ionograms, day.echo_bytes, day.bytes.size());
  std::printf("whole run: %.3f s, %.0f ionograms/s including start-up and survey\n", seconds,
              day.ionograms / seconds);
  std::printf("peak resident memory: %.1f MB (ru_maxrss %ld kB)\n", ru.ru_maxrss / 1024.0,
              ru.ru_maxrss);
  return ru.ru_maxrss < 32 * 1024 ? 0 : 2;
}
