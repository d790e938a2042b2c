// What the fuzz targets share: their checks, a scratch directory of their own, day
// files written there from the fuzzer's bytes, and the split of one input into
// a key script and the day files.
//
// An input is cut at each occurrence of the separator "#VXDAY#": the first
// piece is the control piece (its first byte chooses among a target's modes,
// the rest is the key script in the pipe convention), each further piece is one
// day file. The separator is plain text so that seeds stay readable and the
// mutator can move pieces around.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file.h"

namespace vxfuzz {

// A check of a fuzz target: a failed one ends the run, which the fuzzer
// keeps as a crash.
inline void require(bool ok) {
  if (!ok) std::abort();
}

inline constexpr std::string_view kSeparator = "#VXDAY#";

// Keys beyond this are dropped, so that a run ends after a bounded number of
// prompts whatever the script holds.
inline constexpr std::size_t kMaxKeys = 96;

struct Input {
  std::uint8_t mode = 0;
  std::string keys;
  std::vector<std::string> days;
};

inline Input split(const std::uint8_t* data, std::size_t size, std::size_t max_days) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = all.find(kSeparator, from);
    if (at == std::string_view::npos) {
      pieces.push_back(all.substr(from));
      break;
    }
    pieces.push_back(all.substr(from, at - from));
    from = at + kSeparator.size();
  }
  Input in;
  const std::string_view control = pieces[0];
  if (!control.empty()) {
    in.mode = static_cast<std::uint8_t>(control[0]);
    in.keys = std::string(control.substr(1, kMaxKeys));
  }
  for (std::size_t k = 1; k < pieces.size() && in.days.size() < max_days; ++k)
    in.days.emplace_back(pieces[k]);
  return in;
}

[[noreturn]] inline void fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "fuzz harness: %s %s\n", what, name.c_str());
  std::abort();
}

// The directory the programs run in: a fresh one per process, so
// the files they write (repaired copies, reports) never land in the
// repository. The fuzzer itself reads its corpus and writes what it finds
// relative to the directory it was started in, so each input is run there and
// the start directory is entered again after it.
class Scratch {
 public:
  explicit Scratch(const char* target) {
    static const std::string dir = make(target);
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0) fail("cannot open", ".");
    home_ = home;
    if (::chdir(dir.c_str()) != 0) fail("cannot enter", dir);
  }
  ~Scratch() {
    if (::fchdir(home_) != 0) fail("cannot go back to", "the start directory");
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

 private:
  static std::string make(const char* target) {
    // In memory where the machine has it: the programs open, look up and
    // close many files per input.
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = std::string(base) + "/vxfuzz-" + target + "-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) fail("cannot make", tmpl);
    // A snapshot directory or sound log from the caller's environment would
    // write a file per key; the fuzzer wants none.
    unsetenv("VARNOX_SNAPSHOT");
    unsetenv("VARNOX_SOUNDLOG");
    unsetenv("VARNOX_ADAPTER");
    static std::string made;
    made = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return tmpl;
  }
  int home_ = -1;
};

// For LLVMFuzzerInitialize: a crash is found while the input runs in the
// scratch directory, so unless the command line says where, what the fuzzer
// writes about it goes to the start directory by an absolute prefix.
inline void absolute_artifacts(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) return;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) fail("cannot read", "the start directory");
  static std::string flag = std::string("-artifact_prefix=") + cwd + "/";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(flag.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
}

inline void write_bytes(const std::string& name, std::string_view bytes) {
  vx::File f = vx::File::create(name);
  if (!f.is_open()) fail("cannot create", name);
  if (!f.write_all(bytes.data(), bytes.size()) || !f.close()) fail("cannot write", name);
}

inline std::string read_bytes(const std::string& name) {
  vx::File f = vx::File::open_read(name);
  if (!f.is_open()) return {};
  std::string out;
  char buf[4096];
  for (std::size_t got; (got = f.read(buf, sizeof buf)) > 0;) out.append(buf, got);
  return out;
}

inline bool exists(const std::string& name) {
  return ::access(name.c_str(), F_OK) == 0;
}

inline void remove_file(const std::string& name) {
  if (::unlink(name.c_str()) != 0 && exists(name)) fail("cannot remove", name);
}

// With VXFUZZ_SHOW set, a program's captured output is shown on standard
// error: to see what an input does when it is run on its own.
inline void show(int status, const std::string& output) {
  static const bool wanted = std::getenv("VXFUZZ_SHOW") != nullptr;
  if (wanted) std::fprintf(stderr, "%s\n[status %d]\n", output.c_str(), status);
}

// The day files of June 1993 the targets use: JUN93.01, JUN93.02, ...
inline std::string day_name(int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "JUN93.%02d", day);
  return buf;
}

// Lays out the input's day pieces as the day files of `days`, in order; a
// day without a piece is removed, so that nothing is left over from the
// input before.
inline void lay_out_days(const Input& in, std::span<const int> days) {
  for (std::size_t d = 0; d < days.size(); ++d) {
    const std::string name = day_name(days[d]);
    if (d < in.days.size())
      write_bytes(name, in.days[d]);
    else
      remove_file(name);
  }
}

// The programs only read day files (vxsite aside): each laid out day must
// still hold the input's bytes.
inline void expect_days_unchanged(const Input& in, std::span<const int> days) {
  for (std::size_t d = 0; d < in.days.size() && d < days.size(); ++d)
    if (read_bytes(day_name(days[d])) != in.days[d]) std::abort();
}

}  // namespace vxfuzz
