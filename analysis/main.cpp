#include <array>
#include <string_view>

#include "cli.h"
#include "platform/program.h"
#include "varnox.h"

constexpr std::array<std::string_view, 1> kVarnoxOptions = {"--auto"};

constexpr vx::ProgramUsage kVarnoxUsage{
    .name = "varnox",
    .text =
        "usage: varnox [--auto] [DAY-FILE [OFFSET]]\n"
        "       varnox h | ?\n"
        "Lists a day file's ionograms, shows one as a frequency-height picture and\n"
        "scales it with cursors; each scaled row is appended to VARNOX.DAT.\n"
        "  DAY-FILE  a day file such as JUN93.05 (asked for when not given)\n"
        "  OFFSET    an echo offset added to the file's own (each 100 is one frequency\n"
        "            column; the rest are height units, 8 to a height byte)\n"
        "  h, ?      show the help file varnox.hlp, then ask for a name\n"
        "  --auto    every ionogram comes with the autoscaler's proposed cursors and\n"
        "            letters, and the save flag set: the key that leaves it saves\n"
        "            them (Esc, Shift or F10 does not); F9 proposes again; F8\n"
        "            shows the fitted ordinary and predicted extraordinary traces\n"
        "  -h, --help  this text;  --version  the suite's version\n",
    .own_options = kVarnoxOptions};

int main(int argc, char** argv) {
  if (auto status = vx::take_standard_options(argc, argv, kVarnoxUsage))
    return vx::exit_code(*status);
  return vx::run_program(argc, argv, varnox_main, {.graphics = true});
}
