// varnox from the command line to the closing prompt: banner, help file, name
// prompt, the survey listing, the file-error prompt and the day steps.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "os.h"
#include "platform/program.h"
#include "text.h"
#include "varnox.h"
#include "varnox_support.h"

namespace vxtest {
namespace {

// These strings are matched byte for byte against the captured output. The prompts and the banner
// carry their leading line end, so the tests can join them with other pieces to show that nothing
// is printed in between.
const std::string kBannerHead = "\n        VARNOX system, used with an IPS-42 ionosonde";
const std::string kNamePrompt = "\nEnter file name to analyse: ";
const std::string kFirstPrompt =
    "\nEnter Ionogram #.  [Return= #1;  Esc= End;  PgDn(Up)=> Day+1(-1)] ";
const std::string kClosing = "\nAnother file to analyse ? [Y or N;   PageDn,Up= Next,Prev day] ";
const std::string kTitles = "No.        DATE           TIME          FREQUENCIES   HEIGHTS  BYTES";

// Stops after the three blanks that come before the count, so a caller may add the count itself,
// as in listing_of("data/JUN93.10") + "4 Ionograms are:".
std::string listing_of(const std::string& name) {
  return "  File: " + name + ".   ";
}

// Begins with a line end of its own, so it joins directly onto the survey's message, and a prompt
// can be joined after it. Code 40 gives "\n ##File error 40,  PageDn(Up) for Next(prev) file".
std::string file_error(int code) {
  return "\n ##File error " + std::to_string(code) + ",  PageDn(Up) for Next(prev) file";
}

// The first field of each listing line (the number, or "..."), in order.
std::vector<std::string> listed_numbers(const std::string& out) {
  // Output without the title line gives an empty list, which equals words("") in the cases where
  // the survey fails before listing anything.
  std::vector<std::string> nums;
  const std::size_t start = out.find(kTitles);
  if (start == std::string::npos) return nums;
  // After a survey that broke off there may be no first prompt. Then end is npos, the length below
  // becomes a huge unsigned number, and substr cuts it to the rest of the output. Later messages
  // and prompts do no harm, because a line counts as a row only if it is "..." or holds a tab.
  const std::size_t end = out.find(kFirstPrompt, start);
  std::istringstream lines(out.substr(start + kTitles.size(), end - start - kTitles.size()));
  std::string line;
  while (std::getline(lines, line)) {
    // Two gaps in a row give two entries, so "1 2 3 ... ... 19 20 21" is told apart from a listing
    // with a single gap.
    if (line == "...")
      nums.push_back(line);
    else if (line.find('\t') != std::string::npos)
      nums.push_back(line.substr(0, line.find('\t')));
  }
  return nums;
}

// Splits at any run of white space; an empty string gives an empty vector.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

struct ListingCase {
  int count;
  std::string shown;  // the listing's first fields, blank-separated
};

class Listing : public ::testing::TestWithParam<ListingCase> {};

// Checks which rows are printed for a given number of ionograms. The heading must still give the
// full count, even where dots replace most of the rows.
TEST_P(Listing, ShowsEndsAndStepsWithDots) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(GetParam().count));
  // Esc at the first prompt leads to the closing prompt, and n there ends the program with status
  // 0. Most listing tests use this script, since the listing is complete before the first key is
  // read.
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "<Esc> n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(listed_numbers(r.out), words(GetParam().shown)) << r.out;
  EXPECT_NE(r.out.find(vx::format("   %d Ionograms are:\n", GetParam().count)), std::string::npos);
}

