// Helpers of the vxmend tests: day files made in a test, damaged byte by byte,
// a run of the built program in a fresh directory that also checks the day
// files there are left as they were, and the header rows read back from its
// console output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dayfile.h"
#include "support/dayfile_builder.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/text_search.h"

namespace mendtest {

using vxtest::Bytes;
using vxtest::Iono;

// Echo data that look like a sweep's: a few echo bytes, runs of empty slots,
// and the end marker, padded with zeros.
inline Bytes echoes(int isize, int seed) {
  Bytes d;
  const std::size_t len = static_cast<std::size_t>(isize) * 16;
  unsigned x = static_cast<unsigned>(seed) * 2654435761u + 12345u;
  while (d.size() + 4 < len) {
    x = x * 1103515245u + 12345u;
    const unsigned r = (x >> 16) & 0xFF;
    if (r < 96) {
      d.push_back(0);
      d.push_back(static_cast<std::uint8_t>(1 + r % 40));
    } else {
      d.push_back(static_cast<std::uint8_t>(r | 0x80));
    }
  }
  d.push_back(0);
  d.push_back(0);
  d.resize(len, 0);
  return d;
}

// n ionograms numbered 1..n, `step` minutes apart from 00:00 on 5 June 1993,
// each with isize data blocks of echo data.
inline std::vector<Iono> ionograms(int n, int isize = 10, int step = 15) {
  std::vector<Iono> v;
  for (int k = 1; k <= n; ++k) {
    const int t = (k - 1) * step;
    Iono io = vxtest::iono(k, t / 60, t % 60, isize);
    io.data = echoes(isize, k);
    v.push_back(io);
  }
  return v;
}

// Byte offset of each ionogram's header in the file that day_file makes.
inline std::vector<std::size_t> offsets(const std::vector<Iono>& list) {
  std::vector<std::size_t> off;
  std::size_t at = 16;
  for (const Iono& io : list) {
    off.push_back(at);
    at += 16 + 16 * static_cast<std::size_t>(io.h.isize > 0 ? io.h.isize : 0);
  }
  return off;
}

inline Bytes lose(Bytes b, std::size_t at, std::size_t n) {
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
          b.begin() + static_cast<std::ptrdiff_t>(at + n));
  return b;
}

inline Bytes insert(Bytes b, std::size_t at, std::size_t n, std::uint8_t fill = 0x55) {
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), n, fill);
  return b;
}

// The bytes a clean copy holds: the file header with fnum set, then for each
// ionogram the 16 * (1 + isize) bytes that start at its header in `input`.
inline Bytes clean_copy(const Bytes& input, const vx::Record& header, int fnum,
                        const std::vector<std::size_t>& at) {
  Bytes out(header.begin(), header.end());
  vx::put_i16(out.data(), static_cast<std::int16_t>(fnum));
  for (std::size_t off : at) {
    const int isize = vx::get_i16(input.data() + off + 8);
    const std::size_t len = 16 + 16 * static_cast<std::size_t>(isize);
    for (std::size_t i = 0; i < len; ++i)
      out.push_back(off + i < input.size() ? input[off + i] : 0);
  }
  return out;
}

// One header row of the listing: the low byte of inum, the block counter and
// the offset within the block.
struct Row {
  int inum = 0;
  unsigned block = 0;
  int offset = 0;
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.inum << ", #" << r.block << "+" << r.offset << "}";
  }
};

inline std::vector<Row> rows(const std::string& out) {
  static const std::regex row(R"(^ *(\d+), *\d+ +\d+, *\d+ +\d+, *\d+ .*#\s*(\d+)\+\s*(\d+))");
  std::vector<Row> r;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, row))
      r.push_back({std::stoi(m[1]), static_cast<unsigned>(std::stoul(m[2])), std::stoi(m[3])});
  }
  return r;
}

// The usage text every run prints first.
inline const std::string kUsage =
    "\n\t\"VXMEND mmmyy.dd snum\":-  READS  Varnox file, to  |snum|."
    "\n\t   Then seeks for further Headers.  snum= 0 to check all."
    "\n\t      snum  Negative, to  WRITE  New file=  Nmmmyy.dd."
    "\n\t     \"VxMend mmmyy.dd -1\" will fix all data & headers."
    "\n\t     \"VxMend mmmyy\" checks all month, ==> ScanFix.txt.";

inline const std::string kHeading =
    "\n  inum:    lcol:   rcol:   nhits:  size/16  mon-day   hr-min-sec flgs ##Blocks:";

// A directory with day files in it, and runs of vxmend there. Every run checks
// afterwards that the files put there are byte for byte as they were.
class Dir {
 public:
  void put(const std::string& name, const Bytes& bytes) {
    vxtest::write_file(tmp_ / name, bytes);
    inputs_[name] = bytes;
  }
  std::string path(const std::string& name) const { return tmp_ / name; }
  const std::string& root() const { return tmp_.path(); }
  Bytes bytes(const std::string& name) const { return vxtest::read_file(tmp_ / name); }
  bool exists(const std::string& name) const { return vxtest::file_exists(tmp_ / name); }

  vxtest::RunResult run(const std::vector<std::string>& args, const std::string& keys = "") {
    vxtest::RunResult r = vxtest::run(vxtest::program_run("vxmend", tmp_.path(), args, keys));
    EXPECT_FALSE(r.killed) << "vxmend did not end";
    for (const auto& [name, want] : inputs_)
      EXPECT_EQ(vxtest::read_file(tmp_ / name), want) << name << " was changed";
    return r;
  }

 private:
  vxtest::TempDir tmp_;
  std::map<std::string, Bytes> inputs_;
};

}  // namespace mendtest
