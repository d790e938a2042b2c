#include "archive_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include "archive_tree.h"
#include "cli.h"
#include "file.h"
#include "filenames.h"
#include "month_manifest.h"
#include "names.h"
#include "os.h"
#include "progress_line.h"
#include "station.h"
#include "vxtab.h"

namespace vxtab {
namespace {

constexpr const char* kResultsTable = "VARNOX.DAT";

struct ArchiveOptions {
  std::string dir;   // vxauto's archive output
  std::string out;   // where the products go
  std::string root;  // the day files' archive, for the results tables; empty: none
  unsigned workers = 0;
  bool force = false;
  bool list_jobs = false;
  std::optional<long> job_number;
  std::optional<std::string> month;
  std::vector<std::string> month_args;  // the options every month's run is given
};

struct MonthJob {
  std::string name;    // "1993/JUN93"
  std::string folder;  // "1993"
  std::string month;   // "JUN93"
  std::string csv;     // DIR/1993/JUN93.csv
  std::optional<std::string> results_table;
  std::string day_files_folder;  // ROOT/1993, with --root
  std::string output_folder;
  std::int64_t bytes = 0;
};

enum class MonthResult { pending, skipped, made, failed };

struct MonthState {
  const MonthJob* job = nullptr;
  vx::MonthManifest wanted;
  std::optional<vx::MonthManifest> recorded;
  MonthResult result = MonthResult::pending;
  std::vector<std::string> report;  // lines for standard error, without "vxtab: "
  std::size_t ionograms = 0;
  bool finished = false;
};

std::optional<long> positive_number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

// Empty on success, else what was wrong.
std::string parse(const std::vector<std::string>& args, ArchiveOptions& o) {
  bool one_of = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return a + " needs a value";
      into = args[++i];
      return std::string();
    };
    std::string v, bad;
    const bool exclusive = a == "--list-jobs" || a == "--job" || a == "--month";
    if (exclusive && one_of) return "--list-jobs, --month and --job are one of them at a time";
    one_of = one_of || exclusive;
    if (a == "--archive") {
      bad = value(o.dir);
    } else if (a == "--out") {
      bad = value(o.out);
    } else if (a == "--root") {
      bad = value(o.root);
    } else if (a == "--jobs") {
      bad = value(v);
      const std::optional<long> n = positive_number(v);
      if (bad.empty() && !n) bad = "--jobs needs a number of 1 or more: " + v;
      if (n) o.workers = static_cast<unsigned>(*n);
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--list-jobs") {
      o.list_jobs = true;
    } else if (a == "--job") {
      bad = value(v);
      o.job_number = positive_number(v);
      if (bad.empty() && !o.job_number) bad = "--job needs a number of 1 or more: " + v;
    } else if (a == "--month") {
      bad = value(v);
      o.month = v;
    } else {
      o.month_args.push_back(a);
    }
    if (!bad.empty()) return bad;
  }
  if (o.out.empty() && !o.list_jobs) return "--archive needs --out DIR";
  return "";
}