// Up to 20 ionograms are listed in full. From 21 on, the first three and last three stay, with
// round numbers between: multiples of 50 in the cases up to 400, of 100 for 500. With 21 or 25
// there is no round number, so two rows of dots meet. With 53, 50 stands directly before 51 and no
// second dots are needed. With 400, the steps end at 350, since 400 is already among the last
// three.
INSTANTIATE_TEST_SUITE_P(
    Survey, Listing,
    ::testing::Values(ListingCase{3, "1 2 3"},
                      ListingCase{20, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"},
                      ListingCase{21, "1 2 3 ... ... 19 20 21"},
                      ListingCase{25, "1 2 3 ... ... 23 24 25"},
                      ListingCase{53, "1 2 3 ... 50 51 52 53"},
                      ListingCase{120, "1 2 3 ... 50 100 ... 118 119 120"},
                      ListingCase{400, "1 2 3 ... 50 100 150 200 250 300 350 ... 398 399 400"},
                      ListingCase{500, "1 2 3 ... 100 200 300 400 ... 498 499 500"}),
    [](const auto& p) { return std::to_string(p.param.count) + "_ionograms"; });

TEST(Survey, ListingLinesCarryDateTimeColumnsAndBytes) {
  TempDir dir;
  Iono a = iono(1, 0, 5, 2);
  a.h.isecond = 7;
  // Its date differs from the one in the file header. The expected row shows 06/06/1993, so the
  // day listed is the ionogram's own and not the file's.
  Iono b = iono(2, 13, 45, 0, 6, 6);  // a sweep just after midnight of the next day
  b.h.ilcol = 3;
  b.h.ircol = 600;
  b.h.iheight = 32;
  b.h.isecond = 59;
  write_file(dir / "JUN93.05", day_file(file_header(2, 5, 6, 1993, 24), {a, b}));
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "<Esc> n");
  // The expected text runs unbroken from the station name to the first prompt, so an extra line or
  // a changed separator anywhere in the listing fails the test. The last four columns are ilcol,
  // ircol, iheight and the byte count; the second row has 3, 600, 32 and 0.
  const std::string want = "\nESKHOLM FIELD E.  File: JUN93.05.   2 Ionograms are:\n" + kTitles +
                           "\n1\t05/06/1993\t00:05:07\t1\t577\t64\t32"
                           "\n2\t06/06/1993\t13:45:59\t3\t600\t32\t0" +
                           kFirstPrompt;
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
}

TEST(Survey, StationOfTheSiteNumber) {
  struct Case {
    int site;
    const char* name;
  };
  // Sites 1 and 150 share one name, while 0 and 5 have no station and get the unknown text, with
  // the listing still following. A new directory for each site keeps the runs apart.
  for (const Case c :
       {Case{1, "NORVIK BAY  N.R."}, Case{13, "TAMBERLY, Ridge."}, Case{150, "NORVIK BAY  N.R."},
        Case{0, "(UNKNOWN I.D. #)"}, Case{5, "(UNKNOWN I.D. #)"}, Case{16, "BRANNOCKS Island"}}) {
    TempDir dir;
    write_file(dir / "JUN93.05", day_file(file_header(1, 5, 6, 1993, c.site), {iono(1, 0, 0)}));
    const RunResult r = run_varnox(dir, {"JUN93.05"}, "<Esc> n");
    EXPECT_NE(r.out.find(std::string("\n") + c.name + "  File: JUN93.05."), std::string::npos)
        << "site " << c.site << "\n"
        << r.out;
  }
}

// If the first ionogram is numbered 0, one is added to all the numbers shown. The file holds 0 to
// 24 and the listing ends with 23 24 25, so the choice of rows to print follows the shifted
// numbers too.
TEST(Survey, FirstIonogramNumberedZeroShiftsEveryNumber) {
  TempDir dir;
  write_file(dir / "JUN93.05", day_file(file_header(25), [] {
               std::vector<Iono> v;
               // Sweeps a quarter of an hour apart: k = 5 gives 01:15 and k = 24 gives 06:00.
               for (int k = 0; k < 25; ++k) v.push_back(iono(k, k / 4, k % 4 * 15));
               return v;
             }()));
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "<Esc> n");
  EXPECT_EQ(listed_numbers(r.out), words("1 2 3 ... ... 23 24 25")) << r.out;

  // Only the first ionogram decides: a later 0 is listed as it stands.
  TempDir dir2;
  write_file(dir2 / "JUN93.05",
             day_file(file_header(3), {iono(1, 0, 0), iono(0, 0, 15), iono(7, 0, 30)}));
  const RunResult r2 = run_varnox(dir2, {"JUN93.05"}, "<Esc> n");
  EXPECT_EQ(listed_numbers(r2.out), words("1 0 7")) << r2.out;
}

