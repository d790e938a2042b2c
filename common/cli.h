// The options every program of the suite understands, whatever its own
// arguments are: --help and -h print the usage, --version the suite's version,
// and any other argument beginning with "--" is refused. A day file whose name
// really begins with "--" is reached as ./--name.
//
// main() calls take_standard_options before the program's body; when it
// returns a status the program ends with it, untouched by the rest.
#pragma once

#include <cstdio>
#include <optional>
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
};

// Looks through the arguments for the standard options. Returns the status to
// end with when one of them was given (usage or version printed on `out`, an
// unknown option named on `err`), and nothing when the program should run.
std::optional<ExitStatus> take_standard_options(int argc, const char* const* argv,
                                                const ProgramUsage& usage, std::FILE* out = stdout,
                                                std::FILE* err = stderr);

}  // namespace vx
