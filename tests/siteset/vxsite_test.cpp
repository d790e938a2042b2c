// vxsite run headless on months of small hand-made day files: the listing
// pieces and the runs of missing days, the rewriting of the site number and
// the offset with its one-byte coding, values the header cannot hold, empty and
// damaged files, and rewrites that fail.
#include "vxsite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "dayfile.h"
#include "gtest/gtest.h"
#include "os.h"
#include "platform/program.h"
#include "support/dayfile_builder.h"
#include "support/keyscript.h"
#include "support/process.h"
#include "support/session.h"
#include "support/tempdir.h"
#include "text.h"

namespace {

using vxtest::Bytes;
using vxtest::TempDir;

// The banner is compared as one exact text, since several tests match the whole output or its
// beginning. It ends with a newline and the pieces that follow begin with one, so a blank line
// stands between banner and listing.
const std::string kStart =
    "\n     VARNOX system,  used with an IPS-42 ionosonde"
    "\n     VXSITE  station numbers and offsets of day files,  version 3"
    "\n     Ionospheric Station Records,  data reduction section"
    "\n Program  VXSITE  to change station numbers in data files."
    "\n e.g.  \"VXSITE  JUN93  6\"  will change all JUN93.dd files"
    "\n                                  to  Station Number =  6."
    "\n       \"VXSITE  JUN93  0  #\"  sets offset= #, for all files."
    "\n       \"VXSITE  JUN93\"  to list Files (with old SiteNumber).\n";
// vxsite asks this once it has walked a month. An output that ends with it shows a walk that came
// back to the question; one that ends in other text shows a run that stopped before it.
const std::string kAnother = "\n    Another Month to process ? [Y or N] ";
const std::string kMonthPrompt = "\nEnter file name to process [MMMYY only]: ";
const std::string kSitePrompt = "\nEnter new site number for these files: ";

// Runs the program in d's directory, so the relative names in args find the files the test wrote.
// input holds the keys for the whole run, in order: first the answers to the prompts, then the one
// for the closing question.
vxtest::RunResult site(const TempDir& d, std::vector<std::string> args, const std::string& input) {
  return vxtest::run(vxtest::program_run("vxsite", d.path(), std::move(args), input, 30));
}

// A day file of June 1993 whose header bytes are all distinct from what a
// rewrite puts in, with a few ionograms and echo data behind it, so that any
// byte changed beside the site number and offset shows.
Bytes day_of(int day, int site, int ofs, int fnum = 3) {
  // site goes to byte 6 of the header and ofs to byte 7. ofs is the coded byte as stored, not the
  // offset as typed: 96 is listed as 100 and 47 as 15, while 0 stands for a file without an
  // offset.
  vx::fhead fh = vxtest::file_header(fnum, day, 6, 1993, site);
  fh.fsize = 0x12345678;
  fh.fofset = static_cast<std::uint8_t>(ofs);
  fh.fhour = 7;
  fh.fminute = 31;
  fh.fsecond = 59;
  fh.fflags = 0xA9;
  std::vector<vxtest::Iono> list;
  for (int k = 1; k <= 3; ++k) {
    vxtest::Iono io = vxtest::iono(k, k, 0, 2, day);
    io.data = {0x80, 0x42, 0, 5, 0xFE, 0, 0};
    list.push_back(io);
  }
  // The list holds three ionograms whatever fnum says. A listed count of 12, or a file reported as
  // empty, therefore comes from the header's count and not from the records behind it.
  return vxtest::day_file(fh, list);
}

// The station line of one file as listed, without offset and change pieces.
std::string line(const std::string& station, const std::string& file, int fnum, int site) {
  // The piece begins with a newline and ends right after the site number, so that callers can
  // append the offset and change pieces, or a newline where nothing more may follow on the line.
  return "\n" + station + "  File= " + file + ",  " + std::to_string(fnum) +
         " Ionograms.  SiteNum= " + std::to_string(site);
}

// The file with bytes 6 and 7 replaced.
Bytes with_header_bytes(Bytes b, int site, int ofs) {
  // Both bytes are set, so a caller that expects one of them unchanged passes its old value: 6 and
  // 96 for a file that gets site 6 and keeps offset 100. b is a copy, and the caller's bytes stay
  // as the state before the run.
  b[6] = static_cast<std::uint8_t>(site);
  b[7] = static_cast<std::uint8_t>(ofs);
  return b;
}

// Text for the days from and to inclusive: the first opens the line and the others are joined to
// it, so 3 and 4 give "No Data on JUN93.03; JUN93.04". With from equal to to there is a single
// name.
std::string missing_run(int from, int to) {
  std::string s = vx::format("\nNo Data on JUN93.%02d", from);
  for (int day = from + 1; day <= to; ++day) s += vx::format("; JUN93.%02d", day);
  return s;
}

// ---------------------------------------------------------------------------
// Listing

TEST(VxsiteList, ShowsEveryFileAndRunsOfMissingDaysAndChangesNothing) {
  TempDir d;
  // Three forms of a line in one month: no offset, a coded offset with a count of 12, and a site
  // number without a station name. The gaps between them make runs of one day (01), two days (03
  // and 04) and the rest of the month.
  const Bytes d2 = day_of(2, 0, 0), d5 = day_of(5, 24, 96, 12), d6 = day_of(6, 5, 0);
  vxtest::write_file(d / "JUN93.02", d2);
  vxtest::write_file(d / "JUN93.05", d5);
  vxtest::write_file(d / "JUN93.06", d6);

  // A month alone on the command line asks for no change and brings no prompt for a site number,
  // so the single key answers the closing question.
  const auto r = site(d, {"JUN93"}, "n");
  EXPECT_EQ(r.status, 0);
  // The whole output is compared, so an extra or missing piece fails as well. The days run to 31
  // although June has 30: the walk does not depend on the month's length.
  EXPECT_EQ(r.out, kStart + missing_run(1, 1) + line(" (Site 8 blank) ", "JUN93.02", 3, 0) +
                       missing_run(3, 4) + line("ESKHOLM FIELD E.", "JUN93.05", 12, 24) +
                       "/Offset:100" + line("(UNKNOWN I.D. #)", "JUN93.06", 3, 5) +
                       missing_run(7, 31) + kAnother);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.02"), d2);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.05"), d5);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.06"), d6);
}

