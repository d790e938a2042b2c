// How a program of the suite runs: the backend is chosen, the console set up,
// the program's body called, and whatever way it ends (its own exit, the end of
// the input, a closed window) its files are closed, its output flushed and the
// terminal given back as it was.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exit_status.h"
#include "platform/backend.h"

namespace vx {

// Ends the program with this status.
[[noreturn]] void exit(int status);

// A program's body: any callable, so that a test can hand one its state directly.
using ProgramBody = std::function<int(int argc, char** argv)>;

struct RunOptions {
  // The program shows pictures: it may open a window when a display is there.
  bool graphics = false;
};

// Chooses the backend: VARNOX_DISPLAY=headless|terminal|window, or else the
// headless one when standard input is not a terminal, the window for a
// graphics program when a display is available, and the terminal otherwise.
std::unique_ptr<Backend> choose_backend(const RunOptions& options);

// Runs a program's body on a chosen backend and returns its exit status.
int run_program(int argc, char** argv, const ProgramBody& body, const RunOptions& options = {});

// Runs a program's body in this process with keys from `keys` (pipe
// convention) and its output captured in `output`; for tests.
int run_scripted(const ProgramBody& body, const std::vector<std::string>& args,
                 const std::string& keys, std::string& output);

}  // namespace vx
