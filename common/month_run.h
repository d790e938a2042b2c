// The run of an archive's month jobs, as vxauto --archive and vxtab --archive
// both drive it: which jobs the run makes (all of the tree's, the Nth of the
// list, or one named), each month's verdict from its manifest (skipped as up
// to date, or made again; the leftovers of stopped runs removed either way),
// the count the progress line shows, the months' lines said in the order of
// the months whatever order they finish in, the manifest written once a
// month's outputs are in place (with the outputs of an earlier run that this
// one no longer makes removed), and the summary at the end.
//
// What a month job is and makes, and how the months are spread over workers
// (vxauto's threads taking the days in order, vxtab's forked processes), is
// each program's own.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive_tree.h"
#include "exit_status.h"
#include "month_manifest.h"
#include "progress_line.h"

namespace vx::archive {

// --- The jobs ----------------------------------------------------------------

// Which jobs a run is asked to make: all, or one of them.
struct JobRequest {
  std::optional<std::string> month;  // --month FOLDER/MMMYY
  std::optional<long> job_number;    // --job N: the Nth of the list, from 1
  bool list_jobs = false;            // --list-jobs: the list alone
};

// How a program finds its jobs in a tree. Job has the month it makes in
// `month` ("JUN93").
template <class Job>
struct JobSource {
  std::string root;  // the tree, as the run was given it
  // The jobs of one folder (its path under the root, "" for the root itself,
  // and the names of its plain files, sorted), in time order.
  std::function<std::vector<Job>(const std::string& relative,
                                 const std::vector<std::string>& files)>
      of_folder;
  // What is said when the month asked for with --month (`asked` as given)
  // has no job in its folder: "no day file of 1993/AUG93 in root".
  std::function<std::string(const std::string& asked, const JobName& name)> none_of_month;
  // What is said when the tree has no job at all: "no day file under root".
  std::string none_at_all;
};

template <class Job>
struct JobChoice {
  std::vector<Job> jobs;           // in the order of the walk
  std::vector<std::string> lines;  // for standard error, without the program's name
  ExitStatus status = ExitStatus::success;
  bool go_on = true;  // false: the run ends here, with `status`
};

// The plain files of `folder`, sorted, or the failure to list it.
std::optional<FileError> plain_files(const std::string& folder, std::vector<std::string>& files);
// The line that refuses a --month that names no month job.
std::string month_job_refusal(const std::string& asked);
// The line that refuses a --job past the last.
std::string job_number_refusal(long number, std::size_t jobs);

// The jobs of a run: every job of the tree, in the order of the walk (a
// folder before those in it, each folder's months in time order); the Nth
// of them; or the named one, found in its folder alone. A folder of the tree
// that cannot be listed is said, and fails the run; the root that cannot be
// listed, a job that is not there or a request that names none ends it.
template <class Job>
JobChoice<Job> choose_jobs(const JobRequest& request, const JobSource<Job>& source) {
  JobChoice<Job> c;
  auto end = [&c](ExitStatus status, std::string line) {
    c.jobs.clear();
    c.lines.push_back(std::move(line));
    c.status = status;
    c.go_on = false;
    return c;
  };
  if (request.month) {
    const std::optional<JobName> name = parse_job_name(*request.month);
    if (!name) return end(ExitStatus::error, month_job_refusal(*request.month));
    std::vector<std::string> files;
    if (const std::optional<FileError> e = plain_files(join(source.root, name->folder), files))
      return end(e->system_error == ENOENT ? ExitStatus::stopped : ExitStatus::error, e->message());
    for (Job& job : source.of_folder(name->folder, files))
      if (job.month == name->month) c.jobs.push_back(std::move(job));
    if (c.jobs.empty())
      return end(ExitStatus::stopped, source.none_of_month(*request.month, *name));
    return c;
  }
  const Walk walked = walk(source.root);
  for (const Folder& folder : walked.folders)
    for (Job& job : source.of_folder(folder.relative, folder.files))
      c.jobs.push_back(std::move(job));
  for (const FileError& e : walked.unreadable) c.lines.push_back(e.message());
  if (!walked.unreadable.empty() && walked.unreadable.front().name == source.root) {
    c.status =
        walked.unreadable.front().system_error == ENOENT ? ExitStatus::stopped : ExitStatus::error;
    c.go_on = false;
    return c;
  }
  if (request.job_number) {
    const long n = *request.job_number;
    if (n < 1 || static_cast<std::size_t>(n) > c.jobs.size())
      return end(ExitStatus::error, job_number_refusal(n, c.jobs.size()));
    Job one = std::move(c.jobs[static_cast<std::size_t>(n - 1)]);
    c.jobs.clear();
    c.jobs.push_back(std::move(one));
  }
  if (!walked.unreadable.empty()) c.status = ExitStatus::error;
  if (c.jobs.empty() && !request.list_jobs) {
    c.lines.push_back(source.none_at_all);
    if (c.status == ExitStatus::success) c.status = ExitStatus::stopped;
    c.go_on = false;
  }
  return c;
}

// Whether month `a` ("JUN93") comes before `b` ("JUL93"): a folder's jobs
// are in time order.
bool earlier_month(std::string_view a, std::string_view b);

// The results table of a folder of day files (VARNOX.DAT, in any letter
// case, among `names`, the folder's), as the name lookup finds it, when it is
// a plain file there.
std::optional<std::string> results_table_in(const std::string& folder,
                                            const std::vector<std::string>& names);

// --- The months --------------------------------------------------------------

enum class MonthResult { pending, skipped, made, failed };

// One month job as the run keeps it.
struct Month {
  std::string name;                       // "1993/JUN93"
  std::string month;                      // "JUN93"
  std::string output_folder;              // OUT/1993
  std::int64_t bytes = 0;                 // of what it reads: the time left is reckoned from it
  MonthManifest wanted;                   // this run's program, version, options and inputs for it
  std::optional<MonthManifest> recorded;  // the manifest an earlier run left
  MonthResult result = MonthResult::pending;
  std::vector<std::string> report;  // its lines for standard error, without the program's name
  std::int64_t ionograms = 0;       // ionograms it took
  bool finished = false;            // its result is known
};

// "OUT/1993/JUN93.csv" for a name in a month's output folder.
std::string output_path(const Month& m, const std::string& name);

// Whether a month is made: not when its output folder lies inside `root`
// (the tree that is only read; empty: none to keep out of); not when it is up
// to date by its manifest `manifest_name` (unless `force`). The temporary
// files that stopped runs left for one of `products` (every name the program
// writes for the month) are removed either way, unless the month is refused.
// A month that is not made is finished.
void judge_month(Month& m, const std::string& root, const std::vector<std::string>& products,
                 const std::string& manifest_name, bool force);

// Once the program has written a month's `outputs` (names in its output
// folder): the outputs the earlier run recorded that this one did not make
// (of `products` alone) are removed, and the manifest `manifest_name` is
// written with the outputs as they are now. The month is then made, or
// failed with the reason among its lines.
void record_month(Month& m, const std::vector<std::string>& outputs,
                  const std::vector<std::string>& products, const std::string& manifest_name);

// The progress line of a run (on standard error, when it is a terminal) and
// the months' lines, said in the order of the months. Not locked: a program
// whose workers are threads calls it under a lock of its own.
class RunProgress {
 public:
  RunProgress(std::vector<Month>& months, std::string program);

  // The count begins: the months finished already (skipped, refused) are
  // counted and their lines said, and the line is drawn.
  void start();
  // Work done: ionograms taken and bytes read.
  void add(std::int64_t ionograms, std::int64_t bytes);
  // A month is finished: counted, and the lines of every finished month
  // before the first unfinished one said.
  void finish(Month& m);
  // The line drawn again, at once when `now` is set.
  void show(bool now);
  // The lines of the months not said yet said, and the line taken away
  // (before the summary).
  void end();

 private:
  void say_finished();
  ProgressCount count() const;

  std::vector<Month>& months_;
  ProgressLine line_;
  std::size_t said_ = 0;  // months whose lines are out, in order
  std::size_t done_ = 0;
  std::int64_t ionograms_ = 0, bytes_done_ = 0, bytes_to_make_ = 0;
  std::chrono::steady_clock::time_point start_{};
};

// The summary: "4 months: 4 scaled, 0 skipped as up to date, 0 failed; 56
// ionograms scaled", with the program's word for a month made and for the
// ionograms taken.
std::string summary_text(const std::vector<Month>& months, std::string_view made,
                         std::string_view taken);
bool any_failed(const std::vector<Month>& months);

}  // namespace vx::archive