TEST(VxsiteList, StationNamesOfTheSiteNumbers) {
  // The names are matched with their blanks, as each fills 16 characters. The unknown numbers
  // include one between known ones (5) and the top of the byte (255).
  const std::map<int, std::string> names = {
      {0, " (Site 8 blank) "},  {1, "NORVIK BAY  N.R."},   {2, "CALDER POINT NR."},
      {3, " (Site 3 blank) "},  {24, "ESKHOLM FIELD E."},  {13, "TAMBERLY, Ridge."},
      {11, "ORRIN VALLEY  S."}, {16, "BRANNOCKS Island"},  {5, "(UNKNOWN I.D. #)"},
      {99, "(UNKNOWN I.D. #)"}, {150, "(UNKNOWN I.D. #)"}, {255, "(UNKNOWN I.D. #)"}};
  TempDir d;
  int day = 1;
  std::map<int, int> site_of_day;
  // The map runs in ascending order of site number, so site 0 lands on day 1, site 1 on day 2 and
  // site 255 on day 12. A single run then lists all the numbers, and site_of_day leads from the
  // day back to its number.
  for (const auto& [number, name] : names) {
    vxtest::write_file(d / vx::format("JUN93.%02d", day), day_of(day, number, 0));
    site_of_day[day++] = number;
  }
  const auto r = site(d, {"JUN93"}, "n");
  EXPECT_EQ(r.status, 0);
  for (const auto& [dd, number] : site_of_day) {
    SCOPED_TRACE(number);
    // The newline at the end makes sure that neither an offset nor a change piece follows the site
    // number.
    const std::string want = line(names.at(number), vx::format("JUN93.%02d", dd), 3, number) + "\n";
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
  }
}

TEST(VxsiteList, AMonthTypedWithADayFindsNothing) {
  TempDir d;
  vxtest::write_file(d / "JUN93.05", day_of(5, 1, 0));
  // The day is taken as part of the month's name and a second one is added to it, giving
  // JUN93.05.01 and so on. A month without files is no failure, even with a new site number asked
  // for, hence status 0.
  const auto r = site(d, {"JUN93.05", "6"}, "n");
  EXPECT_EQ(r.status, 0);
  std::string run = "\nNo Data on JUN93.05.01";
  for (int day = 2; day <= 31; ++day) run += vx::format("; JUN93.05.%02d", day);
  EXPECT_EQ(r.out, kStart + run + kAnother);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.05"), day_of(5, 1, 0));
}

TEST(VxsiteList, AMonthTypedInSmallLettersFindsItsFiles) {
  TempDir d;
  const Bytes before = day_of(5, 1, 0);
  vxtest::write_file(d / "JUN93.05", before);
  // With no arguments the keys are the month, the site number and the answer to the closing
  // question. Month and number end with Enter, the answer is a single key.
  const auto r = site(d, {}, "jun93\n2\nn");
  EXPECT_EQ(r.status, 0);
  // The two prompts stand side by side because the typed text is not part of the output. The names
  // are listed as typed, in small letters, though the file found and rewritten is JUN93.05.
  EXPECT_NE(r.out.find(kMonthPrompt + kSitePrompt + "\nNo Data on jun93.01; jun93.02"),
            std::string::npos);
  EXPECT_NE(r.out.find(line("NORVIK BAY  N.R.", "jun93.05", 3, 1) + "; Change to 2."),
            std::string::npos);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.05"), with_header_bytes(before, 2, 0));
}

