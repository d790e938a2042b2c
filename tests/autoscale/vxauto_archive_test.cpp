// vxauto --archive: every month of an archive's folders scaled into a tree
// that mirrors them, each CSV as `vxauto MONTH` in its folder writes it; the
// same files for one worker or many and for the jobs run one at a time; the
// months that are up to date skipped and those whose inputs, outputs, version
// or options changed made again; a run killed with SIGKILL at random moments
// and started again ends as an uninterrupted one; leftovers of killed runs;
// the archive itself never written; the progress line on a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "os.h"
#include "support/file_tree.h"
#include "support/process.h"
#include "support/session.h"
#include "support/tempdir.h"
#include "vxauto.h"

namespace {

namespace fs = std::filesystem;
using vxtest::Bytes;
using vxtest::names_of;
using vxtest::Tree;
using vxtest::tree_of;

vxtest::RunResult run_in(const std::string& dir, std::vector<std::string> args) {
  return vxtest::run(vxtest::program_run("vxauto", dir, std::move(args)));
}

// `days` days of `count` ionograms of `month` in root/folder.
void make_month(const std::string& folder, const std::string& month, int days, int count,
                int seed = 1993) {
  fs::create_directories(folder);
  const vxtest::RunResult r = vxtest::run(
      vxtest::program_run("vxsynth", folder,
                          {"--dir", folder, "--days", std::to_string(days), "--count",
                           std::to_string(count), "--seed", std::to_string(seed), month}));
  ASSERT_EQ(r.status, 0) << r.err;
}

// The outputs alone, without the manifests (which name the inputs' times).
Tree outputs_of(const Tree& tree) {
  Tree out;
  for (const auto& [name, text] : tree)
    if (!name.ends_with(".manifest")) out[name] = text;
  return out;
}

// An archive of four months in three folders: two months of 1993, one of
// 1994 a folder deeper with its day files in small letters (and one day under
// two spellings), one in the root itself.
struct Archive {
  vxtest::TempDir dir;
  std::string root = dir / "root";
  std::string out = dir / "out";
  Archive(int days = 2, int count = 8) {
    make_month(root + "/1993", "JUN93", days, count, 1);
    make_month(root + "/1993", "JUL93", days, count, 2);
    make_month(root + "/1994/b", "JAN94", days, count, 3);
    make_month(root, "DEC92", 1, count, 4);
    fs::rename(root + "/1994/b/JAN94.01", root + "/1994/b/jan94.01");
    fs::copy_file(root + "/1994/b/JAN94.02", root + "/1994/b/Jan94.02");
  }
};

const std::vector<std::string> kArchiveJobs = {"DEC92", "1993/JUN93", "1993/JUL93", "1994/b/JAN94"};

TEST(VxautoArchive, EachMonthAsVxautoMonthWritesItAndTheArchiveUntouched) {
  Archive a;
  const Tree before = tree_of(a.root);
  const vxtest::RunResult r = run_in(a.dir.path(), {"--archive", "root", "--out", "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "vxauto: 4 months: 4 scaled, 0 skipped as up to date, 0 failed; 56 ionograms scaled\n");
  EXPECT_EQ(r.err,
            "vxauto: root/1994/b/Jan94.02 is not read: it is a second name of a day that 'vxauto "
            "JAN94' reads under another\n");
  EXPECT_EQ(tree_of(a.root), before);

  const Tree out = tree_of(a.out);
  EXPECT_EQ(names_of(out),
            (std::vector<std::string>{"1993/JUL93.csv", "1993/JUL93.vxauto.manifest",
                                      "1993/JUN93.csv", "1993/JUN93.vxauto.manifest",
                                      "1994/b/JAN94.csv", "1994/b/JAN94.vxauto.manifest",
                                      "DEC92.csv", "DEC92.vxauto.manifest"}));
  // Each month's CSV is what vxauto MONTH writes in the month's own folder.
  const std::vector<std::pair<std::string, std::string>> months = {
      {"", "DEC92"}, {"1993", "JUN93"}, {"1993", "JUL93"}, {"1994/b", "JAN94"}};
  for (const auto& [folder, month] : months) {
    SCOPED_TRACE(month);
    const std::string csv = a.dir / ("month-" + month + ".csv");
    const vxtest::RunResult m = run_in(a.root + "/" + folder, {month, "--csv", csv});
    ASSERT_EQ(m.status, 0) << m.err;
    const std::string rel = (folder.empty() ? "" : folder + "/") + month + ".csv";
    EXPECT_EQ(out.at(rel), vxtest::read_text(csv));
  }
  // The manifest names the program, version, options, the month and every
  // day file read, as found on the disk.
  const std::string manifest = vxtest::read_text(a.out + "/1994/b/JAN94.vxauto.manifest");
  EXPECT_EQ(manifest.rfind("VARNOX month manifest\nprogram vxauto\nversion " +
                               std::string(VX_EXPECTED_VERSION) + "\noptions\nmonth 1994/b/JAN94\n",
                           0),
            0u)
      << manifest;
  EXPECT_NE(manifest.find(" jan94.01\n"), std::string::npos);
  EXPECT_NE(manifest.find(" JAN94.02\n"), std::string::npos);
  EXPECT_EQ(manifest.find("Jan94.02"), std::string::npos);
}

TEST(VxautoArchive, OneWorkerOrManyMakeTheSameFiles) {
  Archive a(3, 12);
  const vxtest::RunResult one =
      run_in(a.dir.path(), {"--archive", "root", "--out", "one", "--jobs", "1"});
  const vxtest::RunResult many =
      run_in(a.dir.path(), {"--archive", "root", "--out", "many", "--jobs", "5"});
  const vxtest::RunResult cores = run_in(a.dir.path(), {"--archive", "root", "--out", "cores"});
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(many.status, 0) << many.err;
  ASSERT_EQ(cores.status, 0) << cores.err;
  const Tree reference = tree_of(a.dir / "one");
  EXPECT_EQ(reference.size(), 8u);
  EXPECT_EQ(tree_of(a.dir / "many"), reference);
  EXPECT_EQ(tree_of(a.dir / "cores"), reference);
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.err, one.err);
}

TEST(VxautoArchive, TheJobsOneByOneMakeTheSameFilesAsOneRun) {
  Archive a;
  ASSERT_EQ(run_in(a.dir.path(), {"--archive", "root", "--out", "whole"}).status, 0);
  const vxtest::RunResult list = run_in(a.dir.path(), {"--archive", "root", "--list-jobs"});
  ASSERT_EQ(list.status, 0) << list.err;
  std::string expected_list;
  for (const std::string& job : kArchiveJobs) expected_list += job + "\n";
  EXPECT_EQ(list.out, expected_list);

  for (const std::string& job : kArchiveJobs) {
    const vxtest::RunResult r =
        run_in(a.dir.path(), {"--archive", "root", "--out", "by-month", "--month", job});
    EXPECT_EQ(r.status, 0) << job << ": " << r.err;
  }
  for (std::size_t n = 1; n <= kArchiveJobs.size(); ++n) {
    const vxtest::RunResult r = run_in(
        a.dir.path(), {"--archive", "root", "--out", "by-number", "--job", std::to_string(n)});
    EXPECT_EQ(r.status, 0) << n << ": " << r.err;
    EXPECT_EQ(r.out, "vxauto: 1 month: 1 scaled, 0 skipped as up to date, 0 failed; " +
                         std::string(n == 1 ? "8" : "16") + " ionograms scaled\n");
  }
  const Tree whole = tree_of(a.dir / "whole");
  EXPECT_EQ(tree_of(a.dir / "by-month"), whole);
  EXPECT_EQ(tree_of(a.dir / "by-number"), whole);
}

// What a later run does after a change to the archive or to the outputs.
struct ChangeCase {
  const char* what;
  std::function<void(const Archive&)> change;
  std::vector<std::string> extra_args;
  std::size_t scaled;  // of the four months
};

TEST(VxautoArchive, UpToDateMonthsAreSkippedAndChangedOnesMadeAgain) {
  const auto set_time = [](const std::string& path, std::time_t when) {
    fs::last_write_time(
        path, fs::file_time_type::clock::now() - std::chrono::seconds(std::time(nullptr) - when));
  };
  const std::vector<ChangeCase> cases = {
      {"nothing changed", [](const Archive&) {}, {}, 0},
      {"a day file touched",
       [](const Archive& a) { ::utimes((a.root + "/1993/JUN93.01").c_str(), nullptr); },
       {},
       1},
      {"a day file replaced by an older copy of the same size",
       [&](const Archive& a) {
         fs::copy_file(a.root + "/1993/JUL93.02", a.root + "/1993/JUL93.01",
                       fs::copy_options::overwrite_existing);
         set_time(a.root + "/1993/JUL93.01", 700000000);
       },
       {},
       1},
      {"a day added", [](const Archive& a) { make_month(a.root, "DEC92", 2, 8, 4); }, {}, 1},
      {"a day removed", [](const Archive& a) { fs::remove(a.root + "/1994/b/JAN94.02"); }, {}, 1},
      {"a CSV changed",
       [](const Archive& a) {
         vxtest::write_text(a.out + "/1993/JUN93.csv",
                            vxtest::read_text(a.out + "/1993/JUN93.csv") + "\n");
       },
       {},
       1},
      {"a CSV removed", [](const Archive& a) { fs::remove(a.out + "/DEC92.csv"); }, {}, 1},
      {"a manifest removed",
       [](const Archive& a) { fs::remove(a.out + "/1993/JUL93.vxauto.manifest"); },
       {},
       1},
      {"a manifest of another version",
       [](const Archive& a) {
         const std::string path = a.out + "/1993/JUN93.vxauto.manifest";
         std::string text = vxtest::read_text(path);
         text.replace(text.find("version "), std::string("version ").size(), "version 0.");
         vxtest::write_text(path, text);
       },
       {},
       1},
      {"a manifest cut short",
       [](const Archive& a) {
         const std::string path = a.out + "/DEC92.vxauto.manifest";
         const std::string text = vxtest::read_text(path);
         vxtest::write_text(path, text.substr(0, text.size() - 4));
       },
       {},
       1},
      {"other options", [](const Archive&) {}, {"--sao"}, 4},
      {"--force", [](const Archive&) {}, {"--force"}, 4},
  };
  for (const ChangeCase& k : cases) {
    SCOPED_TRACE(k.what);
    Archive a;
    ASSERT_EQ(run_in(a.dir.path(), {"--archive", "root", "--out", "out"}).status, 0);
    const Tree first = tree_of(a.out);
    k.change(a);
    std::vector<std::string> args = {"--archive", "root", "--out", "out"};
    args.insert(args.end(), k.extra_args.begin(), k.extra_args.end());
    const vxtest::RunResult r = run_in(a.dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": " + std::to_string(k.scaled) + " scaled, " +
                         std::to_string(4 - k.scaled) + " skipped as up to date, 0 failed;"),
              std::string::npos)
        << r.out;
    // Made again, each month is as a first run over the archive as it is now
    // makes it.
    if (k.extra_args.empty()) {
      Archive fresh_dir;  // (only its folder is used)
      fs::remove_all(fresh_dir.root);
      fs::copy(a.root, fresh_dir.root, fs::copy_options::recursive);
      ASSERT_EQ(run_in(fresh_dir.dir.path(), {"--archive", "root", "--out", "out"}).status, 0);
      EXPECT_EQ(outputs_of(tree_of(a.out)), outputs_of(tree_of(fresh_dir.out)));
    }
    // A third run finds everything up to date.
    if (args.back() == "--force") args.pop_back();
    const vxtest::RunResult again = run_in(a.dir.path(), args);
    EXPECT_NE(again.out.find(": 0 scaled, 4 skipped as up to date, 0 failed; 0 ionograms"),
              std::string::npos)
        << again.out;
  }
}

// Outputs of an earlier run that this one does not make are taken away: the
// records of a day no longer there, the records no longer asked for.
TEST(VxautoArchive, OutputsNoLongerMadeAreRemoved) {
  Archive a;
  ASSERT_EQ(run_in(a.dir.path(), {"--archive", "root", "--out", "out", "--sao"}).status, 0);
  EXPECT_TRUE(fs::exists(a.out + "/1993/JUN93-02.SAO"));
  EXPECT_TRUE(fs::exists(a.out + "/1993/JUN93-02.XML"));
  fs::remove(a.root + "/1993/JUN93.02");
  // A file the manifest does not name, and one it names that vxauto never
  // makes for the month, are left alone.
  vxtest::write_text(a.out + "/1993/notes.txt", "kept\n");
  const std::string manifest = a.out + "/1993/JUN93.vxauto.manifest";
  vxtest::write_text(a.out + "/1993/notes2.txt", "kept\n");
  std::string text = vxtest::read_text(manifest);
  text.insert(text.find("end\n"), "output 5 1 notes2.txt\n");
  vxtest::write_text(manifest, text);

  ASSERT_EQ(run_in(a.dir.path(), {"--archive", "root", "--out", "out", "--sao"}).status, 0);
  EXPECT_FALSE(fs::exists(a.out + "/1993/JUN93-02.SAO"));
  EXPECT_FALSE(fs::exists(a.out + "/1993/JUN93-02.XML"));
  EXPECT_TRUE(fs::exists(a.out + "/1993/JUN93-01.SAO"));
  EXPECT_TRUE(fs::exists(a.out + "/1993/notes.txt"));
  EXPECT_TRUE(fs::exists(a.out + "/1993/notes2.txt"));

  ASSERT_EQ(run_in(a.dir.path(), {"--archive", "root", "--out", "out"}).status, 0);
  for (const Tree::value_type& f : tree_of(a.out)) {
    EXPECT_FALSE(f.first.ends_with(".SAO")) << f.first;
    EXPECT_FALSE(f.first.ends_with(".XML")) << f.first;
  }
}

int manifests_in(const Tree& tree) {
  int n = 0;
  for (const auto& [name, text] : tree) n += name.ends_with(".manifest") ? 1 : 0;
  return n;
}

// SIGKILL at random moments of runs that resume the work and of runs that
// make every month again over the outputs there, then one run to the end:
// the outputs are those of a run never stopped, byte for byte, with nothing
// left over; and after each kill every output there is already whole.
TEST(VxautoArchive, KilledAtRandomMomentsAndStartedAgainEndsAsAnUninterruptedRun) {
  Archive a(4, 96);
  const std::vector<std::string> args = {"--archive", "root",   "--out", "out",
                                         "--sao",     "--jobs", "2"};
  std::vector<std::string> reference_args = args;
  reference_args[3] = "reference";
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(run_in(a.dir.path(), reference_args).status, 0);
  // (How long a whole run takes only spreads the kills over it.)
  const long long whole_us = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - began)
                                 .count();
  const Tree reference = tree_of(a.dir / "reference");
  ASSERT_EQ(reference.size(), 4u * 2 + 13u * 2);  // CSVs, manifests, a day's SAO and XML

