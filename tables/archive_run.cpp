/*
 * Turns each chosen month CSV of an archive into its products, running months side by side in
 * forked processes. The arguments are split into the run's own options and those every month
 * shares, the folders are turned into jobs, and each job is judged against the manifest wanted for
 * it, so that finished months are left out. The rest are handed to child processes up to the
 * worker limit, and each child sends its outcome back as text through a pipe. One poll loop
 * collects these outcomes and refills the free places. The lists of jobs and months run in
 * parallel, and a month's index ties its process to both.
 */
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
#include "month_run.h"
#include "names.h"
#include "os.h"
#include "progress_line.h"
#include "station.h"
#include "text.h"
#include "vxtab.h"

namespace vxtab {
namespace {

struct ArchiveOptions {
  std::string dir;   // vxauto's archive output
  std::string out;   // where the products go
  std::string root;  // the day files' archive, for the results tables; empty: none
  // Zero means --jobs was not given; run_archive then takes one worker per core.
  unsigned workers = 0;
  bool force = false;
  bool list_jobs = false;
  std::optional<long> job_number;
  std::optional<std::string> month;
  // Kept in the order typed, values included, because parse_month_options reads them afterwards as
  // one argument list.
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
  // Size of the CSV, counted in the progress; it stays 0 when stat fails.
  std::int64_t bytes = 0;
};

using vx::archive::Month;
using vx::archive::MonthResult;

// Empty on success, else what was wrong.
std::string parse(const std::vector<std::string>& args, ArchiveOptions& o) {
  bool one_of = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves the loop's index past it. A missing or empty
    // value gives a message and leaves the index alone.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return a + " needs a value";
      into = args[++i];
      return std::string();
    };
    std::string v, bad;
    const bool exclusive = a == "--list-jobs" || a == "--job" || a == "--month";
    // The test comes before one_of is updated, so the first of the three passes and a second one
    // is refused, even the same option given twice.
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
      const std::optional<long> n = vx::positive_number(v);
      // When the value itself is missing, v is empty and n is none as well; testing bad first
      // keeps the "needs a value" message from being replaced.
      if (bad.empty() && !n) bad = "--jobs needs a number of 1 or more: " + v;
      if (n) o.workers = static_cast<unsigned>(*n);
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--list-jobs") {
      o.list_jobs = true;
    } else if (a == "--job") {
      bad = value(v);
      o.job_number = vx::positive_number(v);
      if (bad.empty() && !o.job_number) bad = "--job needs a number of 1 or more: " + v;
    } else if (a == "--month") {
      bad = value(v);
      o.month = v;
    } else {
      // An argument not known here is not refused yet: parse_month_options judges it later. The
      // value of a month option also arrives here, on the next turn of the loop, and so stays
      // right behind its option.
      o.month_args.push_back(a);
    }
    if (!bad.empty()) return bad;
  }
  // Listing the jobs writes nothing, so it alone can do without an output folder.
  if (o.out.empty() && !o.list_jobs) return "--archive needs --out DIR";
  return "";
}

// The options that shape every month's products, as the manifest keeps them.
std::string options_text(const std::vector<std::string>& month_args) {
  std::string text;
  for (const std::string& a : month_args) {
    // Verbosity only adds lines to the report, so it is left out of the manifest's options: "-v
    // --no-plots" and "--no-plots" both give "--no-plots".
    if (a == "-v" || a == "--verbose") continue;
    text += (text.empty() ? "" : " ") + a;
  }
  return text;
}

// The results table of a folder of the day files' archive, in any letter case.
std::optional<std::string> results_table_in(const std::string& folder) {
  std::vector<std::string> names;
  if (vx::os::ops().list_directory(folder.c_str(), names) != 0) return std::nullopt;
  return vx::archive::results_table_in(folder, names);
}