TEST(VxsiteList, ALongPathIsKeptWhole) {
  TempDir d;
  // The directory name alone has 59 characters, and "/JUN93.01" adds 9 more. A path cut anywhere
  // would either miss the file or show in the listing.
  const std::string dir = "a-directory-name-well-beyond-the-old-twenty-nine-characters";
  ASSERT_EQ(mkdir((d / dir).c_str(), 0755), 0);
  const Bytes before = day_of(1, 1, 0);
  vxtest::write_file(d / (dir + "/JUN93.01"), before);
  const auto r = site(d, {dir + "/JUN93", "2"}, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(line("NORVIK BAY  N.R.", dir + "/JUN93.01", 3, 1) + "; Change to 2." +
                       "\nNo Data on " + dir + "/JUN93.02; " + dir + "/JUN93.03"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(vxtest::read_file(d / (dir + "/JUN93.01")), with_header_bytes(before, 2, 0));
}

// ---------------------------------------------------------------------------
// Rewriting

TEST(VxsiteRewrite, ASiteNumberChangesByte6OfEveryFileAndNothingElse) {
  TempDir d;
  const Bytes d3 = day_of(3, 1, 0), d4 = day_of(4, 24, 96);
  vxtest::write_file(d / "JUN93.03", d3);
  vxtest::write_file(d / "JUN93.04", d4);
  // Without a third argument the offset is left alone: day 04 keeps code 96 in byte 7 while byte 6
  // goes from 24 to 6.
  const auto r = site(d, {"JUN93", "6"}, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(line("NORVIK BAY  N.R.", "JUN93.03", 3, 1) + "; Change to 6." +
                       line("ESKHOLM FIELD E.", "JUN93.04", 3, 24) + "/Offset:100; Change to 6." +
                       "\nNo Data on JUN93.05"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(vxtest::read_file(d / "JUN93.03"), with_header_bytes(d3, 6, 0));
  EXPECT_EQ(vxtest::read_file(d / "JUN93.04"), with_header_bytes(d4, 6, 96));

  // Listed again, the files carry the new site, which names no station.
  const auto again = site(d, {"JUN93"}, "n");
  EXPECT_NE(again.out.find(line("(UNKNOWN I.D. #)", "JUN93.03", 3, 6) +
                           line("(UNKNOWN I.D. #)", "JUN93.04", 3, 6) + "/Offset:100\nNo Data"),
            std::string::npos)
      << again.out;
}

TEST(VxsiteRewrite, SiteNumbersAtTheEndsOfTheByte) {
  TempDir d;
  const Bytes before = day_of(1, 24, 0);
  vxtest::write_file(d / "JUN93.01", before);
  // 255 is the largest value one byte holds. The file then serves as the start of the next run,
  // which must leave it at 255.
  auto r = site(d, {"JUN93", "255"}, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("SiteNum= 24; Change to 255.\n"), std::string::npos);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), with_header_bytes(before, 255, 0));
  // 0 asks for no change.
  r = site(d, {"JUN93", "0"}, "n");
  EXPECT_EQ(r.status, 0);
  // The newline directly after the number shows that no change piece was printed. As 0 means no
  // change, a site number of 0 cannot be set this way.
  EXPECT_NE(r.out.find("SiteNum= 255\n"), std::string::npos);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), with_header_bytes(before, 255, 0));
}

