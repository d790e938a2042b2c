// The header walk and the echo decoder on arbitrary bytes: a day file of any
// content is walked as the readers walk it, and every ionogram's data decoded.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dayfile.h"
#include "file.h"

namespace {

std::string scratch_file() {
  static std::string path = [] {
    char tmpl[] = "/tmp/vxfuzz-dayfile-XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    return std::string(tmpl);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = scratch_file();
  {
    vx::File out = vx::File::create(path);
    if (!out.write_all(data, size) || !out.close()) std::abort();
  }
  vx::File f = vx::File::open_read(path);
  vx::Record fh_rec;
  if (vx::read_record(f, fh_rec) != vx::ReadResult::ok) return 0;
  const vx::fhead fh = vx::decode_fhead(fh_rec);
  std::uint64_t cells = 0;
  vx::walk_headers(f, fh.fnum, [&](int, std::int32_t, const vx::Record& r) {
    const vx::ihead h = vx::decode_ihead(r);
    if (h.isize <= 0 || h.isize > 1125) return true;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(h.isize) * vx::kRecordSize);
    const std::size_t blocks = vx::read_blocks(f, buf.data(), static_cast<std::size_t>(h.isize));
    buf.resize(blocks * vx::kRecordSize);
    vx::for_each_echo(buf, h.ilcol, h.iheight, [&](long, int, int) { ++cells; });
    return true;
  });
  // Each cell comes from one data byte.
  if (cells > static_cast<std::uint64_t>(size) * 7) std::abort();
  return 0;
}
