/*
 * Answers the standard options first, and runs vxauto_main only when none ends the program.
 */
#include "cli.h"
#include "platform/program.h"
#include "vxauto.h"

int main(int argc, char** argv) {
  if (auto status = vx::take_standard_options(argc, argv, vxauto::kUsage))
    return vx::exit_code(*status);
  return vx::run_program(argc, argv, vxauto_main);
}