TEST(VxsiteRewrite, OffsetsAreCodedIntoByte7AndReadBackAsTyped) {
  struct Case {
    int offset;
    int code;
  };
  // The code is 64 times the hundreds, plus 32, plus the rest, where the rest runs from -31 to 31
  // below 100 and from 0 to 31 above. So 231 gives 128 + 32 + 31 = 191 and -31 gives 1. Offset 0
  // becomes 32, which keeps it apart from byte 0, a file with no offset at all.
  const std::vector<Case> cases = {{0, 32},    {15, 47},   {31, 63},   {-1, 31},
                                   {-31, 1},   {100, 96},  {131, 127}, {200, 160},
                                   {231, 191}, {300, 224}, {331, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    TempDir d;
    // One file has no offset and the other has 15 (code 47), so each case writes over both kinds.
    // Case 15 also covers an offset replaced by itself.
    const Bytes fresh = day_of(7, 13, 0), old = day_of(8, 13, 47);
    vxtest::write_file(d / "JUN93.07", fresh);
    vxtest::write_file(d / "JUN93.08", old);
    const std::string typed = std::to_string(c.offset);
    const auto r = site(d, {"JUN93", "0", typed}, "n");
    EXPECT_EQ(r.status, 0);
    // A file without an offset shows 0 while its new one is written.
    EXPECT_NE(r.out.find(line("TAMBERLY, Ridge.", "JUN93.07", 3, 13) + "/Offset:0=>" + typed + "." +
                         line("TAMBERLY, Ridge.", "JUN93.08", 3, 13) + "/Offset:15=>" + typed +
                         ".\nNo Data"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(vxtest::read_file(d / "JUN93.07"), with_header_bytes(fresh, 13, c.code));
    EXPECT_EQ(vxtest::read_file(d / "JUN93.08"), with_header_bytes(old, 13, c.code));

    const auto listed = site(d, {"JUN93"}, "n");
    // Reading the code back must give the typed value: 191 holds two whole 64s and a rest of 63,
    // and 63 - 32 is 31, so 231 is listed. For offset 0 the file now shows "/Offset:0", where a
    // file with byte 7 at 0 shows no offset piece.
    EXPECT_NE(
        listed.out.find(line("TAMBERLY, Ridge.", "JUN93.07", 3, 13) + "/Offset:" + typed +
                        line("TAMBERLY, Ridge.", "JUN93.08", 3, 13) + "/Offset:" + typed + "\n"),
        std::string::npos)
        << listed.out;
  }
}

TEST(VxsiteRewrite, SiteAndOffsetTogether) {
  TempDir d;
  const Bytes before = day_of(9, 2, 0);
  vxtest::write_file(d / "JUN93.09", before);
  const auto r = site(d, {"JUN93", "16", "200"}, "n");
  EXPECT_EQ(r.status, 0);
  // The order of the pieces is fixed: the old offset, the new site number, then the new offset.
  // With both changes asked for, "=>200." comes after "Change to 16." and no longer directly after
  // the old offset.
  EXPECT_NE(
      r.out.find(line("CALDER POINT NR.", "JUN93.09", 3, 2) + "/Offset:0; Change to 16.=>200."),
      std::string::npos);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.09"), with_header_bytes(before, 16, 160));
}

TEST(VxsiteRewrite, ValuesTheHeaderCannotHoldAreRefusedBeforeAnyFileIsTouched) {
  const std::string site_range = "a station number runs from 0 to 255";
  const std::string offset_range =
      "the offset byte holds -31 to 31, 100 to 131, 200 to 231 and 300 to 331";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The values sit just outside the ranges or would turn into valid ones if cut short: 65542 is
  // 65536 + 6 and would be 6 in 16 bits. Offset -32 would code to 0, the mark of no offset, and
  // 332 to 256, one more than a byte holds. The longest numbers do not fit the usual integer
  // types, and the message must still repeat them as typed. A valid value beside a bad one does
  // not help.
  const std::vector<Case> cases = {
      {{"JUN93", "256"}, "\nSite number 256 refused: " + site_range},
      {{"JUN93", "300"}, "\nSite number 300 refused: " + site_range},
      {{"JUN93", "-1"}, "\nSite number -1 refused: " + site_range},
      {{"JUN93", "99999999999999999999999"},
       "\nSite number 99999999999999999999999 refused: " + site_range},
      {{"JUN93", "65542"}, "\nSite number 65542 refused: " + site_range},
      {{"JUN93", "300", "100"}, "\nSite number 300 refused: " + site_range},
      {{"JUN93", "0", "32"}, "\nOffset 32 refused: " + offset_range},
      {{"JUN93", "0", "50"}, "\nOffset 50 refused: " + offset_range},
      {{"JUN93", "0", "99"}, "\nOffset 99 refused: " + offset_range},
      {{"JUN93", "0", "132"}, "\nOffset 132 refused: " + offset_range},
      {{"JUN93", "0", "332"}, "\nOffset 332 refused: " + offset_range},
      {{"JUN93", "0", "400"}, "\nOffset 400 refused: " + offset_range},
      {{"JUN93", "0", "-32"}, "\nOffset -32 refused: " + offset_range},
      {{"JUN93", "0", "-40"}, "\nOffset -40 refused: " + offset_range},
      {{"JUN93", "0", "-4000000000000"}, "\nOffset -4000000000000 refused: " + offset_range},
      {{"JUN93", "6", "#"}, "\nOffset # refused: " + offset_range},
      {{"JUN93", "6", "abc"}, "\nOffset abc refused: " + offset_range},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : ""));
    TempDir d;
    const Bytes before = day_of(1, 1, 0);
    vxtest::write_file(d / "JUN93.01", before);
    const auto r = site(d, c.args, "n");
    EXPECT_EQ(r.status, 2);
    // The output ends with the refusal: on the command line a bad value ends the run with status
    // 2, without a walk or the closing question. The same value typed at the site prompt is asked
    // for again.
    EXPECT_EQ(r.out, kStart + c.message + ". No file is changed.");
    EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), before);
  }
}

