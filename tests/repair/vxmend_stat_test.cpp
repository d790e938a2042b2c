// vxmend looks at names with stat, through the system-call table: a name that
// is a directory is no day file, and a copy that would be the checked file is
// never written. A stat that fails only takes away the look, it ends nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "mend_fixture.h"
#include "os.h"
#include "platform/program.h"
#include "support/in_directory.h"
#include "vxmend.h"

namespace {

using testing::EndsWith;
using vxtest::Bytes;
using vxtest::day_file;
using vxtest::file_header;

struct InProcessRun {
  int status = -1;
  std::string out;
};

// vxmend run in this process in `dir` with the system-call table `ops`.
InProcessRun run_with(const vx::os::Ops& ops, const std::string& dir,
                      const std::vector<std::string>& args, const std::string& keys) {
  const vxtest::InDirectory here(dir);
  std::vector<std::string> argv = {"vxmend"};
  argv.insert(argv.end(), args.begin(), args.end());
  InProcessRun run;
  const vx::os::ScopedOps scoped(ops);
  run.status = vx::run_scripted(vxmend_main, argv, keys, run.out);
  return run;
}

Bytes small_day() {
  return day_file(file_header(3), mendtest::ionograms(3, 2));
}

// A stat that says the day file is a directory: it is not opened.
TEST(VxmendStat, ADirectoryIsRefusedBeforeItIsOpened) {
  vxtest::TempDir dir;
  vxtest::write_file(dir / "JUN93.05", small_day());
  vx::os::Ops ops = vx::os::system_ops();
  ops.stat = [](const char* path, struct stat* st) {
    const int result = ::stat(path, st);
    if (result == 0 && std::string(path) == "JUN93.05") st->st_mode = S_IFDIR | 0755;
    return result;
  };
  testing::internal::CaptureStderr();
  const InProcessRun r = run_with(ops, dir.path(), {"JUN93.05"}, "");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, EndsWith("\nCan't open file JUN93.05"));
  // Opened again only to say why, the file reads as a file: no reason fits.
  EXPECT_EQ(err, std::string("JUN93.05: ") + std::strerror(EIO) + "\n");
}

// A stat that gives the copy's name and the checked file's one device and
// inode: the copy is refused and never made.
TEST(VxmendStat, ACopyThatIsTheCheckedFileIsNeverWritten) {
  vxtest::TempDir dir;
  vxtest::write_file(dir / "JUN93.05", small_day());
  vxtest::write_file(dir / "nJUN93.05", {});
  vx::os::Ops ops = vx::os::system_ops();
  ops.stat = [](const char* path, struct stat* st) {
    const int result = ::stat(path, st);
    if (result == 0) {
      st->st_dev = 7;
      st->st_ino = 42;
    }
    return result;
  };
  const InProcessRun r = run_with(ops, dir.path(), {"JUN93.05", "-1"}, "1");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, EndsWith("\nCan't create file nJUN93.05: it is the file being checked"));
  EXPECT_EQ(vxtest::read_file(dir / "nJUN93.05"), Bytes{});
}

// A stat that fails on every name: the day is checked and the copy made just
// as when the names can be looked at.
TEST(VxmendStat, AFailingStatChangesNothing) {
  for (int reason : {EIO, EACCES, ENOENT}) {
    SCOPED_TRACE(reason);
    vxtest::TempDir looked, blind;
    vxtest::write_file(looked / "JUN93.05", small_day());
    vxtest::write_file(blind / "JUN93.05", small_day());
    const InProcessRun seen =
        run_with(vx::os::system_ops(), looked.path(), {"JUN93.05", "-1"}, "1");
    vx::os::Ops ops = vx::os::system_ops();
    int stat_calls = 0;
    ops.stat = [&](const char*, struct stat*) {
      ++stat_calls;
      errno = reason;
      return -1;
    };
    const InProcessRun unseen = run_with(ops, blind.path(), {"JUN93.05", "-1"}, "1");
    EXPECT_GE(stat_calls, 1);
    EXPECT_EQ(unseen.status, seen.status);
    EXPECT_EQ(unseen.out, seen.out);
    EXPECT_EQ(vxtest::read_file(blind / "nJUN93.05"), vxtest::read_file(looked / "nJUN93.05"));
  }
}

}  // namespace
