// What vxtab keeps whole and labelled: only the station asked for goes into
// the products, a month with nothing to read writes nothing, station texts
// that would break the fixed-format lines are refused, and every product is
// written all or nothing: a full disk at any write, a kill -9 at any moment and
// two runs at once leave each product whole, as it was or as the run made it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "os.h"
#include "readers.h"
#include "support/process.h"
#include "support/session.h"
#include "support/tempdir.h"
#include "text.h"
#include "vxtab.h"
#include "vxtab_test_kit.h"

namespace vxtab {
namespace {

std::string problems_of(const StationMonth& m) {
  std::string out;
  for (const Problem& p : m.problems) {
    out += std::to_string(p.line);
    if (p.last_line > p.line) out += "-" + std::to_string(p.last_line);
    out += ": " + p.what + "\n";
  }
  return out;
}

const ScaledValue* operator_value(const StationMonth& m, int day, int hour, int minute,
                                  Characteristic c) {
  const auto g = m.ionograms.find((day - 1) * 1440 + hour * 60 + minute);
  if (g == m.ionograms.end()) return nullptr;
  const auto& v = g->second.operator_values[static_cast<std::size_t>(index_of(c))];
  return v ? &*v : nullptr;
}

std::string block(int station, const char* name, const char* month = "JUNE") {
  return vx::format(
      "\r\nVARNOX.DATA for  Station%3d =  %s  Scaled on: 7-MARCH-1996."
      "\r\n       DATA for  %s  1993.   FH(120km)= 1.450"
      "\r\nDay  Hr:Min     foE     foF ",
      station, name, month);
}

// --- Only the station asked for ----------------------------------------------------

// Station 1's block, then a block of station 2 whose rows name the same
// ionograms (a neighbour's day file scaled into the same table), then station
// 1 again.
const std::string kTwoStations = block(1, "NORVIK BAY  N.R.") +         // lines 2-4
                                 "\r\n  5  12:00     3.25    7.85  " +  // 5
                                 block(2, "CALDER POINT NR.") +         // 6-8
                                 "\r\n  5  12:00     2.10    5.55  " +  // 9
                                 "\r\n  5  12:15     2.20    5.65  " +  // 10
                                 "\r\n  5  12:30     2.30    5.75  " +  // 11
                                 block(1, "NORVIK BAY  N.R.") +         // 12-14
                                 "\r\n  5  12:15     3.30    7.95  " +  // 15
                                 block(2, "CALDER POINT NR.") +         // 16-18
                                 "\r\n  6  12:00     2.40    5.85  ";   // 19

TEST(StationOfTheMonth, ARowOfAnotherStationNoLongerReplacesTheValue) {
  StationMonth m = june_1993();
  const ReadTally tally = read_results_table(kTwoStations, "VARNOX.DAT", m);
  EXPECT_EQ(m.station_number, 1);
  EXPECT_EQ(m.station_name, "NORVIK BAY  N.R.");
  ASSERT_NE(operator_value(m, 5, 12, 0, Characteristic::foF2), nullptr);
  EXPECT_EQ(operator_value(m, 5, 12, 0, Characteristic::foF2)->value_text, "7.85");
  EXPECT_EQ(operator_value(m, 5, 12, 15, Characteristic::foF2)->value_text, "7.95");
  EXPECT_EQ(operator_value(m, 5, 12, 30, Characteristic::foF2), nullptr);
  EXPECT_EQ(m.ionograms.count(5 * 1440 + 12 * 60), 0u) << "day 6 is station 2's alone";
  EXPECT_EQ(problems_of(m),
            "9-11: 3 rows of station 2 (CALDER POINT NR.) left out: the products are of "
            "station 1 (NORVIK BAY  N.R.)\n"
            "19: a row of station 2 (CALDER POINT NR.) left out: the products are of station 1 "
            "(NORVIK BAY  N.R.)\n");
  EXPECT_EQ(tally.taken, 2);
  EXPECT_EQ(tally.other_stations, 4);
  EXPECT_EQ(tally.reported, 0);
  EXPECT_EQ(tally.structure, 12);
}

TEST(StationOfTheMonth, TheStationAskedForIsTakenAndTheOthersLeftOut) {
  StationMonth m = june_1993();
  m.station_number = 2;
  read_results_table(kTwoStations, "VARNOX.DAT", m);
  EXPECT_EQ(m.station_name, "CALDER POINT NR.");
  EXPECT_EQ(operator_value(m, 5, 12, 0, Characteristic::foF2)->value_text, "5.55");
  EXPECT_EQ(operator_value(m, 5, 12, 15, Characteristic::foF2)->value_text, "5.65");
  EXPECT_EQ(operator_value(m, 6, 12, 0, Characteristic::foF2)->value_text, "5.85");
  EXPECT_EQ(problems_of(m),
            "5: a row of station 1 (NORVIK BAY  N.R.) left out: the products are of station 2 "
            "(CALDER POINT NR.)\n"
            "15: a row of station 1 (NORVIK BAY  N.R.) left out: the products are of station 2 "
            "(CALDER POINT NR.)\n");
}

TEST(StationOfTheMonth, TheFirstBlockOfTheMonthChoosesNotTheFirstOfTheFile) {
  // A July block of station 3 comes first; June's first block is station 2's.
  const std::string text = block(3, "OTHER", "JULY") + "\r\n  5  12:00     9.99    9.99  " +
                           block(2, "CALDER POINT NR.") + "\r\n  5  12:00     2.10    5.55  ";
  StationMonth m = june_1993();
  read_results_table(text, "VARNOX.DAT", m);
  EXPECT_EQ(m.station_number, 2);
  EXPECT_EQ(m.station_name, "CALDER POINT NR.");
  EXPECT_EQ(operator_value(m, 5, 12, 0, Characteristic::foF2)->value_text, "5.55");
  EXPECT_EQ(problems_of(m), "");
}

TEST(StationOfTheMonth, TheProductsNameTheStationOfTheTable) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "VARNOX.DAT", kTwoStations);
  // The rows left out count as lines skipped: 3 and 1 of station 2, or 2 of
  // station 1.
  for (const auto& [args, name, fof2, skipped] :
       {std::tuple<std::vector<std::string>, std::string, std::string, std::string>{
            {}, "NORVIK BAY  N.R.", "79", "; 4 lines skipped"},
        {{"--station-number", "2"}, "CALDER POINT NR.", "56", "; 2 lines skipped"}}) {
    std::vector<std::string> all = {"JUN93", "--results", dir / "VARNOX.DAT",
                                    "--out", dir.path(),  "--no-plots"};
    all.insert(all.end(), args.begin(), args.end());
    const VxtabRun r = vxtab(all);
    ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
    const std::string bulletin = vxtest::read_text(dir / "JUN93.bulletin.txt");
    EXPECT_TRUE(bulletin.starts_with("JUNE 1993  station " + name + "  code unknown")) << bulletin;
    // Day 5, 12 h: the station's own foF2 in 0.1 MHz.
    EXPECT_NE(bulletin.find("\n  5  " + fof2), std::string::npos) << bulletin;
    EXPECT_NE(vxtest::read_text(dir / "JUN93.iiwg").find(name), std::string::npos);
    EXPECT_TRUE(r.out.ends_with(skipped + "\n")) << r.out;
    EXPECT_NE(r.out.find(std::string(" of station ") + (args.empty() ? "1" : "2")),
              std::string::npos)
        << r.out;
  }
}

