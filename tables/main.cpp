#include <cstdio>

#include "cli.h"
#include "vxtab.h"

int main(int argc, char** argv) {
  // vxtab reads long options of its own and refuses those it does not know.
  const std::string usage_text = vxtab::help_text();
  const vx::ProgramUsage usage{.name = "vxtab", .text = usage_text, .own_long_options = true};
  if (auto status = vx::take_standard_options(argc, argv, usage)) return vx::exit_code(*status);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  const vx::ExitStatus status = vxtab::run_vxtab(args, out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return vx::exit_code(status);
}
