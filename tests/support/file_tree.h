// Whole trees of files, for tests that compare what two runs wrote (an
// archive run against one never stopped, one worker against many).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vxtest {

// The files of a tree by their paths under it, as text (so that a difference
// prints legibly).
using Tree = std::map<std::string, std::string>;

// Every plain file under `dir`, hidden ones too; none when there is no such
// folder. In a month's manifest the times of the outputs (which differ from
// run to run) are left out; everything else of it must agree.
Tree tree_of(const std::string& dir);

// The paths of a tree, in order.
std::vector<std::string> names_of(const Tree& tree);

// The paths whose files differ between two trees, or are in one alone.
std::vector<std::string> differences(const Tree& a, const Tree& b);

}  // namespace vxtest
