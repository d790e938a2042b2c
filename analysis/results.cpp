// The results table VARNOX.DAT and the scaling's small dialogues.
//
// VARNOX.DAT is a DOS text table that grows across runs and day files: a header
// block (station, date of scaling, data month, gyrofrequency, column headings)
// whenever the number of active cursors has changed since the last one, then
// one row per saved ionogram with its day, time and the value and qualifying
// letters of each active cursor. Every line begins with its break (CR LF) and
// every piece reaches the disk as it is written.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "names.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "scaling.h"
#include "text.h"
#include "varnox.h"

namespace varnox {
namespace {

// Tells the operator the table could not be written, and forgets the stream:
// the next save opens the file afresh and begins with a header block, so that
// no row lands in the table without the headings it belongs under.
void results_failed(Scaling& s, const char* what, int error) {
  vx::print("\nCan't %s results file %s (%s)", what, kResultsFile, std::strerror(error));
  s.results = vx::DosText{};
  s.active_at_header = -1;
}

// The table open for appending; false, and the operator told, when it cannot be.
bool open_results(Scaling& s) {
  if (s.results.is_open()) return true;
  s.results = vx::DosText::append(kResultsFile);
  if (s.results.is_open()) return true;
  results_failed(s, "open", s.results.error());
  return false;
}

bool write_results(Scaling& s, const std::string& text) {
  if (!open_results(s)) return false;
  if (s.results.write(text)) return true;
  results_failed(s, "write", s.results.error());
  return false;
}

std::string header_block(Varnox& v) {
  const Scaling& s = v.scaling;
  vx::date today{};
  vx::getdate(&today);
  std::string h =
      vx::format("\nVARNOX.DATA for  Station%3d =  %s", v.site_number, v.station_name.c_str());
  h += vx::format("  Scaled on: %d-%s-%d.", today.da_day, vx::month_heading(today.da_mon).c_str(),
                  today.da_year);
  h += vx::format("\n       DATA for  %s  %d.", vx::month_heading(v.loaded_month).c_str(), v.year);
  h += vx::format("   FH(120km)=%6.3f", static_cast<double>(station_gyrofrequency(v)));
  h += "\nDay  Hr:Min ";
  for (int l = 1; l <= kLayers; ++l)
    if (s.active[l]) h += vx::format("  %s ", kLayerHeadings[l]);
  return h;
}

std::string result_row(const Varnox& v) {
  const Scaling& s = v.scaling;
  std::string r = vx::format("\n%3d  %02d:%02d   ", v.loaded_day, v.loaded_hour, v.loaded_minute);
  for (int l = 1; l <= kLayers; ++l) {
    if (!s.active[l]) continue;
    const double value = s.value[l];
    if (l == layer::h1 || l == layer::H2)
      r += vx::format("%6.1f%2.2s", value, s.qualifiers[l].c_str());  // km
    else
      r += vx::format("%6.2f%2.2s", value, s.qualifiers[l].c_str());  // MHz, M(3000)
  }
  return r;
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
  if (s.active_count != s.active_at_header) {
    if (!write_results(s, header_block(v))) return false;
    s.active_at_header = s.active_count;
  }
  if (!write_results(s, result_row(v))) return false;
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
  write_results(s, vx::format("\n%31sFH(120km) changed to%6.3f.", " ",
                              static_cast<double>(s.half_gyrofrequency * 2.0f)));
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
