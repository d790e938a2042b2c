// vxtab as a program: its options, its exit statuses, what it says about the
// lines it skips, and the pictures it draws.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>

#include "support/dayfile_builder.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "vxtab.h"
#include "vxtab_test_kit.h"

namespace vxtab {
namespace {

// Checks vxtab from command line to finished product. Small invented inputs (an operator's results
// table, the autoscaler's CSV, a station file) are written to a temporary folder, the program is
// run over them, and its exit status, both output streams and the product files are compared with
// expected text. The tests that depend on the current directory start the built program with its
// own working directory; the others call vxtab() with full paths. The input constants are shared
// by many tests, so adding or changing a row moves the counts expected in several summaries.
// Pictures are judged by size and colour through cairo, not against stored images.
const char* const kAuto =
    "file,inum,day,hour,minute,param,value,ql,dl,conf\n"
    "JUN93.05,1,5,10,0,foF2,7.10,,,0.90\n"
    "JUN93.05,1,5,10,0,foE,3.00,,,0.90\n"
    "JUN93.05,1,5,10,0,hF,230.0,,,0.90\n"
    "JUN93.05,2,5,11,0,foF2,7.60,,,0.90\n"
    "JUN93.05,2,5,11,0,foE,3.20,,,0.90\n"
    "JUN93.05,2,5,11,0,hF,228.0,,,0.90\n"
    "JUN93.05,3,5,12,0,foF2,,,F,0.90\n"
    "JUN93.06,1,6,10,0,foF2,7.30,,,0.90\n";

const char* const kResults =
    "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
    "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"
    "\r\nDay  Hr:Min     foE     foF "
    "\r\n  5  12:00     3.25    7.85UF"
    "\r\nnot a row"
    "\r\n  5  13:00     3.";

// --help itself (and --version) go through the suite's standard options, tested
// for every program; here: the text names every option vxtab takes.
TEST(VxtabOptions, HelpNamesEveryOption) {
  const std::string help = help_text();
  // The last entry is not an option but the station file's list of keys, searched for as one
  // string. Its order and punctuation must therefore match the help text exactly.
  for (const char* option : {"--results", "--auto", "--out", "--station", "--name", "--code",
                             "--latitude", "--longitude", "--meridian", "--sounder", "--no-plots",
                             "name, code, latitude, longitude, meridian, sounder"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

struct RefusedCase {
  const char* name;
  // Holds what follows the program's name on the command line; the name itself is not included.
  std::vector<std::string> args;
  vx::ExitStatus status;
  // The whole of stderr, line ends included, not a fragment to look for. Only some refusals carry
  // the second line pointing to --help, so each case spells out its own.
  const char* message;
};

// Named in the test list by its case.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class VxtabRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(VxtabRefusedTest, SaysWhyAndEndsWithItsStatus) {
  vxtest::TempDir dir;
  const VxtabRun r = vxtab(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.err, GetParam().message);
  // A refused run must leave stdout empty, so that a caller collecting the summary never receives
  // half of one.
  EXPECT_EQ(r.out, "");
}

// The lambda at the end turns each case's name into part of the test's name. GoogleTest accepts
// only letters, digits and underscores there and wants no duplicates, so a new case needs a name
// such as "bad_latitude", not "bad latitude".
INSTANTIATE_TEST_SUITE_P(
    Arguments, VxtabRefusedTest,
    ::testing::Values(
        RefusedCase{"unknown_option",
                    {"JUN93", "--colour"},
                    vx::ExitStatus::error,
                    "vxtab: unknown option --colour\n(vxtab --help gives the options)\n"},
        RefusedCase{
            "no_month", {}, vx::ExitStatus::error, "vxtab: no month given (e.g. vxtab JUN93)\n"},
        RefusedCase{
            "two_months",
            {"JUN93", "JUL93"},
            vx::ExitStatus::error,
            "vxtab: more than one month: JUN93 and JUL93\n(vxtab --help gives the options)\n"},
        RefusedCase{"not_a_month",
                    {"JUNE93"},
                    vx::ExitStatus::error,
                    "vxtab: not a month: JUNE93 (three letters and two digits, e.g. JUN93)\n"},
        RefusedCase{"option_without_value",
                    {"JUN93", "--results"},
                    vx::ExitStatus::error,
                    "vxtab: --results needs a value\n(vxtab --help gives the options)\n"},
        RefusedCase{"bad_latitude",
                    {"JUN93", "--latitude", "95"},
                    vx::ExitStatus::error,
                    "vxtab: --latitude: not a latitude in degrees: 95\n"},
        RefusedCase{"missing_input",
                    {"JUN93", "--results", "/nonexistent/VARNOX.DAT"},
                    vx::ExitStatus::error,
                    "vxtab: cannot open /nonexistent/VARNOX.DAT: No such file or directory\n"}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST(VxtabProgram, NothingToReadIsStatusOne) {
  // The built program, run where there is neither VARNOX.DAT nor vxauto.csv.
  vxtest::TempDir dir;
  vxtest::RunSpec vxtab_run;
  vxtab_run.program = "vxtab";
  vxtab_run.args = {"JUN93"};
  // The default inputs are looked for in the current directory, so the empty folder has to be the
  // process's working directory. Started elsewhere, the run could pick up a stray VARNOX.DAT and
  // not fail at all.
  vxtab_run.cwd = dir.path();
  const vxtest::RunResult r = vxtest::run(vxtab_run);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "vxtab: nothing to read: no VARNOX.DAT or vxauto.csv here, and no --results or "
            "--auto given\n");
}

TEST(VxtabProgram, DefaultInputsInTheCurrentDirectoryAndSkippedLinesByNumber) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "VARNOX.DAT", kResults);
  vxtest::write_text(dir / "vxauto.csv", kAuto);
  vxtest::write_text(dir / "station.txt",
                     "# the station\nname = Norvik Bay\ncode = NV449\nlatitude = 52.5\n"
                     "longitude=-104.3\nmeridian = 105\nsounder = IPS-42\nheight = 12\n");
  vxtest::RunSpec vxtab_run;
  vxtab_run.program = "vxtab";
  // The station file's name is relative and resolves against the working directory set below. The
  // warnings repeat it as typed, without a folder.
  vxtab_run.args = {"JUN93", "--station", "station.txt", "--no-plots"};
  vxtab_run.cwd = dir.path();
  const vxtest::RunResult r = vxtest::run(vxtab_run);
  EXPECT_EQ(r.status, 0);
  // The order matters as well as the text: the station file's warning comes before those of the
  // results table.
  EXPECT_EQ(r.err,
            "vxtab: station.txt line 8: unknown key 'height' left out (the keys are name, code, "
            "latitude, longitude, meridian, sounder)\n"
            "vxtab: VARNOX.DAT line 6: not a line of the results table\n"
            "vxtab: VARNOX.DAT line 7: row cut short\n");
  // Ionograms: 10:00, 11:00 and 12:00 on day 5 and 10:00 on day 6 make 4, the noon one being in
  // both inputs. The operator gives foE and foF2 at noon, 2 values; the autoscaler gives 3 + 3 + 1
  // = 7, its noon foF2 having a letter but no number. The 3 skipped lines include the one from the
  // station file. Without --out the folder is shown as "./".
  EXPECT_EQ(r.out,
            "JUN93: 4 products in ./; 4 ionograms of station 1 (Norvik Bay); hourly values 2 by "
            "the operator, 7 by the autoscaler (Automatic, Mixed); 3 lines skipped\n");
  const std::string iiwg = vxtest::read_text(dir / "JUN93.iiwg");
  // The header takes the station file's name, not the capitals of the results table. The longitude
  // of -104.3 comes out as degrees east, 360 - 104.3 = 255.7, and runs straight on from the
  // latitude because the fields have fixed widths.
  EXPECT_TRUE(
      iiwg.starts_with("Norvik Bay                    NV449 105 52.5255.7Automatic Mixed"
                       "     IPS-42                        \n"))
      << iiwg.substr(0, 120);
  EXPECT_FALSE(vxtest::file_exists(dir / "JUN93.png"));
  // The half-read row at 13:00 took nothing: hour 13 has no ionogram, so C.
  const std::string bulletin = vxtest::read_text(dir / "JUN93.bulletin.txt");
  // The matched row starts at hour 12, with six characters to an hour. The operator's 7.85UF
  // becomes 79UF: tenths of a MHz, the half rounded up, both letters kept. It also takes the place
  // of the autoscaler's bare F for the same ionogram.
  EXPECT_NE(bulletin.find("\n  5  79UF     C     C"), std::string::npos);
  // foE is given in hundredths, so 3.25 is printed as 325 where foF2 would have two digits.
  EXPECT_NE(bulletin.find("\n  5 325       C     C"), std::string::npos);
}

// The operator switched the Es layer off on the noon ionogram (F4 twice) and
// saved it; the autoscaler had proposed foEs and h'Es there and at 13:00,
// which the operator did not look at.
const char* const kAutoWithEs =
    "file,inum,day,hour,minute,param,value,ql,dl,conf\n"
    "JUN93.05,51,5,12,0,foF2,8.72,,,0.93\n"
    "JUN93.05,51,5,12,0,foEs,5.476,,,0.75\n"
    "JUN93.05,51,5,12,0,hEs,104.0,,,0.75\n"
    "JUN93.05,52,5,13,0,foF2,8.80,,,0.93\n"
    "JUN93.05,52,5,13,0,foEs,5.10,,,0.70\n"
    "JUN93.05,52,5,13,0,hEs,106.0,,,0.70\n";

// The headings have no Es column, which is how the table shows that the layer was off. The text
// ends with a line end so that a test can append a further row directly.
const char* const kResultsWithoutEs =
    "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
    "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"
    "\r\nDay  Hr:Min     foE     foF "
    "\r\n  5  12:00     3.25    8.70  \r\n";

// The bulletin table of one characteristic, from its header line to the next.
std::string bulletin_table(const std::string& bulletin, const std::string& name) {
  // The two blanks after the name keep a search for foE from stopping at the foEs table.
  const std::size_t from = bulletin.find("  " + name + "  URSI code");
  // An absent table gives an empty string, so a caller's search in it fails as an ordinary
  // expectation.
  if (from == std::string::npos) return "";
  // The cut falls at the next "JUNE 1993" after the name, so a table's own month has to stand
  // before its name in the header. For the last table find() gives npos, and substr() then takes
  // everything to the end.
  return bulletin.substr(from, bulletin.find("JUNE 1993", from) - from);
}

TEST(VxtabProgram, ALayerTheOperatorLeftOffHasNoValueInAnyProduct) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kAutoWithEs);
  vxtest::write_text(dir / "VARNOX.DAT", kResultsWithoutEs);
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--results", dir / "VARNOX.DAT",
                            "--code", "NV449", "--out", dir.path(), "--no-plots"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  // The operator's count is foE and foF2 at 12:00. The autoscaler's 3 are all from 13:00: its
  // three values at 12:00 are dropped whole, not used to fill the gaps the operator left.
  EXPECT_EQ(r.out, "JUN93: 4 products in " + dir.path() +
                       "/; 2 ionograms of station 1 (NORVIK BAY  N.R.); hourly values 2 by the "
                       "operator, 3 by the autoscaler (Automatic, Mixed); 0 lines skipped\n");
  // At 12:00 the operator's 8.70 stands instead of 8.72, and 5.476 and 104.0 appear nowhere.
  // Operator rows leave the confidence empty, since only the autoscaler's CSV supplies one.
  EXPECT_EQ(vxtest::read_text(dir / "JUN93.values.csv"),
            "station,date,time,param,value,ql,dl,source,conf\n"
            "NV449,1993-06-05,12:00,foF2,8.70,,,operator,\n"
            "NV449,1993-06-05,12:00,foE,3.25,,,operator,\n"
            "NV449,1993-06-05,13:00,foF2,8.80,,,autoscaler,0.93\n"
            "NV449,1993-06-05,13:00,foEs,5.10,,,autoscaler,0.70\n"
            "NV449,1993-06-05,13:00,hEs,106.0,,,autoscaler,0.70\n");
  // Hour 12 is the operator's ionogram: no foEs, no h'Es; hour 13 the
  // autoscaler's values.
  const std::string bulletin = vxtest::read_text(dir / "JUN93.bulletin.txt");
  // Six blanks stand for hour 12, then 51 for the 5.10 MHz of 13:00, then C. Blank and C differ:
  // at 12 there is an ionogram without this value, at 14 there is no ionogram.
  EXPECT_NE(bulletin_table(bulletin, "foEs").find("\n  5        51       C"), std::string::npos)
      << bulletin_table(bulletin, "foEs");
  EXPECT_NE(bulletin_table(bulletin, "h'Es").find("\n  5       106       C"), std::string::npos)
      << bulletin_table(bulletin, "h'Es");
}

TEST(VxtabProgram, AMonthTheOperatorReviewedWholeIsManual) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kAutoWithEs);
  // The added row puts the 13:00 ionogram in the operator's hands too. Both ionograms then count
  // as the operator's, 2 x 2 = 4 values, and the autoscaler's foEs and h'Es at 13:00 disappear
  // with the rest.
  vxtest::write_text(dir / "VARNOX.DAT",
                     std::string(kResultsWithoutEs) + "  5  13:00     3.20    8.75  \r\n");
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--results", dir / "VARNOX.DAT",
                            "--code", "NV449", "--out", dir.path(), "--no-plots"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  EXPECT_EQ(r.out, "JUN93: 4 products in " + dir.path() +
                       "/; 2 ionograms of station 1 (NORVIK BAY  N.R.); hourly values 4 by the "
                       "operator, 0 by the autoscaler (Manual, Edited); 0 lines skipped\n");
  EXPECT_NE(vxtest::read_text(dir / "JUN93.bulletin.txt").find("scaling Manual, Edited"),
            std::string::npos);
}

