// vxauto --archive: the month jobs run on the workers, each month's outputs
// written whole and then its manifest, the progress on a terminal and the
// summary at the end.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "archive.h"
#include "archive_tree.h"
#include "atomic_file.h"
#include "autoscale_csv.h"
#include "exchange_records.h"
#include "file.h"
#include "filenames.h"
#include "names.h"
#include "os.h"
#include "progress_line.h"
#include "vxauto.h"

namespace vxauto {

namespace {

// What became of one day of a month.
struct DayOutcome {
  std::string rows;
  std::vector<std::string> report;
  std::vector<std::string> outputs;  // the day's SAO and SAO.XML files written
  bool unreadable = false;           // the system would not give the day file whole
  bool failed = false;               // an output of the day could not be written
  std::int64_t ionograms = 0;
};

enum class MonthResult { pending, skipped, made, failed };

struct MonthState {
  const MonthJob* job = nullptr;
  vx::MonthManifest wanted;
  std::optional<vx::MonthManifest> recorded;
  MonthResult result = MonthResult::pending;
  std::vector<DayOutcome> days;
  std::size_t days_left = 0;
  std::vector<std::string> report;  // the month's lines for standard error
  std::int64_t ionograms = 0;
  bool results_unreadable = false;  // its results table could not be read
  bool finished = false;
};

std::string folder_path(const std::string& folder) {
  return folder.empty() ? std::string() : folder + "/";
}

std::string base_name(const std::string& path) {
  const vx::PathParts p = vx::fnsplit(path);
  return p.name + p.ext;
}

// The names this program writes for a month: its CSV, its manifest, and the
// SAO and SAO.XML files of any day.
std::vector<std::string> product_names(const std::string& month) {
  std::vector<std::string> names = {csv_name(month), manifest_name(month)};
  for (int day = 1; day <= 31; ++day) {
    names.push_back(vx::sao::day_file_name(month, day));
    names.push_back(vx::saoxml::day_file_name(month, day));
  }
  return names;
}

// One day: read, scaled, its rows kept for the month's CSV and, with --sao,
// its exchange records written.
DayOutcome run_day(const MonthJob& job, std::size_t index, const ArchiveOptions& o,
                   const OperatorValues& operator_values) {
  DayOutcome out;
  const std::string& path = job.day_paths[index];
  const Day day = read_day(path);
  const std::vector<vx::autoscale::Scaling> scalings = scale_day(day);
  out.rows = day_rows(base_name(path), day.ionograms, scalings);
  out.report = day_report(day);
  out.unreadable = day.status == DayStatus::unreadable;
  out.ionograms = static_cast<std::int64_t>(day.ionograms.size());
  // Without the operator's values a record would give the autoscaler's as if
  // none were scaled by hand: none is written (the month fails).
  if (o.sao && !day.ionograms.empty() && !operator_values.error) {
    if (const int why = vx::make_directories(job.output_folder); why != 0) {
      out.report.push_back(vx::FileError{vx::FileAction::create, job.output_folder, why}.message());
      out.failed = true;
      return out;
    }
    ExchangeFiles files =
        write_exchange_records(job.output_folder, job.month, job.days[index], day, scalings,
                               operator_values, RecorderClock{o.meridian});
    for (std::string& line : files.report) out.report.push_back(std::move(line));
    out.failed = files.failed;
    out.outputs = std::move(files.written);
  }
  return out;
}

// The month's CSV, its stale outputs gone and its manifest: what is left to
// do once every day of it is done.
void finish_month(MonthState& m) {
  const MonthJob& job = *m.job;
  bool failed = m.results_unreadable;
  std::vector<std::string> outputs;
  std::string rows;
  for (DayOutcome& slot : m.days) {
    // Taken out of its slot whole, so that its memory goes with it here (an
    // emptied string would keep its buffer until the run ends).
    DayOutcome d = std::move(slot);
    for (std::string& line : d.report) m.report.push_back(std::move(line));
    failed = failed || d.unreadable || d.failed;
    m.ionograms += d.ionograms;
    for (std::string& name : d.outputs) outputs.push_back(std::move(name));
    rows += d.rows;
  }
  m.days = {};
  auto fail = [&](const std::string& line) {
    m.report.push_back(line);
    m.result = MonthResult::failed;
  };
  if (const int why = vx::make_directories(job.output_folder); why != 0)
    return fail(vx::FileError{vx::FileAction::create, job.output_folder, why}.message());
  const std::string out = folder_path(job.output_folder);
  if (rows.empty()) {
    m.report.push_back("no ionogram to read in " + folder_path(job.input_folder) + job.month);
  } else {
    vx::AtomicFile csv(out + csv_name(job.month));
    if (!csv.write(vx::autoscale_csv_header_line()) || !csv.write(rows) || !csv.commit())
      return fail(csv.failed()->message());
    outputs.insert(outputs.begin(), csv_name(job.month));
  }
  if (failed) {
    m.result = MonthResult::failed;
    return;
  }
  // Outputs of the run before that this one does not make (a day no longer
  // there, records no longer asked for) go, so that the folder holds what
  // the manifest says; only names this program makes for the month are taken.
  const std::vector<std::string> ours = product_names(job.month);
  if (m.recorded)
    for (const vx::FileState& old : m.recorded->outputs) {
      if (std::find(outputs.begin(), outputs.end(), old.name) != outputs.end()) continue;
      if (std::find(ours.begin(), ours.end(), old.name) == ours.end()) continue;
      const std::string path = out + old.name;
      if (vx::os::ops().unlink(path.c_str()) != 0 && errno != ENOENT)
        return fail("cannot remove " + path + ", made by an earlier run: " +
                    vx::FileError{vx::FileAction::write, path, errno}.reason());
    }
  vx::MonthManifest manifest = m.wanted;
  for (const std::string& name : outputs) {
    std::optional<vx::FileState> state = vx::file_state(out + name, name);
    if (!state) return fail(vx::FileError{vx::FileAction::open, out + name, errno}.message());
    manifest.outputs.push_back(std::move(*state));
  }
  if (std::optional<vx::FileError> e = vx::write_manifest(out + manifest_name(job.month), manifest))
    return fail(e->message());
  m.result = MonthResult::made;
}

// The jobs a run makes: all of them, the one of --job N, or the one of --month.
bool choose_jobs(const ArchiveOptions& o, std::vector<MonthJob>& jobs, vx::ExitStatus& status) {
  auto say = [](const std::string& text) { std::fprintf(stderr, "vxauto: %s\n", text.c_str()); };
  if (o.month) {
    std::optional<vx::FileError> unreadable;
    std::optional<MonthJob> job = find_job(o, *o.month, unreadable);
    if (!vx::archive::parse_job_name(*o.month)) {
      say("--month: not a month job: " + *o.month +
          " (a folder under the archive and a month, e.g. 1993/JUN93)");
      status = vx::ExitStatus::error;
      return false;
    }
    if (unreadable) {
      say(unreadable->message());
      status = unreadable->system_error == ENOENT ? vx::ExitStatus::stopped : vx::ExitStatus::error;
      return false;
    }
    if (!job) {
      say("no day file of " + *o.month + " in " + o.root);
      status = vx::ExitStatus::stopped;
      return false;
    }
    jobs = {std::move(*job)};
    return true;
  }
  std::vector<vx::FileError> unreadable;
  jobs = find_jobs(o, unreadable);
  for (const vx::FileError& e : unreadable) say(e.message());
  if (!unreadable.empty() && unreadable.front().name == o.root) {
    status =
        unreadable.front().system_error == ENOENT ? vx::ExitStatus::stopped : vx::ExitStatus::error;
    return false;
  }
  if (o.job_number) {
    if (*o.job_number < 1 || static_cast<std::size_t>(*o.job_number) > jobs.size()) {
      say("--job " + std::to_string(*o.job_number) + ": the archive has " +
          std::to_string(jobs.size()) + (jobs.size() == 1 ? " job" : " jobs"));
      status = vx::ExitStatus::error;
      return false;
    }
    MonthJob one = std::move(jobs[static_cast<std::size_t>(*o.job_number - 1)]);
    jobs = {std::move(one)};
  }
  if (!unreadable.empty()) status = vx::ExitStatus::error;
  if (jobs.empty() && !o.list_jobs) {
    say("no day file under " + o.root);
    if (status == vx::ExitStatus::success) status = vx::ExitStatus::stopped;
    return false;
  }
  return true;
}

}  // namespace

vx::ExitStatus run_archive(const ArchiveOptions& o) {
  auto say = [](const std::string& text) { std::fprintf(stderr, "vxauto: %s\n", text.c_str()); };
  if (std::optional<std::string> why =
          o.out.empty() ? std::nullopt : vx::archive::output_refusal(o.root, o.out)) {
    say("cannot write into " + o.out + ": " + *why);
    return vx::ExitStatus::error;
  }
  vx::ExitStatus status = vx::ExitStatus::success;
  std::vector<MonthJob> jobs;
  if (!choose_jobs(o, jobs, status)) return status;
  if (o.list_jobs) {
    for (const MonthJob& job : jobs) std::printf("%s\n", job.name.c_str());
    return status;
  }

  // Each month: up to date and skipped, or to be made. Leftovers of killed
  // runs among this month's products go either way.
  std::vector<MonthState> months(jobs.size());
  std::int64_t bytes_to_make = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    MonthState& m = months[i];
    m.job = &jobs[i];
    m.wanted = wanted_manifest(jobs[i], o);
    const std::string out = folder_path(jobs[i].output_folder);
    if (std::optional<std::string> why =
            vx::archive::output_refusal(o.root, jobs[i].output_folder)) {
      m.report.push_back("cannot write into " + jobs[i].output_folder + ": " + *why);
      m.result = MonthResult::failed;
      m.finished = true;
      continue;
    }
    std::vector<std::string> names;
    if (vx::os::ops().list_directory(jobs[i].output_folder.c_str(), names) == 0)
      for (const vx::FileError& e : vx::archive::remove_leftovers(jobs[i].output_folder, names,
                                                                  product_names(jobs[i].month)))
        m.report.push_back("cannot remove " + e.name +
                           ", left by a run that was stopped: " + e.reason());
    m.recorded = vx::read_manifest(out + manifest_name(jobs[i].month));
    for (const std::string& twin : jobs[i].passed_over)
      m.report.push_back(twin + " is not read: it is a second name of a day that 'vxauto " +
                         jobs[i].month + "' reads under another");
    if (!o.force && vx::month_verdict(m.recorded, m.wanted, out) == vx::MonthVerdict::up_to_date) {
      m.result = MonthResult::skipped;
      m.finished = true;
      continue;
    }
    m.days.resize(jobs[i].day_paths.size());
    m.days_left = jobs[i].day_paths.size();
    bytes_to_make += jobs[i].bytes;
  }

