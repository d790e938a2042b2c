#include "status.h"

#include <string>
#include <utility>

#include "platform/console.h"
#include "proposals.h"
#include "scaling.h"
#include "text.h"
#include "varnox.h"

namespace varnox {
namespace {

// A layer's name as the results table heads its column, without the blanks
// that line the column up.
std::string layer_name(int l) {
  std::string name = kLayerHeadings[static_cast<std::size_t>(l)];
  const auto first = name.find_first_not_of(' ');
  const auto last = name.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

// A layer's qualifying and descriptive letters, blanks left out.
std::string letters_of(const Scaling& s, int l) {
  std::string letters;
  for (const char c : s.qualifiers[static_cast<std::size_t>(l)])
    if (c != ' ') letters += c;
  return letters;
}

// The value as the row would hold it, with its qualifying letters.
std::string value_text(const Scaling& s, int l) {
  double value = s.value[static_cast<std::size_t>(l)];
  if (l == layer::M3000) value = m3000_of(s);
  const std::string text = (l == layer::h1 || l == layer::H2) ? vx::format("%.1f", value)  // km
                                                              : vx::format("%.2f", value);
  return text + letters_of(s, l);
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The groups of the readout, parted by " | ": where, the cursors, the save
// flag, what just happened.
enum Group : int { where = 0, cursors, save, event };

// Where the line is too short for all, fields are shortened, then left out,
// lowest rank first: the date first (the file's name holds the day), then the
// file's name, the layers that are off and hold letters only, the ionogram's
// number, the other cursors, and the time last. The current cursor, the save
// flag and what just happened are always shown.
enum Rank : int {
  date_rank = 10,
  file_rank = 20,
  letters_only_rank = 30,
  number_rank = 40,
  cursor_rank = 50,
  time_rank = 60,
};

// A layer's field: its name and value in full; the letter the picture labels
// its cursor with, and the value, when short.
vx::StatusField layer_field(int l, const std::string& value, int rank, bool current) {
  std::string full = layer_name(l), compact = kLayerLabels[static_cast<std::size_t>(l)];
  if (!value.empty()) {
    full += " " + value;
    compact += " " + value;
  }
  if (current) {
    full = ">" + full + "<";
    compact = ">" + compact + "<";
  }
  return {full, compact, current ? vx::kAlwaysShown : rank, Group::cursors};
}

}  // namespace

vx::StatusLine readout_of(const Varnox& v) {
  const Scaling& s = v.scaling;
  vx::StatusLine line;
  const std::string file = base_name(v.day_file);
  line.fields.push_back({file, "", file_rank, Group::where});
  line.title = file;
  if (v.located.number > 0) {
    const std::string date =
        vx::format("%02d/%02d/%02d", v.loaded_day, v.loaded_month, v.year % 100);
    const std::string time = vx::format("%02d:%02d", v.loaded_hour, v.loaded_minute);
    line.fields.push_back({date, "", date_rank, Group::where});
    line.fields.push_back({time, "", time_rank, Group::where});
    line.fields.push_back({vx::format("#%d", v.located.number), "", number_rank, Group::where});
    line.title += " - " + date + " " + time;
  }
  for (int l = 1; l <= kLayers; ++l) {
    const auto at = static_cast<std::size_t>(l);
    if (!s.active[at]) {
      // A layer that is off but holds letters (a parameter the autoscaler
      // could not scale, with the letter that says why): the letters alone.
      if (s.qualifiers[at] != "  ")
        line.fields.push_back(layer_field(l, letters_of(s, l), letters_only_rank, false));
      continue;
    }
    line.fields.push_back(layer_field(l, value_text(s, l), cursor_rank, l == s.layer));
  }
  // The autoscaler's h'Es, which no cursor takes, while its proposal is on
  // show.
  if (v.proposed_hEs && proposal_on_show(v)) {
    const std::string value = vx::format("%.1f", *v.proposed_hEs);
    line.fields.push_back({"h'Es " + value, "Es " + value, letters_only_rank, Group::cursors});
  }
  if (s.save_flag) line.fields.push_back({"save", "", vx::kAlwaysShown, Group::save});
  if (!v.scaling.not_saved.empty()) {
    // Short of room, the reason stays and the file's name goes.
    const std::string& full = v.scaling.not_saved;
    const std::string compact = "NOT SAVED: " + full.substr(full.rfind(": ") + 2);
    line.fields.push_back({full, compact, vx::kAlwaysShown, Group::event});
  }
  if (!v.event.empty()) line.fields.push_back({v.event, "", vx::kAlwaysShown, Group::event});
  return line;
}

void show_readout(Varnox& v) {
  const vx::StatusLine line = readout_of(v);
  vx::set_status(line);
  std::string title = vx::window_title("varnox", line);
  if (title == v.title) return;
  v.title = std::move(title);
  vx::set_title(v.title);
}

bool note_step_nowhere(Varnox& v) {
  const bool picture_kept = !v.drawn && v.scaling.active_count >= 0;
  if (!picture_kept) return false;
  const char* nowhere = v.located.number == 1 && v.count_at_restart > 1
                            ? "first ionogram of the day"
                            : "last ionogram of the day";
  v.event = v.event.empty() ? nowhere : v.event + ", " + nowhere;
  return true;
}

}  // namespace varnox
