/*
 * Starts the station-number tool: standard options are settled first, and otherwise vxsite_main
 * does the work under run_program.
 */
#include "cli.h"
#include "platform/program.h"
#include "vxsite.h"

// The SITE and OFFSET ranges repeat kSiteRange and kOffsetRange in vxsite.cpp; change them
// together.
constexpr vx::ProgramUsage kVxsiteUsage{
    .name = "vxsite",
    .text =
        "usage: vxsite [MONTH [SITE [OFFSET]]]\n"
        "Lists the station numbers and echo offsets of a month's day files, and\n"
        "rewrites them on request.\n"
        "  MONTH     a month such as JUN93 (asked for when not given)\n"
        "  SITE      a station number, 0 to 255\n"
        "  OFFSET    an echo offset: -31 to 31, 100 to 131, 200 to 231 or 300 to 331\n"
        "  -h, --help  this text;  --version  the suite's version\n"};

int main(int argc, char** argv) {
  // A status here ends the program before vxsite_main can clear the screen or open day files for
  // update.
  if (auto status = vx::take_standard_options(argc, argv, kVxsiteUsage))
    return vx::exit_code(*status);
  return vx::run_program(argc, argv, vxsite_main);
}