TEST(Survey, BannerThenListingWhenStartedWithAName) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(2));
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "<Esc> n");
  // rfind with position 0 can match at the very start and nowhere else, so this is a test that the
  // output begins with the banner.
  EXPECT_EQ(r.out.rfind(kBannerHead, 0), 0u) << r.out;
  const std::size_t banner_end = r.out.find("\n\nNORVIK BAY");
  ASSERT_NE(banner_end, std::string::npos) << r.out;
  // Version and institution lines: each begins with a line end and eight blanks.
  const std::string banner = r.out.substr(0, banner_end + 1);
  int lines = 0;
  // The step ++p moves past the match just counted; without it find would return the same place
  // for ever. The first of the three lines is kBannerHead itself.
  for (std::size_t p = 0; (p = banner.find("\n        ", p)) != std::string::npos; ++p) ++lines;
  EXPECT_EQ(lines, 3) << banner;
  // A name given on the command line goes straight to the survey, so the name prompt must not
  // appear at all.
  EXPECT_EQ(r.out.find(kNamePrompt), std::string::npos);
}

// --- Failures of the survey and the file-error prompt ------------------------

struct FileErrorCase {
  const char* what;
  Bytes bytes;  // the day file, or nothing for a missing file
  // Needed beside bytes, because a file that exists with no content is a different case from one
  // that does not exist.
  bool present;
  std::string message;  // what the survey says before the prompt
  int code;
  std::string listed;  // listing lines before the failure
};

class FileError : public ::testing::TestWithParam<FileErrorCase> {};

TEST_P(FileError, ReportsThenOffersTheNeighbours) {
  const FileErrorCase& c = GetParam();
  TempDir dir;
  if (c.present) write_file(dir / "JUN93.05", c.bytes);
  // Any key but PageUp/PageDown at the error prompt leads to the name prompt;
  // a name of one character then ends the program.
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "x x<Return>");
  EXPECT_EQ(r.status, 0);
  // Message, error line and name prompt must follow one another directly. For a file that breaks
  // off midway, the message is the last row that could be listed, which shows that the error comes
  // right after it.
  EXPECT_NE(r.out.find(c.message + file_error(c.code) + kNamePrompt), std::string::npos)
      << c.what << "\n"
      << r.out;
  EXPECT_EQ(listed_numbers(r.out), words(c.listed)) << r.out;
}

// Makes a file whose header promises more ionograms than it holds, by overwriting the first byte,
// where the count begins. truncated_after(3, 5) announces five and holds three. The cast keeps
// eight bits, so fnum must stay below 256.
Bytes truncated_after(int ionograms_whole, int fnum) {
  Bytes b = simple_day(ionograms_whole);
  b[0] = static_cast<std::uint8_t>(fnum);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Survey, FileError,
    ::testing::Values(
        FileErrorCase{"empty", day_file(file_header(0), {}), true, "\nFile JUN93.05 is empty.", 1,
                      ""},
        FileErrorCase{"missing", {}, false, "\nCan't access data file JUN93.05  ", 40, ""},
        FileErrorCase{"short file header", Bytes(10, 1), true, "\nError in file info.", 41, ""},
        FileErrorCase{"headers missing at the end", truncated_after(3, 5), true,
                      "\n3\t05/06/1993\t00:30:00\t1\t577\t64\t16", 41, "1 2 3"}),
    [](const auto& p) {
      // Code 41 occurs twice among the cases, and gtest needs unique names, so the index is added.
      return "code_" + std::to_string(p.param.code) + "_" + std::to_string(p.index);
    });

// A directory passes the checks for existence and opening, and fails only when the header is read.
// That is why it reports code 41 and not 40.
TEST(Survey, DirectoryInPlaceOfTheFileIsAHeaderThatCannotBeRead) {
  TempDir dir;
  std::filesystem::create_directory(dir / "JUN93.05");
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "x x<Return>");
  EXPECT_NE(r.out.find("\nError in file info." + file_error(41)), std::string::npos) << r.out;
}

