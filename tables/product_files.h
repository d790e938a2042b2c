// The products of one run of vxtab, written all or nothing.
//
// Each product is written into a temporary file of its own beside its final
// name (vx::AtomicFile) and put on the disk; only when every product of the
// run is whole there are they given their final names, one rename each, all
// at the end. A run that fails on the way (a full disk, a folder it may not
// write) leaves every product as it was before the run, and no temporary file.
// The renames of a run are made while it holds a lock on the output folder, so
// that two runs writing into one folder at once do not mix their renames: the
// products are those of the run that renamed last.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file.h"
#include "exit_status.h"

namespace vxtab {

class ProductFiles {
 public:
  // The products go into `folder` (it must be there).
  explicit ProductFiles(std::string folder);

  // Writes a product's bytes into its temporary file and puts them on the disk;
  // its final name keeps the earlier file until commit(). Nothing on success.
  std::optional<vx::FileError> add(const std::string& path, std::string_view bytes);

  // Gives every product added its final name. Nothing on success.
  std::optional<vx::FileError> commit();

  // The final names, in the order added.
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::string folder_;
  std::vector<std::unique_ptr<vx::AtomicFile>> files_;
  std::vector<std::string> paths_;
};

}  // namespace vxtab
