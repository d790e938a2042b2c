// vxtab --archive: every month vxauto --archive scaled made into its
// products, each as vxtab MONTH makes it from the month's CSV and the results
// table of its day files' folder; the same files for one worker or many and
// for the jobs one at a time; months up to date skipped and changed ones
// made again; a run killed at random moments and started again ends as an
// uninterrupted one; and what is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "results_table.h"
#include "support/file_tree.h"
#include "support/process.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using vxtest::differences;
using vxtest::names_of;
using vxtest::Tree;
using vxtest::tree_of;

vxtest::RunResult run(const std::string& program, const std::string& dir,
                      std::vector<std::string> args) {
  return vxtest::run(vxtest::program_run(program, dir, std::move(args)));
}

// The operator's results table of 1993's folder: a few rows of June.
std::string june_table() {
  namespace table = vx::results_table;
  table::HeaderBlock b;
  b.station_number = 1;
  b.station_name = "NORVIK BAY  N.R.";
  b.scaled_day = 7;
  b.scaled_month = 3;
  b.scaled_year = 1996;
  b.data_month = 6;
  b.data_year = 1993;
  b.gyrofrequency = 1.45;
  b.columns = {table::Column::foF, table::Column::fmin};
  std::string t = table::header_block_text(b);
  t += table::row_text(1, 10, 0, {{table::Column::foF, 9.5, "  "}, {table::Column::fmin, 1.6}});
  t += table::row_text(2, 11, 0, {{table::Column::foF, 9.1, "U "}, {table::Column::fmin, 1.7}});
  std::string dos;
  for (char c : t) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return dos;
}

// Day files of three months in two folders and one in the root, their
// results table in 1993, scaled by vxauto --archive into `scaled`.
struct Archive {
  vxtest::TempDir dir;
  std::string root = dir / "root";
  std::string scaled = dir / "scaled";
  explicit Archive(int days = 2) {
    const std::vector<std::pair<std::string, std::string>> months = {
        {"1993", "JUN93"}, {"1993", "JUL93"}, {"1994", "JAN94"}, {"", "DEC92"}};
    for (const auto& [folder, month] : months) {
      const std::string at = folder.empty() ? root : root + "/" + folder;
      fs::create_directories(at);
      const vxtest::RunResult r = run("vxsynth", at,
                                      {"--dir", at, "--days", std::to_string(days), "--count", "12",
                                       "--start", "09:00", month});
      EXPECT_EQ(r.status, 0) << r.err;
    }
    vxtest::write_text(root + "/1993/VARNOX.DAT", june_table());
    const vxtest::RunResult r = run("vxauto", dir.path(), {"--archive", "root", "--out", "scaled"});
    EXPECT_EQ(r.status, 0) << r.err;
  }
};

const std::vector<std::string> kJobs = {"DEC92", "1993/JUN93", "1993/JUL93", "1994/JAN94"};

