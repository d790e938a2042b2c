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
#include "month_run.h"
#include "names.h"
#include "os.h"

namespace vxauto {

namespace {

std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

std::vector<MonthJob> jobs_of_folder(const ArchiveOptions& o, const std::string& relative,
                                     const std::vector<std::string>& files) {
  // Month -> day -> the names of that day, sorted as the folder's names are.
  std::map<std::string, std::array<std::vector<std::string>, 32>> months;
  for (const std::string& name : files)
    if (std::optional<vx::DayFileName> d = vx::day_file_name(name))
      months[d->month][static_cast<std::size_t>(d->day)].push_back(name);
  std::vector<std::pair<std::string, std::array<std::vector<std::string>, 32>>> ordered(
      months.begin(), months.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return vx::archive::earlier_month(a.first, b.first);
  });

  const std::string input_folder = vx::archive::join(o.root, relative);
  const std::optional<std::string> results = vx::archive::results_table_in(input_folder, files);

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
          std::find(names.begin(), names.end(), vx::base_name(typed)) != names.end()
              ? typed
              : vx::resolve_name(typed);
      const std::string chosen = vx::base_name(found);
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

std::string csv_name(const std::string& month) {
  return month + ".csv";
}

std::string manifest_name(const std::string& month) {
  return month + ".vxauto.manifest";
}

vx::MonthManifest wanted_manifest(const MonthJob& job, const ArchiveOptions& o) {
  vx::MonthManifest m;
  m.program = "vxauto";
  m.version = std::string(vx::suite_version());
  m.options = o.sao ? "--sao --meridian " + std::to_string(o.meridian) : "";
  m.month = job.name;
  auto add = [&m](const std::string& typed) {
    const std::string path = vx::resolve_name(typed);
    const std::string name = vx::base_name(path);
    // A file that cannot be looked at is recorded as of no size and time: the
    // month is then made again on every run until it can be read.
    m.inputs.push_back(vx::file_state(path, name).value_or(vx::FileState{name, -1, -1}));
  };
  for (const std::string& path : job.day_paths) add(path);
  if (o.sao && job.results_table) add(*job.results_table);
  return m;
}

}  // namespace vxauto