// The options that shape every month's products, as the manifest keeps them.
std::string options_text(const std::vector<std::string>& month_args) {
  std::string text;
  for (const std::string& a : month_args) {
    if (a == "-v" || a == "--verbose") continue;
    text += (text.empty() ? "" : " ") + a;
  }
  return text;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The results table of a folder of the day files' archive, in any letter case.
std::optional<std::string> results_table_in(const std::string& folder) {
  std::vector<std::string> names;
  if (vx::os::ops().list_directory(folder.c_str(), names) != 0) return std::nullopt;
  if (std::none_of(names.begin(), names.end(),
                   [](const std::string& n) { return same_ignoring_case(n, kResultsTable); }))
    return std::nullopt;
  const std::string found = vx::resolve_name(folder + "/" + kResultsTable);
  struct stat st {};
  if (vx::os::ops().stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return found;
}

// The months of one folder of vxauto's output (its MMMYY.csv), in time order.
std::vector<MonthJob> jobs_of_folder(const ArchiveOptions& o, const std::string& relative,
                                     const std::vector<std::string>& files) {
  std::vector<MonthJob> jobs;
  for (const std::string& name : files) {
    if (name.size() != 9 || !name.ends_with(".csv")) continue;
    const std::optional<std::string> month = vx::month_name(std::string_view(name).substr(0, 5));
    if (!month) continue;
    MonthJob job;
    job.month = *month;
    job.folder = relative;
    job.name = vx::archive::job_name(relative, job.month);
    job.csv = vx::archive::join(o.dir, relative) + "/" + name;
    job.output_folder = vx::archive::join(o.out, relative);
    if (!o.root.empty()) {
      job.day_files_folder = vx::archive::join(o.root, relative);
      job.results_table = results_table_in(job.day_files_folder);
    }
    struct stat st {};
    if (vx::os::ops().stat(job.csv.c_str(), &st) == 0) job.bytes = st.st_size;
    jobs.push_back(std::move(job));
  }
  std::stable_sort(jobs.begin(), jobs.end(), [](const MonthJob& a, const MonthJob& b) {
    const vx::MonthYear x = vx::getmonth(a.month), y = vx::getmonth(b.month);
    return std::pair(x.year, x.month) < std::pair(y.year, y.month);
  });
  return jobs;
}

std::vector<MonthJob> find_jobs(const ArchiveOptions& o, std::vector<vx::FileError>& unreadable) {
  const vx::archive::Walk walk = vx::archive::walk(o.dir);
  unreadable = walk.unreadable;
  std::vector<MonthJob> jobs;
  for (const vx::archive::Folder& folder : walk.folders) {
    std::vector<MonthJob> here = jobs_of_folder(o, folder.relative, folder.files);
    std::move(here.begin(), here.end(), std::back_inserter(jobs));
  }
  return jobs;
}

// The names vxtab writes for a month: its products and its manifest.
std::vector<std::string> product_names(const std::string& month) {
  std::vector<std::string> names = {
      month + ".bulletin.txt", month + ".iiwg", month + ".hourly.txt",    month + ".values.csv",
      month + ".png",          month + ".svg",  month + ".vxtab.manifest"};
  for (int day = 1; day <= 31; ++day) {
    char base[16];
    std::snprintf(base, sizeof base, "-%02d", day);
    names.push_back(month + base + ".png");
    names.push_back(month + base + ".svg");
  }
  return names;
}

std::string manifest_path(const MonthJob& job) {
  return job.output_folder + "/" + job.month + ".vxtab.manifest";
}

vx::MonthManifest wanted_manifest(const MonthJob& job, const ArchiveOptions& o,
                                  const std::optional<std::string>& station_file) {
  vx::MonthManifest m;
  m.program = "vxtab";
  m.version = std::string(vx::suite_version());
  m.options = options_text(o.month_args);
  m.month = job.name;
  auto add = [&m](const std::string& path, const std::string& label) {
    m.inputs.push_back(vx::file_state(path, label).value_or(vx::FileState{label, -1, -1}));
  };
  const vx::PathParts csv = vx::fnsplit(job.csv);
  add(job.csv, "autoscaled " + csv.name + csv.ext);
  if (job.results_table) {
    const vx::PathParts p = vx::fnsplit(*job.results_table);
    add(*job.results_table, "results " + p.name + p.ext);
  }
  if (station_file) add(*station_file, "station " + *station_file);
  return m;
}

std::string base_name(const std::string& path) {
  const vx::PathParts p = vx::fnsplit(path);
  return p.name + p.ext;
}

// Lines of a month's run, without the program's name and each line's end.
void take_lines(const std::string& text, std::vector<std::string>& lines) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.starts_with("vxtab: ")) line.erase(0, 7);
    lines.push_back(std::move(line));
    at = end + 1;
  }
}

