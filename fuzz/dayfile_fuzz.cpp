// The header walk and the echo decoder on arbitrary bytes: a day file of any
// content is walked as the readers walk it, and every ionogram's data decoded.
// Every record read also goes through each of the three record views and back:
// the writers (the station utility above all) rely on a decoded header being
// encoded to the very bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dayfile.h"
#include "file.h"
#include "fuzz_support.h"

namespace {

void same_bytes(const vx::Record& r) {
  if (vx::encode(vx::decode_fhead(r)) != r || vx::encode(vx::decode_ihead(r)) != r ||
      vx::encode(vx::decode_ionhead(r)) != r)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vxfuzz::absolute_artifacts(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vxfuzz::Scratch scratch("dayfile");
  const std::string path = "JUN93.01";
  vxfuzz::write_bytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
  vx::File f = vx::File::open_read(path);
  vx::Record fh_rec;
  if (vx::read_record(f, fh_rec) != vx::ReadResult::ok) return 0;
  same_bytes(fh_rec);
  const vx::fhead fh = vx::decode_fhead(fh_rec);
  vx::walk_headers(f, fh.fnum, [&](int, std::int32_t, const vx::Record& r) {
    same_bytes(r);
    const vx::ihead h = vx::decode_ihead(r);
    if (h.isize <= 0 || h.isize > 1125) return true;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(h.isize) * vx::kRecordSize);
    const std::size_t blocks = vx::read_blocks(f, buf.data(), static_cast<std::size_t>(h.isize));
    buf.resize(blocks * vx::kRecordSize);
    // Headers of a damaged file can share data (a negative size walks back),
    // so what holds is per ionogram: each cell comes from one of its data
    // bytes, lies in a column from ilcol on, at a height byte of the column.
    std::uint64_t cells = 0;
    vx::for_each_echo(buf, h.ilcol, h.iheight, [&](long col, int hb, int cell) {
      if (col < h.ilcol || hb < 0 || hb >= h.iheight || cell < 0 || cell >= vx::kCellsPerSlot)
        std::abort();
      ++cells;
    });
    if (cells > static_cast<std::uint64_t>(buf.size()) * vx::kCellsPerSlot) std::abort();
    return true;
  });
  return 0;
}
