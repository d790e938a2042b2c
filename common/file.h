// Files, through the system-call table of os.h, and the making of folders.
//
// Day files are binary and read in whole 16-byte records; the results table and
// the check report are DOS text files appended to. File reports every failure
// (with the system's error number) and never throws.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"

namespace vx {

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file for reading. The name is looked up as the operators
  // type it (see filenames.h: letter case, DOS backslashes). Never blocks on a
  // FIFO or a device without data.
  static File open_read(const std::string& path);
  // Opens an existing file for reading and writing in place, no creation.
  static File open_update(const std::string& path);
  // Creates the file under exactly this name, or empties an existing one.
  static File create(const std::string& path);
  // Opens the file under exactly this name for writing at its end, creating it.
  static File append(const std::string& path);

  bool is_open() const { return fd_ >= 0; }
  // The system's error number of the last call that failed (0 if none).
  int error() const { return error_; }
  const std::string& path() const { return path_; }

  // Reads up to n bytes, as many as the file still holds; fewer only at its end
  // or on an error (then error() is set).
  std::size_t read(void* buf, std::size_t n);
  // Writes all n bytes or reports failure.
  bool write_all(const void* buf, std::size_t n);
  // Positions at an absolute byte offset; a negative offset fails.
  bool seek(std::int64_t offset);
  std::int64_t tell();
  // The size of the file as the system reports it, or -1.
  std::int64_t size();
  // Cuts the file to `length` bytes. error() stays as it was, so that a write
  // that failed can be taken back and still be reported with its own error.
  bool truncate(std::int64_t length);
  // Closes the file; false when the system reports an error on closing.
  bool close();

 private:
  File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  static File open_with(const std::string& path, int flags, bool look_up);

  int fd_ = -1;
  int error_ = 0;
  std::string path_;
};

// Buffered reading of a file with positioning, for readers that take a few
// bytes at a time (the repair utility's byte-wise header search): one system
// call per buffer, not per record.
class BufferedReader {
 public:
  explicit BufferedReader(File& file, std::size_t buffer_size = 1 << 16);

  // Reads up to n bytes; fewer only at the end of the file or on an error.
  // Bytes already in the buffer are copied inline, without a call: the
  // search reads 16 bytes at a time, millions of times a month.
  std::size_t read(void* buf, std::size_t n) {
    const std::int64_t rel = pos_ - buf_start_;
    if (rel >= 0 && static_cast<std::uint64_t>(rel) + n <= buf_len_) {
      std::memcpy(buf, buf_.data() + rel, n);
      pos_ += static_cast<std::int64_t>(n);
      return n;
    }
    return read_through(buf, n);
  }
  // The bytes from the current position on that are in the buffer, for a
  // reader that scans them in place; when none are, the buffer is refilled
  // from the current position first. Empty only at the end of the file. The
  // position does not move, and the bytes stay valid until the next read or
  // seek.
  std::span<const std::uint8_t> buffered();
  // Positions at an absolute offset; inside the buffer this costs no system call.
  bool seek(std::int64_t offset);
  std::int64_t tell() const { return pos_; }
  int error() const { return file_.error(); }

 private:
  std::size_t read_through(void* buf, std::size_t n);

  File& file_;
  std::vector<std::uint8_t> buf_;
  std::int64_t buf_start_ = 0;  // file offset of buf_[0]
  std::size_t buf_len_ = 0;     // valid bytes in buf_
  std::int64_t pos_ = 0;        // logical position; the file itself stands at
                                // buf_start_ + buf_len_
};

// A text file read a piece at a time, line by line, so that the memory it
// takes does not grow with the file (a results table that holds many months).
// Each line comes without its line end (LF, or CR LF), by the rule of
// text_lines (text.h): a line that a piece cuts waits for the rest of it, the
// last line needs no line end, and a file ending in a line break has no empty
// last line.
class LineReader {
 public:
  explicit LineReader(File& file, std::size_t piece_size = 1 << 16);

  // The next line, valid until the next call. False at the end of the file,
  // or when it could not be read (then error() is set, and the line the
  // failure cut short is not given).
  bool next(std::string_view& line);
  int error() const { return file_.error(); }

 private:
  File& file_;
  std::vector<char> piece_buffer_;
  std::string_view piece_;  // what the lines given so far left of the last piece
  std::string partial_;     // the start of a line the last piece cut
  std::string joined_;      // a line given that two or more pieces held
  bool at_end_ = false;     // the last piece is read
};

// The whole file at `path`, into `text` (emptied first); nothing on success,
// else the failure to open or read it.
std::optional<FileError> read_whole_file(const std::string& path, std::string& text);

// Makes the folder `dir` and the folders above it that are missing, from the
// top down, through the OS seam (stat and mkdir): 0 when it is there as a
// folder afterwards, else the reason (ENOTDIR for a file on the way).
int make_directories(const std::string& dir);

// A DOS text file opened for appending: every "\n" written becomes CR LF, and
// every write reaches the file at once (no buffer to lose if the program is
// killed). A write that fails is taken back whole: a full disk that takes only
// the first part of a text leaves the file as it was before it, not with half
// a line or a CR without its LF for the next write to continue.
class DosText {
 public:
  DosText() = default;
  static DosText append(const std::string& path);

  bool is_open() const { return file_.is_open(); }
  int error() const { return file_.error(); }
  const std::string& path() const { return file_.path(); }

  bool write(std::string_view text);
  bool print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  bool close() { return file_.close(); }
  // The last write failed, and what went in of its text could not be taken
  // back (the file cannot be cut, or its size not learnt): the file ends in
  // part of that text.
  bool cut_short() const { return cut_short_; }

 private:
  File file_;
  bool cut_short_ = false;
};

}  // namespace vx