TEST(VxtabProgram, TheSummaryCountsOneInTheSingular) {
  vxtest::TempDir dir;
  // The second row's parameter fXX is not a known one, so that line is skipped while the first
  // still yields an ionogram and a value. One small file thus brings all three counts that matter
  // here to 1.
  vxtest::write_text(dir / "vxauto.csv",
                     "file,inum,day,hour,minute,param,value,ql,dl,conf\n"
                     "JUN93.05,1,5,10,0,foF2,7.10,,,0.90\n"
                     "JUN93.05,1,5,10,0,fXX,7.10,,,0.90\n");
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--code", "NV449", "--out",
                            dir.path(), "--no-plots"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  EXPECT_EQ(r.out, "JUN93: 4 products in " + dir.path() +
                       "/; 1 ionogram; hourly values 0 by the operator, 1 by the autoscaler "
                       "(Automatic, Non-edited); 1 line skipped\n");
}

TEST(VxtabProgram, OptionsWinOverTheStationFile) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kAuto);
  vxtest::write_text(dir / "station.txt", "name = Norvik Bay\ncode = NV449\nmeridian = 105\n");
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--station", dir / "station.txt",
                            "--code", "NV450", "--out", dir.path(), "--no-plots"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string hourly = vxtest::read_text(dir / "JUN93.hourly.txt");
  // The code is NV449 in the station file and NV450 on the command line. The name, given only in
  // the file, must survive in the next check: an option replaces its own key and leaves the
  // others.
  EXPECT_TRUE(hourly.starts_with("NV45000930601")) << hourly.substr(0, 20);
  EXPECT_TRUE(vxtest::read_text(dir / "JUN93.iiwg").starts_with("Norvik Bay"));
}

