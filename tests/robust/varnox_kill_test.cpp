// varnox killed outright in the middle of a scaling session: every row saved
// before the kill is in VARNOX.DAT, as a normal end would have left it, and
// the table is still a DOS text file. The operator's keys are given a few at
// a time on a pipe kept open; after each group the test waits until the
// program has taken them and waits for the next key, looks at the table, and
// at last kills the program with SIGKILL while it waits.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "robust_support.h"
#include "support/dayfile_builder.h"
#include "support/keyscript.h"
#include "support/session.h"

namespace vxtest {
namespace {

const std::vector<std::pair<std::string, std::string>> kEnv = {
    // libfaketime is preloaded ahead of the sanitizer runtime in that build.
    {"ASAN_OPTIONS", "verify_asan_link_order=0"}};

// The operator's work, one group of keys at a time: ionogram 1 with foE and
// foF saved (Down saves and goes on to ionogram 2), ionogram 2 with foF moved
// up and saved, ionogram 3 with fmin added (a new header block) and saved,
// and ionogram 4 with cursors being moved when the program is killed.
const std::vector<std::string> kGroups = {
    "<Return> <F1> <F2> <Down>",
    "<Right> <Right> <Down>",
    "<F3> <Down>",
    "<Left> <Ctrl+Left> <F1> <Right>",
};

TEST(VarnoxKilled, KeepsEverySavedRowAndLineEnds) {
  ASSERT_TRUE(have_faketime()) << "faketime is needed to pin the date of scaling";

  // What the same work leaves in the table when the keyboard input simply
  // ends at the same place: the program's own orderly end.
  TempDir ref;
  write_file(ref / "JUN93.05", noon_day(6));
  RunSpec how;
  how.program = "varnox";
  how.args = {"JUN93.05"};
  for (const auto& g : kGroups) how.input += keys(g);
  how.cwd = ref.path();
  how.faketime = true;
  how.env = kEnv;
  const RunResult whole = run(how);
  ASSERT_FALSE(whole.killed) << whole.out;
  ASSERT_EQ(whole.status, 3) << whole.out;
  const std::string table = read_text(ref / "VARNOX.DAT");
  // Three saves, under two header blocks (two cursors, then three).
  ASSERT_EQ(occurrences(table, "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R."), 2) << table;
  ASSERT_EQ(occurrences(table, "\r\n  5  12:"), 3) << table;
  ASSERT_NE(table.find("\r\nDay  Hr:Min     foE     foF \r\n  5  12:00     2.83    8.00  "),
            std::string::npos)
      << table;

  TempDir dir;
  write_file(dir / "JUN93.05", noon_day(6));
  SessionSpec job;
  job.program = "varnox";
  job.args = {"JUN93.05"};
  job.cwd = dir.path();
  job.faketime = true;
  job.env = kEnv;
  Session s(job);
  ASSERT_TRUE(s.started());

  // After each group, the rows saved so far are on the disk: the table is
  // the one of the orderly end up to the end of its last row so far.
  const std::vector<int> rows_after = {1, 2, 3, 3};
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    ASSERT_TRUE(s.send(keys(kGroups[g])));
    ASSERT_TRUE(s.wait_for_key_read()) << "group " << g << ": the program ended or hung";
    const std::string now = read_text(dir / "VARNOX.DAT");
    EXPECT_EQ(occurrences(now, "\r\n  5  12:"), rows_after[g]) << "after group " << g << ":\n"
                                                               << now;
    EXPECT_EQ(table.compare(0, now.size(), now), 0) << "after group " << g << ":\n" << now;
  }

  s.signal(SIGKILL);
  const RunResult killed = s.finish();
  EXPECT_FALSE(killed.killed);
  EXPECT_EQ(read_text(dir / "VARNOX.DAT"), table);
  EXPECT_TRUE(is_dos_text(read_text(dir / "VARNOX.DAT")));
}

// A table that holds results of earlier runs keeps them whole: the killed run
// only ever added to its end.
TEST(VarnoxKilled, EarlierResultsStayAsTheyWere) {
  ASSERT_TRUE(have_faketime()) << "faketime is needed to pin the date of scaling";
  TempDir dir;
  write_file(dir / "JUN93.05", noon_day(3));
  const std::string earlier = "\r\nVARNOX.DATA of an earlier run\r\n  4  23:45     3.10    7.20  ";
  write_text(dir / "VARNOX.DAT", earlier);

  SessionSpec job;
  job.program = "varnox";
  job.args = {"JUN93.05"};
  job.cwd = dir.path();
  job.faketime = true;
  job.env = kEnv;
  Session s(job);
  ASSERT_TRUE(s.send(keys("<Return> <F2> <Down> <F1>")));
  ASSERT_TRUE(s.wait_for_key_read());
  s.signal(SIGKILL);
  s.finish();

  const std::string table = read_text(dir / "VARNOX.DAT");
  ASSERT_EQ(table.compare(0, earlier.size(), earlier), 0) << table;
  EXPECT_EQ(table.substr(earlier.size()),
            "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
            "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"
            "\r\nDay  Hr:Min     foF \r\n  5  12:00     8.00  ");
  EXPECT_TRUE(is_dos_text(table));
}

}  // namespace
}  // namespace vxtest