// A file that exists but cannot be opened: the failure is injected, since
// these tests run as root and permissions would not stop them.
int refuse_day_file(const char* path, int flags, mode_t mode) {
  // Compares the end of the path, since the test passes the file with its full directory. Like the
  // real open, the refusal sets errno and returns -1; other paths go on to the system's open.
  if (std::string_view(path).ends_with("JUN93.05")) {
    errno = EACCES;
    return -1;
  }
  return vx::os::system_ops().open(path, flags, mode);
}

TEST(Survey, FileThatCannotBeOpenedIsCode40) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(2));
  vx::os::Ops ops = vx::os::system_ops();
  ops.open = refuse_day_file;
  vx::os::ScopedOps scoped(ops);
  std::string out;
  const int status =
      vx::run_scripted(varnox_main, {"varnox", dir / "JUN93.05"}, keys("x x<Return>"), out);
  EXPECT_EQ(status, 0);
  EXPECT_NE(
      out.find("\nCan't open file " + (dir / "JUN93.05") + "  " + file_error(40) + kNamePrompt),
      std::string::npos)
      << out;
}

// The file is found although the letters differ in case, and the heading repeats the name as it
// was typed, not as it stands on the disk.
TEST(Survey, NameTypedInOtherLettersIsFound) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(2));
  const RunResult r = run_varnox(dir, {"jun93.05"}, "<Esc> n");
  EXPECT_NE(r.out.find("  File: jun93.05.   2 Ionograms are:"), std::string::npos) << r.out;
}

// --- Help file and name prompt ----------------------------------------------

const std::string kHelp =
    "VARNOX help line one\n"
    "second line\n"
    "| end of the operator's part\n"
    "not shown\n";

// -h too, for varnox: --help is the one that prints the usage.
TEST(Help, ShortArgumentsWithHOrQuestionMarkShowTheHelp) {
  // The h or question mark may stand anywhere in an argument of one or two characters, hence "ah".
  // The capital H and the longer "help" are covered by the test of arguments that show none.
  for (const char* arg : {"h", "-h", "/h", "?", "/?", "ah"}) {
    TempDir dir;
    write_text(dir / "varnox.hlp", kHelp);
    const RunResult r = run_varnox(dir, {arg}, "x<Return>");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n\nVARNOX help line one\nsecond line\n" + kNamePrompt),
              std::string::npos)
        << arg << "\n"
        << r.out;
    EXPECT_EQ(r.out.find("not shown"), std::string::npos);
    EXPECT_EQ(r.out.find("end of the operator"), std::string::npos);
  }
}

TEST(Help, DashDashHelpPrintsTheUsageWithTheHelpFilesPlace) {
  TempDir dir;
  write_text(dir / "varnox.hlp", kHelp);
  // The script is empty and the status is still 0, so the usage must be printed and the program
  // left before any key is read. It is also the first output, ahead of any banner.
  const RunResult r = run_varnox(dir, {"--help"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("usage: varnox [--auto] [DAY-FILE [OFFSET]]\n")) << r.out;
  EXPECT_EQ(r.out.find("help line"), std::string::npos) << r.out;
  // The help file found is named: here the current directory's.
  EXPECT_NE(r.out.find("(here: varnox.hlp)"), std::string::npos) << r.out;
  for (const char* mention : {"--auto", "the mouse", "a click on the plot", "-h"})
    EXPECT_NE(r.out.find(mention), std::string::npos) << mention;
}

TEST(Help, OtherShortArgumentsAndLongNamesShowNone) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"x"}, std::vector<std::string>{}, std::vector<std::string>{"H"},
        std::vector<std::string>{"help"}}) {
    TempDir dir;
    write_text(dir / "varnox.hlp", kHelp);
    // One script serves both ways in. At the name prompt, x<Return> ends the program; after a name
    // without a file, the first x answers the error prompt and so brings up the name prompt. The
    // status is not compared here.
    const RunResult r = run_varnox(dir, args, "x<Return> x x<Return>");
    EXPECT_EQ(r.out.find("help line"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kNamePrompt), std::string::npos) << r.out;
  }
}