TEST(VxtabProgram, AnOutputThatCannotBeWrittenIsStatusTwoWithTheReason) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kAuto);
  // A plain file where a folder would have to be makes creating anything beneath it fail, whatever
  // rights the user running the tests has.
  vxtest::write_text(dir / "afile", "");
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--out", dir / "afile/out"});
  EXPECT_EQ(r.status, vx::ExitStatus::error);
  EXPECT_EQ(r.err, "vxtab: cannot create " + dir / "afile/out" + ": Not a directory\n");
  // The input was readable, yet no summary may appear when the products could not be written.
  EXPECT_EQ(r.out, "");
}

TEST(VxtabProgram, TheOutputFolderIsMadeWithTheFoldersAboveIt) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kAuto);
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--out",
                            dir / "products/1993/june", "--no-plots", "--code", "NV449"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  EXPECT_TRUE(vxtest::file_exists(dir / "products/1993/june/JUN93.bulletin.txt"));
  EXPECT_EQ(r.out, "JUN93: 4 products in " + dir / "products/1993/june/" +
                       "; 4 ionograms; hourly values 0 by the operator, 7 by the autoscaler "
                       "(Automatic, Non-edited); 0 lines skipped\n");
}

// With the autoscaler's CSV alone, the station is the one the day files'
// headers name: station 2's name heads the bulletin, not "unknown". Without
// the day file beside the CSV the station stays unknown.
TEST(VxtabProgram, TheDayFilesNameTheStationWhereNoResultsTableDoes) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kAuto);
  const VxtabRun unknown =
      vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--out", dir.path(), "--no-plots"});
  ASSERT_EQ(unknown.status, vx::ExitStatus::success) << unknown.err;
  EXPECT_EQ(unknown.out.find(" of station "), std::string::npos) << unknown.out;
  EXPECT_NE(vxtest::read_text(dir / "JUN93.bulletin.txt").find("station unknown"),
            std::string::npos);

  // The file is named as in the CSV's first column and lies beside the CSV, which is how the
  // second run finds it. Day 6 has no such file; one header is enough to name the station.
  vxtest::write_file(dir / "JUN93.05", vxtest::day_file(vxtest::file_header(1, 5, 6, 1993, 2),
                                                        {vxtest::iono(1, 10, 0, 1, 5)}));
  const VxtabRun named =
      vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--out", dir.path(), "--no-plots"});
  ASSERT_EQ(named.status, vx::ExitStatus::success) << named.err;
  EXPECT_NE(named.out.find("; 4 ionograms of station 2 (CALDER POINT NR.); "), std::string::npos)
      << named.out;
  // Both runs write to the same folder, so this reads the second run's bulletin, which has
  // replaced the first.
  const std::string bulletin = vxtest::read_text(dir / "JUN93.bulletin.txt");
  EXPECT_NE(bulletin.find("CALDER POINT NR."), std::string::npos) << bulletin;
  EXPECT_EQ(bulletin.find("station unknown"), std::string::npos) << bulletin;
}

