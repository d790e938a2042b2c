// varnox on a fuzzed day file and a fuzzed key script: the survey, the
// selection loop and its number prompts, the locator and its anchors, the
// loader, the display of the echoes, and the scaling: its cursor keys, the
// dialogues (offset, scan delay, gyrofrequency, qualifying letters), saving
// to VARNOX.DAT, and the keys that choose the next ionogram or day.
//
// The day file is JUN93.02; a second and third day file, when the input holds
// them, are JUN93.03 and JUN93.01, so that the steps to the next and previous
// day find files; a fourth piece is the help file varnox.hlp. Mode byte: bit 0
// gives the operator's additional echo offset as a second argument (the byte,
// signed, times 251: up to about +-32000), bit 1 starts the graphics in the
// EGA mode (640 x 350), bit 2 gives "?" as the first argument, so that the
// help file is shown and the day file's name is read from the key script.
//
// What must hold besides the sanitizers' checks: the program ends with its own
// status (0, or 3 when the key script runs out), changes no day file, and
// writes VARNOX.DAT as a DOS text file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/program.h"
#include "varnox.h"

namespace {

constexpr std::size_t kDays = 3;
constexpr int kDayOf[kDays] = {2, 3, 1};
constexpr const char* kHelp = "varnox.hlp";

// The results table the run wrote (in the scratch folder) is a DOS text file:
// every line ends in CR LF.
void expect_results_table_is_dos_text() {
  const std::string table = vxfuzz::read_bytes("VARNOX.DAT");
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == '\n' && (i == 0 || table[i - 1] != '\r')) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Only the artifacts go to the folder the fuzzer was started in; every run
  // works in its own scratch folder, whatever the start folder holds.
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vxfuzz::Scratch scratch("varnox");
  const vxfuzz::Input in = vxfuzz::split(data, size, kDays + 1);
  vxfuzz::lay_out_days(in, kDayOf);
  if (in.days.size() > kDays)
    vxfuzz::write_bytes(kHelp, in.days[kDays]);
  else
    vxfuzz::remove_file(kHelp);

  // With bit 2 the argument asks for the help file; the name is then typed.
  std::vector<std::string> args = {"varnox", (in.mode & 4) ? "?" : "JUN93.02"};
  if (in.mode & 1) args.push_back(std::to_string(static_cast<std::int8_t>(in.mode) * 251));
  if (in.mode & 2)
    setenv("VARNOX_ADAPTER", "ega", 1);
  else
    unsetenv("VARNOX_ADAPTER");

  vxfuzz::remove_file("VARNOX.DAT");
  std::string output;
  const int status = vx::run_scripted(varnox_main, args, in.keys, output);
  vxfuzz::show(status, output);
  if (status != 0 && status != vx::kEndOfInput) std::abort();
  vxfuzz::expect_days_unchanged(in, kDayOf);
  expect_results_table_is_dos_text();
  return 0;
}
