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

// The M(3000) factor: the ratio of the frequency at the transmission curve's
// oblique-frequency point to foF, read from their columns.
float m3000(const Scaling& s) {
  const int columns = s.co[7] + xmuf[0] - s.co[2];
  return to_value(std::exp(columns / static_cast<double>(F2C)));
}

// Tells the operator the table could not be written, and forgets the stream:
// the next save opens the file afresh and begins with a header block, so that
// no row lands in the table without the headings it belongs under.
void results_failed(Scaling& s, const char* what, int error) {
  vx::print("\nCan't %s results file %s (%s)", what, kResultsFile, std::strerror(error));
  s.results = vx::DosText{};
  s.lason = -1;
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
  const Scaling& s = v.scl;
  vx::date today{};
  vx::getdate(&today);
  std::string h = vx::format("\nVARNOX.DATA for  Station%3d =  %s", v.insite, v.dname.c_str());
  h += vx::format("  Scaled on: %d-%s-%d.", today.da_day, vx::month_heading(today.da_mon).c_str(),
                  today.da_year);
  h += vx::format("\n       DATA for  %s  %d.", vx::month_heading(v.dmonth).c_str(), v.dyear);
  h += vx::format("   FH(120km)=%6.3f", static_cast<double>(fh120(v)));
  h += "\nDay  Hr:Min ";
  for (int l = 1; l <= lamax; ++l)
    if (s.lon[l] != 0) h += vx::format("  %s ", LHED[l]);
  return h;
}

std::string result_row(const Varnox& v) {
  const Scaling& s = v.scl;
  std::string r = vx::format("\n%3d  %02d:%02d   ", v.dday, v.dhour, v.dmin);
  for (int l = 1; l <= lamax; ++l) {
    if (s.lon[l] == 0) continue;
    const double value = s.fon[l];
    if (l == 5 || l == 6)
      r += vx::format("%6.1f%2.2s", value, s.LET[l].c_str());  // km
    else
      r += vx::format("%6.2f%2.2s", value, s.LET[l].c_str());  // MHz, M(3000)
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

bool is_letter(int c) {
  return c >= 'A' && c <= 'Z';
}

int upper(int c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

}  // namespace

float save_row(Varnox& v) {
  Scaling& s = v.scl;
  if (s.lon[7] != 0) s.fon[7] = m3000(s);
  if (s.lon[0] != s.lason) {
    if (!write_results(s, header_block(v))) return 0.0f;
    s.lason = s.lon[0];
  }
  write_results(s, result_row(v));
  return 0.0f;
}

float clear_qualifiers(Varnox& v) {
  for (std::string& pair : v.scl.LET) pair = "  ";
  return 0.0f;
}

float fh_dialogue(Varnox& v) {
  Scaling& s = v.scl;
  float& fh = fh120(v);
  vx::print("\rFH at 120km = %.3f, change to : ", static_cast<double>(fh));
  const std::string qin = vx::read_line();
  if (qin.empty()) return 0.0f;
  gyrofrequency_of(qin, fh);  // no number: the entry stays as it was
  s.FH2E = fh * 0.5f;
  write_results(
      s, vx::format("\n%31sFH(120km) changed to%6.3f.", " ", static_cast<double>(s.FH2E * 2.0f)));
  return 0.0f;
}

float qualify_dialogue(Varnox& v) {
  Scaling& s = v.scl;
  std::string& pair = s.LET[static_cast<std::size_t>(s.llay)];
  const char letter[2] = {static_cast<char>(s.c), '\0'};
  vx::print("\rQualify %s: %s", LAB[static_cast<std::size_t>(s.llay)], letter);
  pair[1] = static_cast<char>(s.c);
  s.c = static_cast<unsigned char>(upper(vx::getch()));
  if (is_letter(s.c)) {
    pair[0] = pair[1];
    pair[1] = static_cast<char>(s.c);
    vx::print("\b\b%s", pair.c_str());
  } else if (s.c == vx::key::Backspace) {
    vx::print("\b\b  ");
    pair = "  ";
  }
  return 0.0f;
}

float list_values(Varnox& v) {
  Scaling& s = v.scl;
  vx::print("\nCursors at:");
  for (int l = 1; l <= lamax; ++l) {
    if (s.lon[l] == 0) continue;
    if (l == 7) s.fon[7] = m3000(s);
    vx::print(" %.2f", static_cast<double>(s.fon[l]));
  }
  return 0.0f;
}

}  // namespace varnox
