// How a program of the suite ends, and how a failure travels to the place that
// reports it.
//
// Ending: a program's body returns its ExitStatus; the functions that do the work
// return their outcome (an enum of the program's own, or a FileError) to the body,
// which decides the status. Program code never ends the process from deep inside.
// The platform layer alone ends a program early, by throwing ProgramExit, when
// the keyboard input ends (status 3) or the window is closed (status 0).
//
// Reporting: a failure of the operating system is carried as a FileError (which
// file, what was being done, and errno) up to the one function of the program
// that prints its message; reason() gives the system's words for it.
#pragma once

#include <cstring>
#include <string>

namespace vx {

// The four statuses every program of the suite ends with.
enum class ExitStatus : int {
  // The work is done, or the operator ended it.
  success = 0,
  // The input cannot be worked on (a day file that cannot be opened, an empty
  // day file, a file that ends among the trusted ionograms, no graphics), or
  // the operator stopped at a warning.
  stopped = 1,
  // An argument was refused, or a file could not be read, created, written or
  // closed; the message names it.
  error = 2,
  // The keyboard input ended while the program waited for a key.
  end_of_input = 3,
};

constexpr int exit_code(ExitStatus status) {
  return static_cast<int>(status);
}

// What was being done to a file when the system refused.
enum class FileAction { open, create, read, write, close };

// The action as a message says it: "open", "create", "read", "write", "close".
inline const char* action_name(FileAction action) {
  switch (action) {
    case FileAction::open:
      return "open";
    case FileAction::create:
      return "create";
    case FileAction::read:
      return "read";
    case FileAction::write:
      return "write";
    case FileAction::close:
      return "close";
  }
  return "use";
}

struct FileError {
  FileAction action = FileAction::open;
  std::string name;
  int system_error = 0;  // errno at the failure

  // The system's words for the failure, e.g. "No such file or directory".
  const char* reason() const { return std::strerror(system_error); }
  // The one way a program says it: "cannot write out.csv: No space left on
  // device" (the program puts its name before it).
  std::string message() const {
    return std::string("cannot ") + action_name(action) + " " + name + ": " + reason();
  }
};

// Thrown by the platform layer (and by vx::exit) at the end of the input
// (status 3) or when the window is closed (status 0); caught by the program
// runner, so that every object of the program is destroyed and its files are
// closed on the way out.
struct ProgramExit {
  int status;
};

// Exit status when the keyboard input ends while a program waits for a key.
inline constexpr int kEndOfInput = exit_code(ExitStatus::end_of_input);

}  // namespace vx
