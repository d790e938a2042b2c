// vxmend on fuzzed day files: the header check, the sequential stage, the
// byte-wise header search and the writer of the repaired copy, in day mode and
// in month mode, with the key script answering the date warning and the search
// prompts.
//
// Mode byte (mod 8) chooses the command line:
//   0 JUN93.01 0    search to the end without stopping
//   1 JUN93.01 -1   write the repaired copy nJUN93.01
//   2 JUN93.01 3    three trusted ionograms, prompts answered from the script
//   3 JUN93.01      the default count of 20
//   4 JUN93.01 -3   writing, with prompts
//   5 JUN93 0       month mode: every day, a line each in ScanFix.txt
//   6 JUN93 -1      month mode with a negative count (it still writes no copy)
//   7 JUN93.1 3     month mode by a short extension
// Up to three day files, JUN93.01 to JUN93.03.
//
// Each input runs twice, once with the search's skipping of blocks that cannot
// hold a header and once without; both runs must print the same and write the
// same copy. Besides: the status is one of the program's own, no day file is
// changed, and a repaired copy said to be saved is a clean day file (its count
// of headers walks, where every size is not negative, to its last byte).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dayfile.h"
#include "fuzz_support.h"
#include "platform/program.h"
#include "vxmend.h"

namespace {

constexpr std::size_t kDays = 3;
constexpr int kDayOf[kDays] = {1, 2, 3};  // JUN93.01 to .03
bool g_run_ahead = true;

int body(int argc, char** argv) {
  vxmend::Vxmend v;
  v.run_ahead = g_run_ahead;
  return vx::exit_code(vxmend::run(v, argc, argv));
}

std::vector<std::string> command(std::uint8_t mode) {
  switch (mode % 8) {
    case 0:
      return {"vxmend", "JUN93.01", "0"};
    case 1:
      return {"vxmend", "JUN93.01", "-1"};
    case 2:
      return {"vxmend", "JUN93.01", "3"};
    case 3:
      return {"vxmend", "JUN93.01"};
    case 4:
      return {"vxmend", "JUN93.01", "-3"};
    case 5:
      return {"vxmend", "JUN93", "0"};
    case 6:
      return {"vxmend", "JUN93", "-1"};
    default:
      return {"vxmend", "JUN93.1", "3"};
  }
}

struct Outcome {
  int status = 0;
  std::string output;
  std::string copy;
  std::string report;
};

Outcome run_once(const std::vector<std::string>& args, const std::string& keys, bool ahead) {
  vxfuzz::remove_file("nJUN93.01");
  vxfuzz::remove_file("ScanFix.txt");
  g_run_ahead = ahead;
  Outcome o;
  o.status = vx::run_scripted(body, args, keys, o.output);
  o.copy = vxfuzz::read_bytes("nJUN93.01");
  o.report = vxfuzz::read_bytes("ScanFix.txt");
  return o;
}

// A clean day file: fnum headers back to back from byte 16, and nothing after
// the last one's data. A negative size cannot be walked past; the check stops
// there.
void check_clean(const std::string& copy) {
  if (copy.size() < vx::kRecordSize) std::abort();
  vx::Record r;
  std::copy(copy.begin(), copy.begin() + vx::kRecordSize, r.begin());
  const int count = vx::decode_fhead(r).fnum;
  std::int64_t off = vx::kFirstHeader;
  for (int k = 0; k < count; ++k) {
    if (off + static_cast<std::int64_t>(vx::kRecordSize) > static_cast<std::int64_t>(copy.size()))
      std::abort();
    const std::int16_t isize =
        vx::get_i16(reinterpret_cast<const std::uint8_t*>(copy.data()) + off + 8);
    if (isize < 0) return;
    off += vx::kRecordSize * (1 + static_cast<std::int64_t>(isize));
  }
  if (off != static_cast<std::int64_t>(copy.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vxfuzz::Scratch scratch("vxmend");
  const vxfuzz::Input in = vxfuzz::split(data, size, kDays);
  vxfuzz::lay_out_days(in, kDayOf);

  const std::vector<std::string> args = command(in.mode);
  const Outcome a = run_once(args, in.keys, true);
  const Outcome b = run_once(args, in.keys, false);

  // 0 complete or stopped by the operator, 1 the file cannot be opened or
  // ends among the trusted ionograms, 3 the key script ran out. 2 (a file
  // that cannot be read or written) cannot happen in a scratch directory.
  vxfuzz::show(a.status, a.output);
  if (a.status != 0 && a.status != 1 && a.status != vx::kEndOfInput) std::abort();
  if (a.status != b.status || a.output != b.output || a.copy != b.copy || a.report != b.report)
    std::abort();
  vxfuzz::expect_days_unchanged(in, kDayOf);
  if (a.output.find("##Saved to File: nJUN93.01.") != std::string::npos) check_clean(a.copy);
  // Month mode never writes a repaired copy.
  if (in.mode % 8 >= 5 && vxfuzz::exists("nJUN93.01")) std::abort();
  return 0;
}
