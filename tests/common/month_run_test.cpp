// The skeleton of an archive run: which jobs are chosen and what is said
// when none can be, a month's verdict from its manifest, the manifest written
// once the outputs are there (those no longer made removed), and the summary.
#include "month_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
namespace archive = vx::archive;

// The least a job needs here: name carries the folder, as in 1993/JUN93, and month is the bare
// JUN93.
struct Job {
  std::string name, month;
};

// A job for every file MMMYY.job of a folder.
archive::JobSource<Job> source_of(const std::string& root) {
  archive::JobSource<Job> s;
  s.root = root;
  // Looks at names alone. JUN93.job in folder 1993 gives the month JUN93 from its first five
  // characters and the name 1993/JUN93.
  s.of_folder = [](const std::string& relative, const std::vector<std::string>& files) {
    std::vector<Job> jobs;
    for (const std::string& f : files)
      if (f.ends_with(".job"))
        jobs.push_back({archive::job_name(relative, f.substr(0, 5)), f.substr(0, 5)});
    return jobs;
  };
  s.none_of_month = [](const std::string& asked, const archive::JobName& name) {
    return "no job of " + asked + " (" + name.month + ")";
  };
  // Built from the root given here; setting s.root afterwards, as the cases below do, does not
  // alter this text.
  s.none_at_all = "no job under " + root;
  return s;
}

std::vector<std::string> names_of(const archive::JobChoice<Job>& c) {
  std::vector<std::string> names;
  for (const Job& j : c.jobs) names.push_back(j.name);
  return names;
}