TEST(StationOfTheMonth, AStationNumberThatIsNoNumberIsRefused) {
  const VxtabRun r = vxtab({"JUN93", "--station-number", "two"});
  EXPECT_EQ(r.status, vx::ExitStatus::error);
  EXPECT_EQ(r.err,
            "vxtab: --station-number needs a station number from 0 to 999, not two\n"
            "(vxtab --help gives the options)\n");
}

// --- Nothing to read -----------------------------------------------------------------

const char* const kJuneCsv =
    "file,inum,day,hour,minute,param,value,ql,dl,conf\n"
    "JUN93.05,1,5,10,0,foF2,7.10,,,0.90\n"
    "JUN93.05,2,5,11,0,foF2,7.60,,,0.90\n";

struct NothingCase {
  const char* name;
  std::string results;  // VARNOX.DAT, none when empty and `csv` is given
  std::string csv;      // vxauto.csv, none when empty
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const NothingCase& c, std::ostream* os) {
  *os << c.name;
}

class NothingToRead : public ::testing::TestWithParam<NothingCase> {};

// Status 1, one message, and the products of an earlier run stay as they were.
TEST_P(NothingToRead, EndsWithStatusOneAndWritesNothing) {
  const NothingCase& c = GetParam();
  vxtest::TempDir dir;
  const std::string out = dir / "products";
  std::filesystem::create_directory(out);
  const std::map<std::string, std::string> earlier = {{"JUN93.bulletin.txt", "earlier bulletin"},
                                                      {"JUL93.iiwg", "earlier record"},
                                                      {"JUN93-05.png", "earlier picture"}};
  for (const auto& [name, text] : earlier) vxtest::write_text(out + "/" + name, text);
  std::vector<std::string> args = c.args;
  if (!c.results.empty() || c.csv.empty()) {
    vxtest::write_text(dir / "VARNOX.DAT", c.results);
    args.insert(args.end(), {"--results", dir / "VARNOX.DAT"});
  }
  if (!c.csv.empty()) {
    vxtest::write_text(dir / "vxauto.csv", c.csv);
    args.insert(args.end(), {"--auto", dir / "vxauto.csv"});
  }
  args.insert(args.end(), {"--out", out});
  const VxtabRun r = vxtab(args);
  EXPECT_EQ(r.status, vx::ExitStatus::stopped);
  std::string message = c.message;
  for (const char* name : {"VARNOX.DAT", "vxauto.csv"}) {
    const std::string path = dir / name;
    for (std::size_t at = message.find(name); at != std::string::npos;
         at = message.find(name, at + path.size()))
      message.replace(at, std::strlen(name), path);
  }
  EXPECT_EQ(r.err, message);
  EXPECT_EQ(r.out, "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"JUL93.iiwg", "JUN93-05.png", "JUN93.bulletin.txt"}));
  for (const auto& [name, text] : earlier) EXPECT_EQ(vxtest::read_text(out + "/" + name), text);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NothingToRead,
    ::testing::Values(
        NothingCase{"EmptyResultsTable",
                    "",
                    "",
                    {"JUN93"},
                    "vxtab: nothing to read: no ionogram of JUNE 1993 in VARNOX.DAT; no product "
                    "is written\n"},
        NothingCase{"JulyAskedOfJuneData",
                    block(1, "NORVIK BAY  N.R.") + "\r\n  5  12:00     3.25    7.85  ",
                    kJuneCsv,
                    {"JUL93"},
                    "vxtab: nothing to read: no ionogram of JULY 1993 in VARNOX.DAT and "
                    "vxauto.csv; no product is written\n"},
        NothingCase{"CsvOfTheHeaderAlone",
                    "",
                    "file,inum,day,hour,minute,param,value,ql,dl,conf\n",
                    {"JUN93"},
                    "vxtab: nothing to read: no ionogram of JUNE 1993 in vxauto.csv; no product "
                    "is written\n"},
        NothingCase{"OnlyHeaderBlocks",
                    block(1, "NORVIK BAY  N.R.") + block(1, "NORVIK BAY  N.R."),
                    "",
                    {"JUN93"},
                    "vxtab: nothing to read: no ionogram of JUNE 1993 in VARNOX.DAT; no product "
                    "is written\n"},
        NothingCase{"OnlyAnotherStation",
                    block(1, "NORVIK BAY  N.R.") + "\r\n  5  12:00     3.25    7.85  ",
                    "",
                    {"JUN93", "--station-number", "4"},
                    "vxtab: VARNOX.DAT line 5: a row of station 1 (NORVIK BAY  N.R.) left out: the "
                    "products are of station 4\n"
                    "vxtab: nothing to read: no ionogram of station 4 of JUNE 1993 in VARNOX.DAT; "
                    "no product is written\n"}),
    [](const ::testing::TestParamInfo<NothingCase>& p) { return std::string(p.param.name); });

// --- Station texts with control characters --------------------------------------------

struct ControlCase {
  const char* name;
  bool in_file;  // in the station file (else an option)
  std::string key;
  std::string value;
  std::string message;  // after "vxtab: "
};

void PrintTo(const ControlCase& c, std::ostream* os) {
  *os << c.name;
}

class ControlCharacter : public ::testing::TestWithParam<ControlCase> {};

// Status 2 before anything is written: the output folder is not even made.
TEST_P(ControlCharacter, IsRefusedBeforeAnythingIsWritten) {
  const ControlCase& c = GetParam();
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kJuneCsv);
  std::vector<std::string> args = {"JUN93", "--auto", dir / "vxauto.csv", "--out", dir / "out"};
  if (c.in_file) {
    vxtest::write_text(dir / "station.txt",
                       "# the station\nlatitude = 52.5\n" + c.key + " = " + c.value + "\n");
    args.insert(args.end(), {"--station", dir / "station.txt"});
  } else {
    args.insert(args.end(), {"--" + c.key, c.value});
  }
  const VxtabRun r = vxtab(args);
  EXPECT_EQ(r.status, vx::ExitStatus::error);
  std::string message = "vxtab: " + c.message + "\n";
  if (c.in_file) message = "vxtab: " + dir / "station.txt" + " line 3: " + c.message + "\n";
  EXPECT_EQ(r.err, message);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Station, ControlCharacter,
    ::testing::Values(ControlCase{"NameWithALineBreak", false, "name", "NORVIK\nBAY",
                                  "--name: the name holds a line break"},
                      ControlCase{"NameWithACarriageReturn", false, "name", "NORVIK\rBAY",
                                  "--name: the name holds a carriage return"},
                      ControlCase{"CodeWithATab", false, "code", "NV\t49",
                                  "--code: the code holds a tab"},
                      ControlCase{"SounderWithAnEscape", false, "sounder", "IPS-42\x1b[2J",
                                  "--sounder: the sounder holds an escape"},
                      ControlCase{"NameWithAnEscapeInTheFile", true, "name",
                                  "NORVIK\x1b"
                                  "BAY",
                                  "the name holds an escape"},
                      ControlCase{"CodeWithANulInTheFile", true, "code",
                                  std::string("NV\0"
                                              "49",
                                              5),
                                  "the code holds a NUL byte"},
                      ControlCase{"SounderWithATabInTheFile", true, "sounder", "IPS\t42",
                                  "the sounder holds a tab"},
                      ControlCase{"NameWithACarriageReturnInTheFile", true, "name", "NORVIK\rBAY",
                                  "the name holds a carriage return"}),
    [](const ::testing::TestParamInfo<ControlCase>& p) { return std::string(p.param.name); });

