// vxshow run headless on small hand-made day files: the listing with its
// pauses, the check of the header sequence, month mode, the day-by-day walk,
// the name prompt, and day files that are damaged or cannot be read.
#include "vxshow.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "dayfile.h"
#include "gtest/gtest.h"
#include "os.h"
#include "platform/program.h"
#include "support/dayfile_builder.h"
#include "support/keyscript.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/text_search.h"
#include "text.h"

namespace {

using vxtest::Bytes;
using vxtest::Iono;
using vxtest::TempDir;

// The texts the program prints begin with their own line break and do not end with one, so the
// tests can join banner, titles, rows and questions directly into one expected string.
const std::string kBanner = " VXSHOW [mmmyy.dd] lists ionog headers.  [mmmyy=>all Days, esc=>stop]";
const std::string kColumns =
    "\n  inum:    lcol:   rcol:   nhits:   size/16  mon-day   hr-min-sec flgs  #Block#";
// Printed after a day's result when a single day was named; month mode leaves it out. Return goes
// on to the next day and any other key ends the program with status 0.
const std::string kNextDay = "  Next Day ? ";

// Runs the program as a process of its own on the files in the temp directory, so bare names such
// as JUN93.05 are found there. `input` holds all the keys it will get: if it asks for one more, it
// ends with vx::kEndOfInput, which is how the tests prove that it was waiting.
vxtest::RunResult show(const TempDir& d, std::vector<std::string> args, const std::string& input) {
  return vxtest::run(vxtest::program_run("vxshow", d.path(), std::move(args), input, 30));
}

// A day of n ionograms numbered from `first`, one data block each, with fnum
// as given (n when negative).
Bytes numbered_day(int n, int first = 1, int fnum = -1, int day = 5) {
  // Times advance by a quarter hour: k = 5 gives 01:15. With one data block an ionogram takes two
  // 16-byte blocks, so the header at index k sits at block 1 + 2k; the 20th is at block 39.
  std::vector<Iono> list;
  for (int k = 0; k < n; ++k) list.push_back(vxtest::iono(first + k, k / 4, k % 4 * 15, 1, day));
  // A negative fnum means "use n", so a negative count in the file has to be passed as its 16-bit
  // pattern, as 0x8000 is in check_cases().
  return vxtest::day_file(vxtest::file_header(fnum < 0 ? n : fnum, day), list);
}

// Month and year are fixed, so this fits only files of June 1993. The count is padded to five
// places (3 becomes four blanks and a 3), and `file` must be the name exactly as the program was
// given it.
std::string title(const std::string& file, int day, int fnum, int site = 1) {
  return "\n File= " + file + "  for " + std::to_string(day) + "/6/1993,  Site# " +
         std::to_string(site) + ". " + vx::format("%5d", fnum) + " Ionograms:\t\tHeader@";
}

// ---------------------------------------------------------------------------
// Listing mode

TEST(VxshowListing, RowsShowEveryByteAndTheBlockOfEachHeader) {
  TempDir d;
  // Ionogram 2 has three data blocks, so ionogram 3 starts at block 1+2+4 = 7.
  std::vector<Iono> list = {vxtest::iono(1, 0, 0), vxtest::iono(2, 0, 15, 3),
                            vxtest::iono(3, 13, 45)};
  // Ionogram 3 gets values unlike the builder's defaults, so a column that showed the wrong field
  // or a constant would differ from the expected row.
  list[2].h.isecond = 7;
  list[2].h.iflags = 41;
  list[2].h.iheight = 32;
  list[2].h.ilcol = 300;  // listed as its two bytes, 44 and 1
  vx::fhead fh = vxtest::file_header(3);
  fh.fsite = 24;
  vxtest::write_file(d / "JUN93.05", vxtest::day_file(fh, list));

  const auto r = show(d, {"JUN93.05"}, "n");
  EXPECT_EQ(r.status, 0);
  // The whole output is compared. Block numbers count 16-byte units with the file header as block
  // 0: header 1 is at block 1 with its data at 2, header 2 is at block 3 with data at 4 to 6, and
  // so header 3 is at block 7.
  EXPECT_EQ(r.out,
            kBanner + title("JUN93.05", 5, 3, 24) + kColumns +
                "\n  1,  0    1,  0  65,  2   64,  0     1,  0    6   5    0   0   0    9  #     1"
                "\n  2,  0    1,  0  65,  2   64,  0     3,  0    6   5    0  15   0    9  #     3"
                "\n  3,  0   44,  1  65,  2   32,  0     1,  0    6   5   13  45   7   41  #     7"
                "   3 O.K. " +
                kNextDay);
}

// 45 rows give two pauses, after rows 20 and 40, and then the next-day question, so a full run
// takes three keys.
TEST(VxshowListing, WaitsAfterEveryTwentiethRowAndRepeatsTheColumnTitles) {
  TempDir d;
  vxtest::write_file(d / "JUN93.05", numbered_day(45));

  // No key at all: the listing stops after row 20 and waits there.
  auto r = show(d, {"JUN93.05"}, "");
  EXPECT_EQ(r.status, vx::kEndOfInput);
  EXPECT_NE(r.out.find("\n 20,  0"), std::string::npos);
  EXPECT_EQ(r.out.find("\n 21,  0"), std::string::npos);
  // One set of titles so far: the repeated titles are printed after the key has come, not before
  // the wait.
  EXPECT_EQ(vxtest::occurrences(r.out, kColumns), 1);

  // One key: on to row 40, and a wait there.
  r = show(d, {"JUN93.05"}, " ");
  EXPECT_EQ(r.status, vx::kEndOfInput);
  EXPECT_NE(r.out.find("\n 40,  0"), std::string::npos);
  EXPECT_EQ(r.out.find("\n 41,  0"), std::string::npos);

  // Two keys list the file to its end, with the titles after rows 20 and 40.
  r = show(d, {"JUN93.05"}, "ab" + std::string("n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vxtest::occurrences(r.out, kColumns), 3);
  // Row 20 stands at block 1 + 2 * 19 = 39 and row 40 at block 79. The titles come between the
  // last row before the pause and the first row after it.
  EXPECT_NE(r.out.find("  9  #    39" + kColumns + "\n 21,  0"), std::string::npos);
  EXPECT_NE(r.out.find("  9  #    79" + kColumns + "\n 41,  0"), std::string::npos);
  EXPECT_NE(r.out.find("\n 45,  0"), std::string::npos);
  EXPECT_NE(r.out.find("#    89  45 O.K. " + kNextDay), std::string::npos);
}

TEST(VxshowListing, EscAtAPauseChecksTheRestOfTheFileAndTheFollowingDays) {
  TempDir d;
  vxtest::write_file(d / "JUN93.05", numbered_day(30));
  // Day 6 breaks its numbering at ionogram 3; listed it would go on.
  std::vector<Iono> list = {vxtest::iono(1, 0, 0, 1, 6), vxtest::iono(2, 0, 15, 1, 6),
                            vxtest::iono(4, 0, 30, 1, 6)};
  vxtest::write_file(d / "JUN93.06", vxtest::day_file(vxtest::file_header(3, 6), list));

  // Esc is used up by the pause after row 20, Return answers the question after day 5, and n the
  // one after day 6.
  const auto r = show(d, {"JUN93.05"}, vxtest::keys("<Esc> <Return> n"));
  EXPECT_EQ(r.status, 0);
  const std::string day5 = title("JUN93.05", 5, 30) + kColumns;
  ASSERT_NE(r.out.find(day5), std::string::npos);
  // The titles still follow the Esc. Ionograms 21 to 30 are then read without rows, and the
  // closing 30 shows that the walk reached the last header.
  EXPECT_NE(r.out.find("  9  #    39" + kColumns + "  30 O.K. " + kNextDay), std::string::npos);
  EXPECT_EQ(r.out.find("\n 21,  0"), std::string::npos);
  // Day 6 has no column titles because the check mode set by Esc carries over to the next file. At
  // position 3 the number is 4 where the one before was 2, and the question follows at once
  // without an O.K.
  EXPECT_NE(
      r.out.find(title("JUN93.06", 6, 3) +
                 "\n##> Error at i,inum,lnum=   3,   4,   2 : s2,mon,l2   0   6   0" + kNextDay),
      std::string::npos);
}

// An extended key arrives as more than one code. If the rest of Down were left over after the
// pause, it would answer the next-day question, and since it is no Return the walk would end
// before day 6.
TEST(VxshowListing, AnExtendedKeyAtAPauseIsOnePress) {
  TempDir d;
  vxtest::write_file(d / "JUN93.05", numbered_day(25));
  vxtest::write_file(d / "JUN93.06", numbered_day(2, 1, -1, 6));
  // Down at the pause; the Return that follows answers the question and leads
  // to day 6, which is listed (Down is no Esc).
  const auto r = show(d, {"JUN93.05"}, vxtest::keys("<Down> <Return> n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  25 O.K. " + kNextDay + title("JUN93.06", 6, 2) + kColumns + "\n  1,  0"),
            std::string::npos);
}

// The number 7 in second place, month 13 and left column 256 would each be an error in the check.
// The listing prints them as they are: 256 appears as its low and high bytes, 0 and 1.
TEST(VxshowListing, DamagedHeadersAreListedWithoutStoppingTheListing) {
  TempDir d;
  std::vector<Iono> list = {vxtest::iono(1, 0, 0), vxtest::iono(7, 0, 15), vxtest::iono(3, 0, 30)};
  list[1].h.imonth = 13;
  list[1].h.ilcol = 256;
  vxtest::write_file(d / "JUN93.05", vxtest::day_file(vxtest::file_header(3), list));
  const auto r = show(d, {"JUN93.05"}, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n  7,  0    0,  1  65,  2   64,  0     1,  0   13   5"),
            std::string::npos);
  EXPECT_EQ(r.out.find("##>"), std::string::npos);
  EXPECT_NE(r.out.find("#     5   3 O.K. " + kNextDay), std::string::npos);
}

// A size that points before the start of the file cannot be positioned at.
TEST(VxshowListing, ASizeThatWalksBeforeTheFileEndsTheDataThere) {
  TempDir d;
  std::vector<Iono> list = {vxtest::iono(1, 0, 0, 1), vxtest::iono(2, 0, 15, 1)};
  list[0].h.isize = -3;  // the next header would lie at byte 16 + 16 - 48 = -16
  Bytes file = vxtest::day_file(vxtest::file_header(2), {list[0]});
  const vx::Record second = vx::encode(list[1].h);
  // The second header really is in the file, directly behind the builder's output. A walk that
  // ignored the size, or took it as zero or more, could go on instead of stopping.
  file.insert(file.end(), second.begin(), second.end());
  vxtest::write_file(d / "JUN93.05", file);
  const auto r = show(d, {"JUN93.05"}, "n");
  EXPECT_EQ(r.status, 0);
  // The row of the damaged header is still printed before the walk stops. Its size -3 is 65533 as
  // an unsigned 16-bit value, which is 253 + 255 * 256, hence the bytes 253 and 255.
  EXPECT_NE(
      r.out.find("\n  1,  0    1,  0  65,  2   64,  0   253,255" +
                 std::string("    6   5    0   0   0    9  #     1") + "\n#Data ends." + kNextDay),
      std::string::npos);
  EXPECT_EQ(r.out.find("O.K."), std::string::npos);
}

// ---------------------------------------------------------------------------
// The check of the header sequence, in month mode (no questions asked): each
// case is one day file, JUN93.05, and what follows its title line.

struct CheckCase {
  const char* what;
  Bytes file;
  std::string after_title;
};

// The announced count is independent of the length of the list, so a case can announce fewer
// ionograms than the file holds.
Bytes with_ionograms(int fnum, std::vector<Iono> list) {
  return vxtest::day_file(vxtest::file_header(fnum), list);
}

// Meant for shortening: an n above the present size would pad the file with zero bytes instead.
Bytes cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

// Works on its own copy of the ionogram. It takes a plain function pointer, so a lambda passed
// here cannot capture anything.
Iono changed(Iono io, void (*f)(vx::ihead&)) {
  f(io.h);
  return io;
}

// In the error text i is the position counted from 1, inum the number found there and lnum the
// number before it, 0 at the start. s2 and l2 are the high bytes of size and left column: size
// 1024 gives s2 = 4 and is refused while 1023 passes, and column 256 gives l2 = 1 and is refused
// while 255 passes.
std::vector<CheckCase> check_cases() {
  using vxtest::iono;
  return {
      {"numbered 1 to N", numbered_day(4), "   4 O.K. "},
      {"numbered from 0", numbered_day(4, 0), "   3 O.K. ??"},
      {"fewer ionograms than announced", numbered_day(3, 1, 5), "\n#No Header."},
      {"ionograms beyond the count are not checked",
       with_ionograms(2, {iono(1, 0, 0), iono(2, 0, 15),
                          changed(iono(9, 0, 30), [](vx::ihead& h) { h.imonth = 13; })}),
       "   2 O.K. "},
      {"a number skipped", with_ionograms(3, {iono(1, 0, 0), iono(2, 0, 15), iono(4, 0, 30)}),
       "\n##> Error at i,inum,lnum=   3,   4,   2 : s2,mon,l2   0   6   0"},
      {"a number repeated", with_ionograms(2, {iono(1, 0, 0), iono(1, 0, 15)}),
       "\n##> Error at i,inum,lnum=   2,   1,   1 : s2,mon,l2   0   6   0"},
      {"a first number above 1", with_ionograms(2, {iono(2, 0, 0), iono(3, 0, 15)}),
       "\n##> Error at i,inum,lnum=   1,   2,   0 : s2,mon,l2   0   6   0"},
      {"a negative first number counts as 1", with_ionograms(1, {iono(-5, 0, 0)}), "  -5 O.K. ??"},
      {"1024 data blocks",
       with_ionograms(
           2, {iono(1, 0, 0), changed(iono(2, 0, 15), [](vx::ihead& h) { h.isize = 1024; })}),
       "\n##> Error at i,inum,lnum=   2,   2,   1 : s2,mon,l2   4   6   0"},
      {"1023 data blocks pass",
       with_ionograms(1, {changed(iono(1, 0, 0), [](vx::ihead& h) { h.isize = 1023; })}),
       "   1 O.K. "},
      {"month 13", with_ionograms(1, {changed(iono(1, 0, 0), [](vx::ihead& h) { h.imonth = 13; })}),
       "\n##> Error at i,inum,lnum=   1,   1,   0 : s2,mon,l2   0  13   0"},
      {"months 0 and 12 pass",
       with_ionograms(2, {changed(iono(1, 0, 0), [](vx::ihead& h) { h.imonth = 0; }),
                          changed(iono(2, 0, 15), [](vx::ihead& h) { h.imonth = 12; })}),
       "   2 O.K. "},
      {"left column 256",
       with_ionograms(
           2, {iono(1, 0, 0), changed(iono(2, 0, 15), [](vx::ihead& h) { h.ilcol = 256; })}),
       "\n##> Error at i,inum,lnum=   2,   2,   1 : s2,mon,l2   0   6   1"},
      {"left column 255 passes",
       with_ionograms(1, {changed(iono(1, 0, 0), [](vx::ihead& h) { h.ilcol = 255; })}),
       "   1 O.K. "},
      {"a size past the end of the file",
       cut(with_ionograms(
               2, {changed(iono(1, 0, 0), [](vx::ihead& h) { h.isize = 1000; }), iono(2, 0, 15)}),
           16 + 16 + 32),
       "\n#No Header."},
      {"a negative count", numbered_day(2, 1, 0x8000), "   0 O.K. ??"},
  };
}

// Runs in month mode with no input. Status 0 therefore also proves that no pause or question came
// up, because waiting for a key would end with kEndOfInput.
TEST(VxshowCheck, EachDamageIsFoundAtItsIonogram) {
  for (const CheckCase& c : check_cases()) {
    SCOPED_TRACE(c.what);
    TempDir d;
    const Bytes& file = c.file;
    vxtest::write_file(d / "JUN93.05", file);
    const auto r = show(d, {"JUN93"}, "");
    EXPECT_EQ(r.status, 0);
    // Reads the count back as a signed 16-bit value from the first two bytes of the file, so the
    // title is right for 0x8000 too, where it must show -32768. A case file must hold at least
    // these two bytes.
    const int fnum = vx::get_i16(file.data());
    // The report on missing day 6 closes the expected piece, so extra text after the verdict, such
    // as a second error, makes the case fail.
    const std::string piece = title("JUN93.05", 5, fnum) + c.after_title + "\nCan't access file";
    EXPECT_NE(r.out.find(piece), std::string::npos) << r.out;
  }
}

TEST(VxshowCheck, FilesThatHoldNoUsableHeaderAreReportedAndPassedOver) {
  struct Case {
    const char* what;
    Bytes file;
    std::string message;
  };
  // The file header is 16 bytes long, so a cut to 15 is the longest file that still lacks a whole
  // one. A complete header with a count of 0 gets its own message, and none of the three cases
  // prints a title line.
  const std::vector<Case> cases = {
      {"empty day file", vxtest::day_file(vxtest::file_header(0), {}), "\nFile JUN93.05 is empty."},
      {"file of no bytes", {}, "\nCan't read Header for JUN93.05"},
      {"file header cut short", cut(numbered_day(2), 15), "\nCan't read Header for JUN93.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    vxtest::write_file(d / "JUN93.05", c.file);
    vxtest::write_file(d / "JUN93.06", numbered_day(2, 1, -1, 6));
    const auto r = show(d, {"JUN93"}, "");
    EXPECT_EQ(r.status, 0);
    // The missing day 4 before and the good day 6 after enclose the message: the file is reported
    // once, and the walk goes on undisturbed.
    EXPECT_NE(r.out.find("\nCan't access file JUN93.04 " + c.message + title("JUN93.06", 6, 2) +
                         "   2 O.K. "),
              std::string::npos)
        << r.out;
  }
}

// On a POSIX system a directory can be opened for reading, but reading from it fails. That is why
// the message is about the header and not about a missing file.
TEST(VxshowCheck, ADirectoryInPlaceOfADayFileIsReportedNotRead) {
  TempDir d;
  ASSERT_EQ(mkdir((d / "JUN93.05").c_str(), 0755), 0);
  const auto r = show(d, {"JUN93"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nCan't read Header for JUN93.05\nCan't access file JUN93.06 "),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// Month mode and the walk from day to day

TEST(VxshowMonth, ChecksDays01To31WithoutQuestions) {
  TempDir d;
  vxtest::write_file(d / "JUN93.02", numbered_day(3, 1, -1, 2));
  vxtest::write_file(d / "JUN93.31", numbered_day(2, 1, -1, 31));
  // The files for days 32 and 00 are decoys just outside the range. The comparison of the whole
  // output below fails if either is opened or even reported.
  vxtest::write_file(d / "JUN93.32", numbered_day(2, 1, -1, 32));
  vxtest::write_file(d / "JUN93.00", numbered_day(2, 1, -1, 0));
  const auto r = show(d, {"JUN93"}, "");
  EXPECT_EQ(r.status, 0);
  std::string want =
      kBanner + "\nCan't access file JUN93.01 " + title("JUN93.02", 2, 3) + "   3 O.K. ";
  // Day numbers are written with two digits, so day 3 is looked for as JUN93.03.
  for (int day = 3; day <= 30; ++day) want += vx::format("\nCan't access file JUN93.%02d ", day);
  want += title("JUN93.31", 31, 2) + "   2 O.K. ";
  EXPECT_EQ(r.out, want);
}

// An extension that is not a number is dropped and the whole month is checked from day 01. Of 31
// days one has a file, which leaves 30 reports of missing files.
TEST(VxshowMonth, ADayNamedWithoutNumberIsAMonthToo) {
  TempDir d;
  vxtest::write_file(d / "JUN93.01", numbered_day(2, 1, -1, 1));
  const auto r = show(d, {"JUN93.XY"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(kBanner + title("JUN93.01", 1, 2) + "   2 O.K. "), std::string::npos);
  EXPECT_EQ(r.out.find(kNextDay), std::string::npos);
  EXPECT_EQ(vxtest::occurrences(r.out, "\nCan't access file"), 30);
}

TEST(VxshowWalk, ReturnGoesOnToTheNextDayAndAnyOtherKeyEnds) {
  TempDir d;
  vxtest::write_file(d / "JUN93.05", numbered_day(2));
  vxtest::write_file(d / "JUN93.07", numbered_day(1, 1, -1, 7));

  // Day 6 has no file but still gets its question, so the second Return is needed to reach day 7.
  // The Esc answers the question there and ends the program.
  auto r = show(d, {"JUN93.05"}, vxtest::keys("<Return> <Return> <Esc>"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("   2 O.K. " + kNextDay + "\nCan't access file JUN93.06 " + kNextDay +
                       title("JUN93.07", 7, 1) + kColumns),
            std::string::npos);
  EXPECT_TRUE(r.out.ends_with("   1 O.K. " + kNextDay)) << r.out;
  EXPECT_EQ(r.out.find("JUN93.08"), std::string::npos);

  // The question looks like yes or no, but y is just another key that is not Return, so it ends
  // the walk.
  r = show(d, {"JUN93.05"}, "y");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with("   2 O.K. " + kNextDay));
}

TEST(VxshowWalk, EndsAfterTheFileOfDay31) {
  TempDir d;
  vxtest::write_file(d / "JUN93.30", numbered_day(1, 1, -1, 30));
  vxtest::write_file(d / "JUN93.31", numbered_day(1, 1, -1, 31));
  vxtest::write_file(d / "JUN93.32", numbered_day(1, 1, -1, 32));
  // Three Returns are supplied but only two questions may come. The third would carry a walk that
  // failed to stop on to JUN93.32, which exists for that purpose.
  const auto r = show(d, {"JUN93.30"}, vxtest::keys("<Return> <Return> <Return>"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vxtest::occurrences(r.out, kNextDay), 2);
  EXPECT_NE(r.out.find(title("JUN93.31", 31, 1)), std::string::npos);
  EXPECT_EQ(r.out.find("JUN93.32"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("   1 O.K. " + kNextDay));

  // The question after day 31 still waits for its key.
  const auto cut = show(d, {"JUN93.31"}, "");
  EXPECT_EQ(cut.status, vx::kEndOfInput);
}

// Both separators must find the same file, yet the title keeps the one that was typed. Going from
// 09 to 10 also makes both digits of the day change.
TEST(VxshowWalk, TheNextDayKeepsDriveAndDirectoryAsTyped) {
  TempDir d;
  ASSERT_EQ(mkdir((d / "data").c_str(), 0755), 0);
  vxtest::write_file(d / "data/JUN93.09", numbered_day(1, 1, -1, 9));
  vxtest::write_file(d / "data/JUN93.10", numbered_day(1, 1, -1, 10));
  for (const std::string typed : {"data/JUN93.09", "data\\JUN93.09"}) {
    SCOPED_TRACE(typed);
    const auto r = show(d, {typed}, vxtest::keys("<Return> n"));
    EXPECT_EQ(r.status, 0);
    // The first five characters are "data" and its separator, whichever was typed.
    const std::string next = typed.substr(0, 5) + "JUN93.10";
    EXPECT_NE(r.out.find(title(next, 10, 1) + kColumns), std::string::npos) << r.out;
  }
}

// ---------------------------------------------------------------------------
// The name

TEST(VxshowName, AskedForUnlessExactlyOneArgumentIsGiven) {
  TempDir d;
  vxtest::write_file(d / "JUN93.05", numbered_day(1));
  const std::string prompt = "\nEnter file name to analyse: ";
  // No argument and two arguments are treated alike: both lead to the prompt, and the two names
  // given are ignored.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"JUN93.06", "JUN93.07"}}) {
    const auto r = show(d, args, "JUN93.05\nn");
    EXPECT_EQ(r.status, 0);
    // Position 0 ties the text to the start of the output. The title follows the prompt directly,
    // so the typed name is not echoed into the output.
    EXPECT_EQ(r.out.find(kBanner + prompt + title("JUN93.05", 5, 1)), 0u) << r.out;
    EXPECT_EQ(r.out.find("JUN93.06"), std::string::npos);
  }
  // No prompt with one argument.
  const auto r = show(d, {"JUN93.05"}, "n");
  EXPECT_EQ(r.out.find(prompt), std::string::npos);
}

TEST(VxshowName, ANameShorterThanTwoCharactersEndsTheProgram) {
  TempDir d;
  // In the second input the blank lines are skipped without a new prompt, and the blanks around q
  // do not count towards its length. One character is too short, so the program ends and the valid
  // name after it is not used.
  for (const std::string& input : {std::string("x\n"), std::string("\n\n  q  \nJUN93.05\n")}) {
    const auto r = show(d, {}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + "\nEnter file name to analyse: ");
  }
  // A short name given as argument ends the run in the same way, without a prompt and without a
  // report of a missing file.
  const auto r = show(d, {"J"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner);
}

// The name is shown as typed, and the next day's name is built from it, so both titles are in
// small letters although the files have capitals. The second line break in the input serves as the
// Return at the question.
TEST(VxshowName, ANameTypedInSmallLettersFindsTheFile) {
  TempDir d;
  vxtest::write_file(d / "JUN93.05", numbered_day(2));
  vxtest::write_file(d / "JUN93.06", numbered_day(1, 1, -1, 6));
  const auto r = show(d, {}, "jun93.05\n\nn");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(title("jun93.05", 5, 2)), std::string::npos);
  EXPECT_NE(r.out.find(title("jun93.06", 6, 1)), std::string::npos);
}

// The path must survive whole both for opening the file and in the title; a shortened copy would
// fail one or the other.
TEST(VxshowName, ALongPathIsKeptWhole) {
  TempDir d;
  std::string dir = "a-directory-name-well-beyond-the-old-twenty-nine-characters";
  ASSERT_EQ(mkdir((d / dir).c_str(), 0755), 0);
  vxtest::write_file(d / (dir + "/JUN93.05"), numbered_day(1));
  const auto r = show(d, {dir + "/JUN93.05"}, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(title(dir + "/JUN93.05", 5, 1) + kColumns), std::string::npos);
}

TEST(VxshowName, MissingFileIsReportedAndTheWalkGoesOn) {
  TempDir d;
  vxtest::write_file(d / "JUN93.06", numbered_day(1, 1, -1, 6));
  const auto r = show(d, {"JUN93.05"}, "\nn");
  EXPECT_EQ(r.status, 0);
  // Compares everything, so it also fixes the order: the report on the missing day, its question,
  // then the listing of day 6 with titles, one row and the closing question.
  EXPECT_EQ(r.out, kBanner + "\nCan't access file JUN93.05 " + kNextDay + title("JUN93.06", 6, 1) +
                       kColumns +
                       "\n  1,  0    1,  0  65,  2   64,  0     1,  0    6   6    0   0   0    9  "
                       "#     1   1 O.K. " +
                       kNextDay);
}

// ---------------------------------------------------------------------------
// Day files are only read. In this process the system calls are swapped, so a
// write-protected medium can be shown to a test that runs as root.

int open_read_only_medium(const char* path, int flags, mode_t mode) {
  // O_ACCMODE masks off the other flags, so extra ones on a read-only open do no harm. Opening for
  // writing or for both fails with EROFS, as on a read-only file system.
  if ((flags & O_ACCMODE) != O_RDONLY) {
    errno = EROFS;
    return -1;
  }
  // Goes to the system's own table and not through the swapped one, which would call this function
  // again without end.
  return vx::os::system_ops().open(path, flags, mode);
}
int open_refused(const char*, int, mode_t) {
  errno = EACCES;
  return -1;
}
// Opening the file for reading and writing would fail here, so a full listing proves that read
// access is enough.
TEST(VxshowReadOnly, AWriteProtectedDayFileListsLikeAnyOther) {
  TempDir d;
  // The run takes place inside the test process, not in the temp directory, so the full path is
  // passed and the title shows it in full.
  const std::string file = d / "JUN93.05";
  const Bytes bytes = numbered_day(3);
  vxtest::write_file(file, bytes);
  vx::os::Ops ops = vx::os::system_ops();
  ops.open = open_read_only_medium;
  int writes = 0;
  // Counts the calls and passes them on. The counter is captured by reference and must outlive the
  // swap, so it is declared outside the inner block.
  ops.write = [&writes](int fd, const void* buf, std::size_t n) {
    ++writes;
    return vx::os::system_ops().write(fd, buf, n);
  };
  std::string out;
  int status = 0;
  {
    // The swap is confined to this block, so that the test reads the file back afterwards with the
    // normal calls.
    vx::os::ScopedOps swap(ops);
    // The program name must be given as first argument here; show() does not need it. Three rows
    // bring no pause, so the Esc answers the next-day question.
    status = vx::run_scripted(vxshow_main, {"vxshow", file}, vxtest::keys("<Esc>"), out);
  }
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find(title(file, 5, 3) + kColumns), std::string::npos) << out;
  EXPECT_NE(out.find("   3 O.K. " + kNextDay), std::string::npos);
  // The program's output is collected in `out` and does not pass through the swapped write, so
  // even a single call would count as a fault.
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(vxtest::read_file(file), bytes);
}

TEST(VxshowReadOnly, AFileThatCannotBeOpenedAtAllIsReported) {
  TempDir d;
  const std::string file = d / "JUN93.05";
  vxtest::write_file(file, numbered_day(3));
  vx::os::Ops ops = vx::os::system_ops();
  ops.open = open_refused;
  std::string out;
  int status = 0;
  {
    vx::os::ScopedOps swap(ops);
    status = vx::run_scripted(vxshow_main, {"vxshow", file}, "n", out);
  }
  EXPECT_EQ(status, 0);
  // The file exists but refuses to open, so the words are "Can't open" and not the "Can't access"
  // of a missing file. As with a missing file, the question follows and the status stays 0.
  EXPECT_EQ(out, kBanner + "\nCan't open file " + file + "  " + kNextDay);
}

// Within one process static variables keep their values between runs. If the check mode set by Esc
// were left over, the second run would show no rows.
TEST(VxshowReadOnly, RunsTwiceInOneProcessFromAFreshState) {
  TempDir d;
  const std::string file = d / "JUN93.05";
  vxtest::write_file(file, numbered_day(25));
  std::string first, second;
  // Esc in the first run turns its listing into a check; the second run lists
  // again from the start.
  EXPECT_EQ(vx::run_scripted(vxshow_main, {"vxshow", file}, vxtest::keys("<Esc> n"), first), 0);
  EXPECT_EQ(vx::run_scripted(vxshow_main, {"vxshow", file}, vxtest::keys("a n"), second), 0);
  EXPECT_NE(first.find("\n 20,  0"), std::string::npos);
  EXPECT_EQ(first.find("\n 21,  0"), std::string::npos);
  EXPECT_NE(second.find("\n 25,  0"), std::string::npos);
  // 25 rows need one pause: titles at the start and again after row 20. Row 25 together with both
  // titles shows that the second run listed the file in full.
  EXPECT_EQ(vxtest::occurrences(second, kColumns), 2);
}

}  // namespace
