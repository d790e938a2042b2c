// vxauto: where the CSV may go. It replaces its target whole, so the target
// must be nothing vxauto reads and nothing else the station keeps: a day file
// given as --csv, or a results table, would be lost without a trace.
#include <sys/stat.h>

#include "autoscale_csv.h"
#include "file.h"
#include "filenames.h"
#include "os.h"
#include "vxauto.h"

namespace vxauto {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why the existing file `name` (which stat found as `st`) may not be replaced.
std::optional<std::string> refusal_of(const std::string& name, const struct stat& st,
                                      const std::vector<std::string>& day_files) {
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  for (const std::string& day : day_files) {
    struct stat ds {};
    if (vx::os::ops().stat(vx::resolve_name(day).c_str(), &ds) == 0 && same_file(st, ds))
      return "it is the day file " + day + ", which vxauto reads";
  }
  if (!S_ISREG(st.st_mode)) return "it is not a plain file";
  vx::File f = vx::File::open_read(name);
  if (!f.is_open())
    return std::string("it cannot be read to see whether vxauto wrote it: ") +
           vx::FileError{vx::FileAction::open, name, f.error()}.reason();
  const std::string header = vx::autoscale_csv_header_line();
  std::string first(header.size(), '\0');
  first.resize(f.read(first.data(), first.size()));
  if (f.error() != 0)
    return std::string("it cannot be read to see whether vxauto wrote it: ") +
           vx::FileError{vx::FileAction::read, name, f.error()}.reason();
  if (first != header)
    return "it is not a CSV that vxauto wrote (its first line is not " +
           std::string(vx::kAutoscaleCsvHeader) + ")";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> target_refusal(const std::string& target,
                                          const std::vector<std::string>& day_files) {
  // The name as given, and the file the day-file lookup finds under it.
  std::vector<std::string> names = {target};
  const std::string found = vx::resolve_name(target);
  if (found != target) names.push_back(found);
  for (const std::string& name : names) {
    struct stat st {};
    if (name.empty() || vx::os::ops().stat(name.c_str(), &st) != 0) continue;
    if (std::optional<std::string> why = refusal_of(name, st, day_files)) return why;
  }
  return std::nullopt;
}

}  // namespace vxauto
