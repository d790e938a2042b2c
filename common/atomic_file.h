// Writing a file a station keeps whole or not at all.
//
// A product (a CSV of a month, a bulletin, a plot) is first written into a new
// file of its own in the folder of its final name: a name no other run uses,
// created exclusively, so that neither a second run writing the same product
// nor a link left in the folder can make two writers share it. Only when every
// byte is in and on the disk is it renamed over the final name, in one step. A
// run that fails, is killed or finds the disk full leaves the earlier file under
// the final name as it was, and removes its own temporary file (a kill -9 can
// leave one behind: a hidden `.NAME.*.tmp` beside the product, never the
// product itself).
//
// Every call goes through the OS seam (os.h), so a test can fill the disk or
// refuse the rename and see the message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exit_status.h"

namespace vx {

class AtomicFile {
 public:
  // Opens a temporary file beside `path`; check failed() before writing.
  explicit AtomicFile(std::string path);
  // A file never committed is removed, and `path` is left as it was.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends bytes; false (and failed() set) when they cannot all be written,
  // and false when the file is finished.
  bool write(std::string_view bytes);
  // Writes bytes again over some already written from `offset` on (a count
  // in a file's header known only at its end), then goes on appending after
  // the last byte; false (and failed() set) when they cannot be, or when they
  // would reach past the end written so far.
  bool overwrite(std::size_t offset, std::string_view bytes);
  // Flushes the bytes to the disk and closes the temporary file, which stays
  // under its own name: the final name keeps the earlier file until commit().
  // A writer of several files finishes them all first, so that renaming them
  // is all that is left to do. False on failure, with the temporary removed.
  bool finish();
  // Finishes the file when that is not done yet, and gives it its final name;
  // false on failure, with the temporary file removed.
  bool commit();

  // The first failure, with the final name as the file's name.
  const std::optional<FileError>& failed() const { return failure_; }
  const std::string& path() const { return path_; }
  // The temporary name (for tests).
  const std::string& temporary_path() const { return temporary_; }

 private:
  void discard();
  // Writes all the bytes at the file's position; false, with the failure kept
  // and the temporary removed, when they cannot all be written.
  bool write_here(std::string_view bytes);

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::size_t written_ = 0;  // bytes in the temporary file
  bool finished_ = false;
  bool committed_ = false;
  std::optional<FileError> failure_;
};

// The whole file in one call: nothing on success, else what failed.
std::optional<FileError> write_file_atomically(const std::string& path, std::string_view bytes);

// A name in a folder that is one of AtomicFile's temporary files: the name of
// the product it was to become and the number of the process that made it.
// `.JUN93.csv.4711.0.9e3779b97f4a7c15.tmp` is one for JUN93.csv of process
// 4711; nothing for any other name.
struct TemporaryName {
  std::string product;
  long process = 0;
};
std::optional<TemporaryName> temporary_name_of(std::string_view name);

// Whether the process that made a temporary file is gone from this machine,
// so that the file can only be a leftover (of a run killed before it could
// remove it). A process that has ended but not been waited for is gone; a
// process still running, this one, or one the system will not say about, is
// not. (A process of another machine writing into a shared
// folder cannot be seen from here: a run takes only the leftovers of the
// products it makes itself.)
bool process_is_gone(long process);

}  // namespace vx