TEST(MonthRun, TheJobsChosenAndWhatIsSaidWhenNoneCanBe) {
  vxtest::TempDir d;
  const std::string root = d / "root";
  fs::create_directories(d / "root/1993");
  // Since of_folder would take any name ending in .job, choose_jobs has to keep folders out of the
  // list it hands over, or this one would become a fourth job.
  fs::create_directories(d / "root/JAN94.job");  // a folder, no job
  for (const char* f : {"root/DEC92.job", "root/1993/JUN93.job", "root/1993/JUL93.job"})
    vxtest::write_text(d / f, "");
  const archive::JobSource<Job> source = source_of(root);
  using vx::ExitStatus;

  const archive::JobChoice<Job> all = archive::choose_jobs(archive::JobRequest{}, source);
  EXPECT_TRUE(all.go_on);
  // The root's own job comes before those of its folder, and JUL93 before JUN93 although it was
  // written later. Job numbers count in this order from 1, so number 2 is 1993/JUL93.
  EXPECT_EQ(names_of(all), (std::vector<std::string>{"DEC92", "1993/JUL93", "1993/JUN93"}));
  EXPECT_TRUE(all.lines.empty());

  struct Case {
    const char* what;
    std::string month;  // --month; empty: none
    long job_number;    // --job; 0: none
    std::string root;
    bool go_on;
    ExitStatus status;
    std::vector<std::string> jobs, lines;
  };
  // The status tells two kinds of refusal apart: error for a request that is itself wrong, such as
  // number 4 of 3 or a name leading out of the archive, and stopped when a proper request finds no
  // folder or no job.
  const std::vector<Case> cases = {
      {"the second", "", 2, root, true, ExitStatus::success, {"1993/JUL93"}, {}},
      {"past the last",
       "",
       4,
       root,
       false,
       ExitStatus::error,
       {},
       {"--job 4: the archive has 3 jobs"}},
      {"one named", "1993/JUN93", 0, root, true, ExitStatus::success, {"1993/JUN93"}, {}},
      {"a folder named like a job's file",
       "JAN94",
       0,
       root,
       false,
       ExitStatus::stopped,
       {},
       {"no job of JAN94 (JAN94)"}},
      {"a name that is no job",
       "../JUN93",
       0,
       root,
       false,
       ExitStatus::error,
       {},
       {"--month: not a month job: ../JUN93 (a folder under the archive and a month, e.g. "
        "1993/JUN93)"}},
      {"the folder of the month not there",
       "1995/JUN95",
       0,
       root,
       false,
       ExitStatus::stopped,
       {},
       {"cannot open " + root + "/1995: No such file or directory"}},
      {"no root",
       "",
       0,
       d / "none",
       false,
       ExitStatus::stopped,
       {},
       {"cannot open " + (d / "none") + ": No such file or directory"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A copy, so that the root of one case does not stay for the next.
    archive::JobSource<Job> s = source;
    s.root = k.root;
    archive::JobRequest request;
    // Empty and 0 must leave the fields unset, since a request with neither asks for all jobs, as
    // in the first call above.
    if (!k.month.empty()) request.month = k.month;
    if (k.job_number > 0) request.job_number = k.job_number;
    const archive::JobChoice<Job> c = archive::choose_jobs(request, s);
    EXPECT_EQ(c.go_on, k.go_on);
    EXPECT_EQ(c.status, k.status);
    EXPECT_EQ(names_of(c), k.jobs);
    EXPECT_EQ(c.lines, k.lines);
  }
  // A tree without jobs: said so, the run ends as having nothing to do; the
  // list of its jobs is empty.
  fs::create_directories(d / "empty");
  const archive::JobChoice<Job> none =
      archive::choose_jobs(archive::JobRequest{}, source_of(d / "empty"));
  EXPECT_FALSE(none.go_on);
  EXPECT_EQ(none.status, ExitStatus::stopped);
  EXPECT_EQ(none.lines, std::vector<std::string>{"no job under " + (d / "empty")});
  archive::JobRequest list;
  list.list_jobs = true;
  const archive::JobChoice<Job> listed = archive::choose_jobs(list, source_of(d / "empty"));
  EXPECT_TRUE(listed.go_on);
  EXPECT_TRUE(listed.jobs.empty());
}

// Gives a month as it stands before judging. Each judgement below takes a new one, because
// judge_month and record_month leave their result in the month passed to them.
archive::Month month_in(const std::string& folder) {
  archive::Month m;
  m.name = "1993/JUN93";
  m.month = "JUN93";
  m.output_folder = folder;
  m.wanted.program = "test";
  m.wanted.version = "1";
  m.wanted.month = m.name;
  return m;
}

// Made, then up to date; made again when an output is gone, and the output
// of the earlier run that this one no longer makes removed (a file of
// another name left alone).
TEST(MonthRun, AMonthJudgedByItsManifestAndItsManifestWritten) {
  vxtest::TempDir d;
  const std::string out = d / "out/1993";
  // All names a month may leave in its folder. The manifest is among them but not in the lists of
  // made files given to record_month; it must survive the clearing, as the next judgement reads
  // it.
  const std::vector<std::string> products = {"JUN93.a", "JUN93.b", "JUN93.manifest"};

  archive::Month first = month_in(out);
  // The output folder does not exist yet, and judging must accept that as a month not made.
  archive::judge_month(first, "", products, "JUN93.manifest", false);
  EXPECT_FALSE(first.finished);
  fs::create_directories(out);
  vxtest::write_text(out + "/JUN93.a", "a");
  vxtest::write_text(out + "/JUN93.b", "b");
  vxtest::write_text(out + "/other", "kept");
  // The files are written before this call because the manifest holds their sizes and times.
  archive::record_month(first, {"JUN93.a", "JUN93.b"}, products, "JUN93.manifest");
  EXPECT_EQ(first.result, archive::MonthResult::made);

  archive::Month again = month_in(out);
  archive::judge_month(again, "", products, "JUN93.manifest", false);
  EXPECT_TRUE(again.finished);
  EXPECT_EQ(again.result, archive::MonthResult::skipped);
  archive::Month forced = month_in(out);
  // Nothing differs from the judgement before except the last argument, which has the month made
  // again although it is up to date.
  archive::judge_month(forced, "", products, "JUN93.manifest", true);
  EXPECT_FALSE(forced.finished);

  fs::remove(out + "/JUN93.a");
  archive::Month changed = month_in(out);
  archive::judge_month(changed, "", products, "JUN93.manifest", false);
  ASSERT_FALSE(changed.finished);
  vxtest::write_text(out + "/JUN93.a", "a");
  // JUN93.b is a known product missing from this list, so it goes; the file called other is in
  // neither list and stays.
  archive::record_month(changed, {"JUN93.a"}, products, "JUN93.manifest");
  EXPECT_EQ(changed.result, archive::MonthResult::made);
  EXPECT_FALSE(fs::exists(out + "/JUN93.b"));
  EXPECT_TRUE(fs::exists(out + "/other"));

  // Outputs inside the tree that is only read: refused, and finished.
  archive::Month inside = month_in(d / "out/1993/x");
  // The second argument is the tree that must not be written to. The month's folder lies two
  // levels below it and does not exist, so the refusal has to come from the path.
  archive::judge_month(inside, d / "out", products, "JUN93.manifest", false);
  // Finished means that no work is left for this month, not that it went well; the result tells
  // skipped from failed.
  EXPECT_TRUE(inside.finished);
  EXPECT_EQ(inside.result, archive::MonthResult::failed);
  // Stops the test here if the report is empty, as the next line reads its first entry.
  ASSERT_EQ(inside.report.size(), 1u);
  // With position 0, rfind can match at the start alone, so this checks the beginning and leaves
  // the reason after the colon open.
  EXPECT_EQ(inside.report[0].rfind("cannot write into " + (d / "out/1993/x") + ": ", 0), 0u);
}

TEST(MonthRun, TheSummaryInTheProgramsWords) {
  std::vector<archive::Month> months(3);
  months[0].result = archive::MonthResult::made;
  months[0].ionograms = 1200;
  months[1].result = archive::MonthResult::skipped;
  months[2].result = archive::MonthResult::failed;
  // The failed month's ionogram counts too: 1200 + 0 + 1 gives the 1,201 of the text.
  months[2].ionograms = 1;
  EXPECT_EQ(archive::summary_text(months, "scaled", "scaled"),
            "3 months: 1 scaled, 1 skipped as up to date, 1 failed; 1,201 ionograms scaled");
  EXPECT_TRUE(archive::any_failed(months));
  // Keeps the first month, the one made, to check the singular forms. The two different words show
  // which one goes with the months and which with the ionograms.
  months.resize(1);
  months[0].ionograms = 1;
  EXPECT_EQ(archive::summary_text(months, "made", "tabulated"),
            "1 month: 1 made, 0 skipped as up to date, 0 failed; 1 ionogram tabulated");
  EXPECT_FALSE(archive::any_failed(months));
}

}  // namespace
