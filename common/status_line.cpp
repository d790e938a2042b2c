/*
 * Fits ranked fields into a fixed width by trial. A vector parallel to the field list says how
 * each field is shown; each step shortens some entries, and join rebuilds the whole line so that
 * its length, in bytes, can be measured. The first line that fits ends the search.
 */
#include "status_line.h"

#include <algorithm>
#include <cstddef>

namespace vx {

namespace {

// How each field is shown while the line is fitted.
enum class Shown { full, compact, left_out };

std::string join(const StatusLine& s, const std::vector<Shown>& how, bool narrow_separators) {
  std::string line;
  int last_group = 0;
  bool any = false;
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const StatusField& f = s.fields[i];
    if (how[i] == Shown::left_out) continue;
    const std::string& text = how[i] == Shown::compact && !f.compact.empty() ? f.compact : f.full;
    if (text.empty()) continue;
    // Compares with the last field written, not the last in the list, so a field left out or empty
    // leaves no doubled separator.
    if (any) line += f.group == last_group ? " " : narrow_separators ? "|" : " | ";
    line += text;
    last_group = f.group;
    any = true;
  }
  return line;
}

}  // namespace

std::string status_text(const StatusLine& s, int width) {
  if (width <= 0) return {};
  const auto room = static_cast<std::size_t>(width);
  std::vector<Shown> how(s.fields.size(), Shown::full);
  std::string line = join(s, how, false);
  auto fits = [&](bool narrow) {
    line = join(s, how, narrow);
    return line.size() <= room;
  };

  // The ranks present, least important first.
  std::vector<int> ranks;
  for (const StatusField& f : s.fields) ranks.push_back(f.rank);
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());

  bool done = line.size() <= room || fits(true);
  for (std::size_t r = 0; !done && r < ranks.size(); ++r) {
    for (std::size_t i = 0; i < s.fields.size(); ++i)
      if (s.fields[i].rank == ranks[r]) how[i] = Shown::compact;
    done = fits(true);
  }
  // Ranks ascend, so the loop ends at the first one that must stay. Fields go one at a time with a
  // test after each, so no more are dropped than needed.
  for (std::size_t r = 0; !done && r < ranks.size() && ranks[r] < kAlwaysShown; ++r) {
    for (std::size_t i = s.fields.size(); i-- > 0 && !done;) {
      if (s.fields[i].rank != ranks[r]) continue;
      how[i] = Shown::left_out;
      done = fits(true);
    }
  }
  line.resize(room, ' ');
  return line;
}

std::string window_title(const std::string& program, const StatusLine& s) {
  return s.title.empty() ? program : program + " - " + s.title;
}

}  // namespace vx