// ---------------------------------------------------------------------------
// Prompts and the closing question

TEST(VxsitePrompt, AskedForTheMonthWhenNoneIsGivenAndForEachFurtherMonth) {
  TempDir d;
  // Both files have the same June header. The walk goes by file name, so JUL93.01 is found for
  // July whatever date its header carries.
  const Bytes jun = day_of(1, 1, 0), jul = day_of(1, 1, 0);
  vxtest::write_file(d / "JUN93.01", jun);
  vxtest::write_file(d / "JUL93.01", jul);
  // The y is a single key without Enter, and JUL93 after it is already the answer to the next
  // month prompt. The 0 asks for no change in July.
  const auto r = site(d, {}, "JUN93\n6\nyJUL93\n0\nn");
  EXPECT_EQ(r.status, 0);
  // Finding the text at position 0 means that the output begins with it.
  EXPECT_EQ(r.out.find(kStart + kMonthPrompt + kSitePrompt +
                       line("NORVIK BAY  N.R.", "JUN93.01", 3, 1) + "; Change to 6."),
            0u)
      << r.out;
  EXPECT_NE(r.out.find(kAnother + kMonthPrompt + kSitePrompt +
                       line("NORVIK BAY  N.R.", "JUL93.01", 3, 1) + "\nNo Data on JUL93.02"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with(kAnother));
  EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), with_header_bytes(jun, 6, 0));
  EXPECT_EQ(vxtest::read_file(d / "JUL93.01"), jul);
}

TEST(VxsitePrompt, AMonthOfTwoCharactersOnTheCommandLineIsAskedForAgain) {
  TempDir d;
  const Bytes before = day_of(1, 1, 0);
  vxtest::write_file(d / "JUN93.01", before);
  // The offset of the command line stays for the month typed at the prompt.
  const auto r = site(d, {"JU", "5", "100"}, "JUN93\n0\nN");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(
      r.out.find(kStart + kMonthPrompt + kSitePrompt + line("NORVIK BAY  N.R.", "JUN93.01", 3, 1) +
                 "/Offset:0=>100." + "\nNo Data on JUN93.02"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), with_header_bytes(before, 1, 96));
}

TEST(VxsitePrompt, ANameShorterThanTwoCharactersEndsTheProgram) {
  TempDir d;
  // One character ends the run with status 0 at the month prompt: neither the site prompt nor the
  // closing question follows.
  const auto first = site(d, {}, "x\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, kStart + kMonthPrompt);
  // At the prompt for a further month as well.
  const auto later = site(d, {"JUN93"}, "Yq\n");
  EXPECT_EQ(later.status, 0);
  EXPECT_TRUE(later.out.ends_with(missing_run(1, 31) + kAnother + kMonthPrompt)) << later.out;
}

TEST(VxsitePrompt, ASiteNumberThatDoesNotFitIsAskedForAgain) {
  TempDir d;
  const Bytes before = day_of(1, 1, 0);
  vxtest::write_file(d / "JUN93.01", before);
  // Neither 300 nor abc ends the run here: each brings the message and the same prompt again,
  // until 13 fits.
  const auto r = site(d, {}, "JUN93\n300\nabc\n13\nn");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(
      r.out.find(kSitePrompt +
                 "\nSite number 300 refused: a station number runs from 0 to "
                 "255." +
                 kSitePrompt +
                 "\nSite number abc refused: a station number runs from 0 to "
                 "255." +
                 kSitePrompt + line("NORVIK BAY  N.R.", "JUN93.01", 3, 1) + "; Change to 13."),
      std::string::npos)
      << r.out;
  EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), with_header_bytes(before, 13, 0));

  // The input ends before a site number that fits: no file is touched.
  TempDir e;
  vxtest::write_file(e / "JUN93.01", before);
  // The input runs out while the prompt waits for a better number than 300. The status is the one
  // for ended input, and the walk has not begun.
  const auto cut = site(e, {}, "JUN93\n300\n");
  EXPECT_EQ(cut.status, vx::kEndOfInput);
  EXPECT_EQ(vxtest::read_file(e / "JUN93.01"), before);
}

