#include "cli.h"

#include <string>

#ifndef VX_VERSION
#error "VX_VERSION is given by the build from the project's version"
#endif

namespace vx {

std::string_view suite_version() {
  return VX_VERSION;
}

namespace {

bool is_help(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

void write(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace

std::optional<ExitStatus> take_standard_options(int argc, const char* const* argv,
                                                const ProgramUsage& usage, std::FILE* out,
                                                std::FILE* err) {
  // Help and version win over everything else on the line, wherever they are.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (is_help(arg)) {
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
    if (arg.starts_with("--")) {
      const std::string name(usage.name);
      write(err, name + ": unknown option '" + std::string(arg) + "'\n" + "Try '" + name +
                     " --help'; a file named so is reached as ./" + std::string(arg) + "\n");
      return ExitStatus::error;
    }
  }
  return std::nullopt;
}

}  // namespace vx
