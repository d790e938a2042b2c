/*
 * Counts matches by searching again one character past the start of each match found.
 */
#include "support/text_search.h"

namespace vxtest {

int occurrences(std::string_view text, std::string_view piece) {
  if (piece.empty()) return 0;
  int count = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + 1))
    ++count;
  return count;
}

}  // namespace vxtest
