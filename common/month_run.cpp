/*
 * Carries each month job from its verdict to its place in the summary, with the Month object as
 * the state handed from step to step. judge_month comes first: it loads the earlier manifest into
 * the month and either finishes the month or leaves it pending. For a pending month the caller
 * writes the outputs, and record_month then compares them with that earlier manifest before
 * writing the new one. RunProgress refers to the same vector of months and prints their reports in
 * vector order, so a report has to be complete before its month is marked finished.
 */
#include "month_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "file.h"
#include "filenames.h"
#include "names.h"
#include "os.h"

namespace vx::archive {

namespace {

constexpr const char* kResultsTable = "VARNOX.DAT";

// The sizes are compared first because std::equal takes its length from `a` alone and would read
// past a shorter `b`. The casts keep tolower defined for characters with a negative value.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool is_plain_file(const std::string& path) {
  struct stat st {};
  return os::ops().stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// `files` is cleared only once the listing has succeeded, so on failure the caller's vector is as
// it was. The sort is by byte value and not by time: FEB93.01 comes ahead of JAN93.01.
std::optional<FileError> plain_files(const std::string& folder, std::vector<std::string>& files) {
  std::vector<std::string> names;
  if (os::ops().list_directory(folder.c_str(), names) != 0)
    return FileError{FileAction::open, folder, errno};
  std::sort(names.begin(), names.end());
  files.clear();
  for (const std::string& n : names)
    if (is_plain_file(folder + "/" + n)) files.push_back(n);
  return std::nullopt;
}

std::string month_job_refusal(const std::string& asked) {
  return "--month: not a month job: " + asked +
         " (a folder under the archive and a month, e.g. 1993/JUN93)";
}

std::string job_number_refusal(long number, std::size_t jobs) {
  return "--job " + std::to_string(number) + ": the archive has " + std::to_string(jobs) +
         (jobs == 1 ? " job" : " jobs");
}

// The year is compared before the month: DEC93 becomes (1993, 12) and JAN94 (1994, 1), so DEC93 is
// earlier. A name with no known month has month 0 and sorts ahead of January of its year.
bool earlier_month(std::string_view a, std::string_view b) {
  const MonthYear x = getmonth(a), y = getmonth(b);
  return std::pair(x.year, x.month) < std::pair(y.year, y.month);
}

std::optional<std::string> results_table_in(const std::string& folder,
                                            const std::vector<std::string>& names) {
  if (std::none_of(names.begin(), names.end(),
                   [](const std::string& n) { return same_ignoring_case(n, kResultsTable); }))
    return std::nullopt;
  // As the operators type it: the exact name first, else the same name in
  // another letter case.
  const std::string found = resolve_name(folder + "/" + kResultsTable);
  if (!is_plain_file(found)) return std::nullopt;
  return found;
}

std::string output_path(const Month& m, const std::string& name) {
  return m.output_folder.empty() ? name : m.output_folder + "/" + name;
}

void judge_month(Month& m, const std::string& root, const std::vector<std::string>& products,
                 const std::string& manifest_name, bool force) {
  if (!root.empty())
    if (std::optional<std::string> why = output_refusal(root, m.output_folder)) {
      m.report.push_back("cannot write into " + m.output_folder + ": " + *why);
      m.result = MonthResult::failed;
      m.finished = true;
      return;
    }
  std::vector<std::string> names;
  // A folder that cannot be listed, such as one not made yet, is passed over without a line. A
  // leftover that cannot be removed adds a line but does not fail the month.
  if (os::ops().list_directory(m.output_folder.c_str(), names) == 0)
    for (const FileError& e : remove_leftovers(m.output_folder, names, products))
      m.report.push_back("cannot remove " + e.name +
                         ", left by a run that was stopped: " + e.reason());
  // Read even under `force`, since record_month needs the earlier list of outputs to find the ones
  // to remove.
  m.recorded = read_manifest(output_path(m, manifest_name));
  if (!force &&
      month_verdict(m.recorded, m.wanted, output_path(m, "")) == MonthVerdict::up_to_date) {
    m.result = MonthResult::skipped;
    m.finished = true;
  }
}

// The manifest is written last, so a failure at an earlier step returns before any new manifest
// claims the outputs. `finished` is not set here; RunProgress::finish sets it.
void record_month(Month& m, const std::vector<std::string>& outputs,
                  const std::vector<std::string>& products, const std::string& manifest_name) {
  auto fail = [&m](const std::string& line) {
    m.report.push_back(line);
    m.result = MonthResult::failed;
  };
  // Outputs of the run before that this one does not make (a day no longer
  // there, products no longer asked for) go, so that the folder holds what
  // the manifest says; only names the program makes for the month are taken.
  if (m.recorded)
    for (const FileState& old : m.recorded->outputs) {
      if (std::find(outputs.begin(), outputs.end(), old.name) != outputs.end()) continue;
      if (std::find(products.begin(), products.end(), old.name) == products.end()) continue;
      const std::string path = output_path(m, old.name);
      // ENOENT counts as success, as the file is already gone.
      if (os::ops().unlink(path.c_str()) != 0 && errno != ENOENT)
        return fail("cannot remove " + path + ", made by an earlier run: " +
                    FileError{FileAction::write, path, errno}.reason());
    }
  // (A month with nothing to write still has its manifest.)
  if (const int why = make_directories(m.output_folder); why != 0)
    return fail(FileError{FileAction::create, m.output_folder, why}.message());
  MonthManifest manifest = m.wanted;
  for (const std::string& name : outputs) {
    std::optional<FileState> state = file_state(output_path(m, name), name);
    if (!state) return fail(FileError{FileAction::open, output_path(m, name), errno}.message());
    manifest.outputs.push_back(std::move(*state));
  }
  if (std::optional<FileError> e = write_manifest(output_path(m, manifest_name), manifest))
    return fail(e->message());
  m.result = MonthResult::made;
}

RunProgress::RunProgress(std::vector<Month>& months, std::string program)
    : months_(months), line_(stderr, ::isatty(2) == 1, std::move(program)) {}

// Months finished beforehand add to the count but not to the bytes: with months of 100, 200 and
// 300 bytes and the second skipped, done_ is 1 and bytes_to_make_ 400. The sums are not reset, so
// this is to be called once.
void RunProgress::start() {
  for (const Month& m : months_) {
    if (m.finished)
      ++done_;
    else
      bytes_to_make_ += m.bytes;
  }
  start_ = std::chrono::steady_clock::now();
  say_finished();
  show(true);
}

void RunProgress::add(std::int64_t ionograms, std::int64_t bytes) {
  ionograms_ += ionograms;
  bytes_done_ += bytes;
}

// `m` has to be an element of months_, because say_finished reads the flags there and would not
// see a copy's.
void RunProgress::finish(Month& m) {
  m.finished = true;
  ++done_;
  say_finished();
}

void RunProgress::show(bool now) {
  line_.show(count(), now);
}

void RunProgress::end() {
  say_finished();
  line_.clear();
}

// said_ is the index of the first month not said yet and moves only over finished ones. If the
// third of three months finishes first, nothing is printed; the first then prints its own lines,
// and the second prints its own and the third's.
void RunProgress::say_finished() {
  while (said_ < months_.size() && months_[said_].finished) {
    for (const std::string& line : months_[said_].report) line_.say(line);
    months_[said_].report.clear();
    ++said_;
  }
}

ProgressCount RunProgress::count() const {
  ProgressCount c;
  c.done = done_;
  c.total = months_.size();
  c.items = ionograms_;
  c.work_done = bytes_done_;
  c.work_total = bytes_to_make_;
  c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return c;
}

// A month still pending counts in the total but under none of the three results, so these need not
// add up to it.
std::string summary_text(const std::vector<Month>& months, std::string_view made,
                         std::string_view taken) {
  std::size_t made_count = 0, skipped = 0, failed = 0;
  std::int64_t ionograms = 0;
  for (const Month& m : months) {
    made_count += m.result == MonthResult::made ? 1 : 0;
    skipped += m.result == MonthResult::skipped ? 1 : 0;
    failed += m.result == MonthResult::failed ? 1 : 0;
    ionograms += m.ionograms;
  }
  return std::to_string(months.size()) + (months.size() == 1 ? " month: " : " months: ") +
         std::to_string(made_count) + " " + std::string(made) + ", " + std::to_string(skipped) +
         " skipped as up to date, " + std::to_string(failed) + " failed; " + count_text(ionograms) +
         (ionograms == 1 ? " ionogram " : " ionograms ") + std::string(taken);
}

bool any_failed(const std::vector<Month>& months) {
  return std::any_of(months.begin(), months.end(),
                     [](const Month& m) { return m.result == MonthResult::failed; });
}

}  // namespace vx::archive