// --- Station file values ------------------------------------------------------------

struct StationLineCase {
  const char* name;
  const char* line;     // the station file's third line
  const char* message;  // after "vxtab: FILE line 3: "
};

void PrintTo(const StationLineCase& c, std::ostream* os) {
  *os << c.name;
}

class StationFileValue : public ::testing::TestWithParam<StationLineCase> {};

// A value the same option would be refused with refuses the file: status 2,
// the file, line and key named, and nothing written.
TEST_P(StationFileValue, IsRefusedBeforeAnythingIsWritten) {
  const StationLineCase& c = GetParam();
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kJuneCsv);
  vxtest::write_text(dir / "station.txt",
                     std::string("# the station\nlatitude = 52.5\n") + c.line + "\ncode = NV449\n");
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--station", dir / "station.txt",
                            "--out", dir / "out"});
  EXPECT_EQ(r.status, vx::ExitStatus::error);
  EXPECT_EQ(r.err, "vxtab: " + dir / "station.txt" + " line 3: " + c.message + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Station, StationFileValue,
    ::testing::Values(
        StationLineCase{"LongitudeOutOfRange", "longitude = 400",
                        "not a longitude in degrees: 400"},
        StationLineCase{"LatitudeOutOfRange", "latitude = 95", "not a latitude in degrees: 95"},
        StationLineCase{"LatitudeNotANumber", "latitude = 52N", "not a latitude in degrees: 52N"},
        StationLineCase{"MeridianNotWhole", "meridian = 7.5",
                        "not a meridian in degrees east: 7.5"},
        StationLineCase{"NoValue", "meridian =", "no value for meridian"},
        StationLineCase{"CodeTooLong", "code = NV4490", "station code longer than 5 characters"},
        StationLineCase{"NameTooLong", "name = NORVIK BAY IONOSPHERIC OBSERVATORY",
                        "name longer than 30 characters"}),
    [](const ::testing::TestParamInfo<StationLineCase>& p) { return std::string(p.param.name); });

