// vxmend: the repaired copy "n" + name, in the current directory.
//
// It holds the file header (corrected if it was bad), then every trusted and
// every found ionogram back to back, each its header and exactly isize data
// blocks, so headers found off the 16-byte grid land on it; at the end the
// header is written again with the true count.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "filenames.h"
#include "platform/console.h"
#include "vxmend.h"

namespace vxmend {

namespace {

constexpr std::size_t kFlushAt = 1 << 16;

void flush_pending(Vxmend& v) {
  RepairedFile& o = v.outfile;
  if (o.pending.empty()) return;
  if (!o.file.write_all(o.pending.data(), o.pending.size()))
    repaired_failed(v, "write", o.file.error());
  o.pending.clear();
}

// True when `a` and `b` name one and the same existing file.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void repaired_failed(Vxmend& v, const char* what, int err) {
  vx::print("\nCan't %s file %s: %s", what, v.newfile.c_str(), std::strerror(err));
  // What could not be written is dropped; the file is closed as it stands.
  v.outfile.pending.clear();
  v.outfile.open = false;
  v.outfile.file.close();
  finish(v, kFileFailed);
}

void create_repaired(Vxmend& v) {
  // The copy's name differs from the checked file's, but a link can still
  // make them one file; the checked file is never written.
  if (same_file(v.newfile, vx::resolve_name(v.datfile))) {
    vx::print("\nCan't create file %s: it is the file being checked", v.newfile.c_str());
    finish(v, kFileFailed);
  }
  v.outfile.file = vx::File::create(v.newfile);
  if (!v.outfile.file.is_open()) repaired_failed(v, "create", v.outfile.file.error());
  v.outfile.open = true;
  v.outfile.pending.reserve(kFlushAt + 64);
}

void write_repaired(Vxmend& v, const std::uint8_t* p, std::size_t n) {
  v.outfile.pending.insert(v.outfile.pending.end(), p, p + n);
  if (v.outfile.pending.size() >= kFlushAt) flush_pending(v);
}

bool copy_found(Vxmend& v, int window_bytes) {
  // The header and up to two data blocks are in the window. The candidate was
  // tested where the window held it, the header is what was read again from
  // its first byte; after an earlier header was found off the grid the two can
  // differ, and a size below 0 then copies the header alone.
  const int size = v.size;
  const int from_window = 16 * (1 + std::clamp(size, 0, 2));
  write_repaired(v, v.ib.data(), static_cast<std::size_t>(from_window));
  bool cut = window_bytes < from_window;
  // The third to the last data block come from the input. Blocks the input no
  // longer holds are written as zeros, so the copy keeps the length its header
  // gives.
  for (int b = 3; b <= size; ++b) {
    if (read_day(v, v.ip.data(), v.ip.size()) < v.ip.size()) cut = true;
    write_repaired(v, v.ip.data(), v.ip.size());
  }
  if (size >= 3) v.fp->in.seek(v.posn);
  if (cut) {
    vx::print("##EOF");
    return false;
  }
  return true;
}

void save_repaired(Vxmend& v) {
  flush_pending(v);
  RepairedFile& o = v.outfile;
  v.file_header.fnum = v.tnum;
  const vx::Record r = vx::encode(v.file_header);
  if (!o.file.seek(0) || !o.file.write_all(r.data(), r.size()))
    repaired_failed(v, "write", o.file.error());
  o.open = false;
  if (!o.file.close()) repaired_failed(v, "write", o.file.error());
  // Said only once the copy is whole on disk.
  vx::print("\n\t##Saved to File: %s.", v.newfile.c_str());
}

}  // namespace vxmend
