// Where varnox finds its help file: the current directory first, then the data
// directory beside the program's bin/, then the configured one.
#include "data_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Runs the test from a directory and goes back afterwards.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : saved_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(saved_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path saved_;
};

// The data directory beside this test program's directory, as an installed
// bin/ would have it.
fs::path beside_program() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / VX_EXPECTED_DATADIR_FROM_BINDIR)
      .lexically_normal();
}

TEST(DataDir, PlacesAreTheCurrentDirectoryBesideTheProgramThenTheConfiguredOne) {
  const auto places = vx::data_file_candidates("varnox.hlp");
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0], "varnox.hlp");
  EXPECT_EQ(places[1], (beside_program() / "varnox.hlp").string());
  EXPECT_EQ(places[2], std::string(VX_EXPECTED_DATADIR) + "/varnox.hlp");
}

TEST(DataDir, CurrentDirectoryWinsOverTheInstalledFile) {
  const std::string name = "data-dir-test-" + std::to_string(getpid()) + ".hlp";
  const fs::path installed = beside_program() / name;
  fs::create_directories(installed.parent_path());
  vxtest::write_text(installed.string(), "installed\n");
  vxtest::TempDir here;
  {
    InDirectory in(here.path());
    // Nothing here: the file beside the program.
    EXPECT_EQ(vx::find_data_file(name), installed.string());
    // The operator's own copy.
    vxtest::write_text(here / name, "own\n");
    EXPECT_EQ(vx::find_data_file(name), name);
  }
  fs::remove(installed);
}

TEST(DataDir, NoneFoundGivesTheNameItself) {
  vxtest::TempDir here;
  InDirectory in(here.path());
  EXPECT_EQ(vx::find_data_file("no-such-data-file.hlp"), "no-such-data-file.hlp");
}

}  // namespace
