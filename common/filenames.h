// Finding a day file by the name an operator types.
//
// The old file system ignored the case of letters, and operators type jun93.05
// for JUN93.05, or a DOS path with backslashes. When the exact name does not
// exist, the name is looked up again with backslashes read as directory
// separators, and then each part of the path is matched, in its directory,
// against an entry that differs only in the case of its letters.
#pragma once

#include <string>

namespace vx {

// The name under which the file can be found, or `typed` unchanged when none is.
std::string resolve_name(const std::string& typed);

// DOS-style access test after that lookup: mode 0 asks whether the file exists,
// 4 whether it may be read (2 written). 0 when it does, -1 otherwise.
int access(const std::string& path, int mode);

}  // namespace vx
