// vxtab: a station month in, the products a data centre takes out.
//
//   vxtab MONTH [--results FILE]... [--auto FILE]... [--out DIR] [--station FILE]
//         [--station-number N] [--name T] [--code T] [--latitude D] [--longitude D]
//         [--meridian D] [--sounder T] [--no-plots] [-v]
#pragma once

#include <string>
#include <vector>

#include "exit_status.h"

namespace vxtab {

// The program body: `args` without the program's name; what it prints goes to
// `out` and `err`. Exit status 0 done, 1 nothing to read, 2 an argument refused
// or a file that could not be read or written.
vx::ExitStatus run_vxtab(const std::vector<std::string>& args, std::string& out, std::string& err);

std::string help_text();

// The program's body for the program runner: run_vxtab on the arguments, its
// output printed.
int vxtab_main(int argc, char** argv);

}  // namespace vxtab
