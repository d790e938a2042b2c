// Where a program finds the files that are installed with it (varnox.hlp).
//
// The current directory comes first, as it always has: an operator's own copy
// wins. Then the data directory beside the program (bin/../share/varnox), so a
// tree moved or unpacked elsewhere (dpkg --instdir, a copied prefix) finds its
// own files, and last the data directory the build was configured to install to.
#pragma once

#include <string>
#include <vector>

namespace vx {

// The places looked at for `name`, in order.
std::vector<std::string> data_file_candidates(const std::string& name);

// The first candidate that can be read, or `name` itself when none can (so that
// opening it fails as it would have).
std::string find_data_file(const std::string& name);

}  // namespace vx
