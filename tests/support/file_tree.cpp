/*
 * Reads a directory tree into a map from relative path to text, with the run-dependent time cut
 * from manifest lines, and compares two such maps. The map is ordered, so names_of lists paths
 * sorted.
 */
#include "file_tree.h"

#include <filesystem>
#include <regex>

#include "tempdir.h"

namespace vxtest {

namespace fs = std::filesystem;

Tree tree_of(const std::string& dir) {
  Tree tree;
  if (!fs::exists(dir)) return tree;
  static const std::regex output_time("^output ([0-9]+) [0-9]+ ", std::regex::multiline);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), dir).string();
    std::string text = read_text(e.path().string());
    // "output 3 815 x" becomes "output 3 x": the first number still counts in a comparison.
    if (rel.ends_with(".manifest")) text = std::regex_replace(text, output_time, "output $1 ");
    tree[rel] = std::move(text);
  }
  return tree;
}

std::vector<std::string> names_of(const Tree& tree) {
  std::vector<std::string> names;
  for (const auto& [name, text] : tree) names.push_back(name);
  return names;
}

// Paths found only in b follow all of a's, so the result as a whole is not sorted.
std::vector<std::string> differences(const Tree& a, const Tree& b) {
  std::vector<std::string> names;
  for (const auto& [name, text] : a)
    if (!b.count(name) || b.at(name) != text) names.push_back(name);
  for (const auto& [name, text] : b)
    if (!a.count(name)) names.push_back(name);
  return names;
}

}  // namespace vxtest
