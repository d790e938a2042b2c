#include "cli.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "filenames.h"
#include "os.h"
#include "platform/console.h"

#ifndef VX_VERSION
#error "VX_VERSION is given by the build from the project's version"
#endif

namespace vx {

std::string_view suite_version() {
  return VX_VERSION;
}

namespace {

// The name of the running program, once main() has looked at its options.
std::string& program_name() {
  static std::string name;
  return name;
}

bool is_help(std::string_view arg, const ProgramUsage& usage) {
  return arg == "--help" || (arg == "-h" && !usage.own_short_help);
}

void write(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace

std::optional<ExitStatus> take_standard_options(int argc, const char* const* argv,
                                                const ProgramUsage& usage, std::FILE* out,
                                                std::FILE* err) {
  program_name() = std::string(usage.name);
  // Help and version win over everything else on the line, wherever they are.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (is_help(arg, usage)) {
      write(out, usage.text);
      return ExitStatus::success;
    }
    if (arg == "--version") {
      write(out, std::string(usage.name) + " (VARNOX) " + std::string(suite_version()) + "\n");
      return ExitStatus::success;
    }
  }
  if (usage.own_long_options) return std::nullopt;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (std::ranges::find(usage.own_options, arg) != usage.own_options.end()) continue;
    if (arg.starts_with("--")) {
      const std::string name(usage.name);
      write(err, name + ": unknown option '" + std::string(arg) + "'\n" + "Try '" + name +
                     " --help'; a file named so is reached as ./" + std::string(arg) + "\n");
      return ExitStatus::error;
    }
  }
  return std::nullopt;
}

void tell_on_stderr(std::string_view text) {
  // What the program printed so far comes first, where both go to one terminal.
  console().flush();
  std::string line = program_name().empty() ? "" : program_name() + ": ";
  line += text;
  line += '\n';
  write(stderr, line);
}

void tell_system_reason(std::string_view file, int system_error) {
  tell_on_stderr(std::string(file) + ": " + std::strerror(system_error));
}

void tell_damaged_ionogram(const std::string& day_file, int number) {
  const std::string which =
      number > 0 ? "ionogram " + std::to_string(number) : std::string("the ionogram asked for");
  tell_on_stderr(day_file + ": " + which +
                 " cannot be read whole; the day file is damaged. Try: vxmend " + day_file + " -1");
}

void tell_why_unreadable(const std::string& path) {
  const std::string real = resolve_name(path);
  int why = ENOENT;  // an empty name names no file
  if (!real.empty()) {
    // Without blocking: a pipe with no writer would wait for one.
    const int fd = os::ops().open(real.c_str(), O_RDONLY | O_NONBLOCK, 0);
    if (fd < 0) {
      why = errno;
    } else {
      struct stat st {};
      if (os::ops().fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        why = EISDIR;
      else if (os::ops().lseek(fd, 0, SEEK_END) < 0)
        why = errno;  // a pipe or a terminal: a day file must be positioned
      else
        why = EIO;
      os::ops().close(fd);
    }
  }
  tell_system_reason(path, why);
}

}  // namespace vx
