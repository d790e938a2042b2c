// vxsynth [options] NAME: the program, writing the day files and the truth.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"
#include "file.h"
#include "synth.h"
#include "text.h"

namespace vx::synth {

namespace {

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Writes the whole file, or says what failed.
std::optional<FileError> write_whole(const std::string& path, const void* data, std::size_t size) {
  File file = File::create(path);
  if (!file.is_open()) return FileError{FileAction::create, path, file.error()};
  if (!file.write_all(data, size)) return FileError{FileAction::write, path, file.error()};
  if (!file.close()) return FileError{FileAction::write, path, file.error()};
  return std::nullopt;
}

ExitStatus fail(const std::string& message) {
  std::fprintf(stderr, "vxsynth: %s\n", message.c_str());
  std::fflush(stderr);
  return ExitStatus::error;
}

ExitStatus fail(const FileError& error) {
  const char* doing = error.action == FileAction::create ? "create" : "write";
  return fail(std::string("cannot ") + doing + " " + error.name + ": " + error.reason());
}

// Makes the run's directory, or says why it is not there.
std::optional<std::string> make_directory(const std::string& dir) {
  const int reason = make_directories(dir);
  if (reason == 0) return std::nullopt;
  return "cannot make the directory " + dir + ": " + std::strerror(reason);
}

// Every day file of the run, written with its damage; the truth rows gathered.
ExitStatus write_days(const Vxsynth& run, std::string& truth) {
  const int first = run.day != 0 ? run.day : 1;
  const int last =
      run.day != 0 ? run.day : (run.days > 0 ? run.days : days_in_month(run.month, run.year));
  for (int day = first; day <= last; ++day) {
    DayFile day_file = make_day(run, day);
    for (const Damage& damage : run.damage)
      if (auto refusal = apply_damage(day_file.bytes, damage)) return fail(refusal->reason);
    if (auto error =
            write_whole(join(run.dir, day_file.name), day_file.bytes.data(), day_file.bytes.size()))
      return fail(*error);
    for (const TruthRow& row : day_file.truth) truth += truth_lines(row);
  }
  return ExitStatus::success;
}

ExitStatus vxsynth(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage(), stdout);
    return ExitStatus::success;
  }
  Vxsynth run;
  if (auto refusal = parse_args(argc, argv, run)) {
    fail(refusal->reason);
    std::fputs(usage(), stderr);
    return ExitStatus::error;
  }
  if (auto why = make_directory(run.dir)) return fail(*why);
  std::string truth = kTruthHeader;
  if (const ExitStatus status = write_days(run, truth); status != ExitStatus::success)
    return status;
  if (!run.truth_file.empty())
    if (auto error = write_whole(run.truth_file, truth.data(), truth.size())) return fail(*error);
  return ExitStatus::success;
}

}  // namespace

}  // namespace vx::synth

int vxsynth_main(int argc, char** argv) {
  return vx::exit_code(vx::synth::vxsynth(argc, argv));
}