// The months of one folder of vxauto's output (its MMMYY.csv), in time order.
std::vector<MonthJob> jobs_of_folder(const ArchiveOptions& o, const std::string& relative,
                                     const std::vector<std::string>& files) {
  std::vector<MonthJob> jobs;
  for (const std::string& name : files) {
    // Nine characters are the five of MMMYY and the four of ".csv", so names such as
    // JUN93.values.csv, a product that may lie in the same folder, are passed over.
    if (name.size() != 9 || !name.ends_with(".csv")) continue;
    const std::optional<std::string> month = vx::month_name(std::string_view(name).substr(0, 5));
    if (!month) continue;
    MonthJob job;
    job.month = *month;
    job.folder = relative;
    job.name = vx::archive::job_name(relative, job.month);
    // The path uses the file's name as it was listed, while the job's name and its products use
    // the month as month_name returned it.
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
    return vx::archive::earlier_month(a.month, b.month);
  });
  return jobs;
}

std::string manifest_name(const std::string& month) {
  return month + ".vxtab.manifest";
}

// The names vxtab writes for a month: its products and its manifest.
std::vector<std::string> product_names(const std::string& month) {
  // The list does not depend on which products a run makes: it holds seven names for the month and
  // two for each of 31 days, 69 in all, whatever the month's length. Day 7 of JUN93 gives
  // JUN93-07.png and JUN93-07.svg.
  std::vector<std::string> names = {month + ".bulletin.txt", month + ".iiwg", month + ".hourly.txt",
                                    month + ".values.csv",   month + ".png",  month + ".svg",
                                    manifest_name(month)};
  for (int day = 1; day <= 31; ++day) {
    char base[16];
    std::snprintf(base, sizeof base, "-%02d", day);
    names.push_back(month + base + ".png");
    names.push_back(month + base + ".svg");
  }
  return names;
}

// Describes what the month's products would be made from now: program, version, options and the
// state of each input. It is built before anything is made, so that judge_month has it to go by.
vx::MonthManifest wanted_manifest(const MonthJob& job, const ArchiveOptions& o,
                                  const std::optional<std::string>& station_file) {
  vx::MonthManifest m;
  m.program = "vxtab";
  m.version = std::string(vx::suite_version());
  m.options = options_text(o.month_args);
  m.month = job.name;
  auto add = [&m](const std::string& path, const std::string& label) {
    // An input whose state cannot be had is still listed, with -1 for both numbers, rather than
    // dropped from the manifest.
    m.inputs.push_back(vx::file_state(path, label).value_or(vx::FileState{label, -1, -1}));
  };
  add(job.csv, "autoscaled " + vx::base_name(job.csv));
  if (job.results_table) add(*job.results_table, "results " + vx::base_name(*job.results_table));
  // The station file is labelled with its path as given, the other inputs with their base names
  // only, so naming another station file changes the manifest even if size and time agree.
  if (station_file) add(*station_file, "station " + *station_file);
  return m;
}