TEST(Help, MissingHelpFileShowsNothing) {
  TempDir dir;
  const RunResult r = run_varnox(dir, {"h"}, "x<Return>");
  EXPECT_EQ(r.status, 0);
  // The banner's last line end, then straight the prompt.
  EXPECT_NE(r.out.find("Network\n" + kNamePrompt), std::string::npos) << r.out;
}

TEST(Help, LinesAreTakenEightyCharactersAtATimeAndDosLineEndsRead) {
  TempDir dir;
  // A 100-character line whose bar lies in its second piece: the first 80
  // characters are shown, the rest is the closing line.
  const std::string long_line =
      std::string(80, 'a') + std::string(10, 'b') + "|" + std::string(9, 'c');
  write_text(dir / "varnox.hlp", "first\r\nsecond\r\n" + long_line + "\nafter\n");
  const RunResult r = run_varnox(dir, {"?"}, "x<Return>");
  // No line end follows the 80 letters, because the piece was cut in mid-line; the next one
  // belongs to the prompt. Reading stops at the piece with the bar, so its ten b's are lost as
  // well.
  EXPECT_NE(r.out.find("\n\nfirst\nsecond\n" + std::string(80, 'a') + kNamePrompt),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("bbb"), std::string::npos);
}

TEST(Help, TheShippedHelpFileDescribesTheKeys) {
  const std::string shipped = read_text(std::string(VX_SOURCE_DIR) + "/analysis/varnox.hlp");
  TempDir dir;
  write_text(dir / "varnox.hlp", shipped);
  const RunResult r = run_varnox(dir, {"h"}, "x<Return>");
  // Only the text above the name prompt counts, so a key described below the bar in the help file
  // would not satisfy the checks.
  const std::string shown = r.out.substr(0, r.out.find(kNamePrompt));
  for (const char* k : {"PgDn", "Ctrl+End", "Esc", "F2", "VARNOX.DAT"})
    EXPECT_NE(shown.find(k), std::string::npos) << k;
  EXPECT_EQ(shown.find('|'), std::string::npos);
  // The build puts a copy beside the sample data.
  EXPECT_EQ(read_text(std::string(VX_BIN_DIR) + "/../sample/varnox.hlp"), shipped);
}

TEST(NamePrompt, OneCharacterEndsTheProgramAndANameIsSurveyed) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(2));
  RunResult r = run_varnox(dir, {}, "q<Return>");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with(kNamePrompt)) << r.out;

  // An empty line does not end the program, unlike a single character. The name stops at the first
  // blank, so "trailing" is dropped.
  r = run_varnox(dir, {}, "<Return> JUN93.05<Space>trailing<Return> <Esc> n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(kNamePrompt + "\nNORVIK BAY  N.R.  File: JUN93.05.   2 Ionograms are:"),
            std::string::npos)
      << r.out;
}

TEST(NamePrompt, NamesOfAnyLengthAreKeptWhole) {
  TempDir dir;
  const std::string sub = "a-directory-with-a-rather-long-name/and-another-level";
  std::filesystem::create_directories(dir / sub);
  write_file(dir / (sub + "/JUN93.05"), simple_day(1));
  const std::string name = sub + "/JUN93.05";
  // The name has 62 characters. This guard keeps the test meaningful if the directories are
  // renamed to something shorter.
  ASSERT_GT(name.size(), 29u);
  const RunResult r = run_varnox(dir, {}, name + "<Return> <Esc> n");
  EXPECT_NE(r.out.find("  File: " + name + ".   1 Ionograms are:"), std::string::npos) << r.out;
}

TEST(NamePrompt, EndOfInputEndsWithStatusThree) {
  TempDir dir;
  const RunResult r = run_varnox(dir, {}, "");
  EXPECT_EQ(r.status, 3);
}

// --- The outer loop: analyse's codes, the closing prompt, day steps ------------

TEST(OuterLoop, EscAtTheFirstPromptGoesStraightToTheClosingPrompt) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(2));
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "<Esc> n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with(kFirstPrompt + kClosing)) << r.out;
}

