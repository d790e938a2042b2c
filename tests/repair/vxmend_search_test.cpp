// The search takes the steps that cannot find a header on the input's buffer
// in place. Whatever a file holds, that must change nothing: on many random
// damaged files, with echo bytes that often look like pieces of headers, the
// run with steps taken in place and the run stepping one block at a time give
// the same console, status, repaired copy and report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "mend_fixture.h"
#include "platform/program.h"
#include "support/in_directory.h"
#include "text.h"
#include "vxmend.h"

namespace {

using vxtest::Bytes;

int block_by_block(int argc, char** argv) {
  vxmend::Vxmend v;
  v.run_ahead = false;
  return vx::exit_code(vxmend::run(v, argc, argv));
}

struct Outcome {
  int status = 0;
  std::string out;
  Bytes copy;
  Bytes report;
};

Outcome run_in(const std::string& dir, vx::ProgramBody body, const std::vector<std::string>& args,
               const std::string& keys) {
  const vxtest::InDirectory here(dir);
  std::filesystem::remove("nJUN93.05");
  std::filesystem::remove("ScanFix.txt");
  std::vector<std::string> argv = {"vxmend"};
  argv.insert(argv.end(), args.begin(), args.end());
  Outcome o;
  o.status = vx::run_scripted(body, argv, keys, o.out);
  o.copy = vxtest::read_file("nJUN93.05");
  o.report = vxtest::read_file("ScanFix.txt");
  return o;
}

// A byte of echo data, often one that a header has in its tested places.
std::uint8_t echo_byte(std::mt19937& rng) {
  static const std::uint8_t tempting[] = {0, 0, 0, 2, 2, 6, 5, 9, 25, 64, 32, 1, 0x41};
  if (rng() % 3 == 0) return static_cast<std::uint8_t>(rng());
  return tempting[rng() % sizeof tempting];
}

Bytes random_day(std::mt19937& rng, int day) {
  const int n = 3 + static_cast<int>(rng() % 30);
  std::vector<vxtest::Iono> list;
  int minute = 0;
  for (int k = 1; k <= n; ++k) {
    static const int sizes[] = {0, 1, 2, 3, 4, 7, 12, 40, 130};
    const int isize = sizes[rng() % 9];
    minute += static_cast<int>(rng() % 40);
    if (rng() % 12 == 0) minute -= 60;  // now and then backwards
    const int m = ((minute % 1440) + 1440) % 1440;
    vxtest::Iono io = vxtest::iono(k, m / 60, m % 60, isize, day);
    switch (rng() % 14) {
      case 0:
        io.h.inum = static_cast<std::int16_t>(k - 1);
        break;
      case 1:
        io.h.inum = 4444;
        break;
      case 2:
        io.h.iheight = 32;
        break;
      case 3:
        io.h.iheight = 16;
        break;
      case 4:
        io.h.iflags = 25;
        break;
      case 5:
        io.h.iflags = 11;
        break;
      case 6:
        io.h.iday = static_cast<std::uint8_t>(day + 1);
        break;
      case 7:
        io.h.ihour = 24;
        break;
      default:
        break;
    }
    io.data.resize(static_cast<std::size_t>(isize) * 16);
    for (auto& b : io.data) b = echo_byte(rng);
    // Now and then a copy of a header inside the data, off the grid.
    if (isize >= 3 && rng() % 3 == 0) {
      const vx::Record h = vx::encode(vxtest::iono(k + 50, m / 60, m % 60, 1, day).h);
      const std::size_t at = rng() % (io.data.size() - 16);
      std::copy(h.begin(), h.end(), io.data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    list.push_back(io);
  }
  Bytes b = vxtest::day_file(vxtest::file_header(n, rng() % 8 == 0 ? day + 3 : day), list);
  // Lost and inserted bytes, and now and then an end cut off.
  for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
    const std::size_t at = 16 + rng() % (b.size() - 16);
    const std::size_t len = 1 + rng() % 40;
    if (rng() % 2 == 0 && at + len < b.size())
      b = mendtest::lose(b, at, len);
    else
      b = mendtest::insert(b, at, len, echo_byte(rng));
  }
  if (rng() % 4 == 0) b.resize(16 + rng() % (b.size() - 16));
  return b;
}

TEST(VxmendSearch, StepsTakenInPlaceChangeNothing) {
  std::mt19937 rng(4093);
  for (int trial = 0; trial < 150; ++trial) {
    vxtest::TempDir d;
    vxtest::write_file(d / "JUN93.05", random_day(rng, 5));
    struct Mode {
      std::vector<std::string> args;
      std::string keys;
    };
    const Mode modes[] = {{{"JUN93.05", "0"}, "x"},
                          {{"JUN93.05", "-1"}, "x1"},
                          {{"JUN93.05", "2"}, "xxxxxxxxxxxxxxxxxxxx"}};
    for (const Mode& m : modes) {
      const Outcome fast = run_in(d.path(), vxmend_main, m.args, m.keys);
      const Outcome slow = run_in(d.path(), block_by_block, m.args, m.keys);
      ASSERT_EQ(fast.status, slow.status) << "trial " << trial << " " << m.args[1];
      ASSERT_EQ(fast.out, slow.out) << "trial " << trial << " " << m.args[1];
      ASSERT_EQ(fast.copy, slow.copy) << "trial " << trial << " " << m.args[1];
    }
  }
}

TEST(VxmendSearch, StepsTakenInPlaceChangeNothingInMonthMode) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 20; ++trial) {
    vxtest::TempDir d;
    for (int day = 1; day <= 31; ++day)
      if (rng() % 3 != 0)
        vxtest::write_file(d / vx::format("JUN93.%02d", day), random_day(rng, day));
    const Outcome fast = run_in(d.path(), vxmend_main, {"JUN93"}, "");
    const Outcome slow = run_in(d.path(), block_by_block, {"JUN93"}, "");
    ASSERT_EQ(fast.status, slow.status) << "trial " << trial;
    ASSERT_EQ(fast.out, slow.out) << "trial " << trial;
    ASSERT_EQ(fast.report, slow.report) << "trial " << trial;
  }
}

}  // namespace