  std::mt19937 random(20240601);
  int unfinished = 0;  // kills that left months to make
  for (int kill = 0; kill < 8; ++kill) {
    // The first four resume the work, the others make it all again.
    const bool again = kill >= 4;
    std::vector<std::string> run_args = args;
    if (again) run_args.push_back("--force");
    const pid_t pid = vxtest::start_program("vxauto", a.dir.path(), run_args);
    ASSERT_GT(pid, 0);
    std::uniform_int_distribution<long long> moment(0, again ? whole_us : whole_us / 2);
    const long long wait_us = moment(random);
    const timespec pause{static_cast<time_t>(wait_us / 1000000),
                         static_cast<long>(wait_us % 1000000 * 1000)};
    ::nanosleep(&pause, nullptr);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Whatever is there under an output's name is that output whole.
    const Tree now = tree_of(a.out);
    for (const auto& [name, text] : now) {
      if (fs::path(name).filename().string().front() == '.') continue;  // a leftover
      ASSERT_TRUE(reference.count(name)) << name;
      if (!name.ends_with(".manifest")) {
        EXPECT_EQ(text, reference.at(name)) << "after kill " << kill << ": " << name;
      }
    }
    if (!again && manifests_in(now) < 4) ++unfinished;
  }
  EXPECT_GT(unfinished, 0);
  const vxtest::RunResult last = run_in(a.dir.path(), args);
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(tree_of(a.out), reference);
  const vxtest::RunResult again = run_in(a.dir.path(), args);
  EXPECT_NE(again.out.find(": 0 scaled, 4 skipped"), std::string::npos) << again.out;
}

