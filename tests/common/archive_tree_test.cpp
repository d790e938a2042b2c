// The archive's tree: its folders walked in sorted order and each taken
// once (links back up the tree and second links), the month jobs' names, and
// where outputs may not go.
#include "archive_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

TEST(ArchiveTree, EveryFolderOnceInSortedOrderWithItsPlainFiles) {
  vxtest::TempDir d;
  const std::string root = d / "root";
  // Folders and files are made out of order (1994 before 1993, b before a, .02 before .01), so the
  // sorted result below cannot come from the order of creation.
  for (const char* folder : {"root/1994", "root/1993/b", "root/1993/a", "root/empty"})
    fs::create_directories(d / folder);
  for (const char* file : {"root/1993/JUN93.02", "root/1993/JUN93.01", "root/1993/a/X",
                           "root/1994/JAN94.01", "root/top.txt"})
    vxtest::write_text(d / file, "x");
  fs::create_directory_symlink("..", d / "root/1993/up");        // back up the tree
  fs::create_directory_symlink("1993/a", d / "root/link-to-a");  // a second way in
  fs::create_symlink("JUN93.01", d / "root/1993/JUN93.03");      // a linked day file
  fs::create_symlink("nowhere", d / "root/1993/JUN93.04");       // a link to nothing
  const vx::archive::Walk w = vx::archive::walk(root);
  // The dangling link JUN93.04 does not count as unreadable. It is left out of the files below
  // without a report.
  EXPECT_TRUE(w.unreadable.empty());
  std::vector<std::string> folders;
  for (const vx::archive::Folder& f : w.folders) folders.push_back(f.relative);
  // The root itself has the empty relative path. 1993/up resolves to the root and link-to-a to
  // 1993/a, both taken already, so neither link adds an entry.
  EXPECT_EQ(folders, (std::vector<std::string>{"", "1993", "1993/a", "1993/b", "1994", "empty"}));
  EXPECT_EQ(w.folders[0].files, (std::vector<std::string>{"top.txt"}));
  EXPECT_EQ(w.folders[1].files, (std::vector<std::string>{"JUN93.01", "JUN93.02", "JUN93.03"}));

  const vx::archive::Walk none = vx::archive::walk(d / "none");
  EXPECT_TRUE(none.folders.empty());
  ASSERT_EQ(none.unreadable.size(), 1u);
  EXPECT_EQ(none.unreadable[0].message(),
            "cannot open " + (d / "none") + ": No such file or directory");
}

TEST(ArchiveTree, JobNames) {
  EXPECT_EQ(vx::archive::job_name("1993/b", "JUN93"), "1993/b/JUN93");
  EXPECT_EQ(vx::archive::job_name("", "JUN93"), "JUN93");
  struct Case {
    const char* name;
    bool taken;
    const char* folder;
    const char* month;
  };
  // Taken names come back tidied: a//b/./JUN93 gives folder a/b and month JUN93. A ".." is refused
  // even in a/../JUN93, where it would lead no further than the start.
  const std::vector<Case> cases = {
      {"1993/JUN93", true, "1993", "JUN93"},
      {"JUN93", true, "", "JUN93"},
      {"a//b/./JUN93", true, "a/b", "JUN93"},
      {"./JUN93", true, "", "JUN93"},
      {"1993/jun93", false, "", ""},
      {"1993/JUN93.05", false, "", ""},
      {"../JUN93", false, "", ""},
      {"a/../JUN93", false, "", ""},
      {"/data/JUN93", false, "", ""},
      {"1993/", false, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::optional<vx::archive::JobName> j = vx::archive::parse_job_name(k.name);
    ASSERT_EQ(j.has_value(), k.taken);
    // A refused name leaves j empty, so it must not be dereferenced. The folder and month columns
    // of those cases are not compared.
    if (!j) continue;
    EXPECT_EQ(j->folder, k.folder);
    EXPECT_EQ(j->month, k.month);
  }
  EXPECT_EQ(vx::archive::join("root", "1993"), "root/1993");
  EXPECT_EQ(vx::archive::join("root/", "1993"), "root/1993");
  EXPECT_EQ(vx::archive::join("root", ""), "root");
}

TEST(ArchiveTree, NoOutputInsideTheArchive) {
  vxtest::TempDir d;
  const std::string root = d / "root";
  fs::create_directories(root + "/1993");
  fs::create_directories(d / "beside");
  // A relative link target is resolved from the folder that holds the link, so d/into leads to
  // d/root/1993.
  fs::create_directory_symlink("root/1993", d / "into");
  fs::create_directory_symlink(root, root + "/1993/self");
  struct Case {
    std::string out;
    bool refused;
  };
  // The answer depends on where a path leads, not on its spelling. d/into/new is refused though it
  // is spelled outside the root, while root/1993/self/.. is allowed: self leads to the root, and
  // the parent of that is d. d/rooted shares the letters of root but is a sibling, so comparing
  // bare prefixes would be wrong. The last parts of a path need not exist yet.
  const std::vector<Case> cases = {
      {root, true},
      {root + "/", true},
      {root + "/1993", true},
      {root + "/new/x", true},
      {d / "into/new", true},
      {root + "/1993/self", true},
      {root + "/1993/self/1993/x", true},
      {root + "/1993/self/..", false},
      {d / "beside", false},
      {d / "beside/new/x", false},
      {d.path(), false},
      {d / "rooted", false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(vx::archive::output_refusal(root, k.out).has_value(), k.refused) << k.out;
  // The two refusals have different wording: one for the archive itself, one for a path below it.
  EXPECT_EQ(*vx::archive::output_refusal(root, root), "it is the archive " + root + " itself");
  EXPECT_EQ(*vx::archive::output_refusal(root, root + "/new"),
            "it lies inside the archive " + root + ", which is only read");
}

}  // namespace