TEST(OuterLoop, NumberBeyondTheLastIsError44WithOneTone) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  const RunResult r =
      run_varnox(dir, {"JUN93.05"}, "4<Return> n", {{"VARNOX_SOUNDLOG", dir / "sound.log"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with(kFirstPrompt + "\nError 44 in ANALYSE()" + kClosing)) << r.out;
  // The whole log is compared, so a second tone, or a tone left on, would fail the test.
  EXPECT_EQ(read_text(dir / "sound.log"), "sound 400\ndelay 1000\nnosound\n");
}

int refuse_next_day(const char* path, int flags, mode_t mode) {
  if (std::string_view(path).ends_with("JUN93.06")) {
    errno = EACCES;
    return -1;
  }
  return vx::os::system_ops().open(path, flags, mode);
}

TEST(OuterLoop, DayFileThatCannotBeOpenedForTheLoadIsNamed) {
  // Ctrl+End on the picture steps to the 6th, which exists but cannot be
  // opened: one tone, the graphics closed, the error with the file's name,
  // and the closing prompt works on the new day's name.
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  write_file(dir / "JUN93.06", simple_day(3));
  vx::os::Ops ops = vx::os::system_ops();
  ops.open = refuse_next_day;
  vx::os::ScopedOps scoped(ops);
  std::string out;
  // Return draws the first ionogram and Ctrl+End tries the 6th. PageUp at the closing prompt then
  // lists the 5th, which proves that the name had already moved to the 6th when the load failed.
  const int status = vx::run_scripted(varnox_main, {"varnox", dir / "JUN93.05"},
                                      keys("<Return> <Ctrl+End> <PageUp> <Esc> n"), out);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find(kFirstPrompt + "\nError 40 in ANALYSE() - No File " + (dir / "JUN93.06") +
                     kClosing + "\nNORVIK BAY  N.R." + listing_of(dir / "JUN93.05")),
            std::string::npos)
      << out;
}

TEST(OuterLoop, ClosingPromptYesAsksForANameAndOtherKeysEnd) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(2));
  for (const char* key : {"n", "<Return>", "<Esc>", "<Down>", "I"}) {
    const RunResult r = run_varnox(dir, {"JUN93.05"}, std::string("<Esc> ") + key + " 0");
    EXPECT_EQ(r.status, 0) << key;
    EXPECT_TRUE(r.out.ends_with(kClosing)) << key << "\n" << r.out;
  }
  for (const char* key : {"y", "Y"}) {
    const RunResult r = run_varnox(dir, {"JUN93.05"}, std::string("<Esc> ") + key + " x<Return>");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with(kClosing + kNamePrompt)) << key << "\n" << r.out;
  }
}

TEST(DayStep, PageDownIntoAMissingDayAndBack) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(2));
  // From the closing prompt: PageDown to the missing 06, PageUp back to 05.
  RunResult r = run_varnox(dir, {"JUN93.05"}, "<Esc> <PageDown> <PageUp> <Esc> n");
  EXPECT_EQ(r.status, 0);
  const std::string want = kClosing + "\nCan't access data file JUN93.06  " + file_error(40) +
                           "\nNORVIK BAY  N.R." + listing_of("JUN93.05");
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out;

  // From the first prompt, and on over missing days from the error prompt.
  r = run_varnox(dir, {"JUN93.05"}, "<PageDown> <PageDown> <PageUp> <PageUp> <PageUp> <Esc> n");
  const std::string steps = kFirstPrompt + "\nCan't access data file JUN93.06  " + file_error(40) +
                            "\nCan't access data file JUN93.07  " + file_error(40) +
                            "\nCan't access data file JUN93.06  " + file_error(40) +
                            "\nNORVIK BAY  N.R." + listing_of("JUN93.05");
  EXPECT_NE(r.out.find(steps), std::string::npos) << r.out;
}

TEST(DayStep, IAndQAtTheFirstPromptStepLikePageUpAndPageDown) {
  TempDir dir;
  write_file(dir / "JUN93.04", simple_day(1));
  write_file(dir / "JUN93.05", simple_day(2));
  write_file(dir / "JUN93.06", simple_day(3));
  RunResult r = run_varnox(dir, {"JUN93.05"}, "Q <Esc> n");
  EXPECT_NE(r.out.find(kFirstPrompt + "\nNORVIK BAY  N.R." + listing_of("JUN93.06")),
            std::string::npos)
      << r.out;
  r = run_varnox(dir, {"JUN93.05"}, "I <Esc> n");
  EXPECT_NE(r.out.find(kFirstPrompt + "\nNORVIK BAY  N.R." + listing_of("JUN93.04")),
            std::string::npos)
      << r.out;
}