  // The days of the months to make, in month order, for the workers.
  struct Task {
    std::size_t month, day;
  };
  std::vector<Task> tasks;
  for (std::size_t i = 0; i < months.size(); ++i)
    if (!months[i].finished)
      for (std::size_t d = 0; d < jobs[i].day_paths.size(); ++d) tasks.push_back({i, d});

  vx::ProgressLine progress(stderr, ::isatty(2) == 1, "vxauto");
  std::mutex lock;
  std::size_t reported = 0;  // months whose lines are out, in order
  std::size_t done = 0;
  std::int64_t ionograms = 0, bytes_done = 0;
  const auto start = std::chrono::steady_clock::now();
  auto count = [&] {
    vx::ProgressCount c;
    c.done = done;
    c.total = months.size();
    c.items = ionograms;
    c.work_done = bytes_done;
    c.work_total = bytes_to_make;
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return c;
  };
  // The lines of each month, printed in the order of the months whatever the
  // order they finish in.
  auto report_finished = [&] {
    while (reported < months.size() && months[reported].finished) {
      for (const std::string& line : months[reported].report) progress.say(line);
      months[reported].report.clear();
      ++reported;
    }
  };
  {
    std::lock_guard<std::mutex> held(lock);
    for (const MonthState& m : months) done += m.finished ? 1 : 0;
    report_finished();
    progress.show(count(), true);
  }

