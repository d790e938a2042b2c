// vxauto run as a program: the CSV byte for byte on a small day, a month, a
// damaged day, and the exit statuses.
#include "vxauto.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "crafted.h"
#include "os.h"
#include "support/dayfile_builder.h"
#include "support/process.h"
#include "support/tempdir.h"

namespace {

using vxtest::Bytes;

// One ionogram with echo data coded from a grid.
vxtest::Iono ionogram_of(int inum, int hour, int minute, const vx::autoscale::EchoGrid& g,
                         int day = 5) {
  vxtest::Iono io = vxtest::iono(inum, hour, minute, 1, day);
  io.data = vxtest::encode_grid(g);
  io.h.isize = static_cast<std::int16_t>(io.data.size() / 16);
  return io;
}

// A sporadic-E trace at 100 km from picture column 60 (1.384 MHz) to 200
// (2.954 MHz), nothing else.
vx::autoscale::EchoGrid es_only() {
  vx::autoscale::EchoGrid g;
  vxtest::draw_flat(g, 100, 60, 200);
  return g;
}

Bytes small_day(int day = 5) {
  return vxtest::day_file(vxtest::file_header(2, day),
                          {ionogram_of(1, 0, 0, vx::autoscale::EchoGrid{}, day),
                           ionogram_of(2, 0, 15, es_only(), day)});
}

// Runs with the temporary directory as working directory, so bare names such as JUN93.05 and the
// default vxauto.csv are looked up and made there.
vxtest::RunResult vxauto(const vxtest::TempDir& dir, std::vector<std::string> args) {
  vxtest::RunSpec job;
  job.program = "vxauto";
  job.args = std::move(args);
  job.cwd = dir.path();
  return vxtest::run(job);
}

// A blackout scales nothing, with B throughout; a blanketing Es gives fmin and
// foEs at its ends and A for the layers it hides.
const char* const kSmallDayCsv =
    "file,inum,day,hour,minute,param,value,ql,dl,conf\n"
    "JUN93.05,1,5,0,0,foE,,,B,0.00\n"
    "JUN93.05,1,5,0,0,foF1,,,B,0.00\n"
    "JUN93.05,1,5,0,0,foF2,,,B,0.00\n"
    "JUN93.05,1,5,0,0,fmin,,,B,0.00\n"
    "JUN93.05,1,5,0,0,foEs,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hE,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hF,,,B,0.00\n"
    "JUN93.05,1,5,0,0,M3000,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hEs,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hmF2,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hmF2lo,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hmF2hi,,,B,0.00\n"
    "JUN93.05,1,5,0,0,ymF2,,,B,0.00\n"
    "JUN93.05,1,5,0,0,ymF2lo,,,B,0.00\n"
    "JUN93.05,1,5,0,0,ymF2hi,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hmE,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hmElo,,,B,0.00\n"
    "JUN93.05,1,5,0,0,hmEhi,,,B,0.00\n"
    "JUN93.05,2,5,0,15,foE,,,A,0.00\n"
    "JUN93.05,2,5,0,15,foF1,,,A,0.00\n"
    "JUN93.05,2,5,0,15,foF2,,,A,0.00\n"
    "JUN93.05,2,5,0,15,fmin,1.384,,,0.90\n"
    "JUN93.05,2,5,0,15,foEs,2.954,,,0.75\n"
    "JUN93.05,2,5,0,15,hE,,,A,0.00\n"
    "JUN93.05,2,5,0,15,hF,,,A,0.00\n"
    "JUN93.05,2,5,0,15,M3000,,,A,0.00\n"
    "JUN93.05,2,5,0,15,hEs,100.0,,,0.85\n"
    "JUN93.05,2,5,0,15,hmF2,,,A,0.00\n"
    "JUN93.05,2,5,0,15,hmF2lo,,,A,0.00\n"
    "JUN93.05,2,5,0,15,hmF2hi,,,A,0.00\n"
    "JUN93.05,2,5,0,15,ymF2,,,A,0.00\n"
    "JUN93.05,2,5,0,15,ymF2lo,,,A,0.00\n"
    "JUN93.05,2,5,0,15,ymF2hi,,,A,0.00\n"
    "JUN93.05,2,5,0,15,hmE,,,A,0.00\n"
    "JUN93.05,2,5,0,15,hmElo,,,A,0.00\n"
    "JUN93.05,2,5,0,15,hmEhi,,,A,0.00\n";

TEST(Vxauto, CsvOfASmallDayByteForByte) {
  vxtest::TempDir dir;
  vxtest::write_file(dir / "JUN93.05", small_day());
  const vxtest::RunResult r = vxauto(dir, {"JUN93.05"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(vxtest::read_text(dir / "vxauto.csv"), kSmallDayCsv);
  // Nothing but the day and the CSV: no temporary file is left.
  EXPECT_EQ(vxtest::shell_output("ls -A " + dir.path()), "JUN93.05\nvxauto.csv\n");
}

// Day 12 is written before day 3, so the expected order is not that in which the files were made.
TEST(Vxauto, MonthInDayOrderToTheNamedCsv) {
  vxtest::TempDir dir;
  vxtest::write_file(dir / "JUN93.12", small_day(12));
  vxtest::write_file(dir / "JUN93.03", small_day(3));
  const vxtest::RunResult r = vxauto(dir, {"JUN93", "--csv", "june.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string csv = vxtest::read_text(dir / "june.csv");
  // Keeps the 16 rows without the heading, which the month's CSV carries once.
  std::string day3 = std::string(kSmallDayCsv).substr(std::string(kSmallDayCsv).find('\n') + 1);
  std::string day12 = day3;
  for (std::string* d : {&day3, &day12}) {
    const std::string to = d == &day3 ? ",3," : ",12,";
    const std::string file = d == &day3 ? "JUN93.03" : "JUN93.12";
    // Both new names have eight characters too and neither contains the text searched for, so the
    // search can start at the front each time and still ends.
    for (std::size_t p; (p = d->find("JUN93.05")) != std::string::npos;) d->replace(p, 8, file);
    // ",5," matches the day field alone, as the quarter hour reads ",15,". For day 12 the row
    // "JUN93.12,2,5,0,15" becomes "JUN93.12,2,12,0,15".
    for (std::size_t p = 0; (p = d->find(",5,", p)) != std::string::npos; p += to.size())
      d->replace(p, 3, to);
  }
  EXPECT_EQ(csv, "file,inum,day,hour,minute,param,value,ql,dl,conf\n" + day3 + day12);
}

// A day that ends inside its last ionogram: that ionogram is scaled with what
// the file holds of it (zeros for the rest, as vxmend's repaired copy keeps
// it), and the damage is named with the ionogram and the repair.
TEST(Vxauto, DamagedDayIsReadAsVxmendReadsIt) {
  vxtest::TempDir dir;
  Bytes bytes = vxtest::day_file(vxtest::file_header(3),
                                 {ionogram_of(1, 0, 0, es_only()), ionogram_of(2, 0, 15, es_only()),
                                  ionogram_of(3, 0, 30, es_only())});
  bytes.resize(bytes.size() - 16);
  vxtest::write_file(dir / "JUN93.05", bytes);
  const vxtest::RunResult r = vxauto(dir, {"JUN93.05"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "vxauto: JUN93.05: ionogram 3 is damaged (the file ends inside its echo data); the 3 "
            "ionograms found as vxmend finds them were scaled. Try: vxmend JUN93.05 -1\n");
  const std::string csv = vxtest::read_text(dir / "vxauto.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 * 18);
  EXPECT_NE(csv.find("JUN93.05,2,5,0,15,M3000"), std::string::npos);
  EXPECT_NE(csv.find("JUN93.05,3,5,0,30,M3000"), std::string::npos);
}

// One failing command line. The day is written as JUN93.05 if write_day is set, and err_has is the
// text stderr must begin with.
struct StatusCase {
  const char* what;
  std::vector<std::string> args;
  bool write_day;
  Bytes day;
  int status;
  std::string err_has;
};

// A CSV of an earlier run, which a run that fails must leave as it was.
const char* const kEarlierCsv =
    "file,inum,day,hour,minute,param,value,ql,dl,conf\n"
    "JUN93.01,1,1,0,0,foE,,,B,0.00\n";

TEST(Vxauto, ExitStatuses) {
  const std::vector<StatusCase> cases = {
      {"a missing day",
       {"JUN93.07"},
       false,
       {},
       1,
       "vxauto: cannot open JUN93.07: No such file or directory\n"},
      {"an empty day",
       {"JUN93.05"},
       true,
       vxtest::day_file(vxtest::file_header(0), {}),
       1,
       "vxauto: JUN93.05 is empty\nvxauto: no ionogram to read in JUN93.05\n"},
      {"a day of no bytes",
       {"JUN93.05"},
       true,
       {},
       1,
       "vxauto: JUN93.05 is empty: it has no bytes, not even a file header\n"
       "vxauto: no ionogram to read in JUN93.05\n"},
      {"a day of 10 bytes",
       {"JUN93.05"},
       true,
       Bytes(10, 0x41),
       1,
       "vxauto: JUN93.05 is too short for its file header: 10 bytes of 16\n"
       "vxauto: no ionogram to read in JUN93.05\n"},
      {"a month without days", {"JUL93"}, false, {}, 1, "vxauto: no ionogram to read in JUL93\n"},
      {"a CSV that cannot be created",
       {"JUN93.05", "--csv", "no/such/dir/out.csv"},
       true,
       small_day(),
       2,
       "vxauto: cannot create no/such/dir/out.csv: No such file or directory\n"},
      {"an unknown long option",
       {"JUN93.05", "--fast"},
       true,
       small_day(),
       2,
       "vxauto: unknown option '--fast'\nTry 'vxauto --help'; a file named so is reached as "
       "./--fast\n"},
      {"an unknown short option",
       {"JUN93.05", "-f"},
       true,
       small_day(),
       2,
       "vxauto: unknown option -f\nTry 'vxauto --help'.\n"},
      {"no name", {}, false, {}, 2, "vxauto: no NAME given\nTry 'vxauto --help'.\n"},
      {"two names",
       {"JUN93.05", "JUN93.06"},
       true,
       small_day(),
       2,
       "vxauto: more than one NAME: JUN93.06\nTry 'vxauto --help'.\n"},
      {"--csv without a name",
       {"JUN93.05", "--csv"},
       true,
       small_day(),
       2,
       "vxauto: --csv needs a file name\nTry 'vxauto --help'.\n"},
  };
  for (const StatusCase& k : cases) {
    SCOPED_TRACE(k.what);
    vxtest::TempDir dir;
    if (k.write_day) vxtest::write_file(dir / "JUN93.05", k.day);
    vxtest::write_text(dir / "vxauto.csv", kEarlierCsv);
    const vxtest::RunResult r = vxauto(dir, k.args);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.err, k.err_has);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(vxtest::read_text(dir / "vxauto.csv"), kEarlierCsv);
  }
}

TEST(Vxauto, HelpAndVersion) {
  vxtest::TempDir dir;
  const vxtest::RunResult help = vxauto(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(
                "usage: vxauto NAME [--csv FILE] [--profiles FILE] [--sao DIR [--results FILE]\n"
                "              [--meridian DEG]]\n"
                "       vxauto --archive ROOT --out DIR [--sao [--meridian DEG]] [--jobs N]\n",
                0),
            0u);
  EXPECT_NE(help.out.find("  file,inum,day,hour,minute,param,value,ql,dl,conf\n"),
            std::string::npos);
  EXPECT_NE(help.out.find("Exit status: 0 done, 1 nothing to read, 2 an argument or the CSV's "
                          "name\nwas refused, a day file could not be opened or read (the CSV then "
                          "holds\nthe other days), or an output could not be written"),
            std::string::npos);
  const vxtest::RunResult version = vxauto(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vxauto (VARNOX) ", 0), 0u);
  EXPECT_FALSE(vxtest::file_exists(dir / "vxauto.csv"));
}

// The finished CSV takes its name in one step; when the system refuses that
// step the operator is told why, the old CSV stays as it was and the
// temporary file is gone. Run in this process, with the refusal made by the
// OS seam.
TEST(Vxauto, RefusedRenameIsReportedWithTheSystemsReason) {
  vxtest::TempDir dir;
  vxtest::write_file(dir / "JUN93.05", small_day());
  const std::string csv = dir / "out.csv";
  vxtest::write_text(csv, kEarlierCsv);
  vx::os::Ops failing = vx::os::system_ops();
  std::string renamed_from, renamed_to;
  failing.rename = [&](const char* from, const char* to) {
    renamed_from = from;
    renamed_to = to;
    errno = EXDEV;
    return -1;
  };
  const vxtest::RunResult r =
      vxtest::run_main(vxauto_main, "vxauto", failing, {dir / "JUN93.05", "--csv", csv});
  const int status = r.status;
  const std::string& err = r.err;
  EXPECT_EQ(status, 2);
  // A temporary file of its own beside the target, hidden.
  EXPECT_EQ(renamed_from.rfind(dir / ".out.csv.", 0), 0u) << renamed_from;
  EXPECT_TRUE(renamed_from.ends_with(".tmp")) << renamed_from;
  EXPECT_EQ(renamed_to, csv);
  EXPECT_EQ(err, "vxauto: cannot write " + csv + ": " + std::strerror(EXDEV) + "\n");
  EXPECT_EQ(vxtest::read_text(csv), kEarlierCsv);
  EXPECT_FALSE(vxtest::file_exists(renamed_from));
}

// A day the system will not give whole is named with the system's reason and
// ends the run with 2, while the CSV keeps the days that could be read.
TEST(Vxauto, ADayThatCannotBeReadEndsWithAnError) {
  vxtest::TempDir dir;
  vxtest::write_file(dir / "JUN93.05", small_day(5));
  vxtest::write_file(dir / "JUN93.06", small_day(6));
  vx::os::Ops failing = vx::os::system_ops();
  std::atomic<int> broken_fd{-1};
  failing.open = [&](const char* path, int flags, mode_t mode) {
    const int fd = ::open(path, flags, mode);
    if (std::string(path).ends_with("JUN93.06")) broken_fd = fd;
    return fd;
  };
  failing.read = [&](int fd, void* buf, std::size_t n) -> ssize_t {
    if (fd == broken_fd) {
      errno = EIO;
      return -1;
    }
    return ::read(fd, buf, n);
  };
  // The days are read side by side: once JUN93.06 is closed, its descriptor
  // number may be given to JUN93.05, whose reads must not fail then.
  failing.close = [&](int fd) {
    int expected = fd;
    broken_fd.compare_exchange_strong(expected, -1);
    return ::close(fd);
  };
  const vxtest::RunResult r =
      vxtest::run_main(vxauto_main, "vxauto", failing, {dir / "JUN93", "--csv", dir / "out.csv"});
  const int status = r.status;
  const std::string& err = r.err;
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("cannot read " + (dir / "JUN93.06") + ": " + std::strerror(EIO)),
            std::string::npos)
      << err;
  const std::string csv = vxtest::read_text(dir / "out.csv");
  EXPECT_NE(csv.find("\nJUN93.05,2,5,0,15,foEs,"), std::string::npos);
  EXPECT_EQ(csv.find("JUN93.06,"), std::string::npos);
}

// vxauto only reads day files.
TEST(Vxauto, NeverWritesADayFile) {
  vxtest::TempDir dir;
  const Bytes day = small_day();
  vxtest::write_file(dir / "JUN93.05", day);
  // A run that failed early would leave the day untouched and prove nothing, so success is
  // required first.
  ASSERT_EQ(vxauto(dir, {"JUN93"}).status, 0);
  EXPECT_EQ(vxtest::read_file(dir / "JUN93.05"), day);
}

}  // namespace

namespace {

// --profiles: the profile fitted to an ionogram with an F trace, every 2 km
// from its base to 50 km above hmF2, its band about it, written whole; an
// ionogram without a trace has no rows; a day file as the target is refused.
TEST(Vxauto, ProfilesOfTheFittedTraces) {
  vxtest::TempDir dir;
  vx::autoscale::EchoGrid f2;
  vxtest::draw_ordinary(f2, vxtest::ParabolicLayer{6.0, 300, 80}, 2.0, 2);
  vxtest::write_file(
      dir / "JUN93.05",
      vxtest::day_file(vxtest::file_header(2), {ionogram_of(1, 0, 0, vx::autoscale::EchoGrid{}),
                                                ionogram_of(2, 0, 15, f2)}));
  const vxtest::RunResult r = vxauto(dir, {"JUN93.05", "--profiles", "profiles.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = vxtest::read_text(dir / "profiles.csv");
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "file,inum,day,hour,minute,height_km,fN_MHz,fN_low,fN_high");
  double last_km = -1, peak_mhz = 0, peak_km = 0;
  int rows = 0;
  while (std::getline(in, line)) {
    ++rows;
    double km = 0, mhz = 0, low = 0, high = 0;
    const int read =
        std::sscanf(line.c_str(), "JUN93.05,2,5,0,15,%lf,%lf,%lf,%lf", &km, &mhz, &low, &high);
    ASSERT_EQ(read, 4) << line;
    if (last_km >= 0) {
      EXPECT_NEAR(km - last_km, 2.0, 1e-9);
    }
    last_km = km;
    EXPECT_LE(low, mhz + 1e-9);
    EXPECT_GE(high, mhz - 1e-9);
    if (mhz > peak_mhz) {
      peak_mhz = mhz;
      peak_km = km;
    }
  }
  EXPECT_GT(rows, 50);
  EXPECT_NEAR(peak_mhz, 6.0, 0.1);  // the layer drawn: 6 MHz at 300 km
  EXPECT_NEAR(peak_km, 300, 6);
  EXPECT_NEAR(last_km, peak_km + 50, 4);

  const vxtest::RunResult refused = vxauto(dir, {"JUN93.05", "--profiles", "JUN93.05"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("cannot write JUN93.05"), std::string::npos) << refused.err;
}

}  // namespace
