#include <cstdio>

#include "vxtab.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  const vx::ExitStatus status = vxtab::run_vxtab(args, out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return vx::exit_code(status);
}