// The day is stepped as a plain number with two digits, without regard to the calendar: 31 becomes
// 32 and 01 becomes 00. Such days are simply reported as missing.
TEST(DayStep, TheDayIsNotKeptWithinTheMonth) {
  TempDir dir;
  write_file(dir / "JUN93.31", simple_day(1));
  write_file(dir / "JUN93.01", simple_day(1));
  RunResult r = run_varnox(dir, {"JUN93.31"}, "<Esc> <PageDown> x x<Return>");
  EXPECT_NE(r.out.find("\nCan't access data file JUN93.32  " + file_error(40)), std::string::npos)
      << r.out;
  r = run_varnox(dir, {"JUN93.01"}, "<Esc> <PageUp> x x<Return>");
  EXPECT_NE(r.out.find("\nCan't access data file JUN93.00  " + file_error(40)), std::string::npos)
      << r.out;
}

// Going from 09 to 10 also shows that the day is read as decimal and carried into the tens.
TEST(DayStep, DirectoryOfTheNameIsKept) {
  TempDir dir;
  std::filesystem::create_directory(dir / "data");
  write_file(dir / "data/JUN93.09", simple_day(1));
  write_file(dir / "data/JUN93.10", simple_day(4));
  const RunResult r = run_varnox(dir, {"data/JUN93.09"}, "<Esc> <PageDown> <Esc> n");
  EXPECT_NE(r.out.find(listing_of("data/JUN93.10") + "4 Ionograms are:"), std::string::npos)
      << r.out;
}

// The key script of a fuzz target's input: the bytes after its mode byte, up
// to the first day file (inputs laid out as fuzz/fuzz_support.h cuts them).
std::string fuzz_keys(const std::string& input) {
  const std::string control = input.substr(0, input.find("#VXDAY#"));
  // The guard is needed because substr(1) on an empty string throws. If the marker is absent, find
  // returns npos and the whole input counts as control bytes.
  return control.empty() ? control : control.substr(1);
}

TEST(DayStep, DayNumbersPastTheRangeOfIntStepNoFurther) {
  // Found by fuzzing: a typed name whose day has more digits than an int
  // holds, then PageDown (PageUp) at the file-error prompt. The day reads as
  // the largest (smallest) int and the step keeps it there.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"regress-daystep-overflow", "JUN93.2147483647"},
      {"regress-daystep-underflow", "JUN93.-2147483648"}};
  for (const auto& [fixture, stepped] : cases) {
    TempDir dir;
    RunSpec how;
    how.program = "varnox";
    // The directory is empty, so the survey of this name fails and the script starts at the
    // file-error prompt.
    how.args = {"JUN93.05"};
    how.input = fuzz_keys(read_text(std::string(VX_SOURCE_DIR) + "/fuzz/corpus/varnox/" + fixture));
    how.cwd = dir.path();
    how.limit_seconds = 30;
    const RunResult r = run(how);
    // The script stops at the last error prompt, so the run ends for want of input; a crash in the
    // step would give another status.
    EXPECT_EQ(r.status, vx::kEndOfInput) << fixture << "\n" << r.err;
    EXPECT_TRUE(r.out.ends_with("\nCan't access data file " + stepped + "  " + file_error(40)))
        << fixture << "\n"
        << r.out;
  }
}

TEST(DayStep, OtherKeysAtTheErrorPromptAskForANewName) {
  TempDir dir;
  for (const char* key : {"<Down>", "<Home>", "I", "Q", "<Return>"}) {
    const RunResult r = run_varnox(dir, {"JUN93.05"}, std::string(key) + " x<Return>");
    EXPECT_TRUE(r.out.ends_with(file_error(40) + kNamePrompt)) << key << "\n" << r.out;
  }
}

}  // namespace
}  // namespace vxtest
