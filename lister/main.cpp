/*
 * Lets the standard options end the run first, then hands the work to vxshow_main through
 * run_program.
 */
#include "cli.h"
#include "platform/program.h"
#include "vxshow.h"

constexpr vx::ProgramUsage kVxshowUsage{
    .name = "vxshow",
    .text =
        "usage: vxshow DAY-FILE\n"
        "       vxshow MONTH\n"
        "Lists the ionogram headers of a day file, or checks that they follow one\n"
        "another in each day of a month.\n"
        "  DAY-FILE  a day file such as JUN93.05\n"
        "  MONTH     a month such as JUN93\n"
        "  -h, --help  this text;  --version  the suite's version\n"};

int main(int argc, char** argv) {
  // A status ends the program here, before vxshow_main prints its banner or asks for a file name.
  if (auto status = vx::take_standard_options(argc, argv, kVxshowUsage))
    return vx::exit_code(*status);
  return vx::run_program(argc, argv, vxshow_main);
}
