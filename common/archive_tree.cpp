/*
 * Lists the folders and plain files of an archive, converts between job names and their folder and
 * month, and guards the places where outputs are written. Folders are compared by device and inode
 * rather than by path, both in the walk, where a shared set of identities stops loops, and in
 * output_refusal, which climbs from the output folder towards the top looking for the root.
 * remove_leftovers relies on the temporary names and the process check of atomic_file.h.
 */
#include "archive_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "atomic_file.h"
#include "names.h"
#include "os.h"

namespace vx::archive {
namespace {

using Identity = std::pair<dev_t, ino_t>;

// The deepest a walk goes, and the most folders a path climbs to find the
// root above it: far beyond any archive, a bound against a tree without end.
constexpr int kDeepestFolder = 64;
constexpr int kHighestClimb = 4096;

// The caller must already have put this folder's identity into seen. A folder at depth 64 still
// has its files listed, but the folders in it are not entered.
void walk_folder(const std::string& root, const std::string& relative, int depth,
                 std::set<Identity>& seen, Walk& out) {
  const std::string path = join(root, relative);
  std::vector<std::string> names;
  if (os::ops().list_directory(path.c_str(), names) != 0) {
    out.unreadable.push_back(FileError{FileAction::open, path, errno});
    return;
  }
  std::sort(names.begin(), names.end());
  const std::size_t index = out.folders.size();
  out.folders.push_back(Folder{relative, {}});
  // Identities are held here and go into seen only when the loop below reaches them. If a/x is a
  // link to b, the walk enters a first, takes the folder as a/x and then skips b.
  std::vector<std::pair<std::string, Identity>> below;
  for (const std::string& name : names) {
    struct stat st {};
    const std::string entry = path + "/" + name;
    if (os::ops().stat(entry.c_str(), &st) != 0) continue;  // a link to nothing
    if (S_ISREG(st.st_mode))
      out.folders[index].files.push_back(name);
    else if (S_ISDIR(st.st_mode) && depth < kDeepestFolder)
      below.push_back({name, {st.st_dev, st.st_ino}});
  }
  // Depth first: a folder is taken where the sorted walk first comes to it.
  for (const auto& [name, id] : below)
    if (seen.insert(id).second)
      walk_folder(root, relative.empty() ? name : relative + "/" + name, depth + 1, seen, out);
}

// Follows links, and is false for a plain file as well as for a missing path; id is then left
// unchanged.
bool identity_of(const std::string& path, Identity& id) {
  struct stat st {};
  if (os::ops().stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

// The path without its last part ("a/b" gives "a", "a" gives ".").
std::string lexical_parent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Walk walk(const std::string& root) {
  Walk out;
  std::set<Identity> seen;
  Identity id{};
  // With the root in the set from the start, a link back to it is not walked as a second folder.
  if (identity_of(root, id)) seen.insert(id);
  walk_folder(root, "", 0, seen, out);
  return out;
}

std::string join(const std::string& root, std::string_view relative) {
  if (relative.empty()) return root;
  // Without this case an empty root would turn 1993 into the absolute path /1993.
  if (root.empty()) return std::string(relative);
  return root + (root.back() == '/' ? "" : "/") + std::string(relative);
}

std::string job_name(std::string_view relative_folder, std::string_view month) {
  if (relative_folder.empty()) return std::string(month);
  return std::string(relative_folder) + "/" + std::string(month);
}

std::optional<JobName> parse_job_name(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::string_view month = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash);
  std::optional<std::string> capitals = month_name(month);
  // The month must already be spelled as month_name returns it, so a job has one spelling of its
  // month.
  if (!capitals || *capitals != month) return std::nullopt;
  if (!folder.empty() && folder.front() == '/') return std::nullopt;
  JobName job;
  job.month = std::move(*capitals);
  // The folder's parts, without empty ones and ".", none of them "..".
  std::size_t at = 0;
  // Rebuilds the folder part by part: ./1993//06 becomes 1993/06. An empty folder makes one pass
  // with an empty part and stays empty.
  while (at <= folder.size()) {
    std::size_t end = folder.find('/', at);
    if (end == std::string_view::npos) end = folder.size();
    const std::string_view part = folder.substr(at, end - at);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!job.folder.empty()) job.folder += '/';
      job.folder += part;
    }
    at = end + 1;
  }
  return job;
}

std::optional<std::string> output_refusal(const std::string& root, const std::string& out) {
  Identity root_id{};
  if (!identity_of(root, root_id)) return std::nullopt;  // the walk tells what is wrong with it
  std::string at = out.empty() ? "." : out;
  Identity id{};
  bool made_later = false;  // `out` is not there yet: it would lie below `at`
  // Drops parts until a folder that exists is found: for x/y/z with only x there, at ends as x and
  // made_later is true.
  for (int i = 0; !identity_of(at, id); ++i) {
    if (i > kHighestClimb || at == "/" || at == ".") return std::nullopt;
    at = lexical_parent(at);
    made_later = true;
  }
  for (int i = 0; i < kHighestClimb; ++i) {
    // A match on the first step means the root itself only if out already exists; a new folder
    // directly under the root also matches at once, but lies inside.
    if (id == root_id)
      return i == 0 && !made_later ? "it is the archive " + root + " itself"
                                   : "it lies inside the archive " + root + ", which is only read";
    Identity above{};
    // The file system resolves the "..", so the climb follows the real parents even where the path
    // went through a link.
    at += "/..";
    if (!identity_of(at, above) || above == id) return std::nullopt;  // the top
    id = above;
  }
  return std::nullopt;
}

std::vector<FileError> remove_leftovers(const std::string& folder,
                                        const std::vector<std::string>& names,
                                        const std::vector<std::string>& products) {
  std::vector<FileError> failures;
  for (const std::string& name : names) {
    const std::optional<TemporaryName> t = temporary_name_of(name);
    if (!t || std::find(products.begin(), products.end(), t->product) == products.end()) continue;
    // This process does not count as gone, so temporary files the current run is still writing
    // stay.
    if (!process_is_gone(t->process)) continue;
    const std::string path = join(folder, name);
    // ENOENT is no failure: the file is already gone, which is the result wanted.
    if (os::ops().unlink(path.c_str()) != 0 && errno != ENOENT)
      failures.push_back(FileError{FileAction::write, path, errno});
  }
  return failures;
}

}  // namespace vx::archive
