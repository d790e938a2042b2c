// autoscale_model DIR BASE DAYS [--busy] [--seed N] [--truth FILE]: a month of
// day files from the autoscaler's own ionosphere model, with its truth.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "autoscale_model.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: autoscale_model DIR BASE DAYS [--busy] [--seed N] [--truth FILE]\n");
    return 2;
  }
  bool busy = false;
  std::uint64_t seed = 42;
  std::string truth = std::string(argv[1]) + "/truth.csv";
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--busy")
      busy = true;
    else if (a == "--seed" && i + 1 < argc)
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--truth" && i + 1 < argc)
      truth = argv[++i];
  }
  if (auto error =
          vxmodel::write_month(argv[1], argv[2], std::atoi(argv[3]), 15, busy, seed, truth)) {
    std::fprintf(stderr, "autoscale_model: %s\n", error->message().c_str());
    return 2;
  }
  return 0;
}
