/*
 * Generates a day of noisy ionograms in memory, measures it by walking its headers, and can put it
 * on disk. The result of make_busy_day goes to write_busy_day, which stores its bytes through
 * write_day in a new directory. Refused generator arguments or a missing directory throw, while a
 * failed file write ends the process.
 */
#include "busy_day.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "dayfile.h"
#include "file.h"
#include "synth.h"
#include "text.h"

namespace vxbench {

BusyDay make_busy_day(int interval_minutes, int day) {
  const std::string interval = std::to_string(interval_minutes);
  const std::string name = vx::format("JUN93.%02d", day);
  std::vector<std::string> args = {"vxsynth", "--noisy", "--interval", interval, name};
  std::vector<char*> argv;
  // These pointers refer into args, which must stay unchanged while argv is used.
  for (auto& a : args) argv.push_back(a.data());
  vx::synth::Vxsynth v;
  if (const auto refusal = vx::synth::parse_args(static_cast<int>(argv.size()), argv.data(), v))
    throw std::runtime_error(refusal->reason);

  BusyDay out;
  out.bytes = vx::synth::make_day(v, day).bytes;
  vx::Record r;
  std::copy_n(out.bytes.begin(), r.size(), r.begin());
  out.ionograms = vx::decode_fhead(r).fnum;
  std::size_t off = vx::kFirstHeader;
  for (int k = 0; k < out.ionograms && off + 16 <= out.bytes.size(); ++k) {
    std::copy_n(out.bytes.begin() + static_cast<std::ptrdiff_t>(off), r.size(), r.begin());
    const int isize = vx::decode_ihead(r).isize;
    // isize counts 16-byte blocks: 20 means 320 bytes.
    out.echo_bytes += static_cast<std::size_t>(isize) * 16;
    off = static_cast<std::size_t>(
        vx::next_header_offset(static_cast<std::int32_t>(off), static_cast<std::int16_t>(isize)));
  }
  return out;
}

void write_day(const std::string& dir, const std::string& name,
               const std::vector<std::uint8_t>& bytes) {
  const std::string path = dir + "/" + name;
  vx::File f = vx::File::create(path);
  if (!f.write_all(bytes.data(), bytes.size()) || !f.close()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

std::string write_busy_day(const BusyDay& day) {
  char tmpl[] = "/tmp/vxbench-XXXXXX";
  // mkdtemp rewrites the X's in place, hence a writable array; removing the directory is left to
  // the caller.
  if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("no temporary directory");
  write_day(tmpl, "JUN93.05", day.bytes);
  return tmpl;
}

}  // namespace vxbench
