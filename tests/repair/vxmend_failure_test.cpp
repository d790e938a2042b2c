// vxmend when the files it makes cannot be created or written, when the day
// file cannot be read, and how it reads: in large buffered pieces, not a
// system call per record. Failures of the system are injected in-process
// through the system-call table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "mend_fixture.h"
#include "os.h"
#include "platform/program.h"
#include "support/in_directory.h"
#include "text.h"
#include "vxmend.h"

namespace {

using mendtest::Dir;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using vxtest::Bytes;
using vxtest::day_file;
using vxtest::file_header;

// Runs vxmend in this process with `dir` as the current directory.
int run_here(const std::string& dir, const std::vector<std::string>& args, const std::string& keys,
             std::string& out) {
  const vxtest::InDirectory here(dir);
  std::vector<std::string> argv = {"vxmend"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vx::run_scripted(vxmend_main, argv, keys, out);
}

// Writes succeed for the first `budget` bytes, then the disk is full.
auto filling_write(std::size_t& budget) {
  return [&budget](int fd, const void* b, std::size_t n) -> ssize_t {
    if (n > budget) {
      errno = ENOSPC;
      return -1;
    }
    budget -= n;
    return ::write(fd, b, n);
  };
}

int failing_close(int fd) {
  ::close(fd);
  errno = EIO;
  return -1;
}

// Reads fail with EIO once `budget` bytes have been read.
auto failing_read(std::size_t& budget) {
  return [&budget](int fd, void* b, std::size_t n) -> ssize_t {
    if (budget == 0) {
      errno = EIO;
      return -1;
    }
    const ssize_t r = ::read(fd, b, std::min(n, budget));
    if (r > 0) budget -= static_cast<std::size_t>(r);
    return r;
  };
}

std::size_t occurrences_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Bytes big_day(int n = 40, int isize = 200) {
  return day_file(file_header(n), mendtest::ionograms(n, isize));
}

TEST(VxmendFailures, TheCopyCannotBeCreated) {
  Dir d;
  d.put("JUN93.05", big_day(3, 2));
  std::filesystem::create_directory(d.path("nJUN93.05"));
  const auto r = d.run({"JUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, EndsWith("Header:" + mendtest::kHeading +
                              "\nCan't create file nJUN93.05: Is a directory"));
}

// A link can make the copy's name the checked file's: it is never written.
TEST(VxmendFailures, TheCopyWouldBeTheFileBeingChecked) {
  Dir d;
  const Bytes in = big_day(3, 2);
  d.put("nJUN93.05", in);
  std::filesystem::create_directory(d.path("sub"));
  std::filesystem::create_symlink("../nJUN93.05", d.path("sub/JUN93.05"));
  const auto r = d.run({"sub/JUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, EndsWith("\nCan't create file nJUN93.05: it is the file being checked"));
  EXPECT_EQ(d.bytes("nJUN93.05"), in);
}

TEST(VxmendFailures, TheDiskFillsWhileTheCopyIsWritten) {
  for (std::size_t budget : {std::size_t{0}, std::size_t{100000}}) {
    Dir d;
    const Bytes in = big_day();  // 40 ionograms of 3216 bytes
    d.put("JUN93.05", in);
    vx::os::Ops ops = vx::os::system_ops();
    std::size_t write_budget = budget;
    ops.write = filling_write(write_budget);
    std::string out;
    int status;
    {
      vx::os::ScopedOps scoped(ops);
      status = run_here(d.root(), {"JUN93.05", "-1"}, "1", out);
    }
    EXPECT_EQ(status, 2) << budget;
    EXPECT_THAT(out, HasSubstr("\nCan't write file nJUN93.05: No space left on device")) << budget;
    EXPECT_THAT(out, Not(HasSubstr("Saved"))) << budget;
    EXPECT_EQ(vxtest::read_file(d.path("JUN93.05")), in);
    // No copy cut short is left under the copy's name, nor a temporary file.
    EXPECT_FALSE(std::filesystem::exists(d.path("nJUN93.05"))) << budget;
    EXPECT_EQ(names_in(d.root()), std::vector<std::string>{"JUN93.05"}) << budget;
  }
}

// A copy made earlier stays as it was when the new one cannot be written.
TEST(VxmendFailures, AnOlderCopyStaysWhenTheDiskFills) {
  Dir d;
  const Bytes in = big_day();
  const Bytes older = big_day(3, 2);
  d.put("JUN93.05", in);
  d.put("nJUN93.05", older);
  vx::os::Ops ops = vx::os::system_ops();
  std::size_t write_budget = 100000;
  ops.write = filling_write(write_budget);
  std::string out;
  int status;
  {
    vx::os::ScopedOps scoped(ops);
    status = run_here(d.root(), {"JUN93.05", "-1"}, "1", out);
  }
  EXPECT_EQ(status, 2);
  EXPECT_THAT(out, HasSubstr("\nCan't write file nJUN93.05: No space left on device"));
  EXPECT_EQ(vxtest::read_file(d.path("nJUN93.05")), older);
  EXPECT_EQ(names_in(d.root()), (std::vector<std::string>{"JUN93.05", "nJUN93.05"}));

  // With room on the disk the new copy replaces it, whole.
  std::string again;
  EXPECT_EQ(run_here(d.root(), {"JUN93.05", "-1"}, "1", again), 0) << again;
  EXPECT_EQ(vxtest::read_file(d.path("nJUN93.05")), in);
  EXPECT_EQ(names_in(d.root()), (std::vector<std::string>{"JUN93.05", "nJUN93.05"}));
}

TEST(VxmendFailures, TheCopyCannotBeClosed) {
  Dir d;
  d.put("JUN93.05", big_day(3, 2));
  vx::os::Ops ops = vx::os::system_ops();
  ops.close = failing_close;
  std::string out;
  int status;
  {
    vx::os::ScopedOps scoped(ops);
    status = run_here(d.root(), {"JUN93.05", "-1"}, "1", out);
  }
  EXPECT_EQ(status, 2);
  EXPECT_THAT(out, EndsWith("has 3 Valid ionogs [from 3]\nCan't write file nJUN93.05: "
                            "Input/output error"));
}

TEST(VxmendFailures, TheReportCannotBeOpened) {
  Dir d;
  d.put("JUN93.01", big_day(3, 2));
  std::filesystem::create_directory(d.path("ScanFix.txt"));
  const auto r = d.run({"JUN93"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, mendtest::kUsage + "\nCan't open report file ScanFix.txt: Is a directory");
}

// The report is written at the end, with what it held before, into a
// temporary file renamed over it: a disk that takes only part of it (or none)
// leaves the report as it was, or no report where there was none, never an
// empty or cut one; every day is checked all the same, and the failure is told
// on the screen and on standard error.
TEST(VxmendFailures, TheReportCannotBeWritten) {
  const std::string earlier = "\r\n\t    SCANFIX:  VxMend run for month MAY93.\r\nMAY93.01 ...";
  for (const std::size_t budget : {std::size_t{0}, std::size_t{44}, std::size_t{89}}) {
    for (const bool was_there : {false, true}) {
      SCOPED_TRACE(testing::Message() << budget << (was_there ? " earlier report" : " none"));
      Dir d;
      for (int day : {1, 3})
        d.put(vx::format("JUN93.%02d", day), day_file(file_header(3, day), [day] {
                auto l = mendtest::ionograms(3, 2);
                for (auto& io : l) io.h.iday = static_cast<std::int16_t>(day);
                return l;
              }()));
      if (was_there) vxtest::write_text(d.path("ScanFix.txt"), earlier);
      vx::os::Ops ops = vx::os::system_ops();
      std::size_t write_budget = budget;
      ops.write = filling_write(write_budget);
      std::string out;
      int status;
      testing::internal::CaptureStderr();
      {
        vx::os::ScopedOps scoped(ops);
        status = run_here(d.root(), {"JUN93"}, "", out);
      }
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(status, 2);
      // Both days checked, then the failure.
      EXPECT_THAT(out, HasSubstr("\n\t##FILE ENDS:  JUN93.01  has 3 Valid ionogs [from 3]"));
      EXPECT_THAT(out, EndsWith("\n\t##FILE ENDS:  JUN93.03  has 3 Valid ionogs [from 3]"
                                "\nCan't write report file ScanFix.txt: No space left on device"));
      // (After the program's name, which the command line gives.)
      EXPECT_THAT(err, EndsWith("cannot write ScanFix.txt: No space left on device\n"));
      EXPECT_EQ(occurrences_of(err, "\n"), 1u) << err;
      if (was_there)
        EXPECT_EQ(vxtest::read_text(d.path("ScanFix.txt")), earlier);
      else
        EXPECT_FALSE(std::filesystem::exists(d.path("ScanFix.txt")));
      const std::vector<std::string> days = {"JUN93.01", "JUN93.03"};
      std::vector<std::string> want = days;
      if (was_there) want.push_back("ScanFix.txt");
      EXPECT_EQ(names_in(d.root()), want);
    }
  }
}

TEST(VxmendFailures, AReadErrorIsReportedAndEndsWithStatus2) {
  Dir d;
  const Bytes in = big_day();
  d.put("JUN93.05", in);
  vx::os::Ops ops = vx::os::system_ops();
  std::size_t read_budget = 65536;
  ops.read = failing_read(read_budget);
  std::string out;
  int status;
  {
    vx::os::ScopedOps scoped(ops);
    status = run_here(d.root(), {"JUN93.05", "0"}, "", out);
  }
  EXPECT_EQ(status, 2);
  EXPECT_THAT(out, HasSubstr("\nCan't read file JUN93.05: Input/output error"));
  // The summary still tells what was found before the error.
  EXPECT_THAT(out, HasSubstr("\n\t##FILE ENDS:  JUN93.05  has 21 Valid ionogs [from 40]"));
}

// The search reads the file in large pieces, and its steps back to a
// candidate's first byte are moves inside the buffer.
TEST(VxmendReading, OnePassWithBufferedInput) {
  Dir d;
  // About 965 KB: 300 ionograms four minutes apart.
  const Bytes in = day_file(file_header(300), mendtest::ionograms(300, 200, 4));
  d.put("JUN93.05", in);
  vx::os::Ops ops = vx::os::system_ops();
  int reads = 0, seeks = 0;
  ops.read = [&reads](int fd, void* b, std::size_t n) {
    ++reads;
    return ::read(fd, b, n);
  };
  ops.lseek = [&seeks](int fd, off_t off, int whence) {
    ++seeks;
    return ::lseek(fd, off, whence);
  };
  std::string out;
  int status;
  {
    vx::os::ScopedOps scoped(ops);
    status = run_here(d.root(), {"JUN93.05", "0"}, "", out);
  }
  EXPECT_EQ(status, 0);
  EXPECT_THAT(out, EndsWith("has 300 Valid ionogs [from 300]"));
  const int pieces = static_cast<int>(in.size() / 65536) + 1;
  EXPECT_LE(reads, 2 * pieces + 4);
  EXPECT_LE(seeks, 2 * pieces + 4);
}

}  // namespace