TEST(VxtabArchive, EachMonthAsVxtabMonthMakesIt) {
  Archive a;
  const Tree root_before = tree_of(a.root), scaled_before = tree_of(a.scaled);
  const vxtest::RunResult r = run("vxtab", a.dir.path(),
                                  {"--archive", "scaled", "--out", "products", "--root", "root",
                                   "--code", "NV449", "--no-plots"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "vxtab: 4 months: 4 made, 0 skipped as up to date, 0 failed; 96 ionograms "
            "tabulated\n");
  EXPECT_EQ(tree_of(a.root), root_before);
  EXPECT_EQ(tree_of(a.scaled), scaled_before);
  const Tree products = tree_of(a.dir / "products");
  EXPECT_EQ(names_of(products).size(), 4u * 5);
  for (const auto& [folder, month] : std::vector<std::pair<std::string, std::string>>{
           {"", "DEC92"}, {"1993", "JUN93"}, {"1993", "JUL93"}, {"1994", "JAN94"}}) {
    SCOPED_TRACE(month);
    // The month as a station keeps it: its day files, vxauto.csv and the
    // results table in one folder, and vxtab MONTH run there.
    const std::string in = folder.empty() ? "" : folder + "/";
    const std::string station = a.dir / ("station-" + month);
    fs::create_directories(station);
    for (const fs::directory_entry& e : fs::directory_iterator(a.root + "/" + in))
      if (e.is_regular_file() && (e.path().filename().string().starts_with(month + ".") ||
                                  e.path().filename() == "VARNOX.DAT"))
        fs::copy_file(e.path(), station + "/" + e.path().filename().string());
    fs::copy_file(a.scaled + "/" + in + month + ".csv", station + "/vxauto.csv");
    const vxtest::RunResult m = run("vxtab", station, {month, "--code", "NV449", "--no-plots"});
    ASSERT_EQ(m.status, 0) << m.err;
    for (const char* product : {".bulletin.txt", ".iiwg", ".hourly.txt", ".values.csv"})
      EXPECT_TRUE(products.at(in + month + product) ==
                  vxtest::read_text(station + "/" + month + product))
          << product;
  }
  // The station named by the day files' header, found in the day files' folder.
  EXPECT_NE(products.at("1994/JAN94.bulletin.txt").find("station NORVIK BAY"), std::string::npos);
  // June takes the operator's values from the results table.
  EXPECT_NE(products.at("1993/JUN93.values.csv").find(",operator,"), std::string::npos);
  EXPECT_EQ(products.at("1993/JUL93.values.csv").find(",operator,"), std::string::npos);
  const std::string manifest = products.at("1993/JUN93.vxtab.manifest");
  EXPECT_NE(manifest.find("\noptions --code NV449 --no-plots\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(" autoscaled JUN93.csv\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(" results VARNOX.DAT\n"), std::string::npos) << manifest;
}

// With the plots, the same files from one worker, several, and the jobs one
// at a time; beside the CSVs in vxauto's own tree as well.
TEST(VxtabArchive, OneWorkerManyOrOneJobAtATimeMakeTheSameFiles) {
  Archive a;
  const std::vector<std::string> common = {"--archive", "scaled", "--root", "root"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = common;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  ASSERT_EQ(run("vxtab", a.dir.path(), with({"--out", "one", "--jobs", "1"})).status, 0);
  ASSERT_EQ(run("vxtab", a.dir.path(), with({"--out", "many", "--jobs", "4"})).status, 0);
  const vxtest::RunResult list = run("vxtab", a.dir.path(), with({"--list-jobs"}));
  ASSERT_EQ(list.status, 0) << list.err;
  std::string expected_list;
  for (const std::string& job : kJobs) expected_list += job + "\n";
  EXPECT_EQ(list.out, expected_list);
  for (const std::string& job : kJobs)
    ASSERT_EQ(run("vxtab", a.dir.path(), with({"--out", "by-month", "--month", job})).status, 0)
        << job;
  for (std::size_t n = 1; n <= kJobs.size(); ++n)
    ASSERT_EQ(
        run("vxtab", a.dir.path(), with({"--out", "by-number", "--job", std::to_string(n)})).status,
        0);
  const Tree one = tree_of(a.dir / "one");
  EXPECT_GT(one.size(), 4u * 5);  // the plots too
  EXPECT_NE(one.count("1993/JUN93-01.png"), 0u);
  const std::vector<std::string> none;
  EXPECT_EQ(differences(tree_of(a.dir / "many"), one), none);
  EXPECT_EQ(differences(tree_of(a.dir / "by-month"), one), none);
  EXPECT_EQ(differences(tree_of(a.dir / "by-number"), one), none);

  const Tree scaled_before = tree_of(a.scaled);
  ASSERT_EQ(run("vxtab", a.dir.path(), with({"--out", "scaled"})).status, 0);
  Tree beside = tree_of(a.scaled);
  for (const auto& [name, text] : scaled_before) {
    EXPECT_EQ(beside[name], text) << name;
    beside.erase(name);
  }
  EXPECT_EQ(differences(beside, one), none);
}

struct ChangeCase {
  const char* what;
  std::function<void(const Archive&)> change;
  std::vector<std::string> extra;
  std::size_t made;
};

TEST(VxtabArchive, UpToDateMonthsAreSkippedAndChangedOnesMadeAgain) {
  const std::vector<ChangeCase> cases = {
      {"nothing changed", [](const Archive&) {}, {}, 0},
      {"the results table changed",
       [](const Archive& a) {
         vxtest::write_text(a.root + "/1993/VARNOX.DAT", june_table() + "\r\n");
       },
       {},
       2},  // both months of its folder
      {"a month scaled again",
       [](const Archive& a) {
         ASSERT_EQ(run("vxauto", a.dir.path(),
                       {"--archive", "root", "--out", "scaled", "--month", "1994/JAN94", "--force"})
                       .status,
                   0);
       },
       {},
       1},
      {"a product removed",
       [](const Archive& a) { fs::remove(a.dir / "products/DEC92.iiwg"); },
       {},
       1},
      {"other options", [](const Archive&) {}, {"--code", "NV449"}, 4},
      {"--force", [](const Archive&) {}, {"--force"}, 4},
  };
  for (const ChangeCase& k : cases) {
    SCOPED_TRACE(k.what);
    Archive a(1);
    std::vector<std::string> args = {"--archive", "scaled", "--out",     "products",
                                     "--root",    "root",   "--no-plots"};
    ASSERT_EQ(run("vxtab", a.dir.path(), args).status, 0);
    k.change(a);
    args.insert(args.end(), k.extra.begin(), k.extra.end());
    const vxtest::RunResult r = run("vxtab", a.dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": " + std::to_string(k.made) + " made, " + std::to_string(4 - k.made) +
                         " skipped as up to date, 0 failed;"),
              std::string::npos)
        << r.out;
    if (args.back() == "--force") args.pop_back();
    const vxtest::RunResult again = run("vxtab", a.dir.path(), args);
    EXPECT_NE(again.out.find(": 0 made, 4 skipped"), std::string::npos) << again.out;
  }
}

// Whether a process of the group still runs (one that has ended but is not yet
// waited for does not).
bool group_runs(pid_t group) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid pgrp ...: the name may hold blanks, so read after its ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long parent = 0, process_group = 0;
    rest >> state >> parent >> process_group;
    if (process_group == group && state != 'Z') return true;
  }
  return false;
}

