// vxsite on fuzzed day files: the month walk reading each file header, and the
// rewrite of the site number and the offset code in place.
//
// Mode byte (mod 4) chooses the command line:
//   0 JUN93          list only
//   1 JUN93 6        site number 6 into every file
//   2 JUN93 0 12     offset 12 into every file
//   3 JUN93 7 105    both
// The key script answers "Another Month to process ?" and whatever follows.
// Up to three day files, JUN93.01 to JUN93.03.
//
// What must hold: the status is one of the program's own, and of every day
// file only bytes 6 and 7 may change, each to the value asked for.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dayfile.h"
#include "fuzz_support.h"
#include "platform/program.h"
#include "stations.h"
#include "vxsite.h"

namespace {

constexpr std::size_t kDays = 3;
constexpr int kDayOf[kDays] = {1, 2, 3};  // JUN93.01 to .03

struct Command {
  std::vector<std::string> args;
  int site;    // byte 6 written, or -1
  int offset;  // byte 7 written, or -1
};

Command command(std::uint8_t mode) {
  switch (mode % 4) {
    case 0:
      return {{"vxsite", "JUN93"}, -1, -1};
    case 1:
      return {{"vxsite", "JUN93", "6"}, 6, -1};
    case 2:
      return {{"vxsite", "JUN93", "0", "12"}, -1, vx::site_offset_code(12)};
    default:
      return {{"vxsite", "JUN93", "7", "105"}, 7, vx::site_offset_code(105)};
  }
}

// A byte the run may leave as it was or set to what was asked for; the key
// script can start a second month with a site number of its own, which is
// then allowed too.
bool allowed(std::uint8_t now, std::uint8_t was, int asked, bool other_month) {
  return now == was || (asked >= 0 && now == asked) || other_month;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vxfuzz::Scratch scratch("vxsite");
  const vxfuzz::Input in = vxfuzz::split(data, size, kDays);
  vxfuzz::lay_out_days(in, kDayOf);

  const Command c = command(in.mode);
  std::string output;
  const int status = vx::run_scripted(vxsite_main, c.args, in.keys, output);
  // A second month asked for at the closing question may set any site
  // number in byte 6 (its offset stays the command line's).
  const bool other_month = output.find("Enter new site number") != std::string::npos;

  // 0 done, 1 an empty day file, 3 the key script ran out; 2 only where a
  // change was asked for (on the command line, or for a second month) and a
  // day file's header could not be read (a day shorter than its header), so
  // that file kept its old values.
  vxfuzz::show(status, output);
  const bool change_asked = c.site > 0 || c.offset >= 0 || other_month;
  const bool header_unread = output.find("#### Error in file info.") != std::string::npos;
  if (status == 2 && !(change_asked && header_unread)) std::abort();
  if (status != 0 && status != 1 && status != 2 && status != vx::kEndOfInput) std::abort();
  for (std::size_t d = 0; d < in.days.size(); ++d) {
    const std::string now = vxfuzz::read_bytes(vxfuzz::day_name(static_cast<int>(d) + 1));
    const std::string& was = in.days[d];
    if (now.size() != was.size()) std::abort();
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] == was[i]) continue;
      const auto n = static_cast<std::uint8_t>(now[i]);
      const auto w = static_cast<std::uint8_t>(was[i]);
      if (i == 6 && allowed(n, w, c.site, other_month)) continue;
      if (i == 7 && allowed(n, w, c.offset, false)) continue;
      std::abort();
    }
  }
  return 0;
}