// A key this vxtab does not know (a newer file's, or a misspelt one) is left
// out with a word that names it; the month is made.
TEST(StationFileValue, AnUnknownKeyIsNamedAndLeftOut) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kJuneCsv);
  vxtest::write_text(dir / "station.txt", "code = NV449\nmeridan = 15\n");
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--station", dir / "station.txt",
                            "--out", dir.path(), "--no-plots"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  EXPECT_EQ(r.err, "vxtab: " + dir / "station.txt" +
                       " line 2: unknown key 'meridan' left out (the keys are name, code, "
                       "latitude, longitude, meridian, sounder)\n");
  EXPECT_TRUE(vxtest::read_text(dir / "JUN93.iiwg").starts_with("unknown"));
}

TEST(ControlCharacter, BlanksAndTabsAroundAValueAreLayoutNotTheValue) {
  vxtest::TempDir dir;
  vxtest::write_text(dir / "vxauto.csv", kJuneCsv);
  vxtest::write_text(dir / "station.txt", "name\t=\tNorvik Bay\t\ncode = NV449  \n");
  const VxtabRun r = vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--station", dir / "station.txt",
                            "--out", dir.path(), "--no-plots"});
  ASSERT_EQ(r.status, vx::ExitStatus::success) << r.err;
  EXPECT_TRUE(
      vxtest::read_text(dir / "JUN93.iiwg").starts_with("Norvik Bay                    NV449"));
}

