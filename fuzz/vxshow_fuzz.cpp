// vxshow on fuzzed day files: the header walk in listing mode (with its pauses
// and the "Next Day ?" question answered from the key script), in checking mode
// (reached by Esc at a pause), and the month walk over a few fuzzed days.
//
// Mode byte: bit 0 clear runs "vxshow JUN93.01" with the key script, bit 0 set
// runs "vxshow JUN93" (the whole month, no questions); bit 1 gives no argument,
// so that the name (a day, a month, or anything else) is typed in the key
// script. Up to three day files, JUN93.01 to JUN93.03; the days missing from a
// month are reported as such. vxshow only reads, so a typed name can do no
// harm.
//
// What must hold besides the sanitizers' checks: the program ends with its own
// status (0, or 3 when the key script runs out), and no day file is changed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/program.h"
#include "vxshow.h"

namespace {
constexpr std::size_t kDays = 3;
constexpr int kDayOf[kDays] = {1, 2, 3};  // JUN93.01 to .03
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vxfuzz::Scratch scratch("vxshow");
  const vxfuzz::Input in = vxfuzz::split(data, size, kDays);
  vxfuzz::lay_out_days(in, kDayOf);

  const bool month = (in.mode & 1) != 0;
  const bool typed = (in.mode & 2) != 0;
  std::vector<std::string> args = {"vxshow"};
  if (!typed) args.emplace_back(month ? "JUN93" : "JUN93.01");
  std::string output;
  const int status = vx::run_scripted(vxshow_main, args, in.keys, output);
  vxfuzz::show(status, output);
  if (status != 0 && status != vx::kEndOfInput) std::abort();
  if (month && !typed && status != 0) std::abort();  // month mode asks nothing
  vxfuzz::expect_days_unchanged(in, kDayOf);
  return 0;
}
