/*
 * Finds the file an operator means in three steps: the name as typed, the name with backslashes
 * turned into slashes, then a walk that matches each part of the path without regard to letter
 * case. A name that matches nothing comes back as typed, so the system call made with it reports
 * the failure.
 */
#include "filenames.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "os.h"

namespace vx {
namespace {

bool exists(const std::string& p) {
  return !p.empty() && os::ops().access(p.c_str(), F_OK) == 0;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The entry of `dir` whose name equals `want` but for letter case; the first in
// sorted order when there are several, so the choice does not depend on the
// order the directory lists them in.
std::string find_ignoring_case(const std::string& dir, const std::string& want) {
  std::vector<std::string> names;
  if (os::ops().list_directory(dir.empty() ? "." : dir.c_str(), names) != 0) return {};
  std::vector<std::string> hits;
  for (const std::string& name : names) {
    if (same_ignoring_case(name, want)) hits.push_back(name);
  }
  if (hits.empty()) return {};
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

// Walks the path part by part; out holds the prefix already found. For "data/jun93.05" with
// JUN93.05 on disk it grows from "data/" to "data/JUN93.05". An exact match wins over one in other
// letter case, and an empty result means that some part matched nothing.
std::string resolve_case(const std::string& path) {
  std::string out;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out = "/";
    i = 1;
  }
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string part = path.substr(i, j - i);
    // Empty parts come from doubled or trailing slashes and are skipped, so "a//b" is looked up as
    // "a/b".
    if (!part.empty()) {
      std::string next = out + part;
      if (!exists(next)) {
        const std::string found = find_ignoring_case(out, part);
        if (found.empty()) return {};
        next = out + found;
      }
      out = next;
      if (j < path.size()) out += '/';
    }
    i = j + 1;
  }
  return out;
}

}  // namespace

std::string resolve_name(const std::string& typed) {
  if (typed.empty() || exists(typed)) return typed;
  std::string posix = typed;
  std::replace(posix.begin(), posix.end(), '\\', '/');
  if (posix != typed && exists(posix)) return posix;
  const std::string found = resolve_case(posix);
  return found.empty() ? typed : found;
}

int access(const std::string& path, int mode) {
  if (path.empty()) return -1;
  const std::string real = resolve_name(path);
  return os::ops().access(real.c_str(), mode) == 0 ? 0 : -1;
}

}  // namespace vx
