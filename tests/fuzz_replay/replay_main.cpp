// The saved inputs of a fuzz target, replayed without libFuzzer: a main that
// hands each file named on the command line to the target's
// LLVMFuzzerTestOneInput, so that the target's own checks (an abort where a
// property does not hold) run on every seed and regression input as an
// ordinary test.
//
//   replay_<target> FILE...      status 0 when every input ran through
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "file.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  const std::vector<std::string> inputs(argv + 1, argv + argc);
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: replay FILE...\n");
    return 2;
  }
  // The target's own set-up, as libFuzzer would call it.
  LLVMFuzzerInitialize(&argc, &argv);
  for (const std::string& path : inputs) {
    vx::File f = vx::File::open_read(path);
    if (!f.is_open()) {
      std::fprintf(stderr, "replay: cannot open %s\n", path.c_str());
      return 2;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[1 << 16];
    for (std::size_t got; (got = f.read(buf, sizeof buf)) > 0;)
      bytes.insert(bytes.end(), buf, buf + got);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    std::printf("replay: %s ran through (%zu bytes)\n", path.c_str(), bytes.size());
  }
  return 0;
}
