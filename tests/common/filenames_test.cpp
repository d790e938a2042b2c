/*
 * Checks how a typed file name is matched to a file on disk when its case or its separators
 * differ. Tests put small files in a temporary directory, then compare what resolve_name returns
 * with the real spelling, or open and probe the file through calls that accept the typed form. The
 * later tests replace the directory listing in the system call table with a ScopedOps, which holds
 * for its block, so the search can be watched and fed made-up entries. The last test checks the
 * real listing itself.
 */
#include "filenames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "file.h"
#include "os.h"
#include "support/tempdir.h"

namespace {

// With both spellings on disk, each request gets its own file back. This needs a file system that
// tells case apart, as do the other tests that expect a changed spelling.
TEST(FileNames, ExactNameFirst) {
  vxtest::TempDir d;
  vxtest::write_text(d / "JUN93.05", "a");
  vxtest::write_text(d / "jun93.05", "b");
  EXPECT_EQ(vx::resolve_name(d / "jun93.05"), d / "jun93.05");
  EXPECT_EQ(vx::resolve_name(d / "JUN93.05"), d / "JUN93.05");
}

// The directory part is matched without regard to case too: DATA/Jun93.05 comes back as
// Data/JUN93.05.
TEST(FileNames, NameTypedInAnotherCaseIsFound) {
  vxtest::TempDir d;
  mkdir((d / "Data").c_str(), 0755);
  vxtest::write_text(d / "Data/JUN93.05", "x");
  EXPECT_EQ(vx::resolve_name(d / "Data/jun93.05"), d / "Data/JUN93.05");
  EXPECT_EQ(vx::resolve_name(d / "DATA/Jun93.05"), d / "Data/JUN93.05");
  // Mode 4 asks for read permission; mode 0, used further down, asks only whether the file exists.
  EXPECT_EQ(vx::access(d / "data/jun93.05", 4), 0);
  vx::File f = vx::File::open_read(d / "data/jun93.05");
  ASSERT_TRUE(f.is_open());
  char c = 0;
  EXPECT_EQ(f.read(&c, 1), 1u);
  EXPECT_EQ(c, 'x');
}

TEST(FileNames, BackslashesAreDirectorySeparators) {
  vxtest::TempDir d;
  mkdir((d / "DATA").c_str(), 0755);
  vxtest::write_text(d / "DATA/JUN93.09", "x");
  EXPECT_EQ(vx::resolve_name(d.path() + "\\DATA\\jun93.09"), d / "DATA/JUN93.09");
}

TEST(FileNames, MissingNamesStayAsTyped) {
  vxtest::TempDir d;
  EXPECT_EQ(vx::resolve_name(d / "JUN93.32"), d / "JUN93.32");
  EXPECT_EQ(vx::access(d / "JUN93.32", 0), -1);
  EXPECT_EQ(vx::access("", 0), -1);
  EXPECT_FALSE(vx::File::open_read(d / "JUN93.32").is_open());
}

TEST(FileNames, SeveralCaseMatchesChooseTheSameOneEveryTime) {
  vxtest::TempDir d;
  vxtest::write_text(d / "Jun93.05", "1");
  vxtest::write_text(d / "JUN93.05", "2");
  EXPECT_EQ(vx::resolve_name(d / "jun93.05"), d / "JUN93.05");  // first in sorted order
}

// The search for a name in another case reads its directories through the OS
// seam: a listing the seam refuses finds nothing, one it makes up is believed.
TEST(FileNames, DirectoriesAreListedThroughTheSystemCallTable) {
  vxtest::TempDir d;
  vxtest::write_text(d / "JUN93.05", "x");
  vxtest::write_text(d / "Jul93.01", "y");
  std::vector<std::string> listed_dirs;
  vx::os::Ops ops = vx::os::system_ops();
  ops.list_directory = [&listed_dirs](const char* path, std::vector<std::string>&) {
    listed_dirs.emplace_back(path);
    errno = EACCES;
    return -1;
  };
  {
    vx::os::ScopedOps refused(ops);
    EXPECT_EQ(vx::resolve_name(d / "jun93.05"), d / "jun93.05");
  }
  // Exactly one listing was asked for, that of the directory holding the name, passed with its
  // trailing slash.
  EXPECT_EQ(listed_dirs, std::vector<std::string>{d.path() + "/"});

  ops.list_directory = [](const char*, std::vector<std::string>& names) {
    names = {"Jul93.01"};
    return 0;
  };
  {
    vx::os::ScopedOps made_up(ops);
    EXPECT_EQ(vx::resolve_name(d / "JUL93.01"), d / "Jul93.01");
    EXPECT_EQ(vx::resolve_name(d / "jun93.05"), d / "jun93.05");  // not listed: as typed
  }
  // The replaced table is gone with its scope, so the real listing finds the file again.
  EXPECT_EQ(vx::resolve_name(d / "jun93.05"), d / "JUN93.05");
}

TEST(SystemCalls, AListingHoldsEveryEntryButDotAndDotDot) {
  vxtest::TempDir d;
  vxtest::write_text(d / "JUN93.05", "x");
  ASSERT_EQ(vx::os::system_ops().mkdir((d / "pictures").c_str(), 0755), 0);
  // The old entry must be gone afterwards: a listing replaces what the vector held.
  std::vector<std::string> names{"left over"};
  ASSERT_EQ(vx::os::system_ops().list_directory(d.path().c_str(), names), 0);
  // A directory gives its entries in no fixed order, so they are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"JUN93.05", "pictures"}));

  struct stat st {};
  ASSERT_EQ(vx::os::system_ops().stat((d / "pictures").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Cleared first, so that ENOENT can only come from the listing below.
  errno = 0;
  EXPECT_EQ(vx::os::system_ops().list_directory((d / "none").c_str(), names), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
