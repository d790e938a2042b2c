#include "filenames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file.h"
#include "support/tempdir.h"

namespace {

TEST(FileNames, ExactNameFirst) {
  vxtest::TempDir d;
  vxtest::write_text(d / "JUN93.05", "a");
  vxtest::write_text(d / "jun93.05", "b");
  EXPECT_EQ(vx::resolve_name(d / "jun93.05"), d / "jun93.05");
  EXPECT_EQ(vx::resolve_name(d / "JUN93.05"), d / "JUN93.05");
}

TEST(FileNames, NameTypedInAnotherCaseIsFound) {
  vxtest::TempDir d;
  mkdir((d / "Data").c_str(), 0755);
  vxtest::write_text(d / "Data/JUN93.05", "x");
  EXPECT_EQ(vx::resolve_name(d / "Data/jun93.05"), d / "Data/JUN93.05");
  EXPECT_EQ(vx::resolve_name(d / "DATA/Jun93.05"), d / "Data/JUN93.05");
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

}  // namespace