// Lines of a month's run, without the program's name and each line's end.
void take_lines(const std::string& text, std::vector<std::string>& lines) {
  // A newline at the very end adds no empty line, but an empty line in the middle is kept:
  // "a\n\nb\n" gives "a", "" and "b". Without a last newline, the rest of the text is the last
  // line.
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

// Fills a copy of the shared options with this month's files, runs make_month and leaves the
// result in m. It normally runs in the child, where m is the child's own copy; only what
// outcome_text writes gets back to the parent.
void make(const MonthJob& job, Month& m, const MonthOptions& base) {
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
  m.ionograms = static_cast<std::int64_t>(made.ionograms);
  // A failed month returns before record_month, but its messages and ionogram count are already in
  // m and are still reported.
  if (status == vx::ExitStatus::error) {
    m.result = MonthResult::failed;
    return;
  }
  // (A month with nothing to tabulate has no products, and is done.)
  std::vector<std::string> outputs;
  for (const std::string& path : made.written) outputs.push_back(vx::base_name(path));
  vx::archive::record_month(m, outputs, product_names(job.month), manifest_name(job.month));
}

// What a month's run in a process of its own sends back: its result, its
// ionograms and its lines, a line each.
std::string outcome_text(const Month& m) {
  // take_outcome reads these lines by position, so both functions must change together. A month
  // with 720 ionograms and one message sends three lines: the result as a number, 720, and the
  // message.
  std::string text =
      std::to_string(static_cast<int>(m.result)) + "\n" + std::to_string(m.ionograms) + "\n";
  for (const std::string& line : m.report) text += line + "\n";
  return text;
}

void take_outcome(const std::string& text, Month& m) {
  std::vector<std::string> lines;
  take_lines(text, lines);
  // A child that stopped before sending its first two lines has no result to read, so the month
  // counts as failed; this check also keeps the two accesses below within the list.
  if (lines.size() < 2) {
    m.report.push_back("the run of " + m.name + " ended before it was done");
    m.result = MonthResult::failed;
    return;
  }
  m.result = static_cast<MonthResult>(std::stoi(lines[0]));
  m.ionograms = std::stoll(lines[1]);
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
  // Index into both jobs and months, not the place in to_make.
  std::size_t month = 0;
  std::string text;
};

// Starts the month's process; false when the system gives none (the month
// is then made here).
bool start_apart(const MonthJob& job, Month& m, const MonthOptions& base, std::size_t index,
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
    // The death signal is only sent for a parent that dies after prctl was called. If the parent
    // ended between the fork and that call, the child has another parent by now and must stop by
    // itself.
    if (::getppid() != parent) ::_exit(1);
    ::close(channel[0]);
    make(job, m, base);
    const std::string text = outcome_text(m);
    std::size_t done = 0;
    // A pipe may take only part of the text at a time, so writing goes on from where the last
    // write stopped. The child leaves through _exit, which does not flush the standard output
    // buffers it inherited from the parent.
    while (done < text.size()) {
      const ssize_t n = ::write(channel[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(1);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  // The parent has closed its own write end by now. Otherwise the pipe would stay open after the
  // child ended, and later children would inherit that end too; read_apart would then never see
  // the end of the data.
  process = MonthProcess{child, channel[0], index, {}};
  return true;
}

// Reads what the process sent; true once it has ended and its month's
// outcome is taken.
bool read_apart(MonthProcess& process, Month& m) {
  // Does one read of at most 4096 bytes per call, so a long outcome takes several rounds of the
  // poll loop and no child holds up the others.
  char buffer[4096];
  const ssize_t n = ::read(process.channel, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n > 0) {
    process.text.append(buffer, static_cast<std::size_t>(n));
    return false;
  }
  ::close(process.channel);
  int status = 0;
  // Collects the ended child so that it does not stay behind as a zombie, and tries again when a
  // signal interrupts the wait.
  while (::waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal may have sent part of its outcome; that text is dropped and the
  // month fails with the signal's number.
  if (WIFSIGNALED(status)) {
    m.report.push_back("the run of " + m.name + " was ended by signal " +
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
  // parse_month_options runs only if parse found nothing wrong, and it puts its own complaint into
  // why. Options that name a month or its inputs are well formed but refused here, because each
  // job supplies its own.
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
  // The values are set on a scratch station just to test them.
  for (const auto& [key, value] : base.station_values)
    if (!set_station_value(station, key, value, why)) {
      err += "vxtab: --" + key + ": " + why + "\n";
      return vx::ExitStatus::error;
    }
  // With --list-jobs the output folder may be empty, and then there is nothing to check.
  if (!o.root.empty() && !o.out.empty())
    if (std::optional<std::string> refused = vx::archive::output_refusal(o.root, o.out)) {
      err += "vxtab: cannot write into " + o.out + ": " + *refused + "\n";
      return vx::ExitStatus::error;
    }

  // The jobs.
  vx::archive::JobSource<MonthJob> source;
  source.root = o.dir;
  source.of_folder = [&o](const std::string& relative, const std::vector<std::string>& files) {
    return jobs_of_folder(o, relative, files);
  };
  source.none_of_month = [&o](const std::string&, const vx::archive::JobName& name) {
    return "no " + name.month + ".csv in " + vx::archive::join(o.dir, name.folder);
  };
  source.none_at_all = "no month's CSV (MMMYY.csv) under " + o.dir;
  vx::archive::JobChoice<MonthJob> chosen =
      vx::archive::choose_jobs({o.month, o.job_number, o.list_jobs}, source);
  for (const std::string& line : chosen.lines) err += "vxtab: " + line + "\n";
  if (!chosen.go_on) return chosen.status;
  vx::ExitStatus status = chosen.status;
  const std::vector<MonthJob> jobs = std::move(chosen.jobs);
  if (o.list_jobs) {
    for (const MonthJob& job : jobs) out += job.name + "\n";
    return status;
  }
  // What choosing the jobs had to say is printed before the progress starts, then cleared so that
  // the caller does not get it a second time.
  std::fputs(err.c_str(), stderr);
  err.clear();

  std::vector<Month> months(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Month& m = months[i];
    const MonthJob& job = jobs[i];
    m.name = job.name;
    m.month = job.month;
    m.output_folder = job.output_folder;
    m.bytes = job.bytes;
    m.wanted = wanted_manifest(job, o, base.station_file);
    // Judged before any process starts; months it marks as finished never enter to_make.
    vx::archive::judge_month(m, o.root, product_names(job.month), manifest_name(job.month),
                             o.force);
  }

  vx::archive::RunProgress progress(months, "vxtab");
  std::vector<std::size_t> to_make;
  for (std::size_t i = 0; i < months.size(); ++i)
    if (!months[i].finished) to_make.push_back(i);
  progress.start();
  auto finish = [&](Month& m) {
    progress.add(m.ionograms, m.bytes);
    progress.finish(m);
    progress.show(true);
  };
  // hardware_concurrency may return 0 when the number is not known, and with no workers the loop
  // below would start nothing.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = o.workers > 0 ? o.workers : cores;
  std::vector<MonthProcess> running;
  std::size_t next = 0;
  while (next < to_make.size() || !running.empty()) {
    while (running.size() < workers && next < to_make.size()) {
      const std::size_t i = to_make[next];
      MonthProcess process;
      if (start_apart(jobs[i], months[i], base, i, process)) {
        running.push_back(std::move(process));
      } else {
        // When no process could be started, the month is made on the spot. The loop waits for it,
        // and running children are read again afterwards.
        make(jobs[i], months[i], base);
        finish(months[i]);
      }
      ++next;
    }
    if (running.empty()) continue;
    std::vector<pollfd> waiting;
    for (const MonthProcess& p : running) waiting.push_back({p.channel, POLLIN, 0});
    // After an interrupted poll every revents is still 0, so the pass below does nothing and the
    // loop polls again.
    if (::poll(waiting.data(), waiting.size(), -1) < 0 && errno != EINTR) break;
    // Goes from the back because erasing an entry shifts those behind it: with three running,
    // removing number 1 moves number 2, already handled, while waiting[0] still matches
    // running[0].
    for (std::size_t k = running.size(); k-- > 0;) {
      // Any event counts, not just POLLIN: a child that ends without sending anything shows up as
      // a hang-up, and it too must be read to its end and collected.
      if (waiting[k].revents == 0) continue;
      Month& m = months[running[k].month];
      if (!read_apart(running[k], m)) continue;
      finish(m);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  progress.end();

  out += "vxtab: " + vx::archive::summary_text(months, "made", "tabulated") + "\n";
  // A failed month turns the status into an error; otherwise the status from choosing the jobs
  // stands.
  if (vx::archive::any_failed(months)) status = vx::ExitStatus::error;
  return status;
}

}  // namespace vxtab
