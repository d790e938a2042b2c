// Runs a built program as a child process: key script on standard input,
// standard output and error captured, in a chosen directory and environment.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "os.h"

namespace vxtest {

struct RunResult {
  int status = -1;      // exit status, or 128 + signal number
  std::string out;      // standard output
  std::string err;      // standard error
  bool killed = false;  // stopped by the safety limit (a hang)
};

struct RunSpec {
  std::string program;  // name in build/bin, or a path
  std::vector<std::string> args;
  std::string input;                                     // bytes on standard input, then its end
  std::string cwd;                                       // working directory (empty: this one)
  std::vector<std::pair<std::string, std::string>> env;  // added or replaced
  bool faketime = false;                                 // run under faketime with `faketime_at`
  std::string faketime_at = "1996-03-07 10:00:00";
  int limit_seconds = 60;  // a run longer than this is killed
};

RunResult run(const RunSpec& job);

// The run of a built program in `dir` with these arguments (the program's name
// first, as argv has it, is not among them) and keyboard bytes, stopped after
// `limit_seconds` (as long as any run when not given).
RunSpec program_run(const std::string& program, const std::string& dir,
                    std::vector<std::string> args, std::string input = "",
                    int limit_seconds = RunSpec{}.limit_seconds);

// A program's main (vxauto_main...) called in this process while `ops` stand
// in for the system's calls (os.h), with `program` and `args` as its argv,
// its standard output and error captured: for a test that makes one system
// call fail.
RunResult run_main(int (*main)(int, char**), const std::string& program, const vx::os::Ops& ops,
                   std::vector<std::string> args);

// Starts a built program in `dir` with these arguments, its output and errors
// to /dev/null, without waiting for it: for a test that stops it (SIGKILL)
// at a moment of its choosing and waits for it itself. With `own_group` it
// leads a process group of its own, so that the group stops it with every
// process it forked. -1 when it cannot be started.
pid_t start_program(const std::string& program, const std::string& dir,
                    const std::vector<std::string>& args, bool own_group = false);

// Path of a program of build/bin.
std::string bin(const std::string& program);

// True when the faketime command is installed.
bool have_faketime();

// The whole standard output of a shell command line (tmux, xdotool, xwd...),
// and its exit status (as pclose gives it) in *status when asked for.
std::string shell_output(const std::string& command, int* status = nullptr);

// The same with its trailing newlines and blanks left off: a one-line answer.
std::string shell_answer(const std::string& command, int* status = nullptr);

}  // namespace vxtest