TEST(VxsitePrompt, OnlyYesGoesOnToAnotherMonth) {
  TempDir d;
  for (const std::string answer : {"Y", "y"}) {
    const auto r = site(d, {"JUN93"}, answer);
    EXPECT_EQ(r.status, vx::kEndOfInput);  // waits at the month prompt
    EXPECT_TRUE(r.out.ends_with(kAnother + kMonthPrompt));
  }
  // Enter, a special key and an ordinary letter all count as no. The run ends at the question with
  // status 0 and asks for no month.
  for (const std::string& answer :
       std::vector<std::string>{"n", "N", "\n", vxtest::keys("<PageDown>"), "x"}) {
    const auto r = site(d, {"JUN93"}, answer);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with(kAnother));
  }
}

// ---------------------------------------------------------------------------
// Damaged and unusable files

TEST(VxsiteDamage, AnEmptyFileEndsTheProgramAndEarlierDaysKeepTheirChanges) {
  TempDir d;
  std::map<int, Bytes> before;
  for (int day : {1, 9, 11}) before[day] = day_of(day, 1, 0);
  // Day 10 has a count of 0 in its header, though ionograms follow it. The count alone makes
  // vxsite call the file empty.
  before[10] = day_of(10, 1, 0, 0);
  for (const auto& [day, bytes] : before)
    vxtest::write_file(d / vx::format("JUN93.%02d", day), bytes);
  const auto r = site(d, {"JUN93", "2"}, "n");
  EXPECT_EQ(r.status, 1);
  // The run stops at the empty file with status 1 and without the closing question. No station
  // line is printed for day 10, and day 11 is not reached.
  EXPECT_TRUE(r.out.ends_with(line("NORVIK BAY  N.R.", "JUN93.09", 3, 1) + "; Change to 2." +
                              "\nFile JUN93.10 is empty."))
      << r.out;
  EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), with_header_bytes(before[1], 2, 0));
  EXPECT_EQ(vxtest::read_file(d / "JUN93.09"), with_header_bytes(before[9], 2, 0));
  EXPECT_EQ(vxtest::read_file(d / "JUN93.10"), before[10]);
  EXPECT_EQ(vxtest::read_file(d / "JUN93.11"), before[11]);
}

TEST(VxsiteDamage, AHeaderThatCannotBeReadEndsTheMonth) {
  // The header has 16 bytes, so these are no bytes at all, a single one, and one too few.
  for (std::size_t length : {0u, 1u, 15u}) {
    SCOPED_TRACE(length);
    TempDir d;
    const Bytes d9 = day_of(9, 1, 0), d11 = day_of(11, 1, 0);
    Bytes d10 = day_of(10, 1, 0);
    d10.resize(length);
    vxtest::write_file(d / "JUN93.09", d9);
    vxtest::write_file(d / "JUN93.10", d10);
    vxtest::write_file(d / "JUN93.11", d11);
    const auto r = site(d, {"JUN93", "3"}, "n");
    // The change asked for was not made in JUN93.10 (nor in the days after it).
    EXPECT_EQ(r.status, 2);
    // Unlike a count of 0, a short header ends just the month: the closing question still comes,
    // and another month could be given. Day 11 stays unchanged because the walk is over.
    EXPECT_TRUE(r.out.ends_with(line("NORVIK BAY  N.R.", "JUN93.09", 3, 1) + "; Change to 3." +
                                "\n#### Error in file info." + kAnother))
        << r.out;
    EXPECT_EQ(vxtest::read_file(d / "JUN93.09"), with_header_bytes(d9, 3, 0));
    EXPECT_EQ(vxtest::read_file(d / "JUN93.10"), d10);
    EXPECT_EQ(vxtest::read_file(d / "JUN93.11"), d11);
  }
}

