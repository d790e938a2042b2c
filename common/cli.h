// The options every program of the suite understands, whatever its own
// arguments are: --help and -h print the usage (-h not for a program that
// reads it as an argument of its own, as varnox does), --version the suite's
// version, and any other argument beginning with "--" is refused. A day file whose name
// really begins with "--" is reached as ./--name.
//
// main() calls take_standard_options before the program's body; when it
// returns a status the program ends with it, untouched by the rest.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "exit_status.h"

namespace vx {

// The suite's version, as CMake's project() gives it (e.g. "1.0.0").
std::string_view suite_version();

struct ProgramUsage {
  // The program's name as typed, e.g. "vxshow".
  std::string_view name;
  // What --help prints: the synopsis and a line per argument form, each line
  // ending in a newline.
  std::string_view text;
  // The program reads long options of its own (vxsynth's --dir, --truth, ...):
  // an unknown "--" argument is left to it.
  bool own_long_options = false;
  // The few long options of the program's own ("--auto" for varnox), for a
  // program that refuses every other: they are left to it.
  std::span<const std::string_view> own_options = {};
  // -h is one of the program's own arguments, not a way to ask for the usage
  // (varnox: a short argument with an h shows the help file, then asks for a
  // day file's name); --help still prints the usage.
  bool own_short_help = false;
};

// Looks through the arguments for the standard options. Returns the status to
// end with when one of them was given (usage or version printed on `out`, an
// unknown option named on `err`), and nothing when the program should run.
std::optional<ExitStatus> take_standard_options(int argc, const char* const* argv,
                                                const ProgramUsage& usage, std::FILE* out = stdout,
                                                std::FILE* err = stderr);

// One line on standard error after what the console has shown, begun with the
// program's name as take_standard_options saw it: "varnox: TEXT".
void tell_on_stderr(std::string_view text);

// The system's reason why a file could not be opened or read, on standard
// error: "vxshow: JUN93.32: No such file or directory". The console's own
// message about the file is left as it is.
void tell_system_reason(std::string_view file, int system_error);

// The same for a file the program could not open or read, the reason found by
// trying it again ("Is a directory" for a directory).
void tell_why_unreadable(const std::string& path);

// A day file that stops at a damaged ionogram, on standard error with the
// repair that mends it: "varnox: JUN93.05: ionogram 7 cannot be read whole;
// the day file is damaged. Try: vxmend JUN93.05 -1". A number of 0 or less
// stands for the ionogram asked for, when its number is not known.
void tell_damaged_ionogram(const std::string& day_file, int number);

}  // namespace vx