TEST(ControlCharacter, AResultsTableStationNameHoldingOneIsNotTaken) {
  const std::string text = block(1, "NORVIK\x1b[31m") + "\r\n  5  12:00     3.25    7.85  ";
  StationMonth m = june_1993();
  read_results_table(text, "VARNOX.DAT", m);
  EXPECT_EQ(m.station_name, "");
  EXPECT_EQ(m.station_number, 1);
  EXPECT_NE(operator_value(m, 5, 12, 0, Characteristic::foF2), nullptr);
  EXPECT_EQ(problems_of(m), "2: station name holding an escape: the name is not taken\n");
}

// --- All or nothing ----------------------------------------------------------------

// Three days of a month, in two versions: the run before and the run after.
std::string month_csv(double shift) {
  std::string csv = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";
  for (int day = 1; day <= 3; ++day)
    for (int hour = 0; hour < 24; ++hour) {
      const std::string at = vx::format("JUN93.%02d,%d,%d,%d,0,", day, hour + 1, day, hour);
      const double fof2 = 4 + 4 * std::exp(-std::pow((hour - 13) / 4.0, 2)) + shift;
      csv += at + vx::format("foF2,%.2f,,,0.90\n", fof2);
      csv += at + vx::format("hF,%.1f,,,0.80\n", 250 - 10 * shift);
    }
  return csv;
}

// The names and bytes of the files of a folder.
using Folder = std::map<std::string, std::string>;

Folder folder_of(const std::string& dir) {
  Folder files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename()] = vxtest::read_text(entry.path());
  return files;
}

// The names of the files that differ between two folders, "" when none do.
std::string differences(const Folder& got, const Folder& want) {
  std::string names;
  for (const auto& [name, bytes] : got)
    if (!want.count(name) || want.at(name) != bytes) names += " " + name;
  for (const auto& [name, bytes] : want)
    if (!got.count(name)) names += " " + name + " (missing)";
  return names;
}

// The products of a month made by the built program in a folder of their own
// (a program of its own: cairo numbers the glyphs of an SVG anew in each
// process, so only one process's drawings are compared byte for byte).
Folder products_of(const std::string& csv, const std::string& out) {
  std::filesystem::create_directory(out);
  vxtest::RunSpec job;
  job.program = "vxtab";
  job.args = {"JUN93", "--auto", csv, "--out", out, "--code", "NV449"};
  const vxtest::RunResult r = vxtest::run(job);
  EXPECT_EQ(r.status, 0) << r.err;
  return folder_of(out);
}

class AllOrNothing : public ::testing::Test {
 protected:
  void SetUp() override {
    vxtest::write_text(dir / "before.csv", month_csv(0));
    vxtest::write_text(dir / "after.csv", month_csv(0.5));
    earlier = products_of(dir / "before.csv", before);
    later = products_of(dir / "after.csv", after);
    ASSERT_EQ(earlier.size(), 12u);  // 4 tables, 3 days and the month in PNG and SVG
    for (const auto& [name, bytes] : earlier)
      ASSERT_NE(bytes, later.at(name)) << name << " is the same in both runs";
  }
  // The run of the later month into the folder that holds the earlier one.
  VxtabRun run_later() {
    return vxtab({"JUN93", "--auto", dir / "after.csv", "--out", before, "--code", "NV449"});
  }