TEST(VxsiteDamage, AFileThatCannotBeOpenedIsReportedAndTheWalkGoesOn) {
  TempDir d;
  // A directory can be read but not opened for update.
  ASSERT_EQ(mkdir((d / "JUN93.05").c_str(), 0755), 0);
  const Bytes d7 = day_of(7, 1, 0);
  vxtest::write_file(d / "JUN93.07", d7);
  const auto r = site(d, {"JUN93", "4"}, "n");
  // JUN93.05 was to get the new number and did not: the walk goes on, and the
  // run ends with the error status.
  EXPECT_EQ(r.status, 2);
  // The file that cannot be opened breaks the run of missing days: 01 to 04 form one line, and 06
  // opens a new one after the message.
  EXPECT_NE(r.out.find(missing_run(1, 4) + "\n#### Can't open file JUN93.05  " + missing_run(6, 6) +
                       line("NORVIK BAY  N.R.", "JUN93.07", 3, 1) + "; Change to 4."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(vxtest::read_file(d / "JUN93.07"), with_header_bytes(d7, 4, 0));
}

TEST(VxsiteDamage, CountsAndSizesOutOfTheOrdinaryAreListedAsRead) {
  TempDir d;
  Bytes negative = day_of(1, 1, 0);
  // Two bytes of 0xFF are -1 in a signed 16-bit count. It is listed and rewritten like any other
  // count, since 0 is the one value that means empty.
  negative[0] = 0xFF;  // fnum -1
  negative[1] = 0xFF;
  const Bytes full = day_of(2, 1, 0);
  // Sixteen bytes are a whole header with nothing behind it. The count of 3 is listed as it
  // stands, and the rewrite needs no more than the header.
  const Bytes header_only(full.begin(), full.begin() + 16);
  vxtest::write_file(d / "JUN93.01", negative);
  vxtest::write_file(d / "JUN93.02", header_only);
  const auto r = site(d, {"JUN93", "11"}, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(line("NORVIK BAY  N.R.", "JUN93.01", -1, 1) + "; Change to 11." +
                       line("NORVIK BAY  N.R.", "JUN93.02", 3, 1) + "; Change to 11."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), with_header_bytes(negative, 11, 0));
  EXPECT_EQ(vxtest::read_file(d / "JUN93.02"), with_header_bytes(header_only, 11, 0));
}

// ---------------------------------------------------------------------------
// Failures of the system calls, injected in this process (the tests run as
// root, whom file modes do not stop).

int open_refused_for_update(const char* path, int flags, mode_t mode) {
  // The access mode is a field of its own within flags and O_RDONLY is 0, so it has to be masked
  // out and compared. Files opened for reading still go through; opening for writing or for both
  // fails as it does without write permission.
  if ((flags & O_ACCMODE) != O_RDONLY) {
    errno = EACCES;
    return -1;
  }
  // The call goes to the system's own table and not to the one in use, where open is this very
  // function and would call itself without end.
  return vx::os::system_ops().open(path, flags, mode);
}
ssize_t write_disk_full(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
int close_reports_error(int fd) {
  // The descriptor is really closed first, so none is leaked. errno is set afterwards, because the
  // real close may change it.
  vx::os::system_ops().close(fd);
  errno = EIO;
  return -1;
}

struct InProcess {
  int status = 0;
  std::string out;
};

InProcess run_with(const vx::os::Ops& ops, const std::vector<std::string>& args,
                   const std::string& keys) {
  InProcess res;
  // The swap must be in place before the run starts and lasts until this function returns, so the
  // injected failures do not reach the next run. args begins with the program's name here, and the
  // month needs its full path, since no working directory is set.
  vx::os::ScopedOps swap(ops);
  res.status = vx::run_scripted(vxsite_main, args, keys, res.out);
  return res;
}

TEST(VxsiteSystem, AReadOnlyDayFileCannotBeOpened) {
  TempDir d;
  const Bytes before = day_of(1, 1, 0);
  vxtest::write_file(d / "JUN93.01", before);
  vx::os::Ops ops = vx::os::system_ops();
  ops.open = open_refused_for_update;
  // Each change asked for (a site number, an offset, both) is not made: the
  // message is the same, and the status tells that nothing was changed.
  const std::vector<std::vector<std::string>> changes = {{"vxsite", d / "JUN93", "6"},
                                                         {"vxsite", d / "JUN93", "0", "7"},
                                                         {"vxsite", d / "JUN93", "7", "0"}};
  for (const auto& args : changes) {
    SCOPED_TRACE(args.size());
    const auto r = run_with(ops, args, "n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("\n#### Can't open file " + (d / "JUN93.01") + "  \nNo Data on "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), before);
  }
  // Listing alone (or a site number of 0 with no offset) asks for no change:
  // the file it cannot open is reported, and the run ends well.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"vxsite", d / "JUN93"}, {"vxsite", d / "JUN93", "0"}}) {
    const auto listing = run_with(ops, args, "n");
    EXPECT_EQ(listing.status, 0);
    EXPECT_NE(listing.out.find("\n#### Can't open file " + (d / "JUN93.01")), std::string::npos)
        << listing.out;
  }
}

TEST(VxsiteSystem, AFailedWriteIsReportedWithTheFileName) {
  TempDir d;
  const Bytes d1 = day_of(1, 1, 0), d2 = day_of(2, 1, 0);
  vxtest::write_file(d / "JUN93.01", d1);
  vxtest::write_file(d / "JUN93.02", d2);
  vx::os::Ops ops = vx::os::system_ops();
  // Opening and reading still work, so each file is listed with its old site number before the
  // write fails.
  ops.write = write_disk_full;
  const auto r = run_with(ops, {"vxsite", d / "JUN93", "6"}, "n");
  EXPECT_EQ(r.status, 2);
  const std::string f1 = d / "JUN93.01", f2 = d / "JUN93.02";
  // The change is announced before the write is tried, so the failure follows on the next line.
  // The walk then goes on to the second file, which gets its own message.
  EXPECT_NE(r.out.find(line("NORVIK BAY  N.R.", f1, 3, 1) + "; Change to 6." + "\n#### Header of " +
                       f1 + " not rewritten: No space left on device." +
                       line("NORVIK BAY  N.R.", f2, 3, 1) + "; Change to 6." + "\n#### Header of " +
                       f2 + " not rewritten: No space left on device."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(vxtest::read_file(f1), d1);

  // Listing alone writes nothing, so nothing can fail.
  const auto listing = run_with(ops, {"vxsite", d / "JUN93"}, "n");
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.out.find("####"), std::string::npos);
}

TEST(VxsiteSystem, AFailedCloseAfterARewriteIsReported) {
  TempDir d;
  vxtest::write_file(d / "JUN93.01", day_of(1, 1, 0));
  vx::os::Ops ops = vx::os::system_ops();
  ops.close = close_reports_error;
  const std::string f1 = d / "JUN93.01";
  const auto r = run_with(ops, {"vxsite", d / "JUN93", "0", "15"}, "n");
  EXPECT_EQ(r.status, 2);
  // The write itself went through, so the message says that the header may not be on the disk, and
  // not that it was not rewritten. For the same reason the file's bytes are not compared here.
  EXPECT_NE(r.out.find("=>15.\n#### Closing " + f1 + " failed: Input/output error." +
                       "\n#### Header of " + f1 + " may not be on the disk.\nNo Data on "),
            std::string::npos)
      << r.out;
}

TEST(VxsiteSystem, EachRunStartsAfresh) {
  TempDir d;
  const Bytes before = day_of(1, 1, 0);
  vxtest::write_file(d / "JUN93.01", before);
  vx::os::Ops failing = vx::os::system_ops();
  failing.write = write_disk_full;
  EXPECT_EQ(run_with(failing, {"vxsite", d / "JUN93", "6", "100"}, "n").status, 2);
  // A second run in the same process carries neither the failure nor the
  // offset of the first.
  const auto second = run_with(vx::os::system_ops(), {"vxsite", d / "JUN93", "7"}, "n");
  EXPECT_EQ(second.status, 0);
  // The newline after "Change to 7." is the proof that the offset 100 of the first run is gone; a
  // kept one would add "=>100." there.
  EXPECT_NE(second.out.find(line("NORVIK BAY  N.R.", d / "JUN93.01", 3, 1) + "; Change to 7.\n"),
            std::string::npos)
      << second.out;
  EXPECT_EQ(vxtest::read_file(d / "JUN93.01"), with_header_bytes(before, 7, 0));
}

// ---------------------------------------------------------------------------
// On a terminal

// On a terminal the screen is cleared before the banner, as the station
// utility has always started; the text itself is as on a pipe, with the
// terminal's own line ends.
TEST(VxsiteTerminal, TheScreenIsClearedBeforeTheBanner) {
  TempDir d;
  vxtest::write_file(d / "JUN93.01", day_of(1, 1, 0));
  vxtest::SessionSpec job;
  job.program = "vxsite";
  job.args = {"JUN93"};
  job.cwd = d.path();
  job.terminal = true;
  job.limit_seconds = 30;
  vxtest::Session session(job);
  ASSERT_TRUE(session.started());
  // The key is sent once the program is waiting for one, which with a month on the command line is
  // at the closing question.
  ASSERT_TRUE(session.wait_for_key_read());
  ASSERT_TRUE(session.send("n"));
  const vxtest::RunResult r = session.finish();
  EXPECT_EQ(r.status, 0);
  // The sequences move the cursor to the top left corner and erase the screen.
  const std::string clear = "\x1b[H\x1b[2J";
  // The terminal turns each newline into a carriage return and a newline, so kStart cannot be
  // compared here.
  const std::string banner = "\r\n     VARNOX system,  used with an IPS-42 ionosonde\r\n";
  EXPECT_EQ(r.out.substr(0, clear.size() + banner.size()), clear + banner) << r.out;
  // Cleared once, at the start only.
  EXPECT_EQ(r.out.find("\x1b[2J", clear.size()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("JUN93.01,  3 Ionograms.  SiteNum= 1"), std::string::npos) << r.out;
}

// Headless, standard output is the listing alone: no terminal control at all.
TEST(VxsiteTerminal, AKeyScriptRunGetsNoClearing) {
  TempDir d;
  vxtest::write_file(d / "JUN93.01", day_of(1, 1, 0));
  const auto r = site(d, {"JUN93"}, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with(kStart)) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
}

}  // namespace
