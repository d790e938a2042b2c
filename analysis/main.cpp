/*
 * Builds the usage text, lets the standard options be answered first, and otherwise hands the
 * command line to varnox_main through run_program. Whichever path is taken supplies the exit
 * status of the process.
 */
#include <array>
#include <string>
#include <string_view>

#include "cli.h"
#include "data_dir.h"
#include "platform/program.h"
#include "varnox.h"

namespace {

// The option this program adds to the standard ones; it is handed over with the usage so that the
// option check knows it. The usage text describes it separately, so a new option needs an entry in
// both places.
constexpr std::array<std::string_view, 1> kVarnoxOptions = {"--auto"};

// The usage, with the place the help file is read from on this machine.
std::string varnox_usage() {
  // Looked up on every start, even when the usage is not printed, because the path found becomes
  // part of the text.
  const std::string help_file = vx::find_data_file("varnox.hlp");
  return "usage: varnox [--auto] [DAY-FILE [OFFSET]]\n"
         "       varnox h | -h | ?\n"
         "Lists a day file's ionograms, shows one as a frequency-height picture and\n"
         "scales it with cursors; each scaled row is appended to VARNOX.DAT.\n"
         "  DAY-FILE  a day file such as JUN93.05 (asked for when not given)\n"
         "  OFFSET    an echo offset added to the file's own (each 100 is one frequency\n"
         "            column; the rest are height units, 8 to a height byte)\n"
         "  h, -h, ?  show the help file, then ask for a name; the help file is\n"
         "            varnox.hlp in the current directory, else the installed one\n"
         "            (here: " +
         help_file +
         ")\n"
         "  --auto    every ionogram comes with the autoscaler's proposed cursors and\n"
         "            letters, and the save flag set: the key that leaves it saves\n"
         "            them (Esc, Shift or F10 does not); F9 proposes again; F8\n"
         "            shows the fitted ordinary and predicted extraordinary traces\n"
         "  --help    this text;  --version  the suite's version\n"
         "In the window the mouse helps the keys: a click on the plot moves the current\n"
         "cursor to the point clicked, a click on a cursor's letter above the plot makes\n"
         "that cursor current, and the wheel moves the current cursor.\n"
         "A save that VARNOX.DAT does not take (a full disk, no permission) stays on the\n"
         "status line as NOT SAVED until one is taken; at the end each kind of failure\n"
         "is told on standard error with the rows not written, and the status is 2.\n"
         "Exit status: 0 done, 1 no graphics, 2 rows not written or an unknown option,\n"
         "3 the keyboard input ended.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Kept in a named local so that the text outlives the calls below, even where the usage only
  // refers to it.
  const std::string usage_text = varnox_usage();
  // The short help is marked as the program's own because -h shows the help file here, while
  // --help gives this text.
  const vx::ProgramUsage usage{
      .name = "varnox", .text = usage_text, .own_options = kVarnoxOptions, .own_short_help = true};
  // A status that is present ends the run here, success included; only an empty one lets the
  // program go on to varnox_main.
  if (auto status = vx::take_standard_options(argc, argv, usage)) return vx::exit_code(*status);
  return vx::run_program(argc, argv, varnox_main, {.graphics = true});
}