  vxtest::TempDir dir;
  const std::string before = dir / "before";
  const std::string after = dir / "after";
  std::map<std::string, std::string> earlier, later;
};

// Every write the run makes, failed in turn with a full disk: the run ends
// with status 2 and the reason, and the folder is as the earlier run left it,
// byte for byte, with no temporary file.
TEST_F(AllOrNothing, AFullDiskAtAnyWriteLeavesEveryEarlierProduct) {
  int failed_runs = 0;
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE("the write that fails: " + std::to_string(fail_at));
    int writes = 0;
    vx::os::Ops ops = vx::os::system_ops();
    ops.write = [&](int fd, const void* b, std::size_t n) -> ssize_t {
      if (++writes == fail_at) {
        errno = ENOSPC;
        return -1;
      }
      return vx::os::system_ops().write(fd, b, n);
    };
    VxtabRun r;
    {
      const vx::os::ScopedOps scoped(ops);
      r = run_later();
    }
    if (writes < fail_at) {
      // Past the last write: the run is whole and the later month is there
      // (the SVGs drawn in this process number their glyphs otherwise).
      EXPECT_EQ(r.status, vx::ExitStatus::success) << r.err;
      const Folder now = folder_of(before);
      for (const auto& [name, bytes] : later) {
        ASSERT_TRUE(now.count(name)) << name;
        if (name.ends_with(".svg"))
          EXPECT_TRUE(now.at(name).ends_with("</svg>\n") && now.at(name) != earlier.at(name));
        else
          EXPECT_EQ(now.at(name), bytes) << name;
      }
      EXPECT_EQ(now.size(), later.size());
      break;
    }
    ++failed_runs;
    EXPECT_EQ(r.status, vx::ExitStatus::error);
    EXPECT_TRUE(r.err.starts_with("vxtab: cannot write " + before + "/JUN93")) << r.err;
    EXPECT_TRUE(r.err.ends_with(": No space left on device\n")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(differences(folder_of(before), earlier), "");
  }
  EXPECT_EQ(failed_runs, 12);  // one write for each product
}

// A sync that fails at the Nth product, and a rename refused at the first: the
// same.
TEST_F(AllOrNothing, ASyncOrTheFirstRenameThatFailsLeavesEveryEarlierProduct) {
  for (int fail_at : {1, 5, 12}) {
    SCOPED_TRACE("the sync that fails: " + std::to_string(fail_at));
    int syncs = 0;
    vx::os::Ops ops = vx::os::system_ops();
    ops.fsync = [&](int fd) {
      if (++syncs == fail_at) {
        errno = EIO;
        return -1;
      }
      return vx::os::system_ops().fsync(fd);
    };
    const vx::os::ScopedOps scoped(ops);
    const VxtabRun r = run_later();
    EXPECT_EQ(r.status, vx::ExitStatus::error);
    EXPECT_TRUE(r.err.ends_with(": Input/output error\n")) << r.err;
    EXPECT_EQ(differences(folder_of(before), earlier), "");
  }
  vx::os::Ops ops = vx::os::system_ops();
  ops.rename = [](const char*, const char*) {
    errno = EACCES;
    return -1;
  };
  const vx::os::ScopedOps scoped(ops);
  const VxtabRun r = run_later();
  EXPECT_EQ(r.status, vx::ExitStatus::error);
  EXPECT_EQ(r.err, "vxtab: cannot write " + before + "/JUN93.bulletin.txt: Permission denied\n");
  EXPECT_EQ(differences(folder_of(before), earlier), "");
}

// The process has ended (it is gone, or a zombie waiting to be reaped).
bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  if (!(stat >> number >> name >> state)) return true;
  return state == "Z";
}

// The hidden temporary files of a run: ".NAME.*.tmp".
int temporaries_in(const std::string& dir) {
  int n = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(".") && name.ends_with(".tmp")) ++n;
  }
  return n;
}