// A process number that no process has now: a child that has ended.
long gone_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(VxautoArchive, LeftoversOfItsOwnProductsWhoseProcessIsGoneAreRemoved) {
  Archive a;
  fs::create_directories(a.out + "/1993");
  const std::string gone = std::to_string(gone_process());
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::pair<std::string, bool>> planted = {
      {"1993/.JUN93.csv." + gone + ".0.1f.tmp", false},
      {"1993/.JUL93.vxauto.manifest." + gone + ".3.abc.tmp", false},
      {"1993/.JUN93-01.SAO." + gone + ".1.2.tmp", false},
      {"1993/.JUN93.csv." + alive + ".0.1f.tmp", true},  // its process still runs
      {"1993/.other.csv." + gone + ".0.1f.tmp", true},   // not a product of the run
      {"1993/.JUN93.csv." + gone + ".tmp", true},        // not a name AtomicFile makes
      {"1993/.AUG93.csv." + gone + ".0.1f.tmp", true},   // no month of this run
  };
  for (const auto& [name, kept] : planted) vxtest::write_text(a.out + "/" + name, "partial");
  ASSERT_EQ(run_in(a.dir.path(), {"--archive", "root", "--out", "out"}).status, 0);
  for (const auto& [name, kept] : planted) EXPECT_EQ(fs::exists(a.out + "/" + name), kept) << name;
}

