// vxsynth [options] NAME: the program, writing the day files and the truth.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file.h"
#include "exit_status.h"
#include "file.h"
#include "synth.h"
#include "text.h"

namespace vx::synth {

namespace {

// An empty directory leaves the name relative to the current one. A slash is added only where it
// is missing, so "out" and "out/" give the same path.
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Hands back the error status, so that a caller can report and leave in one statement.
ExitStatus fail(const std::string& message) {
  std::fprintf(stderr, "vxsynth: %s\n", message.c_str());
  std::fflush(stderr);
  return ExitStatus::error;
}

ExitStatus fail(const FileError& error) {
  return fail(error.message());
}

// Makes the run's directory, or says why it is not there.
std::optional<std::string> make_directory(const std::string& dir) {
  const int reason = make_directories(dir);
  if (reason == 0) return std::nullopt;
  return "cannot make the directory " + dir + ": " + std::strerror(reason);
}

// Every day file of the run, written with its damage; the truth rows gathered.
ExitStatus write_days(const Vxsynth& run, std::string& truth) {
  // Day 0 stands for no single day. The run then starts at day 1 and covers `days` days, or the
  // whole month when that is 0 too: 1 to 30 for a June.
  const int first = run.day != 0 ? run.day : 1;
  const int last =
      run.day != 0 ? run.day : (run.days > 0 ? run.days : days_in_month(run.month, run.year));
  for (int day = first; day <= last; ++day) {
    DayFile day_file = make_day(run, day);
    // Damages apply in their listed order, each to the bytes the one before it left, so an offset
    // counts in the already damaged file. A refusal stops the run before this day is written, but
    // the files of earlier days stay.
    for (const Damage& damage : run.damage)
      if (auto refusal = apply_damage(day_file.bytes, damage)) return fail(refusal->reason);
    const std::string_view bytes(reinterpret_cast<const char*>(day_file.bytes.data()),
                                 day_file.bytes.size());
    if (auto error = write_file_atomically(join(run.dir, day_file.name), bytes))
      return fail(*error);
    // The rows were made along with the undamaged sweeps, so they tell what was drawn, whatever
    // the damage did to the file.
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
  // Written last, so a run that fails on a day file leaves no new truth file.
  if (!run.truth_file.empty())
    if (auto error = write_file_atomically(run.truth_file, truth)) return fail(*error);
  return ExitStatus::success;
}

}  // namespace

}  // namespace vx::synth

int vxsynth_main(int argc, char** argv) {
  return vx::exit_code(vx::synth::vxsynth(argc, argv));
}
