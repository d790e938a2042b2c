#include "cli.h"
#include "platform/program.h"
#include "vxtab.h"

int main(int argc, char** argv) {
  // vxtab reads long options of its own and refuses those it does not know.
  const std::string usage_text = vxtab::help_text();
  const vx::ProgramUsage usage{.name = "vxtab", .text = usage_text, .own_long_options = true};
  if (auto status = vx::take_standard_options(argc, argv, usage)) return vx::exit_code(*status);
  return vx::run_program(argc, argv, vxtab::vxtab_main);
}
