// vxmend: the repaired copy "n" + name, in the current directory.
//
// It holds the file header (corrected if it was bad), then every trusted and
// every found ionogram back to back, each its header and exactly isize data
// blocks, so headers found off the 16-byte grid land on it; at the end the
// header is written again with the true count. It gets its name only when
// whole (vx::AtomicFile).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "filenames.h"
#include "os.h"
#include "platform/console.h"
#include "vxmend.h"

namespace vxmend {

namespace {

constexpr std::size_t kFlushAt = 1 << 16;

// The copy's failure as the temporary file met it, under the copy's name.
Outcome repaired_failed(const Vxmend& v) {
  const std::optional<vx::FileError>& failure = v.repaired.file->failed();
  const vx::FileAction action = failure ? failure->action : vx::FileAction::write;
  return made_file_failed(MadeFile::repaired_copy, action, v.repaired_name,
                          failure ? failure->system_error : EIO);
}

std::string_view as_text(const std::uint8_t* p, std::size_t n) {
  return {reinterpret_cast<const char*>(p), n};
}

Outcome flush_pending(Vxmend& v) {
  RepairedFile& copy = v.repaired;
  if (copy.pending.empty()) return std::nullopt;
  if (!copy.file->write(as_text(copy.pending.data(), copy.pending.size())))
    return repaired_failed(v);
  copy.pending.clear();
  return std::nullopt;
}

// True when `a` and `b` name one and the same existing file.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const auto& stat = vx::os::ops().stat;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

Outcome create_repaired(Vxmend& v) {
  // The copy's name differs from the checked file's, but a link can still
  // make them one file; the checked file is never written.
  if (same_file(v.repaired_name, vx::resolve_name(v.day_file_name)))
    return made_file_failed(MadeFile::repaired_copy, vx::FileAction::create, v.repaired_name, 0);
  // A folder of that name could never be renamed over: said now, before the
  // search, as when the copy itself cannot be created.
  struct stat there {};
  if (vx::os::ops().stat(v.repaired_name.c_str(), &there) == 0 && S_ISDIR(there.st_mode))
    return made_file_failed(MadeFile::repaired_copy, vx::FileAction::create, v.repaired_name,
                            EISDIR);
  v.repaired.file = std::make_unique<vx::AtomicFile>(v.repaired_name);
  if (v.repaired.file->failed()) return repaired_failed(v);
  v.repaired.open = true;
  v.repaired.pending.reserve(kFlushAt + 64);
  return std::nullopt;
}

Outcome write_repaired(Vxmend& v, const std::uint8_t* p, std::size_t n) {
  v.repaired.pending.insert(v.repaired.pending.end(), p, p + n);
  if (v.repaired.pending.size() >= kFlushAt) return flush_pending(v);
  return std::nullopt;
}

CopyResult copy_found(Vxmend& v, const vx::FoundHeader& found) {
  // The header and up to two data blocks are in the window. The candidate was
  // tested where the window held it, the header is what was read again from
  // its first byte; after an earlier header was found off the grid the two can
  // differ, and a size below 0 then copies the header alone. The third to the
  // last data block come from the input; blocks the input no longer holds are
  // written as zeros, so the copy keeps the length its header gives.
  CopyResult result;
  const vx::FoundData data = vx::read_found_data(v.day_input->in, found, search_hooks(v));
  const std::size_t from_window = 16 * (1 + std::clamp<std::size_t>(data.blocks.size() / 16, 0, 2));
  result.end = write_repaired(v, found.window.data(), from_window);
  if (result.end) return result;
  for (std::size_t at = from_window - 16; at < data.blocks.size(); at += 16) {
    result.end = write_repaired(v, data.blocks.data() + at, 16);
    if (result.end) return result;
  }
  result.cut = data.cut;
  if (result.cut) vx::print("##EOF");
  return result;
}

Outcome save_repaired(Vxmend& v) {
  if (Outcome end = flush_pending(v)) return end;
  RepairedFile& copy = v.repaired;
  v.file_header.fnum = v.valid_count;
  const vx::Record r = vx::encode(v.file_header);
  if (!copy.file->overwrite(0, as_text(r.data(), r.size()))) return repaired_failed(v);
  copy.open = false;
  if (!copy.file->commit()) return repaired_failed(v);
  // Said only once the copy is whole on disk.
  vx::print("\n\t##Saved to File: %s.", v.repaired_name.c_str());
  return std::nullopt;
}

}  // namespace vxmend
