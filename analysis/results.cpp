// The results table VARNOX.DAT and the scaling's small dialogues.
//
// VARNOX.DAT is a DOS text table that grows across runs and day files (its
// layout is common/results_table.h's): a header block (station, date of
// scaling, data month, gyrofrequency, column headings) before a row whenever
// what the last block of this run describes no longer holds for it (another
// station's or month's day file, or other active cursors), then one row per
// saved ionogram with its day, time and the value and qualifying letters of
// each active cursor. Every line begins with its break (CR LF) and every piece
// reaches the disk as it is written.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "names.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "results_table.h"
#include "scaling.h"
#include "text.h"
#include "varnox.h"

namespace varnox {
namespace {

// What a write to the table carries: a result row (with its header block
// when one is due) or an FH(120km) note.
enum class Piece { row, note };

// Tells the operator the table could not be written, keeps it in view on the
// status line and counts it for the end of the run, and forgets the stream:
// the next save opens the file afresh and begins with a header block, so that
// no row lands in the table without the headings it belongs under.
void results_failed(Scaling& s, vx::FileAction action, int error, Piece piece) {
  vx::print("\nCan't %s results file %s (%s)", vx::action_name(action), kResultsFile,
            std::strerror(error));
  s.not_saved = vx::format("NOT SAVED: %s: %s", kResultsFile, std::strerror(error));
  auto kind = std::find_if(
      s.results_failures.begin(), s.results_failures.end(),
      [&](const ResultsFailure& f) { return f.action == action && f.system_error == error; });
  if (kind == s.results_failures.end())
    kind = s.results_failures.insert(s.results_failures.end(), ResultsFailure{action, error});
  ++(piece == Piece::row ? kind->rows : kind->notes);
  if (s.results.cut_short()) {
    // The next save begins on a line of its own, under a header block, but
    // the part left stays a broken line in the table: the operator must know.
    vx::print("\nResults file %s ends in part of a line that could not be taken back",
              kResultsFile);
    kind->left_part = true;
  }
  s.results = vx::DosText{};
  s.block_written.reset();
  s.header_owed = true;
}

// The table open for appending; false, and the operator told, when it cannot be.
bool open_results(Scaling& s, Piece piece) {
  if (s.results.is_open()) return true;
  s.results = vx::DosText::append(kResultsFile);
  if (s.results.is_open()) return true;
  results_failed(s, vx::FileAction::open, s.results.error(), piece);
  return false;
}

// One write: all of the text is in the table, or none of it (DosText takes
// back what went in of a text that did not fit).
bool write_results(Scaling& s, const std::string& text, Piece piece) {
  if (!open_results(s, piece)) return false;
  if (!s.results.write(text)) {
    results_failed(s, vx::FileAction::write, s.results.error(), piece);
    return false;
  }
  s.not_saved.clear();
  return true;
}

namespace table = vx::results_table;

// The station of the ionogram on show: that of the day file it was loaded
// from, or the surveyed one before any load.
vx::Site station_of_row(const Varnox& v) {
  if (v.loaded_station) return *v.loaded_station;
  vx::Site surveyed;
  surveyed.row = v.station_row;
  surveyed.site_number = v.site_number;
  surveyed.name = v.station_name.c_str();
  return surveyed;
}

// What the header block above the row of the ionogram on show must describe.
HeaderBlockKey block_key(const Varnox& v) {
  const vx::Site station = station_of_row(v);
  HeaderBlockKey key;
  key.site_number = station.site_number;
  key.station_name = station.name;
  key.month = v.loaded_month;
  key.year = v.year;
  key.active = v.scaling.active;
  return key;
}

// A header block is due when the last one written in this run describes
// another station, month or set of columns. Before the first, a row with no
// column has no headings to go under and is written alone; after a failed
// write a block is due whatever the row holds.
bool header_block_due(const Scaling& s, const HeaderBlockKey& key) {
  if (s.block_written) return *s.block_written != key;
  if (s.header_owed) return true;
  for (int l = 1; l <= kLayers; ++l)
    if (key.active[static_cast<std::size_t>(l)]) return true;
  return false;
}

table::Column column_of(int l) {
  return static_cast<table::Column>(l - 1);
}

std::string header_block(Varnox& v) {
  const Scaling& s = v.scaling;
  const vx::Site station = station_of_row(v);
  vx::date today{};
  vx::getdate(&today);
  table::HeaderBlock block;
  block.station_number = station.site_number;
  block.station_name = station.name;
  block.scaled_day = today.da_day;
  block.scaled_month = today.da_mon;
  block.scaled_year = today.da_year;
  block.data_month = v.loaded_month;
  block.data_year = v.year;
  // The entry of the day file's station: its gyrofrequency as the operator
  // may have changed it in this run.
  const auto& gyrofrequencies = s.gyrofrequency_120km;
  const std::size_t row =
      station.row >= 0 && static_cast<std::size_t>(station.row) < gyrofrequencies.size()
          ? static_cast<std::size_t>(station.row)
          : 0;
  block.gyrofrequency = static_cast<double>(gyrofrequencies[row]);
  for (int l = 1; l <= kLayers; ++l)
    if (s.active[l]) block.columns.push_back(column_of(l));
  return table::header_block_text(block);
}

std::string result_row(const Varnox& v) {
  const Scaling& s = v.scaling;
  std::vector<table::RowValue> values;
  for (int l = 1; l <= kLayers; ++l)
    if (s.active[l]) values.push_back({column_of(l), s.value[l], s.qualifiers[l]});
  return table::row_text(v.loaded_day, v.loaded_hour, v.loaded_minute, values);
}

// A typed reply read as "%f" reads it: leading blanks, then a number. Only a
// finite number above zero is a gyrofrequency; anything else counts as no
// number at all.
bool gyrofrequency_of(const std::string& reply, float& out) {
  const char* start = reply.c_str();
  char* end = nullptr;
  const double d = std::strtod(start, &end);
  if (end == start) return false;
  const float f = to_value(d);
  if (!std::isfinite(f) || !(f > 0.0f)) return false;
  out = f;
  return true;
}

// The row's day and time, as the status line tells of the row just written.
std::string saved_event(const Varnox& v) {
  return vx::format("saved %d %02d:%02d", v.loaded_day, v.loaded_hour, v.loaded_minute);
}

// The row of the ionogram on show, with M(3000) read off afresh; false when
// the table could not be written.
bool write_row(Varnox& v) {
  Scaling& s = v.scaling;
  if (s.active[layer::M3000]) s.value[layer::M3000] = m3000_of(s);
  HeaderBlockKey key = block_key(v);
  // The header block goes with its row in one write, so that a row the disk
  // refuses takes its block with it.
  const bool new_block = header_block_due(s, key);
  const std::string text = (new_block ? header_block(v) : std::string{}) + result_row(v);
  if (!write_results(s, text, Piece::row)) return false;
  if (new_block) {
    s.block_written = std::move(key);
    s.header_owed = false;
  }
  v.event = saved_event(v);
  return true;
}

}  // namespace

// The ratio of the frequency at the transmission curve's oblique-frequency
// point to foF, read from their columns.
float m3000_of(const Scaling& s) {
  const int columns = s.line[layer::M3000] + kCurveRight[0] - s.line[layer::foF];
  return to_value(std::exp(columns / static_cast<double>(kColumnsPerLogMHz)));
}

bool is_qualifying_letter(int c) {
  return c >= 'A' && c <= 'Z';
}

int to_upper_letter(int c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

void save_row(Varnox& v) {
  set_up_geometry(v);
  write_row(v);
  v.row_on_leaving.clear();
  v.number_on_leaving = 0;
}

void save_on_leaving(Varnox& v, bool picture_kept) {
  set_up_geometry(v);
  Scaling& s = v.scaling;
  if (s.active[layer::M3000]) s.value[layer::M3000] = m3000_of(s);
  std::string row = result_row(v);
  // Stepping past the last ionogram of the day comes back to it with the
  // picture as it was: the same row written again would only repeat it.
  if (picture_kept && v.number_on_leaving == v.located.number && row == v.row_on_leaving) return;
  if (!write_row(v)) return;
  v.row_on_leaving = std::move(row);
  v.number_on_leaving = v.located.number;
}

vx::ExitStatus tell_what_was_not_saved(const Scaling& s, vx::ExitStatus status) {
  for (const ResultsFailure& f : s.results_failures) {
    std::string lost = vx::format("%d row%s not written", f.rows, f.rows == 1 ? "" : "s");
    if (f.notes != 0) lost += vx::format(", %d FH(120km) note%s", f.notes, f.notes == 1 ? "" : "s");
    const vx::FileError failure{f.action, kResultsFile, f.system_error};
    vx::tell_on_stderr(failure.message() + " (" + lost + ")");
    if (f.left_part)
      vx::tell_on_stderr(std::string(kResultsFile) +
                         " ends in part of a line that could not be taken back");
  }
  if (!s.results_failures.empty() && status == vx::ExitStatus::success)
    return vx::ExitStatus::error;
  return status;
}

void clear_qualifiers(Varnox& v) {
  set_up_geometry(v);
  for (std::string& pair : v.scaling.qualifiers) pair = "  ";
}

void gyrofrequency_dialogue(Varnox& v) {
  set_up_geometry(v);
  Scaling& s = v.scaling;
  float& fh = station_gyrofrequency(v);
  vx::print("\rFH at 120km = %.3f, change to : ", static_cast<double>(fh));
  const std::string reply = vx::read_line();
  if (reply.empty()) return;
  gyrofrequency_of(reply, fh);  // no number: the entry stays as it was
  s.half_gyrofrequency = fh * 0.5f;
  write_results(s, table::gyrofrequency_note(static_cast<double>(s.half_gyrofrequency * 2.0f)),
                Piece::note);
}

int qualify_dialogue(Varnox& v, int l, int letter) {
  set_up_geometry(v);
  std::string& pair = v.scaling.qualifiers[static_cast<std::size_t>(l)];
  const char typed[2] = {static_cast<char>(letter), '\0'};
  vx::print("\rQualify %s: %s", kLayerLabels[static_cast<std::size_t>(l)], typed);
  pair[1] = static_cast<char>(letter);
  const int next = static_cast<unsigned char>(to_upper_letter(vx::getch()));
  if (is_qualifying_letter(next)) {
    pair[0] = pair[1];
    pair[1] = static_cast<char>(next);
    vx::print("\b\b%s", pair.c_str());
  } else if (next == vx::key::Backspace) {
    vx::print("\b\b  ");
    pair = "  ";
  }
  return next;
}

void list_values(Varnox& v) {
  set_up_geometry(v);
  Scaling& s = v.scaling;
  vx::print("\nCursors at:");
  for (int l = 1; l <= kLayers; ++l) {
    if (!s.active[l]) continue;
    if (l == layer::M3000) s.value[l] = m3000_of(s);
    vx::print(" %.2f", static_cast<double>(s.value[l]));
  }
}

}  // namespace varnox