TEST(VxtabProgram, VerboseNamesEveryProductWritten) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kAuto);
  const VxtabRun r =
      vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--out", dir.path(), "-v", "--code", "NV449"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  std::string listed;
  // The list is in the order the lines must be printed: the four text products, then each recorded
  // day, then the month. With two days that is 4 + 2 x 2 + 2 = 10 products.
  for (const char* name : {".bulletin.txt", ".iiwg", ".hourly.txt", ".values.csv", "-05.png",
                           "-05.svg", "-06.png", "-06.svg", ".png", ".svg"})
    listed += "wrote " + dir / (std::string("JUN93") + name) + "\n";
  EXPECT_EQ(r.out, listed + "JUN93: 10 products in " + dir.path() +
                       "/; 4 ionograms; hourly values 0 by the operator, 7 by the autoscaler "
                       "(Automatic, Non-edited); 0 lines skipped\n");
}

// The zeros stand for a picture that could not be read, so a missing PNG fails the size checks
// instead of stopping the test program.
struct Picture {
  int width = 0;
  int height = 0;
  std::size_t colours = 0;
};

Picture picture_of(const std::string& path) {
  Picture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // cairo returns a surface object even on failure, and it has to be released like a good one.
    cairo_surface_destroy(s);
    return p;
  }
  p.width = cairo_image_surface_get_width(s);
  p.height = cairo_image_surface_get_height(s);
  // Rows may be padded, so the step from one to the next is the stride in bytes and not four times
  // the width.
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      std::uint32_t v;
      std::memcpy(&v, data + y * stride + x * 4, 4);
      // The top byte is alpha or unused, depending on the PNG's format. Masking it off keeps one
      // visible colour from being counted twice.
      colours.insert(v & 0xFFFFFF);
    }
  p.colours = colours.size();
  cairo_surface_destroy(s);
  return p;
}

