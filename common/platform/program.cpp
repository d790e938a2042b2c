/*
 * Runs a program's body between setting up a console and tearing it down. run_program picks a
 * backend from the environment and standard input, while run_scripted swaps in a console fed from
 * a string and puts the previous one back. Both go through run_body, which turns the exception
 * thrown by exit into a status and flushes the console while it is still installed.
 */
#include "platform/program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#ifdef VX_HAVE_SDL
#include "platform/window_sdl.h"
#endif

namespace vx {

// Throwing instead of ending the process unwinds the body's stack, so its destructors run before
// run_body takes the status.
void exit(int status) {
  throw ProgramExit{status};
}

namespace {

std::unique_ptr<Backend> make_terminal() {
  auto t = std::make_unique<TerminalBackend>(0);
  if (!t->ok()) return nullptr;
  return t;
}

std::unique_ptr<Backend> make_window() {
#ifdef VX_HAVE_SDL
  return make_window_backend();
#else
  return nullptr;
#endif
}

bool display_available() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

void note(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

}  // namespace

std::unique_ptr<Backend> choose_backend(const RunOptions& options) {
  const char* want = std::getenv("VARNOX_DISPLAY");
  const std::string choice = want != nullptr ? want : "";
  const bool tty = isatty(0) != 0;

  if (choice == "headless") return std::make_unique<HeadlessBackend>(0);
  if (choice == "window") {
    if (auto w = make_window()) return w;
    note("VARNOX_DISPLAY=window: no window can be opened here (backends of this build: " VX_BACKENDS
         ").");
  } else if (choice == "terminal") {
    if (auto t = make_terminal()) return t;
    note("VARNOX_DISPLAY=terminal: standard input is not a terminal.");
  } else if (!choice.empty()) {
    note("VARNOX_DISPLAY must be headless, terminal or window.");
  }

  // A named backend that could not be opened falls through to the automatic choice, as does an
  // unknown name. A window is not tried after a failed request for a terminal.
  if (!tty) return std::make_unique<HeadlessBackend>(0);
  if (options.graphics && display_available() && choice != "terminal") {
    if (auto w = make_window()) return w;
  }
  if (auto t = make_terminal()) return t;
  return std::make_unique<HeadlessBackend>(0);
}

namespace {

int run_body(const ProgramBody& body, int argc, char** argv) {
  int status = 0;
  try {
    status = body(argc, argv);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  console().flush();
  return status;
}

}  // namespace

int run_program(int argc, char** argv, const ProgramBody& body, const RunOptions& options) {
  install_console(std::make_unique<Console>(choose_backend(options)));
  const int status = run_body(body, argc, argv);
  // At a terminal the shell's prompt then starts on a line of its own.
  const bool end_line = isatty(1) != 0 && console().screen().col != 0;
  // Destroying the console gives the terminal back and closes the window.
  install_console(nullptr);
  // The column had to be read before the console was destroyed; the newline goes out afterwards,
  // to a terminal already given back.
  if (end_line) os::ops().write(1, "\n", 1);
  return status;
}

int run_scripted(const ProgramBody& body, const std::vector<std::string>& args,
                 const std::string& keys, std::string& output) {
  auto saved = release_console();
  auto c = std::make_unique<Console>(std::make_unique<HeadlessBackend>(keys));
  c->capture_output(&output);
  install_console(std::move(c));

  // The body gets writable char pointers, so it works on copies. The vector must not change size
  // once argv points into its strings.
  std::vector<std::string> storage = args;
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = run_body(body, static_cast<int>(storage.size()), argv.data());

  install_console(std::move(saved));
  return status;
}

}  // namespace vx
