#include "cli.h"
#include "platform/program.h"
#include "synth.h"

int main(int argc, char** argv) {
  // vxsynth reads long options of its own and refuses those it does not know.
  const vx::ProgramUsage usage{
      .name = "vxsynth", .text = vx::synth::usage(), .own_long_options = true};
  if (auto status = vx::take_standard_options(argc, argv, usage)) return vx::exit_code(*status);
  return vx::run_program(argc, argv, vxsynth_main);
}
