// vxauto --archive: the month jobs of an archive, found from its folders'
// names, and what their manifests record of them.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>

#include "archive.h"
#include "archive_tree.h"
#include "cli.h"
#include "filenames.h"
#include "names.h"
#include "os.h"

namespace vxauto {

namespace {

constexpr const char* kResultsTable = "VARNOX.DAT";

std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The months of one folder, in time order, from the names of its plain files.
std::vector<MonthJob> jobs_of_folder(const ArchiveOptions& o, const std::string& relative,
                                     const std::vector<std::string>& files) {
  // Month -> day -> the names of that day, sorted as the folder's names are.
  std::map<std::string, std::array<std::vector<std::string>, 32>> months;
  bool results_here = false;
  for (const std::string& name : files) {
    if (std::optional<vx::DayFileName> d = vx::day_file_name(name))
      months[d->month][static_cast<std::size_t>(d->day)].push_back(name);
    if (same_ignoring_case(name, kResultsTable)) results_here = true;
  }
  std::vector<std::pair<std::string, std::array<std::vector<std::string>, 32>>> ordered(
      months.begin(), months.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    const vx::MonthYear x = vx::getmonth(a.first), y = vx::getmonth(b.first);
    return std::pair(x.year, x.month) < std::pair(y.year, y.month);
  });

  const std::string input_folder = vx::archive::join(o.root, relative);
  std::optional<std::string> results;
  if (results_here) {
    // As the operators type it: the exact name first, else the same name in
    // another letter case.
    const std::string found = vx::resolve_name(input_folder + "/" + kResultsTable);
    struct stat st {};
    if (vx::os::ops().stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode)) results = found;
  }

  std::vector<MonthJob> jobs;
  for (const auto& [month, days] : ordered) {
    MonthJob job;
    job.month = month;
    job.folder = relative;
    job.name = vx::archive::job_name(relative, month);
    job.input_folder = input_folder;
    job.output_folder = vx::archive::join(o.out, relative);
    job.results_table = results;
    for (int d = 1; d <= 31; ++d) {
      const std::vector<std::string>& names = days[static_cast<std::size_t>(d)];
      if (names.empty()) continue;
      // The day file `vxauto JUN93` opens for day d: JUN93.05 itself, else
      // the one the name lookup finds under that name.
      const std::string typed = input_folder + "/" + month + "." + two_digits(d);
      const std::string found =
          std::find(names.begin(), names.end(), vx::fnsplit(typed).name + vx::fnsplit(typed).ext) !=
                  names.end()
              ? typed
              : vx::resolve_name(typed);
      const vx::PathParts parts = vx::fnsplit(found);
      const std::string chosen = parts.name + parts.ext;
      for (const std::string& name : names)
        if (name != chosen) job.passed_over.push_back(input_folder + "/" + name);
      struct stat st {};
      if (vx::os::ops().stat(found.c_str(), &st) == 0)
        job.bytes += static_cast<std::int64_t>(st.st_size);
      job.day_paths.push_back(typed);
      job.days.push_back(d);
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace

std::string csv_name(const std::string& month) {
  return month + ".csv";
}

std::string manifest_name(const std::string& month) {
  return month + ".vxauto.manifest";
}

std::vector<MonthJob> find_jobs(const ArchiveOptions& o, std::vector<vx::FileError>& unreadable) {
  const vx::archive::Walk walk = vx::archive::walk(o.root);
  unreadable = walk.unreadable;
  std::vector<MonthJob> jobs;
  for (const vx::archive::Folder& folder : walk.folders) {
    std::vector<MonthJob> here = jobs_of_folder(o, folder.relative, folder.files);
    std::move(here.begin(), here.end(), std::back_inserter(jobs));
  }
  return jobs;
}

std::optional<MonthJob> find_job(const ArchiveOptions& o, const std::string& name,
                                 std::optional<vx::FileError>& unreadable) {
  const std::optional<vx::archive::JobName> job = vx::archive::parse_job_name(name);
  if (!job) return std::nullopt;
  const std::string folder = vx::archive::join(o.root, job->folder);
  std::vector<std::string> names;
  if (vx::os::ops().list_directory(folder.c_str(), names) != 0) {
    unreadable = vx::FileError{vx::FileAction::open, folder, errno};
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> files;
  for (const std::string& n : names) {
    struct stat st {};
    const std::string path = folder + "/" + n;
    if (vx::os::ops().stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(n);
  }
  for (MonthJob& j : jobs_of_folder(o, job->folder, files))
    if (j.month == job->month) return std::move(j);
  return std::nullopt;
}

vx::MonthManifest wanted_manifest(const MonthJob& job, const ArchiveOptions& o) {
  vx::MonthManifest m;
  m.program = "vxauto";
  m.version = std::string(vx::suite_version());
  m.options = o.sao ? "--sao --meridian " + std::to_string(o.meridian) : "";
  m.month = job.name;
  auto add = [&m](const std::string& typed) {
    const std::string path = vx::resolve_name(typed);
    const vx::PathParts parts = vx::fnsplit(path);
    // A file that cannot be looked at is recorded as of no size and time: the
    // month is then made again on every run until it can be read.
    m.inputs.push_back(vx::file_state(path, parts.name + parts.ext)
                           .value_or(vx::FileState{parts.name + parts.ext, -1, -1}));
  };
  for (const std::string& path : job.day_paths) add(path);
  if (o.sao && job.results_table) add(*job.results_table);
  return m;
}

}  // namespace vxauto
