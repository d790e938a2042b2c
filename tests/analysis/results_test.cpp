// The results table VARNOX.DAT as the built program writes it, byte for byte:
// header blocks and rows for two and for all seven cursors, when a new header
// block is due, F12, the FH(120km) note, qualifying letters, the keys that end
// the scaling without saving, the dates and station lines of the header, and a
// table that cannot be written. Runs are headless with key scripts, and the
// date of scaling is pinned with faketime.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "varnox_support.h"

namespace vxtest {
namespace {

std::string times(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key + " ";
  return s;
}

struct Scaled {
  RunResult run;
  std::string table;  // VARNOX.DAT, "" when there is none
  bool exists = false;
};

// Runs varnox on dir/JUN93.05 (written from `day`) with the key script, scaled
// on `when`, and reads VARNOX.DAT afterwards.
Scaled scale_day(const Bytes& day, const std::string& script,
                 const std::string& when = "1996-03-07 10:00:00", TempDir* keep = nullptr) {
  TempDir own;
  const TempDir& dir = keep != nullptr ? *keep : own;
  write_file(dir / "JUN93.05", day);
  EXPECT_TRUE(have_faketime()) << "faketime is needed to pin the date of scaling";
  RunSpec how;
  how.program = "varnox";
  how.args = {"JUN93.05"};
  how.input = keys(script);
  how.cwd = dir.path();
  how.faketime = true;
  how.faketime_at = when;
  // libfaketime is preloaded ahead of the sanitizer runtime in the sanitizer build.
  how.env = {{"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  how.limit_seconds = 30;
  Scaled s;
  s.run = run(how);
  EXPECT_FALSE(s.run.killed) << s.run.out;
  s.exists = std::filesystem::is_regular_file(dir / "VARNOX.DAT");
  if (s.exists) s.table = read_text(dir / "VARNOX.DAT");
  return s;
}

// The first two lines of a header block for station 1, June 1993, scaled on 7
// March 1996, with the gyrofrequency given.
std::string station_lines(const char* fh = " 1.450") {
  return std::string(
             "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996.") +
         "\r\n       DATA for  JUNE  1993.   FH(120km)=" + fh;
}
const std::string kHeadings = "\r\nDay  Hr:Min ";

// The keys that leave the program once the scaling is done: the picture, the
// file and the closing question.
const std::string kLeave = " <Esc> q n";

// --- Header blocks and rows ---------------------------------------------------

struct TableCase {
  const char* name;
  int ionograms;
  std::string script;  // from the first prompt on, kLeave added
  std::string table;
};

class Table : public ::testing::TestWithParam<TableCase> {};

TEST_P(Table, HoldsExactlyTheseBytes) {
  const TableCase& c = GetParam();
  const Scaled s = scale_day(noon_day(c.ionograms), c.script + kLeave);
  EXPECT_EQ(s.run.status, 0) << s.run.out;
  EXPECT_EQ(s.table, c.table);
}

// foE: 2.8284 MHz, three steps of eight and two of one pixel up: 3.26 MHz.
// foF: 8.0 MHz, three pixels down: 7.87 MHz (column 422). fmin: 1.4142 MHz, 24
// up and one down: 1.60. fEs: 4.0 MHz, nine up: 4.20. h1: 100 km, one up:
// 101.8. H2: 200 km, 28 up: 250.0. The curve from 384, 32 columns left, against
// foF at 422: exp(210 / 184.665) = 3.12.
const std::string kFoE = "<F1> " + times("<Ctrl+Right>", 3) + times("<Right>", 2);
const std::string kFoF = "<F2> " + times("<Left>", 3);
const std::string kAllSeven = kFoE + kFoF + "<F3> " + times("<Ctrl+Right>", 3) + "<Left> " +
                              "<F4> <Ctrl+Right> <Right> <F5> <Right> <F6> " +
                              times("<Ctrl+Right>", 3) + times("<Right>", 4) + "<F7> " +
                              times("<Ctrl+Left>", 4);

INSTANTIATE_TEST_SUITE_P(
    Results, Table,
    ::testing::Values(
        TableCase{
            "TwoLayersWithALetter", 1, "<Return> " + kFoE + "a " + kFoF + "<Down>",
            station_lines() + kHeadings + "    foE     foF " + "\r\n  5  12:00     3.26 A  7.87  "},
        TableCase{"AllSevenLayers", 1, "<Return> " + kAllSeven + "<Down>",
                  station_lines() + kHeadings +
                      "    foE     foF    fmin     fEs     h1      H2    M3000 " +
                      "\r\n  5  12:00     3.26    7.87    1.60    4.20   101.8   250.0    3.12  "},
        // The second save with the same number of layers adds only its row.
        TableCase{"SameCountAddsOnlyARow", 2, "<Return> <F1> <F2> <Down> <Down>",
                  station_lines() + kHeadings + "    foE     foF " +
                      "\r\n  5  12:00     2.83    8.00  " + "\r\n  5  12:15     2.83    8.00  "},
        // A third layer makes a new header block with three headings.
        TableCase{"ChangedCountWritesANewHeaderBlock", 2, "<Return> <F1> <F2> <Down> <F3> <Down>",
                  station_lines() + kHeadings + "    foE     foF " +
                      "\r\n  5  12:00     2.83    8.00  " + station_lines() + kHeadings +
                      "    foE     foF    fmin " + "\r\n  5  12:15     2.83    8.00    1.41  "},
        // foE switched off (the first F1 makes it the last drawn, the second
        // switches it off) and fmin on: still two layers, but other ones, so
        // the row of foF and fmin goes under headings of its own.
        TableCase{"ExchangedLayersWriteANewHeaderBlock", 2,
                  "<Return> <F1> <F2> <Down> <F1> <F1> <F3> <Down>",
                  station_lines() + kHeadings + "    foE     foF " +
                      "\r\n  5  12:00     2.83    8.00  " + station_lines() + kHeadings +
                      "    foF    fmin " + "\r\n  5  12:15     8.00    1.41  "},
        // foE off and fEs on between two saves, as accepting proposals often
        // does: again a new block.
        TableCase{"FoEOffFEsOnWritesANewHeaderBlock", 2,
                  "<Return> <F1> <F2> <Down> <F1> <F1> <F4> <Down>",
                  station_lines() + kHeadings + "    foE     foF " +
                      "\r\n  5  12:00     2.83    8.00  " + station_lines() + kHeadings +
                      "    foF     fEs " + "\r\n  5  12:15     8.00    4.00  "},
        // The same layers again after an exchange: the block of the new set
        // stays in force, and the old set back makes one more.
        TableCase{"EachChangeOfTheSetWritesOneBlock", 3,
                  "<Return> <F1> <F2> <Down> <F1> <F1> <F3> <Down> <F3> <F1> <Down>",
                  station_lines() + kHeadings + "    foE     foF " +
                      "\r\n  5  12:00     2.83    8.00  " + station_lines() + kHeadings +
                      "    foF    fmin " + "\r\n  5  12:15     8.00    1.41  " + station_lines() +
                      kHeadings + "    foE     foF " + "\r\n  5  12:30     2.83    8.00  "},
        // F12 saves at once, whatever the flag, and the scaling goes on; with no
        // layer left active it writes a header block without headings and a
        // row of day and time only.
        TableCase{"F12WithNoActiveLayerAfterAHeaderBlock", 1, "<Return> <F2> <F12> <F2> <F12>",
                  station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00  " +
                      station_lines() + kHeadings + "\r\n  5  12:00   "},
        // The first save of the run with no layer active: no header block is due
        // (none active, none written), the row still reaches the table.
        TableCase{"F12BeforeAnyHeaderBlockOpensTheTable", 1, "<Return> <F12>", "\r\n  5  12:00   "},
        // F12 keeps the qualifier pairs; leaving with the save due clears them.
        TableCase{"F12KeepsTheLettersLeavingClearsThem", 2, "<Return> <F2> X <F12> <Down> <Down>",
                  station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00 X" +
                      "\r\n  5  12:00     8.00 X" + "\r\n  5  12:15     8.00  "},
        // Ctrl+O saves on its way to the redraw; Return and Ctrl+R do not.
        TableCase{"CtrlOSavesReturnAndCtrlRDoNot", 1,
                  "<Return> <F2> <Return> <Ctrl+R> <Ctrl+O> 0<Return>",
                  station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00  "},
        // Shift held with Down: nothing saved and the letters stay for the next
        // ionogram's row.
        TableCase{"ShiftDownSavesNothing", 2, "<Return> <F2> E <Shift+Down> <Down>",
                  station_lines() + kHeadings + "    foF " + "\r\n  5  12:15     8.00 E"},
        // F10 clears the save flag: leaving saves nothing until it is set again.
        TableCase{"F10SwitchesTheSaveFlag", 2, "<Return> <F2> <F10> <Down> <F10> <Down>",
                  station_lines() + kHeadings + "    foF " + "\r\n  5  12:15     8.00  "},
        // The flag stays set for the following ionograms of the run.
        TableCase{"SaveFlagCarriesOver", 3,
                  "<Return> <F2> <Down> <Down> <Shift+Up> <Esc> 1<Return> <Down>",
                  station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00  " +
                      "\r\n  5  12:15     8.00  " + "\r\n  5  12:00     8.00  "},
        // Esc leaves the picture without saving.
        TableCase{"EscSavesNothing", 1, "<Return> <F2> <Esc> r <Down>",
                  station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00  "}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Day steps into the file of another station or month ----------------------

// The two ways from one day file to the next: PageDown at the question after
// a file (the next day's file is surveyed), and Ctrl+End on the picture (the
// loader steps to the next day's first ionogram without a survey). Each
// leaves ionogram 1 of the 5th with its row written, and Down then leaves
// ionogram 1 of the 6th, writing its row.
const std::string kByPageDown = "<Return> <F2> <Down> <Esc> q <PageDown> <Return> <Down>";
const std::string kByCtrlEnd = "<Return> <F2> <Ctrl+End> <Down>";

struct StepCase {
  const char* name;
  std::string script;
  Bytes next_day;     // JUN93.06
  std::string block;  // the first two lines of the header block above its row, "" for none
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class DayStepRow : public ::testing::TestWithParam<StepCase> {};

TEST_P(DayStepRow, TheRowOfTheNextFileGoesUnderAHeaderBlockOfItsOwn) {
  const StepCase& c = GetParam();
  TempDir dir;
  write_file(dir / "JUN93.06", c.next_day);
  const Scaled s = scale_day(noon_day(1), c.script + kLeave, "1996-03-07 10:00:00", &dir);
  EXPECT_EQ(s.run.status, 0) << s.run.out;
  const std::string second_block = c.block.empty() ? "" : c.block + kHeadings + "    foF ";
  EXPECT_EQ(s.table, station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00  " +
                         second_block + "\r\n  6  12:00     8.00  ");
}

const std::string kStation2 =
    "\r\nVARNOX.DATA for  Station  2 =  CALDER POINT NR.  Scaled on: 7-MARCH-1996."
    "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.550";
const std::string kJuly =
    "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
    "\r\n       DATA for  JULY  1993.   FH(120km)= 1.450";
const std::string k1994 =
    "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
    "\r\n       DATA for  JUNE  1994.   FH(120km)= 1.450";

Bytes sixth(int site, int month = 6, int year = 1993) {
  return day_file(file_header(1, 6, month, year, site), {iono(1, 12, 0, 1, 6, month)});
}

INSTANTIATE_TEST_SUITE_P(
    Results, DayStepRow,
    ::testing::Values(StepCase{"PageDownToAnotherStation", kByPageDown, sixth(2), kStation2},
                      StepCase{"CtrlEndToAnotherStation", kByCtrlEnd, sixth(2), kStation2},
                      StepCase{"PageDownToAnotherMonth", kByPageDown, sixth(1, 7), kJuly},
                      StepCase{"CtrlEndToAnotherMonth", kByCtrlEnd, sixth(1, 7), kJuly},
                      StepCase{"CtrlEndToAnotherYear", kByCtrlEnd, sixth(1, 6, 1994), k1994},
                      // The same station, month and year: the block stays in force.
                      StepCase{"PageDownToTheSameStation", kByPageDown, sixth(1), ""},
                      StepCase{"CtrlEndToTheSameStation", kByCtrlEnd, sixth(1), ""}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Qualifying letters ---------------------------------------------------------

struct PairCase {
  const char* name;
  std::string keys;  // typed on foF before Down saves the row
  std::string pair;  // the two characters after foF's value
};

class Qualify : public ::testing::TestWithParam<PairCase> {};

TEST_P(Qualify, LettersMakeThePairWrittenAfterTheValue) {
  const PairCase& c = GetParam();
  const Scaled s = scale_day(noon_day(1), "<Return> <F2> " + c.keys + " <Down>" + kLeave);
  EXPECT_EQ(s.run.status, 0) << s.run.out;
  EXPECT_EQ(s.table, station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00" + c.pair);
}

INSTANTIATE_TEST_SUITE_P(
    Results, Qualify,
    ::testing::Values(PairCase{"TwoLetters", "E F", "EF"},
                      PairCase{"SmallLettersCountAsCapitals", "e f", "EF"},
                      // The Down ends the dialogue and then the scaling.
                      PairCase{"OneLetterThenDown", "E", " E"},
                      PairCase{"Backspace", "E <Backspace>", "  "},
                      // The Return is used up by the dialogue: no redraw, no loss.
                      PairCase{"OneLetterThenReturn", "E <Return>", " E"},
                      // A third letter opens a new dialogue: it replaces the
                      // second character, the first stays.
                      PairCase{"ThreeLetters", "E F G", "EG"},
                      PairCase{"TwoDialogues", "E <Return> F <Return>", " F"}),
    [](const auto& p) { return std::string(p.param.name); });

// --- The FH(120km) dialogue -----------------------------------------------------

TEST(FhDialogue, NewValueIsNotedAndShownInTheNextHeaderBlock) {
  // The note comes before any header block: the table is opened for it.
  const Scaled s = scale_day(noon_day(1), "<Return> <F2> <Ctrl+G> 1.5<Return> <Down>" + kLeave);
  EXPECT_EQ(s.run.status, 0) << s.run.out;
  EXPECT_EQ(s.table, "\r\n" + std::string(31, ' ') + "FH(120km) changed to 1.500." +
                         station_lines(" 1.500") + kHeadings + "    foF " +
                         "\r\n  5  12:00     8.00  ");
  EXPECT_NE(s.run.out.find("\rFH at 120km = 1.450, change to : "), std::string::npos) << s.run.out;
}

TEST(FhDialogue, EmptyReplyChangesAndWritesNothing) {
  const Scaled s = scale_day(noon_day(1), "<Return> <F2> <Ctrl+G> <Return> <Down>" + kLeave);
  EXPECT_EQ(s.table, station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00  ");
}

TEST(FhDialogue, ChangeStaysInForceForTheRun) {
  const Scaled s =
      scale_day(noon_day(1),
                "<Return> <Ctrl+G> 1.3<Return> <F2> <Down> <Ctrl+G> <Return> <F1> <Down>" + kLeave);
  const std::string note = "\r\n" + std::string(31, ' ') + "FH(120km) changed to 1.300.";
  EXPECT_EQ(s.table, note + station_lines(" 1.300") + kHeadings + "    foF " +
                         "\r\n  5  12:00     8.00  " + station_lines(" 1.300") + kHeadings +
                         "    foE     foF " + "\r\n  5  12:00     2.83    8.00  ");
}

// --- The header block's lines -----------------------------------------------------

struct HeaderCase {
  const char* name;
  int site;
  int month;         // of the ionogram
  std::string when;  // the date of scaling
  std::string lines;
};

class Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Header, StationDateMonthAndGyrofrequency) {
  const HeaderCase& c = GetParam();
  const Scaled s = scale_day(noon_day(1, c.site, c.month), "<Return> <F12>" + kLeave, c.when);
  EXPECT_EQ(s.run.status, 0) << s.run.out;
  // F12 with no layer active: no header block is due; a layer makes one.
  const Scaled t = scale_day(noon_day(1, c.site, c.month), "<Return> <F2> <F12>" + kLeave, c.when);
  EXPECT_EQ(s.table, "\r\n  5  12:00   ");
  EXPECT_EQ(t.table, c.lines + kHeadings + "    foF " + "\r\n  5  12:00     8.00  ");
}

INSTANTIATE_TEST_SUITE_P(
    Results, Header,
    ::testing::Values(
        HeaderCase{"January", 1, 6, "2001-01-02 08:00:00",
                   "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 2-JAN -2001."
                   "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"},
        HeaderCase{"December", 2, 12, "1999-12-31 23:00:00",
                   "\r\nVARNOX.DATA for  Station  2 =  CALDER POINT NR.  Scaled on: 31-DEC -1999."
                   "\r\n       DATA for  DEC   1993.   FH(120km)= 1.550"},
        HeaderCase{"AugustAtStation24", 24, 8, "1996-03-07 10:00:00",
                   "\r\nVARNOX.DATA for  Station 24 =  ESKHOLM FIELD E.  Scaled on: 7-MARCH-1996."
                   "\r\n       DATA for  AUGUST  1993.   FH(120km)= 1.300"},
        // Station rows 6 and 7 (sites 11 and 16) use 1.45 MHz.
        HeaderCase{"Station11", 11, 6, "1996-03-07 10:00:00",
                   "\r\nVARNOX.DATA for  Station 11 =  ORRIN VALLEY  S.  Scaled on: 7-MARCH-1996."
                   "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"},
        HeaderCase{"Station16", 16, 6, "1996-03-07 10:00:00",
                   "\r\nVARNOX.DATA for  Station 16 =  BRANNOCKS Island  Scaled on: 7-MARCH-1996."
                   "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"},
        // A month number with no name is written as its number.
        HeaderCase{"MonthThirteen", 1, 13, "1996-03-07 10:00:00",
                   "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
                   "\r\n       DATA for  13  1993.   FH(120km)= 1.450"},
        HeaderCase{"MonthZero", 1, 0, "1996-03-07 10:00:00",
                   "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
                   "\r\n       DATA for  0  1993.   FH(120km)= 1.450"}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Appending ---------------------------------------------------------------------

TEST(ResultsFile, ExistingContentsStayAndEveryRunBeginsWithAHeaderBlock) {
  TempDir dir;
  write_text(dir / "VARNOX.DAT", "earlier results");
  const Scaled first =
      scale_day(noon_day(1), "<Return> <F2> <Down>" + kLeave, "1996-03-07 10:00:00", &dir);
  const Scaled second =
      scale_day(noon_day(1), "<Return> <F2> <Down>" + kLeave, "1996-03-08 10:00:00", &dir);
  EXPECT_EQ(first.table, "earlier results" + station_lines() + kHeadings + "    foF " +
                             "\r\n  5  12:00     8.00  ");
  // Every save taken: nothing on standard error, and the run ends well.
  EXPECT_EQ(first.run.status, 0);
  EXPECT_EQ(first.run.err, "");
  EXPECT_EQ(second.table, "earlier results" + station_lines() + kHeadings + "    foF " +
                              "\r\n  5  12:00     8.00  " +
                              "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: "
                              "8-MARCH-1996." +
                              "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450" + kHeadings +
                              "    foF " + "\r\n  5  12:00     8.00  ");
}

TEST(ResultsFile, RowIsInTheTableWhenTheInputEndsOnThePicture) {
  // The input ends while the program waits on the next picture, the table
  // still open.
  const Scaled s = scale_day(noon_day(2), "<Return> <F2> <Down>");
  EXPECT_EQ(s.run.status, 3);
  EXPECT_EQ(s.table, station_lines() + kHeadings + "    foF " + "\r\n  5  12:00     8.00  ");
}

TEST(ResultsFile, TableThatCannotBeOpenedIsReportedAndScalingGoesOn) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "VARNOX.DAT").c_str(), 0755), 0);
  const Scaled s = scale_day(noon_day(2), "<Return> <F2> <Down> <Ctrl+L> <Down>" + kLeave,
                             "1996-03-07 10:00:00", &dir);
  // The rows the table did not take are counted on standard error at the
  // end, and the run ends with the error status.
  EXPECT_EQ(s.run.status, 2) << s.run.out;
  EXPECT_EQ(s.run.err, "varnox: cannot open VARNOX.DAT: Is a directory (2 rows not written)\n");
  const std::string message = "\nCan't open results file VARNOX.DAT (Is a directory)";
  // Both saves are tried and reported, and the keys between them still work.
  const std::size_t first = s.run.out.find(message);
  ASSERT_NE(first, std::string::npos) << s.run.out;
  const std::size_t listing = s.run.out.find("\nCursors at: 8.00", first);
  ASSERT_NE(listing, std::string::npos) << s.run.out;
  EXPECT_NE(s.run.out.find(message, listing), std::string::npos) << s.run.out;
  EXPECT_NE(s.run.out.find("\nIonogram number [or q=Quit, r=Return] ? "), std::string::npos);
}

}  // namespace
}  // namespace vxtest
