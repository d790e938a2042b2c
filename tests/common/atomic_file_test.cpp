/*
 * Checks that a file is replaced whole or not at all: the bytes go to a temporary file beside the
 * product, which a rename then puts in its place. Most tests use a fresh folder and compare both
 * the product's bytes and the folder's listing, so a forgotten temporary file shows up as an extra
 * name. Failures are produced by copying the system's table of calls, replacing some entries and
 * installing the copy through ScopedOps for as long as that object lives. The last tests cover the
 * names of temporary files and the check that the process that made one has ended.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os.h"
#include "support/tempdir.h"

namespace {

// The names in a folder, sorted.
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  EXPECT_EQ(vx::os::system_ops().list_directory(folder.c_str(), names), 0);
  // A folder is listed in whatever order the file system gives, so the names are sorted before
  // they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, WritesTheWholeFileAndLeavesNothingElse) {
  vxtest::TempDir d;
  vxtest::write_text(d / "out.csv", "old\n");
  EXPECT_EQ(vx::write_file_atomically(d / "out.csv", "new,rows\n1,2\n"), std::nullopt);
  EXPECT_EQ(vxtest::read_text(d / "out.csv"), "new,rows\n1,2\n");
  EXPECT_EQ(listing(d.path()), std::vector<std::string>{"out.csv"});
}

TEST(AtomicFile, ABareNameIsWrittenInTheCurrentFolder) {
  vxtest::TempDir d;
  // The current folder belongs to the whole process. It is saved here and restored before the
  // result is checked, so that a failed check does not leave later tests in the temporary folder.
  const std::string here = std::filesystem::current_path();
  ASSERT_EQ(::chdir(d.path().c_str()), 0);
  const auto failure = vx::write_file_atomically("plain.txt", "x");
  ASSERT_EQ(::chdir(here.c_str()), 0);
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(vxtest::read_text(d / "plain.txt"), "x");
}

// Each failing call of the system: the final file keeps its old bytes, the
// temporary file is gone, and the failure names the final file with the
// system's reason.
struct Fault {
  // Used as the suffix of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  // Replaces calls in a copy of the system's table. It is a plain function pointer, so the outer
  // lambdas in the table below cannot capture anything.
  void (*install)(vx::os::Ops&);
  vx::FileAction action;
  int system_error;
};

const Fault kFaults[] = {
    {"FullDisk",
     [](vx::os::Ops& o) {
       o.write = [](int, const void*, std::size_t) -> ssize_t {
         // As with the real call, the reason goes into errno and -1 only says that there is one.
         errno = ENOSPC;
         return -1;
       };
     },
     vx::FileAction::write, ENOSPC},
    {"DiskFullAfterAFewBytes",
     [](vx::os::Ops& o) {
       // The count is held by a shared pointer, so copies of this callable draw on the same five
       // bytes. With 10000 bytes to write, the first call takes 5 and returns a short count; the
       // next finds the budget at 0 and fails with ENOSPC.
       auto budget = std::make_shared<std::size_t>(5);
       o.write = [budget](int fd, const void* b, std::size_t n) -> ssize_t {
         if (*budget == 0) {
           errno = ENOSPC;
           return -1;
         }
         const std::size_t take = std::min(n, *budget);
         *budget -= take;
         return ::write(fd, b, take);
       };
     },
     vx::FileAction::write, ENOSPC},
    {"SyncFails",
     [](vx::os::Ops& o) {
       o.fsync = [](int) {
         errno = EIO;
         return -1;
       };
     },
     vx::FileAction::write, EIO},
    {"CloseFails",
     [](vx::os::Ops& o) {
       // The descriptor is really closed before the error is reported, so the test leaks none.
       o.close = [](int fd) {
         ::close(fd);
         errno = EIO;
         return -1;
       };
     },
     vx::FileAction::close, EIO},
    {"RenameRefused",
     [](vx::os::Ops& o) {
       // The complete temporary file exists by now, so this case checks that it is removed after
       // the last step fails. A refused rename is reported as a write failure.
       o.rename = [](const char*, const char*) {
         errno = EACCES;
         return -1;
       };
     },
     vx::FileAction::write, EACCES},
    {"FolderNotWritable",
     [](vx::os::Ops& o) {
       // EACCES ends the attempt with a create failure, whereas EEXIST makes the writer try
       // another name, as a later test shows.
       o.open = [](const char*, int, mode_t) {
         errno = EACCES;
         return -1;
       };
     },
     vx::FileAction::create, EACCES},
};

class AtomicFileFault : public ::testing::TestWithParam<Fault> {};

TEST_P(AtomicFileFault, LeavesTheEarlierFileAsItWas) {
  vxtest::TempDir d;
  vxtest::write_text(d / "values.csv", "the earlier product\n");
  // Starts from the working calls, so that apart from the replaced one everything behaves as
  // usual.
  vx::os::Ops ops = vx::os::system_ops();
  GetParam().install(ops);
  std::optional<vx::FileError> failure;
  {
    // The faulty calls are confined to this block. The checks after it read the folder with the
    // system's own calls again.
    vx::os::ScopedOps scoped(ops);
    failure = vx::write_file_atomically(d / "values.csv", std::string(10000, 'x'));
  }
  // ASSERT rather than EXPECT, because the lines below dereference the failure.
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->action, GetParam().action);
  EXPECT_EQ(failure->name, d / "values.csv");
  EXPECT_EQ(failure->system_error, GetParam().system_error);
  EXPECT_EQ(vxtest::read_text(d / "values.csv"), "the earlier product\n");
  EXPECT_EQ(listing(d.path()), std::vector<std::string>{"values.csv"});
}

INSTANTIATE_TEST_SUITE_P(Calls, AtomicFileFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(AtomicFile, ALinkInTheFolderIsNeverFollowed) {
  // Links at every name an older writer used for its temporary file, pointing
  // at a file that must stay untouched.
  vxtest::TempDir d;
  vxtest::write_text(d / "victim", "keep me\n");
  // A writer that opened one of these names without exclusive creation would go through the link
  // and overwrite the victim.
  for (const char* name : {"out.csv.part", ".out.csv.tmp", "out.csv.tmp"})
    ASSERT_EQ(::symlink((d / "victim").c_str(), (d / name).c_str()), 0);
  EXPECT_EQ(vx::write_file_atomically(d / "out.csv", "rows\n"), std::nullopt);
  EXPECT_EQ(vxtest::read_text(d / "victim"), "keep me\n");
  EXPECT_EQ(vxtest::read_text(d / "out.csv"), "rows\n");
}

TEST(AtomicFile, ANameTakenByAnotherWriterIsPassedOver) {
  // The exclusive creation refuses names already there: the first two tries
  // find their names taken, the third gets one of its own.
  vxtest::TempDir d;
  vx::os::Ops ops = vx::os::system_ops();
  int tries = 0;
  // The lambda holds tries by reference. scoped is declared after both tries and ops, so it is
  // destroyed first and the counter outlives its use.
  ops.open = [&tries](const char* path, int flags, mode_t mode) {
    if (++tries <= 2) {
      errno = EEXIST;
      return -1;
    }
    return ::open(path, flags, mode);
  };
  vx::os::ScopedOps scoped(ops);
  EXPECT_EQ(vx::write_file_atomically(d / "out.csv", "rows\n"), std::nullopt);
  // Two refusals and one success. Another file opened through this call would raise the count as
  // well.
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(vxtest::read_text(d / "out.csv"), "rows\n");
}

TEST(AtomicFile, WritersOfOneFileAtOnceEachWriteAWholeFile) {
  // Eight writers of the same product at once: none fails, and what is left is
  // one writer's file whole, never a mixture.
  vxtest::TempDir d;
  constexpr int kWriters = 8;
  std::vector<std::string> contents;
  // Each writer repeats a letter of its own, a to h, so a mixture of two writers would differ from
  // all eight strings.
  for (int w = 0; w < kWriters; ++w) contents.push_back(std::string(200000, char('a' + w)));
  // Sized before the threads start. Each thread assigns only to its own element, so no lock is
  // needed.
  std::vector<std::optional<vx::FileError>> failures(kWriters);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      for (int round = 0; round < 5; ++round)
        if (auto f = vx::write_file_atomically(d / "out.csv", contents[w])) failures[w] = f;
    });
  // Every thread must have ended before failures and the folder are read.
  for (std::thread& t : threads) t.join();
  // The text after << is evaluated only when the check fails, that is when f holds a failure, so
  // f-> does not touch an empty optional.
  for (const auto& f : failures)
    EXPECT_EQ(f, std::nullopt) << vx::action_name(f->action) << ": " << f->reason();
  const std::string left = vxtest::read_text(d / "out.csv");
  EXPECT_NE(std::find(contents.begin(), contents.end(), left), contents.end());
  EXPECT_EQ(listing(d.path()), std::vector<std::string>{"out.csv"});
}

TEST(AtomicFile, TwoOpenWritersHaveTheirOwnTemporaryFiles) {
  vxtest::TempDir d;
  // Both writers live in one process, so a process number alone would not keep their temporary
  // names apart.
  vx::AtomicFile first(d / "out.csv"), second(d / "out.csv");
  ASSERT_FALSE(first.failed());
  ASSERT_FALSE(second.failed());
  EXPECT_NE(first.temporary_path(), second.temporary_path());
  // rfind with position 0 tests for a prefix. The temporary file lies in the product's own folder,
  // which keeps the rename within one file system.
  EXPECT_EQ(first.temporary_path().rfind(d.path() + "/.out.csv.", 0), 0u);
  first.write("first");
  second.write("second");
  // The commits run in the opposite order to the opening. Each one renames over the product, so
  // the last to commit, first, decides what is left.
  EXPECT_TRUE(second.commit());
  EXPECT_TRUE(first.commit());
  EXPECT_EQ(vxtest::read_text(d / "out.csv"), "first");
}

TEST(AtomicFile, AFileNeverCommittedLeavesNoTrace) {
  vxtest::TempDir d;
  {
    // Leaving the block destroys the file without a commit, and the destructor has to remove the
    // temporary file.
    vx::AtomicFile file(d / "plot.png");
    EXPECT_TRUE(file.write("half a picture"));
  }
  EXPECT_TRUE(listing(d.path()).empty());
}

TEST(AtomicFile, AFinishedFileIsOnTheDiskButTheFinalNameKeepsTheEarlierOne) {
  vxtest::TempDir d;
  vxtest::write_text(d / "JUN93.iiwg", "earlier");
  {
    vx::AtomicFile file(d / "JUN93.iiwg");
    ASSERT_TRUE(file.write("later"));
    ASSERT_TRUE(file.finish());
    // Closed: the system holds no file of it open; its bytes are whole under
    // the temporary name, and the product is still the earlier one.
    EXPECT_EQ(vxtest::read_text(file.temporary_path()), "later");
    EXPECT_EQ(vxtest::read_text(d / "JUN93.iiwg"), "earlier");
    EXPECT_FALSE(file.write("more")) << "a finished file takes no more bytes";
  }
  // Never committed: the temporary goes, the product stays.
  EXPECT_EQ(listing(d.path()), std::vector<std::string>{"JUN93.iiwg"});
  EXPECT_EQ(vxtest::read_text(d / "JUN93.iiwg"), "earlier");

  vx::AtomicFile file(d / "JUN93.iiwg");
  ASSERT_TRUE(file.write("later"));
  ASSERT_TRUE(file.finish());
  // The rename alone is left: a sync or close that fails cannot come now.
  vx::os::Ops ops = vx::os::system_ops();
  ops.fsync = [](int) {
    errno = EIO;
    return -1;
  };
  ops.close = [](int) {
    errno = EIO;
    return -1;
  };
  // Installed after finish(), so a commit that synced or closed again would fail with EIO. scoped
  // is also destroyed before file, which puts the system's calls back for the file's destructor.
  vx::os::ScopedOps scoped(ops);
  EXPECT_TRUE(file.commit());
  EXPECT_EQ(vxtest::read_text(d / "JUN93.iiwg"), "later");
  EXPECT_EQ(listing(d.path()), std::vector<std::string>{"JUN93.iiwg"});
}

TEST(AtomicFile, BytesWrittenCanBeWrittenAgainBeforeTheEnd) {
  vxtest::TempDir d;
  vxtest::write_text(d / "nJUN93.05", "earlier");
  vx::AtomicFile file(d / "nJUN93.05");
  ASSERT_TRUE(file.write("count=00;"));
  ASSERT_TRUE(file.write("one;two;"));
  // "count=" fills offsets 0 to 5, so offset 6 is the first of the two zeros. The replacement has
  // the same length, and the next write still goes on at the end.
  ASSERT_TRUE(file.overwrite(6, "02"));
  ASSERT_TRUE(file.write("end"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(vxtest::read_text(d / "nJUN93.05"), "count=02;one;two;end");

  // Past the end written so far is refused, and the earlier file stays.
  vx::AtomicFile past(d / "nJUN93.05");
  ASSERT_TRUE(past.write("abc"));
  // Three bytes are written, and two more from offset 2 would end at 4. The overwrite is refused
  // as a whole instead of making the file longer.
  EXPECT_FALSE(past.overwrite(2, "xy"));
  ASSERT_TRUE(past.failed().has_value());
  EXPECT_EQ(past.failed()->system_error, EINVAL);
  // The failure sticks: the commit is refused too. past is still alive when the folder is listed
  // below, so the temporary file must be gone before its destructor runs.
  EXPECT_FALSE(past.commit());
  EXPECT_EQ(vxtest::read_text(d / "nJUN93.05"), "count=02;one;two;end");
  EXPECT_EQ(listing(d.path()), std::vector<std::string>{"nJUN93.05"});
}

TEST(AtomicFile, AFolderThatIsNotThereIsReported) {
  vxtest::TempDir d;
  const auto failure = vx::write_file_atomically(d / "missing/out.csv", "x");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->action, vx::FileAction::create);
  EXPECT_EQ(failure->system_error, ENOENT);
  EXPECT_EQ(failure->name, d / "missing/out.csv");
  EXPECT_EQ(failure->message(),
            "cannot create " + (d / "missing/out.csv") + ": No such file or directory");
}

// The temporary files AtomicFile makes are known again by their names, with
// the process that made them; no other name is taken for one.
TEST(AtomicFileLeftovers, TemporaryNamesAreKnownWithTheirProcess) {
  vxtest::TempDir d;
  vx::AtomicFile file(d / "JUN93.csv");
  ASSERT_FALSE(file.failed());
  // temporary_name_of takes the bare file name, without its folder.
  const std::string made = std::filesystem::path(file.temporary_path()).filename().string();
  const std::optional<vx::TemporaryName> t = vx::temporary_name_of(made);
  ASSERT_TRUE(t.has_value()) << made;
  EXPECT_EQ(t->product, "JUN93.csv");
  EXPECT_EQ(t->process, static_cast<long>(::getpid()));

  // The product's name may hold dots itself, so the fixed fields are counted from the right: ff, 7
  // and 42 stand before .tmp, and what is left, a.b.c, is the product.
  const std::optional<vx::TemporaryName> dotted = vx::temporary_name_of(".a.b.c.42.7.ff.tmp");
  ASSERT_TRUE(dotted.has_value());
  EXPECT_EQ(dotted->product, "a.b.c");
  EXPECT_EQ(dotted->process, 42);
  // Each name breaks one part of the pattern: no leading dot, too few fields, a process that is
  // not a number, capital hexadecimal digits, an empty product, text after .tmp, or a process
  // number of ten digits.
  for (const char* other : {"JUN93.csv", ".JUN93.csv", ".JUN93.csv.42.tmp", ".JUN93.csv.42.7.tmp",
                            ".JUN93.csv.x.7.ff.tmp", ".JUN93.csv.42.7.FF.tmp", "..42.7.ff.tmp",
                            ".JUN93.csv.42.7.ff.tmpx", ".JUN93.csv.1234567890.7.ff.tmp"})
    EXPECT_FALSE(vx::temporary_name_of(other).has_value()) << other;
}

TEST(AtomicFileLeftovers, OnlyAProcessThatHasEndedIsGone) {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the flushing of output buffers, which the child has as
  // copies of the test program's.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(vx::process_is_gone(child));
  // A child that has ended and was not waited for yet.
  const pid_t zombie = ::fork();
  if (zombie == 0) ::_exit(0);
  // A child that has ended keeps its process number until it is waited for, so the existence of
  // the number does not prove that it runs. The child ends in its own time; the loop gives it up
  // to 200 times 5 ms, about one second.
  for (int i = 0; i < 200 && !vx::process_is_gone(zombie); ++i) ::usleep(5000);
  EXPECT_TRUE(vx::process_is_gone(zombie));
  ::waitpid(zombie, &status, 0);
  // One still running.
  const pid_t running = ::fork();
  // The child sleeps until the SIGKILL below, so it is certain to be there during the check. The
  // wait after the kill then clears it away.
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  EXPECT_FALSE(vx::process_is_gone(running));
  ::kill(running, SIGKILL);
  ::waitpid(running, &status, 0);
  EXPECT_FALSE(vx::process_is_gone(::getpid()));
  EXPECT_FALSE(vx::process_is_gone(1));  // there, whether or not it may be signalled
  // Zero is not the number of a process; for kill() it means the caller's own group. It must not
  // be answered as gone.
  EXPECT_FALSE(vx::process_is_gone(0));
}

}  // namespace