struct RefusalCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string err;
};

TEST(VxautoArchive, RefusedArgumentsAndOutputsInsideTheArchive) {
  Archive a;
  fs::create_directory_symlink("root/1993", a.dir / "link-into-root");
  fs::create_directories(a.dir / "elsewhere");
  const std::vector<RefusalCase> cases = {
      {"the archive itself",
       {"--archive", "root", "--out", "root"},
       2,
       "vxauto: cannot write into root: it is the archive root itself\n"},
      {"a folder inside it",
       {"--archive", "root", "--out", "root/1993/scaled"},
       2,
       "vxauto: cannot write into root/1993/scaled: it lies inside the archive root, which is "
       "only read\n"},
      {"inside it through a link",
       {"--archive", "root", "--out", "link-into-root/x"},
       2,
       "vxauto: cannot write into link-into-root/x: it lies inside the archive root, which is "
       "only read\n"},
      {"another spelling",
       {"--archive", "root", "--out", "elsewhere/../root/./1994"},
       2,
       "vxauto: cannot write into elsewhere/../root/./1994: it lies inside the archive root, "
       "which is only read\n"},
      {"no --out",
       {"--archive", "root"},
       2,
       "vxauto: --archive needs --out DIR\nTry 'vxauto --help'.\n"},
      {"a NAME with it",
       {"--archive", "root", "--out", "out", "JUN93"},
       2,
       "vxauto: --archive takes no NAME: JUN93\nTry 'vxauto --help'.\n"},
      {"--csv with it",
       {"--archive", "root", "--out", "out", "--csv", "x.csv"},
       2,
       "vxauto: --csv is for a day or a month; an archive's CSVs go into --out\nTry 'vxauto "
       "--help'.\n"},
      {"--out without --archive",
       {"JUN93", "--out", "out"},
       2,
       "vxauto: --out is for --archive\nTry 'vxauto --help'.\n"},
      {"--jobs 0",
       {"--archive", "root", "--out", "out", "--jobs", "0"},
       2,
       "vxauto: --jobs needs a number of 1 or more: 0\nTry 'vxauto --help'.\n"},
      {"--job past the last",
       {"--archive", "root", "--out", "out", "--job", "5"},
       2,
       "vxauto: --job 5: the archive has 4 jobs\n"},
      {"--job and --month",
       {"--archive", "root", "--out", "out", "--job", "1", "--month", "DEC92"},
       2,
       "vxauto: --list-jobs, --month and --job are one of them at a time\nTry 'vxauto --help'.\n"},
      {"--month that climbs out",
       {"--archive", "root", "--out", "out", "--month", "../JUN93"},
       2,
       "vxauto: --month: not a month job: ../JUN93 (a folder under the archive and a month, e.g. "
       "1993/JUN93)\n"},
      {"--month of no day file",
       {"--archive", "root", "--out", "out", "--month", "1993/AUG93"},
       1,
       "vxauto: no day file of 1993/AUG93 in root\n"},
      {"--month of no folder",
       {"--archive", "root", "--out", "out", "--month", "1995/AUG95"},
       1,
       "vxauto: cannot open root/1995: No such file or directory\n"},
      {"no archive",
       {"--archive", "none", "--out", "out"},
       1,
       "vxauto: cannot open none: No such file or directory\n"},
      {"an archive of no day file",
       {"--archive", "elsewhere", "--out", "out"},
       1,
       "vxauto: no day file under elsewhere\n"},
  };
  const Tree before = tree_of(a.root);
  for (const RefusalCase& k : cases) {
    SCOPED_TRACE(k.what);
    const vxtest::RunResult r = run_in(a.dir.path(), k.args);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.err, k.err);
    EXPECT_EQ(tree_of(a.root), before);
    EXPECT_FALSE(fs::exists(a.out));
  }
}