  // The operator's values of each folder's results table, read once per
  // month that makes exchange records.
  std::vector<OperatorValues> operator_values(months.size());
  std::vector<std::once_flag> operator_values_read(months.size());

  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      const std::size_t t = next++;
      if (t >= tasks.size()) return;
      const Task task = tasks[t];
      MonthState& m = months[task.month];
      const MonthJob& job = *m.job;
      if (o.sao)
        std::call_once(operator_values_read[task.month], [&] {
          OperatorValues& values = operator_values[task.month];
          values = read_operator_values(job.results_table, job.month);
          // (Only this call and, once every day is done, finish_month touch
          // the month's lines.)
          m.report.insert(m.report.end(), values.report.begin(), values.report.end());
          if (values.error) {
            m.report.push_back(values.error->message());
            m.results_unreadable = true;
          }
        });
      DayOutcome outcome = run_day(job, task.day, o, operator_values[task.month]);
      struct stat st {};
      const std::int64_t bytes =
          vx::os::ops().stat(vx::resolve_name(job.day_paths[task.day]).c_str(), &st) == 0
              ? st.st_size
              : 0;
      bool last = false;
      {
        std::lock_guard<std::mutex> held(lock);
        ionograms += outcome.ionograms;
        bytes_done += bytes;
        m.days[task.day] = std::move(outcome);
        last = --m.days_left == 0;
      }
      if (last) {
        finish_month(m);
        operator_values[task.month] = OperatorValues{};
      }
      std::lock_guard<std::mutex> held(lock);
      if (last) {
        m.finished = true;
        ++done;
        report_finished();
      }
      progress.show(count(), last);
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min<std::size_t>(o.workers > 0 ? o.workers : cores, tasks.size());
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  report_finished();
  progress.clear();

  std::size_t made = 0, skipped = 0, failed = 0;
  std::int64_t total_ionograms = 0;
  for (const MonthState& m : months) {
    made += m.result == MonthResult::made ? 1 : 0;
    skipped += m.result == MonthResult::skipped ? 1 : 0;
    failed += m.result == MonthResult::failed ? 1 : 0;
    total_ionograms += m.ionograms;
  }
  std::printf("vxauto: %zu %s: %zu scaled, %zu skipped as up to date, %zu failed; %s %s scaled\n",
              months.size(), months.size() == 1 ? "month" : "months", made, skipped, failed,
              vx::count_text(total_ionograms).c_str(),
              total_ionograms == 1 ? "ionogram" : "ionograms");
  std::fflush(stdout);
  if (failed > 0) status = vx::ExitStatus::error;
  return status;
}

}  // namespace vxauto
