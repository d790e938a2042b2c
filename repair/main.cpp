/*
 * Settles the standard options first, then runs vxmend_main through run_program, whose result is
 * the exit code.
 */
#include "cli.h"
#include "platform/program.h"
#include "vxmend.h"

// A COUNT of 0 still trusts one ionogram, because sequential() reads max(count, 1) of them before
// the search; prompt() then waits for a key only while the count is not 0.
constexpr vx::ProgramUsage kVxmendUsage{
    .name = "vxmend",
    .text =
        "usage: vxmend DAY-FILE [COUNT]\n"
        "       vxmend MONTH\n"
        "Checks a day file against its name and searches it for ionogram headers.\n"
        "  DAY-FILE  a day file such as JUN93.05\n"
        "  COUNT     trust this many ionograms (default 20), then search; a count\n"
        "            other than 0 stops every 10 headers, 0 never stops; a negative\n"
        "            count writes the repaired copy nJUN93.05 in the current directory\n"
        "  MONTH     a month such as JUN93: every day, a line each in ScanFix.txt\n"
        "  -h, --help  this text;  --version  the suite's version\n"};

int main(int argc, char** argv) {
  if (auto status = vx::take_standard_options(argc, argv, kVxmendUsage))
    return vx::exit_code(*status);
  return vx::run_program(argc, argv, vxmend_main);
}
