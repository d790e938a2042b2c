// Times vxmend's check of a busy month against cat of the same files.
//
// The month: 31 day files JUN93.01 to JUN93.31, an ionogram every 5 minutes
// (288 a day), each with about 5.4 kB of coded echo data, about 48 MB in all.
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

#include "dayfile.h"
#include "file.h"

extern char** environ;

namespace {

// A small random generator of our own, so the month is the same on every machine.
struct Rng {
  std::uint64_t s;
  std::uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(s >> 33);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

// The coded echoes of one sweep: columns ilcol..ircol of 64 height bytes,
// an E and an F trace whose heights drift with the time of day, their second
// hops, scattered noise, and runs of empty slots between.
std::vector<std::uint8_t> sweep(Rng& rng, int minute_of_day, int ilcol, int ircol) {
  std::vector<std::uint8_t> slots(static_cast<std::size_t>(ircol - ilcol + 1) * 64, 0);
  const double day = minute_of_day / 1440.0;
  const int e_height = 8 + static_cast<int>(2 * day);
  const int f_height = 20 + static_cast<int>(10 * (1 - 4 * (day - 0.5) * (day - 0.5)));
  const int columns = ircol - ilcol + 1;
  for (int c = 0; c < columns; ++c) {
    auto put = [&](int h, std::uint8_t cells) {
      if (h >= 0 && h < 64) slots[static_cast<std::size_t>(c) * 64 + h] |= cells;
    };
    const int f = f_height + c * c / (columns * 6 + 1);
    if (c < columns / 3) {
      put(e_height + c / 40, static_cast<std::uint8_t>(0xE0 | (rng.next() & 0x1E)));
      if (c % 3 == 0)
        put(e_height + c / 40 + 1, static_cast<std::uint8_t>(0x80 | (rng.next() & 0x1E)));
    }
    if (c > columns / 5) {
      // The F trace spreads over a few height bytes, with its extraordinary
      // companion above it and the second hop at twice the height.
      put(f, static_cast<std::uint8_t>(0xFE & rng.next()));
      put(f + 1, static_cast<std::uint8_t>(0xC0 | (rng.next() & 0x3E)));
      put(f + 3, static_cast<std::uint8_t>(0x80 | (rng.next() & 0x7E)));
      if (c % 3 == 0) put(f + 5, static_cast<std::uint8_t>(0x80 | (rng.next() & 0x3E)));
      put(2 * f, static_cast<std::uint8_t>(0x80 | (rng.next() & 0x0E)));
      put(2 * f + 1, static_cast<std::uint8_t>(0x40 | (rng.next() & 0x0E)));
    }
    // Noise and interference.
    for (int k = rng.below(4); k > 0; --k)
      put(rng.below(64), static_cast<std::uint8_t>(2 << rng.below(7)));
  }
  // Run-length coding: a nonzero byte fills a slot, 0 n skips n empty slots.
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < slots.size()) {
    if (slots[i] != 0) {
      out.push_back(slots[i++]);
      continue;
    }
    std::size_t run = 0;
    while (i < slots.size() && slots[i] == 0 && run < 255) ++run, ++i;
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(run));
  }
  out.push_back(0);
  out.push_back(0);
  out.resize((out.size() + 15) / 16 * 16, 0);
  return out;
}

std::size_t write_month(const std::string& dir, int interval) {
  Rng rng{1993};
  std::size_t total = 0;
  for (int d = 1; d <= 31; ++d) {
    std::vector<std::uint8_t> file(16);
    int n = 0;
    for (int minute = 0; minute < 1440; minute += interval) {
      ++n;
      const int ilcol = 1 + rng.below(4);
      const int ircol = 577 + rng.below(100);
      const std::vector<std::uint8_t> data = sweep(rng, minute, ilcol, ircol);
      vx::ihead h;
      h.inum = static_cast<std::int16_t>(n);
      h.ilcol = static_cast<std::int16_t>(ilcol);
      h.ircol = static_cast<std::int16_t>(ircol);
      h.iheight = 64;
      h.isize = static_cast<std::int16_t>(data.size() / 16);
      h.imonth = 6;
      h.iday = static_cast<std::uint8_t>(d);
      h.ihour = static_cast<std::uint8_t>(minute / 60);
      h.iminute = static_cast<std::uint8_t>(minute % 60);
      h.isecond = static_cast<std::uint8_t>(rng.below(60));
      h.iflags = 9;
      const vx::Record r = vx::encode(h);
      file.insert(file.end(), r.begin(), r.end());
      file.insert(file.end(), data.begin(), data.end());
    }
    vx::fhead fh;
    fh.fnum = static_cast<std::int16_t>(n);
    fh.fsize = static_cast<std::int32_t>(file.size());
    fh.fsite = 1;
    fh.fyear = 1993;
    fh.fmonth = 6;
    fh.fday = static_cast<std::uint8_t>(d);
    fh.fflags = 9;
    const vx::Record r = vx::encode(fh);
    std::copy(r.begin(), r.end(), file.begin());
    char name[16];
    std::snprintf(name, sizeof name, "JUN93.%02d", d);
    vx::File f = vx::File::create(dir + "/" + name);
    if (!f.write_all(file.data(), file.size()) || !f.close()) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name);
      std::exit(1);
    }
    total += file.size();
  }
  return total;
}

// Runs argv in dir with standard input and output on /dev/null; seconds taken.
double timed(const std::string& dir, std::vector<std::string> args, int* status) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int st = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) waitpid(pid, &st, 0);
  const auto t1 = std::chrono::steady_clock::now();
  std::filesystem::current_path(was);
  posix_spawn_file_actions_destroy(&fa);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
  return std::chrono::duration<double>(t1 - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
      keep = argv[++i];
  }
  std::string dir = keep;
  if (dir.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vxmend-month-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return 1;
    dir = tmpl;
  } else {
    std::filesystem::create_directories(dir);
  }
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
  timed(dir, cat, &st);  // into the page cache
  std::vector<double> tc, tv;
  for (int r = 0; r < runs; ++r) {
    tc.push_back(timed(dir, cat, &st));
    tv.push_back(timed(dir, {vxmend, "JUN93"}, &st));
    if (st != 0) {
      std::fprintf(stderr, "vxmend ended with status %d\n", st);
      return 1;
    }
    std::filesystem::remove(dir + "/ScanFix.txt");
  }
  const double c = median(tc), v = median(tv);
  std::printf("month: 31 day files, %.1f MB, in %s\n", bytes / 1e6, dir.c_str());
  std::printf("cat:          %7.1f ms (median of %d)\n", c * 1e3, runs);
  std::printf("vxmend JUN93: %7.1f ms (median of %d), %.0f MB/s\n", v * 1e3, runs, bytes / v / 1e6);
  std::printf("ratio vxmend / cat: %.2f (goal: at most 4)\n", v / c);
  if (keep.empty()) std::filesystem::remove_all(dir);
  return 0;
}
