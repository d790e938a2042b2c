// varnox saving into VARNOX.DAT on a disk that fills up: the save that does
// not fit is reported, and the table is left as it was before it, not with
// the part of a header block or row that still fitted (which would also cut
// a CR LF in two). Once there is room again, the next save writes its header
// block and row whole, after everything that was there.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "robust_support.h"
#include "support/dayfile_builder.h"
#include "support/keyscript.h"
#include "support/session.h"

namespace vxtest {
namespace {

// Results of earlier runs that end 40 bytes before the end of a 4 kB page,
// so that a new header block fits only in part on a full disk.
std::string earlier_results() {
  std::string t;
  const std::string row = "\r\n  4  23:45     3.10    7.20  ";
  while (t.size() + row.size() <= 4096 - 40) t += row;
  return t;
}

TEST(VarnoxFullDisk, ASaveThatDoesNotFitLeavesTheTableAsItWas) {
  ASSERT_TRUE(have_faketime()) << "faketime is needed to pin the date of scaling";
  SmallDisk disk(64);
  if (!disk.failure().empty()) GTEST_SKIP() << "no small disk here: " << disk.failure();
  TempDir data;
  write_file(data / "JUN93.05", noon_day(4));
  const std::string earlier = earlier_results();
  write_text(disk / "VARNOX.DAT", earlier);
  ASSERT_TRUE(disk.fill());

  SessionSpec job;
  job.program = "varnox";
  job.args = {data / "JUN93.05"};
  job.cwd = disk.path();
  job.faketime = true;
  job.env = {{"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  Session s(job);
  // Ionogram 1 scaled with foF and saved (Down): the disk is full.
  ASSERT_TRUE(s.send(keys("<Return> <F2> <Down>")));
  ASSERT_TRUE(s.wait_for_key_read());
  EXPECT_EQ(read_text(disk / "VARNOX.DAT"), earlier);

  // Room again: ionogram 2 saved, under a header block of its own.
  ASSERT_EQ(unlink((disk / "filler").c_str()), 0);
  ASSERT_TRUE(s.send(keys("<Down> <Esc> q n")));
  const RunResult r = s.finish();
  ASSERT_FALSE(r.killed) << r.out;
  // The row of ionogram 1 is not in the table: told at the end, and the run
  // ends with the error status.
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(r.err,
            "varnox: cannot write VARNOX.DAT: No space left on device (1 row not written)\n");
  EXPECT_EQ(occurrences(r.out, "\nCan't write results file VARNOX.DAT (No space left on device)"),
            1)
      << r.out;
  const std::string header =
      "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
      "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"
      "\r\nDay  Hr:Min     foF ";
  const std::string table = read_text(disk / "VARNOX.DAT");
  EXPECT_EQ(table, earlier + header + "\r\n  5  12:15     8.00  ");
  EXPECT_TRUE(is_dos_text(table));
}

}  // namespace
}  // namespace vxtest