// The built program killed with SIGKILL at several moments of its work: while
// it writes its temporary files, and once it has begun to rename them. Every
// product is then whole, the earlier one or the later one; only hidden
// temporaries may be left beside them.
TEST_F(AllOrNothing, AKillAtAnyMomentLeavesOnlyWholeProducts) {
  // A month with a plot for each of its 30 days gives the kill time to land.
  std::string csv = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";
  for (int day = 1; day <= 30; ++day)
    for (int i = 0; i < 96; ++i)
      csv += vx::format("JUN93.%02d,%d,%d,%d,%d,foF2,%.2f,,,0.9\n", day, i + 1, day, i / 4,
                        i % 4 * 15, 5 + std::sin(i / 10.0 + day));
  vxtest::write_text(dir / "month.csv", csv);
  const Folder whole = products_of(dir / "month.csv", dir / "full");
  ASSERT_EQ(whole.size(), 66u);

  // Killed once this many temporaries are there, once they begin to go (the
  // renames have begun), or once any product is no longer the earlier one.
  enum class When { temporaries, renaming, product_changed };
  struct Moment {
    const char* name;
    When when;
    int temporaries;
  };
  // Has a product of the folder another size than the earlier one?
  const auto a_product_changed = [&] {
    std::error_code e;
    for (const auto& entry : std::filesystem::directory_iterator(before, e)) {
      const std::string name = entry.path().filename();
      if (whole.count(name) && entry.file_size(e) != ("earlier " + name).size()) return true;
    }
    return false;
  };
  int mixed = 0, killed = 0;
  for (const Moment& at :
       {Moment{"first temporary", When::temporaries, 1}, Moment{"half", When::temporaries, 33},
        Moment{"all written", When::temporaries, 66}, Moment{"renaming", When::renaming, 0},
        Moment{"a product changed", When::product_changed, 0}}) {
    SCOPED_TRACE(at.name);
    std::filesystem::remove_all(before);
    std::filesystem::create_directory(before);
    for (const auto& [name, bytes] : whole)
      vxtest::write_text(before + "/" + name, "earlier " + name);
    vxtest::SessionSpec job;
    job.program = "vxtab";
    job.args = {"JUN93", "--auto", dir / "month.csv", "--out", before, "--code", "NV449"};
    vxtest::Session s(job);
    ASSERT_TRUE(s.started());
    int most = 0;
    for (long polls = 0; polls < 50'000'000; ++polls) {
      const int n = temporaries_in(before);
      most = std::max(most, n);
      const bool now = at.when == When::temporaries ? n >= at.temporaries
                       : at.when == When::renaming  ? most > 0 && n < most
                                                    : a_product_changed();
      if (now) {
        s.signal(SIGKILL);
        break;
      }
      if (polls % 64 == 0 && has_ended(s.program_pid())) break;  // nothing left to kill
    }
    const vxtest::RunResult r = s.finish();
    if (r.status == 128 + SIGKILL) ++killed;
    int later_ones = 0;
    for (const auto& [name, bytes] : whole) {
      const std::string got = vxtest::read_text(before + "/" + name);
      EXPECT_TRUE(got == bytes || got == "earlier " + name) << name << " is cut or mixed";
      if (got == bytes) ++later_ones;
    }
    if (later_ones > 0 && later_ones < 66) ++mixed;
    for (const auto& entry : std::filesystem::directory_iterator(before)) {
      const std::string name = entry.path().filename();
      EXPECT_TRUE(whole.count(name) || (name.starts_with(".") && name.ends_with(".tmp"))) << name;
    }
  }
  EXPECT_GE(killed, 3) << "the kills came too late to test anything";
  RecordProperty("runs killed while renaming with a mixed set", mixed);
}

// Two runs of other months into one folder at the same moment: each product
// is whole, and the products are all of one run (their renames do not mix).
TEST_F(AllOrNothing, TwoRunsAtOnceLeaveTheProductsOfOne) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove_all(before);
    std::filesystem::create_directory(before);
    vxtest::SessionSpec first, second;
    first.program = second.program = "vxtab";
    first.args = {"JUN93", "--auto", dir / "before.csv", "--out", before, "--code", "NV449"};
    second.args = {"JUN93", "--auto", dir / "after.csv", "--out", before, "--code", "NV449"};
    vxtest::Session a(first), b(second);
    EXPECT_EQ(a.finish().status, 0);
    EXPECT_EQ(b.finish().status, 0);
    const Folder got = folder_of(before);
    EXPECT_TRUE(got == earlier || got == later)
        << "the products of the two runs are mixed: the earlier month differs in"
        << differences(got, earlier) << "; the later in" << differences(got, later);
  }
}

}  // namespace
}  // namespace vxtab
