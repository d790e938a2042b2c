// Looking for pieces of a program's output.
#pragma once

#include <string_view>

namespace vxtest {

// How many times `piece` occurs in `text`, overlapping occurrences included
// ("aa" occurs twice in "aaa"). An empty piece occurs nowhere.
int occurrences(std::string_view text, std::string_view piece);

}  // namespace vxtest