TEST(VxtabArchive, KilledAtRandomMomentsAndStartedAgainEndsAsAnUninterruptedRun) {
  Archive a(3);
  const std::vector<std::string> args = {"--archive", "scaled", "--out",  "products",
                                         "--root",    "root",   "--jobs", "2"};
  std::vector<std::string> reference_args = args;
  reference_args[3] = "reference";
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(run("vxtab", a.dir.path(), reference_args).status, 0);
  // (How long a whole run takes only spreads the kills over it.)
  const long long whole_us = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - began)
                                 .count();
  const Tree reference = tree_of(a.dir / "reference");
  std::mt19937 random(19930605);
  for (int kill = 0; kill < 6; ++kill) {
    std::vector<std::string> run_args = args;
    if (kill >= 3) run_args.push_back("--force");
    // A process group of its own, so the test can stop the run with every month
    // process it forked, as a kill of the job or a crash of the machine does.
    const pid_t pid = vxtest::start_program("vxtab", a.dir.path(), run_args, true);
    ASSERT_GT(pid, 0);
    std::uniform_int_distribution<long long> moment(0, kill >= 3 ? whole_us : whole_us / 2);
    const long long wait_us = moment(random);
    const timespec pause{static_cast<time_t>(wait_us / 1000000),
                         static_cast<long>(wait_us % 1000000 * 1000)};
    ::nanosleep(&pause, nullptr);
    ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (int waited = 0; group_runs(pid) && waited < 10000; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const auto& [name, text] : tree_of(a.dir / "products")) {
      if (fs::path(name).filename().string().front() == '.') continue;  // a leftover
      ASSERT_TRUE(reference.count(name)) << name;
      if (!name.ends_with(".manifest")) {
        EXPECT_TRUE(text == reference.at(name)) << "after kill " << kill << ": " << name;
      }
    }
  }
  const vxtest::RunResult last = run("vxtab", a.dir.path(), args);
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(differences(tree_of(a.dir / "products"), reference), std::vector<std::string>{});
}

struct RefusalCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string err;
};

TEST(VxtabArchive, Refusals) {
  Archive a(1);
  const std::vector<RefusalCase> cases = {
      {"products inside the day files' archive",
       {"--archive", "scaled", "--out", "root/products", "--root", "root"},
       2,
       "vxtab: cannot write into root/products: it lies inside the archive root, which is only "
       "read\n"},
      {"a month with it",
       {"--archive", "scaled", "--out", "p", "JUN93"},
       2,
       "vxtab: --archive takes no month: JUN93\n(vxtab --help gives the options)\n"},
      {"--auto with it",
       {"--archive", "scaled", "--out", "p", "--auto", "x.csv"},
       2,
       "vxtab: --results and --auto are for a month; an archive's inputs are its CSVs (and, with "
       "--root, its results tables)\n(vxtab --help gives the options)\n"},
      {"no --out",
       {"--archive", "scaled"},
       2,
       "vxtab: --archive needs --out DIR\n(vxtab --help gives the options)\n"},
      {"a station option refused",
       {"--archive", "scaled", "--out", "p", "--latitude", "95"},
       2,
       "vxtab: --latitude: not a latitude in degrees: 95\n"},
      {"no such archive",
       {"--archive", "none", "--out", "p"},
       1,
       "vxtab: cannot open none: No such file or directory\n"},
      {"an archive without CSVs",
       {"--archive", "root", "--out", "p"},
       1,
       "vxtab: no month's CSV (MMMYY.csv) under root\n"},
      {"--job past the last",
       {"--archive", "scaled", "--out", "p", "--job", "9"},
       2,
       "vxtab: --job 9: the archive has 4 jobs\n"},
      {"--month of no CSV",
       {"--archive", "scaled", "--out", "p", "--month", "1993/AUG93"},
       1,
       "vxtab: no AUG93.csv in scaled/1993\n"},
  };
  for (const RefusalCase& k : cases) {
    SCOPED_TRACE(k.what);
    const vxtest::RunResult r = run("vxtab", a.dir.path(), k.args);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.err, k.err);
    EXPECT_FALSE(fs::exists(a.dir / "p"));
    EXPECT_FALSE(fs::exists(a.root + "/products"));
  }
}

}  // namespace