void make(MonthState& m, const MonthOptions& base) {
  const MonthJob& job = *m.job;
  MonthOptions o = base;
  o.month_name = job.month;
  o.autoscaled = {job.csv};
  o.results.clear();
  if (job.results_table) o.results.push_back(*job.results_table);
  o.out_dir = job.output_folder;
  if (!job.day_files_folder.empty()) o.day_files_folder = job.day_files_folder;
  std::string out, err;
  MonthMade made;
  const vx::ExitStatus status = make_month(o, out, err, &made);
  take_lines(err, m.report);
  if (o.verbose) take_lines(out, m.report);
  m.ionograms = made.ionograms;
  if (status == vx::ExitStatus::error) {
    m.result = MonthResult::failed;
    return;
  }
  // (A month with nothing to tabulate has no products, and is done.)
  std::vector<std::string> outputs;
  for (const std::string& path : made.written) outputs.push_back(base_name(path));
  const std::string folder = job.output_folder + "/";
  const std::vector<std::string> ours = product_names(job.month);
  if (m.recorded)
    for (const vx::FileState& old : m.recorded->outputs) {
      if (std::find(outputs.begin(), outputs.end(), old.name) != outputs.end()) continue;
      if (std::find(ours.begin(), ours.end(), old.name) == ours.end()) continue;
      const std::string path = folder + old.name;
      if (vx::os::ops().unlink(path.c_str()) != 0 && errno != ENOENT) {
        m.report.push_back("cannot remove " + path + ", made by an earlier run: " +
                           vx::FileError{vx::FileAction::write, path, errno}.reason());
        m.result = MonthResult::failed;
        return;
      }
    }
  if (const int why = vx::make_directories(job.output_folder); why != 0) {
    m.report.push_back(vx::FileError{vx::FileAction::create, job.output_folder, why}.message());
    m.result = MonthResult::failed;
    return;
  }
  vx::MonthManifest manifest = m.wanted;
  for (const std::string& name : outputs) {
    std::optional<vx::FileState> state = vx::file_state(folder + name, name);
    if (!state) {
      m.report.push_back(vx::FileError{vx::FileAction::open, folder + name, errno}.message());
      m.result = MonthResult::failed;
      return;
    }
    manifest.outputs.push_back(std::move(*state));
  }
  if (std::optional<vx::FileError> e = vx::write_manifest(manifest_path(job), manifest)) {
    m.report.push_back(e->message());
    m.result = MonthResult::failed;
    return;
  }
  m.result = MonthResult::made;
}

// What a month's run in a process of its own sends back: its result, its
// ionograms and its lines, a line each.
std::string outcome_text(const MonthState& m) {
  std::string text =
      std::to_string(static_cast<int>(m.result)) + "\n" + std::to_string(m.ionograms) + "\n";
  for (const std::string& line : m.report) text += line + "\n";
  return text;
}

void take_outcome(const std::string& text, MonthState& m) {
  std::vector<std::string> lines;
  take_lines(text, lines);
  if (lines.size() < 2) {
    m.report.push_back("the run of " + m.job->name + " ended before it was done");
    m.result = MonthResult::failed;
    return;
  }
  m.result = static_cast<MonthResult>(std::stoi(lines[0]));
  m.ionograms = static_cast<std::size_t>(std::stoull(lines[1]));
  m.report.insert(m.report.end(), lines.begin() + 2, lines.end());
}

// A month being made in a process of its own, forked from this one. A
// month's plots are drawn with cairo, whose caches of fonts and glyphs the
// whole process shares: months drawn by threads of one process would have to
// take turns, months drawn by processes of their own do not. The run forks
// from its one thread and never draws itself, so the new process holds no
// lock of another thread's. The process ends with the run.
struct MonthProcess {
  pid_t pid = -1;
  int channel = -1;  // its outcome comes through this pipe
  std::size_t month = 0;
  std::string text;
};

