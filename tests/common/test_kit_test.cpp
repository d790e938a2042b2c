// The test kit's own helpers, where a mistake would let other tests pass
// wrongly: counting pieces of output, the working directory and the console
// that are given back, and the description of a program run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/console.h"
#include "support/dayfile_builder.h"
#include "support/in_directory.h"
#include "support/process.h"
#include "support/scripted_console.h"
#include "support/tempdir.h"
#include "support/text_search.h"

namespace {

std::string working_directory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

struct CountCase {
  const char* text;
  const char* piece;
  int expected;
};

TEST(TestKit, OccurrencesCountsEveryPlaceAPieceStartsAt) {
  for (const CountCase& c : {
           CountCase{"", "x", 0},
           CountCase{"abc", "", 0},
           CountCase{"aaa", "aa", 2},
           CountCase{"\r\n  5  12:\r\n  5  12:15", "\r\n  5  12:", 2},
           CountCase{"Next Day ? ", "Next Day ? x", 0},
       }) {
    EXPECT_EQ(vxtest::occurrences(c.text, c.piece), c.expected) << c.text << " / " << c.piece;
  }
}

TEST(TestKit, InDirectoryGivesTheDirectoryBack) {
  const std::string before = working_directory();
  vxtest::TempDir d;
  {
    const vxtest::InDirectory here(d.path());
    vxtest::write_text("made-here", "x");
    EXPECT_NE(working_directory(), before);
  }
  EXPECT_EQ(working_directory(), before);
  EXPECT_TRUE(vxtest::file_exists(d / "made-here"));
}

TEST(TestKit, AScriptedConsoleTakesKeysAndGivesTheOldConsoleBack) {
  vx::Console* const before = &vx::console();
  {
    vxtest::ScriptedConsole scripted("ab");
    EXPECT_NE(&vx::console(), before);
    EXPECT_EQ(vx::getch(), 'a');
    vx::put_text("seen");
    vx::console().flush();
    EXPECT_EQ(scripted.out, "seen");
    EXPECT_EQ(vx::getch(), 'b');
  }
  EXPECT_EQ(&vx::console(), before);
}

TEST(TestKit, ProgramRunDescribesTheRunWhole) {
  const vxtest::RunSpec job = vxtest::program_run("vxshow", "/data", {"JUN93.05"}, "a n", 7);
  EXPECT_EQ(job.program, "vxshow");
  EXPECT_EQ(job.cwd, "/data");
  EXPECT_EQ(job.args, std::vector<std::string>{"JUN93.05"});
  EXPECT_EQ(job.input, "a n");
  EXPECT_EQ(job.limit_seconds, 7);
  EXPECT_EQ(vxtest::program_run("vxsite", "/data", {}).limit_seconds,
            vxtest::RunSpec{}.limit_seconds);
}

TEST(TestKit, NoonDayHoldsItsIonogramsAtQuarterHoursFromNoon) {
  const vxtest::Bytes day = vxtest::noon_day(3, 24, 7);
  // The file header, then three ionograms of a header and one block each.
  ASSERT_EQ(day.size(), 16u + 3u * 32u);
  for (int k = 1; k <= 3; ++k) {
    // Number (low byte first), month, day, hour and minute of ionogram k's header.
    const std::uint8_t* header = day.data() + 16 + 32 * (k - 1);
    EXPECT_EQ(header[0], k);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(header[10], 7);
    EXPECT_EQ(header[11], 5);
    EXPECT_EQ(header[12], 12);
    EXPECT_EQ(header[13], 15 * (k - 1));
  }
}

}  // namespace