// The outputs may go into a folder that holds the archive, as long as none
// of them lands inside it.
TEST(VxautoArchive, OutputsBesideTheArchiveInAFolderAboveIt) {
  Archive a;
  const Tree before = tree_of(a.root);
  const vxtest::RunResult r = run_in(a.dir.path(), {"--archive", "root", "--out", "."});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(a.dir / "1993/JUN93.csv"));
  EXPECT_EQ(tree_of(a.root), before);
}

// A day the system will not read fails its month alone: its CSV holds the
// other days, as vxauto MONTH's would, but it has no manifest, and the next
// run makes it again.
TEST(VxautoArchive, AMonthWithADayThatCannotBeReadFailsAloneAndIsMadeAgain) {
  Archive a;
  vx::os::Ops failing = vx::os::system_ops();
  failing.read = [](int fd, void* buffer, std::size_t n) -> ssize_t {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length > 0 &&
        std::string_view(target, static_cast<std::size_t>(length)).ends_with("/1993/JUL93.02")) {
      errno = EIO;
      return -1;
    }
    return ::read(fd, buffer, n);
  };
  const vxtest::RunResult r = vxtest::run_main(
      vxauto_main, "vxauto", failing, {"--archive", a.root, "--out", a.out, "--jobs", "2"});
  const int status = r.status;
  const std::string &out = r.out, &err = r.err;
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out,
            "vxauto: 4 months: 3 scaled, 0 skipped as up to date, 1 failed; 48 ionograms scaled\n");
  EXPECT_NE(err.find("vxauto: cannot read " + a.root + "/1993/JUL93.02: Input/output error\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(fs::exists(a.out + "/1993/JUL93.csv"));
  EXPECT_FALSE(fs::exists(a.out + "/1993/JUL93.vxauto.manifest"));
  const vxtest::RunResult again = run_in(a.dir.path(), {"--archive", "root", "--out", "out"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out,
            "vxauto: 4 months: 1 scaled, 3 skipped as up to date, 0 failed; 16 ionograms scaled\n");
}

// On a terminal the progress line is drawn in place and taken away before
// the summary; elsewhere nothing of it is written.
TEST(VxautoArchive, ProgressLineOnATerminalOnly) {
  Archive a;
  vxtest::SessionSpec launch;
  launch.program = "vxauto";
  launch.args = {"--archive", "root", "--out", "out", "--jobs", "2"};
  launch.cwd = a.dir.path();
  launch.terminal = true;
  vxtest::Session session(launch);
  ASSERT_TRUE(session.started());
  const vxtest::RunResult on_terminal = session.finish();
  EXPECT_EQ(on_terminal.status, 0);
  const std::string& screen = on_terminal.out;
  EXPECT_NE(screen.find("\rvxauto: 0 of 4 months\x1b[K"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\rvxauto: 4 of 4 months, "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" ionograms/s, 0:00 left\x1b[K"), std::string::npos) << screen;
  // The second name of a day is said on a line of its own, above the line.
  EXPECT_NE(screen.find("\r\x1b[Kvxauto: root/1994/b/Jan94.02 is not read"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\r\x1b[Kvxauto: 4 months: 4 scaled"), std::string::npos) << screen;

  fs::remove_all(a.out);
  const vxtest::RunResult piped = run_in(a.dir.path(), launch.args);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err.find('\r'), std::string::npos);
  EXPECT_EQ(piped.err.find("months,"), std::string::npos);
}

}  // namespace