// Starts the month's process; false when the system gives none (the month
// is then made here).
bool start_apart(MonthState& m, const MonthOptions& base, std::size_t index,
                 MonthProcess& process) {
  int channel[2];
  const pid_t parent = ::getpid();
  if (::pipe2(channel, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return false;
  }
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    ::close(channel[0]);
    make(m, base);
    const std::string text = outcome_text(m);
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(channel[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(1);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  process = MonthProcess{child, channel[0], index, {}};
  return true;
}

// Reads what the process sent; true once it has ended and its month's
// outcome is taken.
bool read_apart(MonthProcess& process, MonthState& m) {
  char buffer[4096];
  const ssize_t n = ::read(process.channel, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n > 0) {
    process.text.append(buffer, static_cast<std::size_t>(n));
    return false;
  }
  ::close(process.channel);
  int status = 0;
  while (::waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    m.report.push_back("the run of " + m.job->name + " was ended by signal " +
                       std::to_string(WTERMSIG(status)));
    m.result = MonthResult::failed;
    return true;
  }
  take_outcome(process.text, m);
  return true;
}

}  // namespace

vx::ExitStatus run_archive(const std::vector<std::string>& args, std::string& out,
                           std::string& err) {
  ArchiveOptions o;
  MonthOptions base;
  std::string why = parse(args, o);
  if (why.empty() && parse_month_options(o.month_args, base, why)) {
    if (!base.month_name.empty())
      why = "--archive takes no month: " + base.month_name;
    else if (!base.results.empty() || !base.autoscaled.empty())
      why =
          "--results and --auto are for a month; an archive's inputs are its CSVs (and, with "
          "--root, its results tables)";
  }
  if (!why.empty()) {
    err += "vxtab: " + why + "\n(vxtab --help gives the options)\n";
    return vx::ExitStatus::error;
  }
  // The station values hold for every month: one refused is refused once.
  StationInfo station;
  for (const auto& [key, value] : base.station_values)
    if (!set_station_value(station, key, value, why)) {
      err += "vxtab: --" + key + ": " + why + "\n";
      return vx::ExitStatus::error;
    }
  if (!o.root.empty() && !o.out.empty())
    if (std::optional<std::string> refused = vx::archive::output_refusal(o.root, o.out)) {
      err += "vxtab: cannot write into " + o.out + ": " + *refused + "\n";
      return vx::ExitStatus::error;
    }

  // The jobs.
  std::vector<MonthJob> jobs;
  vx::ExitStatus status = vx::ExitStatus::success;
  if (o.month) {
    const std::optional<vx::archive::JobName> name = vx::archive::parse_job_name(*o.month);
    if (!name) {
      err += "vxtab: --month: not a month job: " + *o.month +
             " (a folder under the archive and a month, e.g. 1993/JUN93)\n";
      return vx::ExitStatus::error;
    }
    const std::string folder = vx::archive::join(o.dir, name->folder);
    std::vector<std::string> names;
    if (vx::os::ops().list_directory(folder.c_str(), names) != 0) {
      const int reason = errno;
      err += "vxtab: " + vx::FileError{vx::FileAction::open, folder, reason}.message() + "\n";
      return reason == ENOENT ? vx::ExitStatus::stopped : vx::ExitStatus::error;
    }
    std::sort(names.begin(), names.end());
    for (MonthJob& j : jobs_of_folder(o, name->folder, names))
      if (j.month == name->month) jobs.push_back(std::move(j));
    if (jobs.empty()) {
      err += "vxtab: no " + name->month + ".csv in " + folder + "\n";
      return vx::ExitStatus::stopped;
    }
  } else {
    std::vector<vx::FileError> unreadable;
    jobs = find_jobs(o, unreadable);
    for (const vx::FileError& e : unreadable) err += "vxtab: " + e.message() + "\n";
    if (!unreadable.empty() && unreadable.front().name == o.dir)
      return unreadable.front().system_error == ENOENT ? vx::ExitStatus::stopped
                                                       : vx::ExitStatus::error;
    if (!unreadable.empty()) status = vx::ExitStatus::error;
    if (o.job_number) {
      if (static_cast<std::size_t>(*o.job_number) > jobs.size()) {
        err += "vxtab: --job " + std::to_string(*o.job_number) + ": the archive has " +
               std::to_string(jobs.size()) + (jobs.size() == 1 ? " job\n" : " jobs\n");
        return vx::ExitStatus::error;
      }
      MonthJob one = std::move(jobs[static_cast<std::size_t>(*o.job_number - 1)]);
      jobs = {std::move(one)};
    }
    if (jobs.empty() && !o.list_jobs) {
      err += "vxtab: no month's CSV (MMMYY.csv) under " + o.dir + "\n";
      return status == vx::ExitStatus::success ? vx::ExitStatus::stopped : status;
    }
  }
  if (o.list_jobs) {
    for (const MonthJob& job : jobs) out += job.name + "\n";
    return status;
  }
  std::fputs(err.c_str(), stderr);
  err.clear();

  std::vector<MonthState> months(jobs.size());
  std::int64_t bytes_to_make = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    MonthState& m = months[i];
    m.job = &jobs[i];
    m.wanted = wanted_manifest(jobs[i], o, base.station_file);
    if (!o.root.empty())
      if (std::optional<std::string> refused =
              vx::archive::output_refusal(o.root, jobs[i].output_folder)) {
        m.report.push_back("cannot write into " + jobs[i].output_folder + ": " + *refused);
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
    m.recorded = vx::read_manifest(manifest_path(jobs[i]));
    if (!o.force && vx::month_verdict(m.recorded, m.wanted, jobs[i].output_folder + "/") ==
                        vx::MonthVerdict::up_to_date) {
      m.result = MonthResult::skipped;
      m.finished = true;
      continue;
    }
    bytes_to_make += jobs[i].bytes;
  }

  vx::ProgressLine progress(stderr, ::isatty(2) == 1, "vxtab");
  std::size_t reported = 0, done = 0;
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
  auto report_finished = [&] {
    while (reported < months.size() && months[reported].finished) {
      for (const std::string& line : months[reported].report) progress.say(line);
      ++reported;
    }
  };
  std::vector<std::size_t> to_make;
  for (std::size_t i = 0; i < months.size(); ++i) {
    if (months[i].finished)
      ++done;
    else
      to_make.push_back(i);
  }
  report_finished();
  progress.show(count(), true);
  auto finish = [&](MonthState& m) {
    m.finished = true;
    ++done;
    ionograms += static_cast<std::int64_t>(m.ionograms);
    bytes_done += m.job->bytes;
    report_finished();
    progress.show(count(), true);
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = o.workers > 0 ? o.workers : cores;
  std::vector<MonthProcess> running;
  std::size_t next = 0;
  while (next < to_make.size() || !running.empty()) {
    while (running.size() < workers && next < to_make.size()) {
      MonthState& m = months[to_make[next]];
      MonthProcess process;
      if (start_apart(m, base, to_make[next], process)) {
        running.push_back(std::move(process));
      } else {
        make(m, base);
        finish(m);
      }
      ++next;
    }
    if (running.empty()) continue;
    std::vector<pollfd> waiting;
    for (const MonthProcess& p : running) waiting.push_back({p.channel, POLLIN, 0});
    if (::poll(waiting.data(), waiting.size(), -1) < 0 && errno != EINTR) break;
    for (std::size_t k = running.size(); k-- > 0;) {
      if (waiting[k].revents == 0) continue;
      MonthState& m = months[running[k].month];
      if (!read_apart(running[k], m)) continue;
      finish(m);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  report_finished();
  progress.clear();

  std::size_t made = 0, skipped = 0, failed = 0, total = 0;
  for (const MonthState& m : months) {
    made += m.result == MonthResult::made ? 1 : 0;
    skipped += m.result == MonthResult::skipped ? 1 : 0;
    failed += m.result == MonthResult::failed ? 1 : 0;
    total += m.ionograms;
  }
  out += "vxtab: " + std::to_string(months.size()) +
         (months.size() == 1 ? " month: " : " months: ") + std::to_string(made) + " made, " +
         std::to_string(skipped) + " skipped as up to date, " + std::to_string(failed) +
         " failed; " + vx::count_text(static_cast<std::int64_t>(total)) +
         (total == 1 ? " ionogram" : " ionograms") + " tabulated\n";
  if (failed > 0) status = vx::ExitStatus::error;
  return status;
}

}  // namespace vxtab
