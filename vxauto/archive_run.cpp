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
#include "month_run.h"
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

// What a month being made holds besides what the run keeps of every month.
struct MonthWork {
  std::vector<DayOutcome> days;
  std::size_t days_left = 0;
  bool results_unreadable = false;  // its results table could not be read
};

std::string folder_path(const std::string& folder) {
  return folder.empty() ? std::string() : folder + "/";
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
  out.rows = day_rows(vx::base_name(path), day.ionograms, scalings);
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

// The month's CSV and its manifest: what is left to do once every day of it
// is done.
void finish_month(const MonthJob& job, MonthWork& work, vx::archive::Month& m) {
  bool failed = work.results_unreadable;
  std::vector<std::string> outputs;
  std::string rows;
  for (DayOutcome& slot : work.days) {
    // Taken out of its slot whole, so that its memory goes with it here (an
    // emptied string would keep its buffer until the run ends).
    DayOutcome d = std::move(slot);
    for (std::string& line : d.report) m.report.push_back(std::move(line));
    failed = failed || d.unreadable || d.failed;
    m.ionograms += d.ionograms;
    for (std::string& name : d.outputs) outputs.push_back(std::move(name));
    rows += d.rows;
  }
  work.days = {};
  auto fail = [&](const std::string& line) {
    m.report.push_back(line);
    m.result = vx::archive::MonthResult::failed;
  };
  if (const int why = vx::make_directories(job.output_folder); why != 0)
    return fail(vx::FileError{vx::FileAction::create, job.output_folder, why}.message());
  if (rows.empty()) {
    m.report.push_back("no ionogram to read in " + folder_path(job.input_folder) + job.month);
  } else {
    vx::AtomicFile csv(vx::archive::output_path(m, csv_name(job.month)));
    if (!csv.write(vx::autoscale_csv_header_line()) || !csv.write(rows) || !csv.commit())
      return fail(csv.failed()->message());
    outputs.insert(outputs.begin(), csv_name(job.month));
  }
  if (failed) {
    m.result = vx::archive::MonthResult::failed;
    return;
  }
  vx::archive::record_month(m, outputs, product_names(job.month), manifest_name(job.month));
}

}  // namespace

vx::ExitStatus run_archive(const ArchiveOptions& o) {
  auto say = [](const std::string& text) { std::fprintf(stderr, "vxauto: %s\n", text.c_str()); };
  if (std::optional<std::string> why =
          o.out.empty() ? std::nullopt : vx::archive::output_refusal(o.root, o.out)) {
    say("cannot write into " + o.out + ": " + *why);
    return vx::ExitStatus::error;
  }
  vx::archive::JobSource<MonthJob> source;
  source.root = o.root;
  source.of_folder = [&o](const std::string& relative, const std::vector<std::string>& files) {
    return jobs_of_folder(o, relative, files);
  };
  source.none_of_month = [&o](const std::string& asked, const vx::archive::JobName&) {
    return "no day file of " + asked + " in " + o.root;
  };
  source.none_at_all = "no day file under " + o.root;
  vx::archive::JobChoice<MonthJob> chosen =
      vx::archive::choose_jobs({o.month, o.job_number, o.list_jobs}, source);
  for (const std::string& line : chosen.lines) say(line);
  if (!chosen.go_on) return chosen.status;
  vx::ExitStatus status = chosen.status;
  const std::vector<MonthJob> jobs = std::move(chosen.jobs);
  if (o.list_jobs) {
    for (const MonthJob& job : jobs) std::printf("%s\n", job.name.c_str());
    return status;
  }

  // Each month: up to date and skipped, or to be made. Leftovers of killed
  // runs among this month's products go either way.
  std::vector<vx::archive::Month> months(jobs.size());
  std::vector<MonthWork> work(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    vx::archive::Month& m = months[i];
    const MonthJob& job = jobs[i];
    m.name = job.name;
    m.month = job.month;
    m.output_folder = job.output_folder;
    m.bytes = job.bytes;
    m.wanted = wanted_manifest(job, o);
    vx::archive::judge_month(m, o.root, product_names(job.month), manifest_name(job.month),
                             o.force);
    if (m.result == vx::archive::MonthResult::failed) continue;  // refused
    for (const std::string& twin : job.passed_over)
      m.report.push_back(twin + " is not read: it is a second name of a day that 'vxauto " +
                         job.month + "' reads under another");
    if (m.finished) continue;
    work[i].days.resize(job.day_paths.size());
    work[i].days_left = job.day_paths.size();
  }

  // The days of the months to make, in month order, for the workers.
  struct Task {
    std::size_t month, day;
  };
  std::vector<Task> tasks;
  for (std::size_t i = 0; i < months.size(); ++i)
    if (!months[i].finished)
      for (std::size_t d = 0; d < jobs[i].day_paths.size(); ++d) tasks.push_back({i, d});

  vx::archive::RunProgress progress(months, "vxauto");
  std::mutex lock;
  {
    std::lock_guard<std::mutex> held(lock);
    progress.start();
  }

  // The operator's values of each folder's results table, read once per
  // month that makes exchange records.
  std::vector<OperatorValues> operator_values(months.size());
  std::vector<std::once_flag> operator_values_read(months.size());

  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (;;) {
      const std::size_t t = next++;
      if (t >= tasks.size()) return;
      const Task task = tasks[t];
      vx::archive::Month& m = months[task.month];
      MonthWork& w = work[task.month];
      const MonthJob& job = jobs[task.month];
      if (o.sao)
        std::call_once(operator_values_read[task.month], [&] {
          OperatorValues& values = operator_values[task.month];
          values = read_operator_values(job.results_table, job.month);
          // (Only this call and, once every day is done, finish_month touch
          // the month's lines.)
          m.report.insert(m.report.end(), values.report.begin(), values.report.end());
          if (values.error) {
            m.report.push_back(values.error->message());
            w.results_unreadable = true;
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
        progress.add(outcome.ionograms, bytes);
        w.days[task.day] = std::move(outcome);
        last = --w.days_left == 0;
      }
      if (last) {
        finish_month(job, w, m);
        operator_values[task.month] = OperatorValues{};
      }
      std::lock_guard<std::mutex> held(lock);
      if (last) progress.finish(m);
      progress.show(last);
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min<std::size_t>(o.workers > 0 ? o.workers : cores, tasks.size());
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(run);
  for (std::thread& t : threads) t.join();
  progress.end();

  std::printf("vxauto: %s\n", vx::archive::summary_text(months, "scaled", "scaled").c_str());
  std::fflush(stdout);
  if (vx::archive::any_failed(months)) status = vx::ExitStatus::error;
  return status;
}

}  // namespace vxauto
