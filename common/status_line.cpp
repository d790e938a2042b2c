/*
 * Joins the filled fields of a StatusLine into the readout and the window title. The readout's
 * parts are first built as separate strings, so that add_part can leave out an empty one together
 * with its separator.
 */
#include "status_line.h"

#include "text.h"

namespace vx {

namespace {

void add_part(std::string& line, const std::string& part) {
  if (part.empty()) return;
  if (!line.empty()) line += " | ";
  line += part;
}

}  // namespace

std::string status_text(const StatusLine& s, int width) {
  // A negative width would turn into a huge size in the resize below.
  if (width <= 0) return {};
  std::string place = s.file;
  if (!s.when.empty()) place += (place.empty() ? "" : " ") + s.when;
  if (s.number > 0) place += (place.empty() ? "" : " ") + format("#%d", s.number);

  std::string cursors;
  for (std::size_t i = 0; i < s.cursors.size(); ++i) {
    const CursorReadout& c = s.cursors[i];
    std::string one = c.letters;
    if (!c.value.empty()) one += " " + c.value;
    // A current of -1 equals no index, so no cursor is marked.
    if (static_cast<int>(i) == s.current) one = ">" + one + "<";
    if (!cursors.empty()) cursors += ' ';
    cursors += one;
  }

  std::string line;
  add_part(line, place);
  add_part(line, cursors);
  add_part(line, s.save ? "save" : "");
  add_part(line, s.event);
  // Cuts or pads at the right end, so in a narrow line the event is lost first.
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}

std::string window_title(const std::string& program, const StatusLine& s) {
  std::string title = program;
  if (!s.file.empty()) title += " - " + s.file;
  if (!s.when.empty()) title += " - " + s.when;
  return title;
}

}  // namespace vx
