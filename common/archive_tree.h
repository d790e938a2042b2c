// An archive of a station's records: a tree of folders under one root, the
// day files of any month and year in them. The programs that work through a
// whole archive (vxauto, vxtab) take it month by month: a month job is one
// month of one folder, named by the folder's path under the root and the
// month, "1993/JUN93" ("JUN93" for a month in the root itself). Their outputs
// go into another tree that mirrors the root's folders, never under the root.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"

namespace vx::archive {

// One folder of the tree: its path under the root ("" for the root itself,
// else "1993" or "1993/06", '/' between the parts) and the names of the
// plain files in it (after links), sorted.
struct Folder {
  std::string relative;
  std::vector<std::string> files;
};

struct Walk {
  std::vector<Folder> folders;        // the root first, then each folder before those in it
  std::vector<FileError> unreadable;  // folders that could not be listed
};

// Every folder under `root`, followed through links; a folder reached again
// (by a link back up the tree, or a second link to it) is taken once, where
// it is first met in sorted order. Names are sorted so that the walk, and
// every job list made from it, is the same on every run.
Walk walk(const std::string& root);

// "root/1993" from a root and a relative folder; the root itself for "".
std::string join(const std::string& root, std::string_view relative);

// The job's name: "1993/JUN93", or "JUN93" for the root itself.
std::string job_name(std::string_view relative_folder, std::string_view month);

// A job's name taken apart: its folder under the root and its month in
// capitals. Nothing for a name whose month part is no month name (JUN93),
// or whose folder is absolute or climbs out of the root ("..").
struct JobName {
  std::string folder;
  std::string month;
};
std::optional<JobName> parse_job_name(std::string_view name);

// Why the outputs of an archive run may not go into `out`, or nothing: `out`
// is `root` itself or lies inside it (found by the folders' identities, so
// through links and other spellings too). A folder not made yet is judged
// by the nearest folder above it that is there.
std::optional<std::string> output_refusal(const std::string& root, const std::string& out);

// Removes, from `folder` (whose names are `names`), the temporary files that
// AtomicFile made for one of `products` and that a process now gone left
// behind (a run killed before it could remove them). Temporary files of
// other products, and of processes still running, are left alone. The files
// that could not be removed are returned.
std::vector<FileError> remove_leftovers(const std::string& folder,
                                        const std::vector<std::string>& names,
                                        const std::vector<std::string>& products);

}  // namespace vx::archive