// The share of pixels of a colour close to (r, g, b) in a rectangle.
double share_near(const std::string& path, int x0, int y0, int x1, int y1, int r, int g, int b) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int near = 0, all = 0;
  // The right and lower edges are excluded: 415 to 500 by 55 to 110 is 85 x 55 = 4675 pixels.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* px = data + y * stride + x * 4;  // B G R x
      ++all;
      // The margin takes in the blended edges of a thin line. For the red 204, 26, 26 it accepts
      // red from 165 to 243 and green and blue up to 65, which leaves out white and grey.
      if (std::abs(px[2] - r) < 40 && std::abs(px[1] - g) < 40 && std::abs(px[0] - b) < 40) ++near;
    }
  cairo_surface_destroy(s);
  // An empty rectangle counts as a share of zero instead of dividing by zero.
  return all == 0 ? 0 : static_cast<double>(near) / all;
}

TEST(VxtabPictures, DayAndMonthPlotsInPngAndSvg) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "VARNOX.DAT", kResults);
  vxtest::write_text(dir / "vxauto.csv", kAuto);
  const VxtabRun r = vxtab({"JUN93", "--results", dir / "VARNOX.DAT", "--auto", dir / "vxauto.csv",
                            "--out", dir.path(), "--code", "NV449"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  // Days 5 and 6 were recorded; no other day gets a plot.
  for (const char* day : {"-05", "-06", ""}) {
    // The empty suffix in the loop is the month's own plot, held to the same limits as the day
    // plots.
    const std::string base = dir / (std::string("JUN93") + day);
    const Picture p = picture_of(base + ".png");
    EXPECT_GE(p.width, 1000) << base;
    EXPECT_GE(p.height, 700) << base;
    EXPECT_GT(p.colours, 40u) << base;  // text, lines, markers, bands: not a blank page
    const std::string svg = vxtest::read_text(base + ".svg");
    EXPECT_TRUE(svg.find("<svg") != std::string::npos) << base;
    EXPECT_GT(svg.size(), 10000u) << base;
  }
  EXPECT_FALSE(vxtest::file_exists(dir / "JUN93-04.png"));
  EXPECT_FALSE(vxtest::file_exists(dir / "JUN93-07.png"));
  // The day shows: foF2's red trace lies in the upper panel between 10 and 12 h
  // near 7 to 8 MHz, and nowhere on a day with one foF2 point at 10 h only.
  const double day5 = share_near(dir / "JUN93-05.png", 415, 55, 500, 110, 204, 26, 26);
  const double day6 = share_near(dir / "JUN93-06.png", 415, 55, 500, 110, 204, 26, 26);
  // Of 4675 pixels this asks for at least 24 red ones, enough for a thin trace. Day 6 is then
  // measured against day 5 and not against zero, so a few reddish pixels do not fail the test.
  EXPECT_GT(day5, 0.005);
  EXPECT_LT(day6, day5 / 4);
}

}  // namespace
}  // namespace vxtab
