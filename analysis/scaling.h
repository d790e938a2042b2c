// The scaling of an ionogram picture: cursors for seven standard parameters
// (the layers), which the operator selects and moves from the keyboard, and the
// results table VARNOX.DAT to which the scaled values are appended.
//
//   code  layer  what the cursor is
//   1     foE    critical frequency of the E layer, with its X line (dashed)
//   2     foF    critical frequency of the F layer, with its X line (dashed)
//   3     fmin   the lowest frequency with echoes
//   4     fEs    the top frequency of sporadic E
//   5     h1     a virtual height, lines at h and 2h
//   6     H2     a virtual height, lines at h, 2h and 3h
//   7     M3000  the transmission curve; M(3000) is read off against foF
//
// The cursors are drawn in exclusive-or mode over the picture, so drawing one a
// second time erases it and leaves the picture as it was. Everything here lives
// for the whole run: a cursor placed on one ionogram stays, with its value, on
// the next.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"
#include "file.h"
#include "results_table.h"
#include "stations.h"

namespace varnox {

struct Varnox;

// The layer codes; 0 is no layer.
namespace layer {
inline constexpr int foE = 1, foF = 2, fmin = 3, fEs = 4, h1 = 5, H2 = 6, M3000 = 7;
}  // namespace layer
inline constexpr int kLayers = 7;

// Pixels per unit of the natural logarithm of the frequency in MHz: 128 pixels
// to the octave, as on the picture's frequency axis.
inline constexpr float kColumnsPerLogMHz = 184.665f;

// The layer table: column headings of the results table, labels on the
// picture, cursor colours.
inline constexpr std::array<const char*, 8> kLayerHeadings = {" ",
                                                              vx::results_table::kHeadingFields[0],
                                                              vx::results_table::kHeadingFields[1],
                                                              vx::results_table::kHeadingFields[2],
                                                              vx::results_table::kHeadingFields[3],
                                                              vx::results_table::kHeadingFields[4],
                                                              vx::results_table::kHeadingFields[5],
                                                              vx::results_table::kHeadingFields[6]};
inline constexpr std::array<const char*, 8> kLayerLabels = {"", "E", "F", "m", "s", "h", "H", "M"};
inline constexpr std::array<int, 8> kLayerColours = {0, 2, 4, 1, 11, 7, 3, 13};

// The SCALING marker's colour (red); colour 0 removes it.
inline constexpr int kMarkerColour = 4;

// The transmission curve: entry 0 is the start point's height above the bottom
// of the plot (112 pixels, 200 km) and the distance of the oblique-frequency
// point to the right of it (280 pixels); entries 1..7 are its segments, right
// and up, climbing through 250, 300, 350, 400, 500, 600 and 700 km.
inline constexpr std::array<std::int16_t, 8> kCurveRight = {280, 22, 19, 17, 14, 25, 21, 17};
inline constexpr std::array<std::int16_t, 8> kCurveUp = {112, 28, 28, 28, 28, 56, 56, 56};

// Factors that move a cursor: one pixel column left and right, eight left and
// right (exp(-+1/kColumnsPerLogMHz), exp(-+8/kColumnsPerLogMHz)).
inline constexpr float kOneColumnLeft = 0.994599f;
inline constexpr float kOneColumnRight = 1.00543f;
inline constexpr float kEightColumnsLeft = 0.957603f;
inline constexpr float kEightColumnsRight = 1.044274f;

// The results table, in the current directory.
inline constexpr const char* kResultsFile = "VARNOX.DAT";

// What a header block of the results table describes, as far as the rows
// under it depend on it: the station (number and name) of the day file the
// ionogram came from, the month and year of the data, and which layers are
// active (the columns).
struct HeaderBlockKey {
  int site_number = 0;
  std::string station_name;
  int month = 0;
  int year = 0;
  std::array<bool, 8> active = {};
  bool operator==(const HeaderBlockKey&) const = default;
};

// A way the results table refused what was to be written to it, and what it
// kept out of the table in this run.
struct ResultsFailure {
  vx::FileAction action = vx::FileAction::write;  // open or write
  int system_error = 0;                           // errno
  int rows = 0;                                   // result rows not written
  int notes = 0;                                  // FH(120km) notes not written
  // Part of a text that did not fit could not be taken back: the table ends
  // in part of a line.
  bool left_part = false;
};

struct Scaling {
  // The keyboard loop.
  std::int16_t layer = 0;       // current layer, the one the arrow keys move (0: none)
  std::int16_t scan_delay = 0;  // milliseconds to wait after Up and Down
  bool save_flag = false;       // leaving an ionogram writes a row

  // Per layer (index = layer code; entry 0 unused).
  std::array<bool, 8> active = {};
  // Number of active layers; -1 at the start so that the first redraw of all
  // the cursors counts them.
  std::int16_t active_count = -1;
  // The scaled value: frequency in MHz, height in km, or the M(3000) factor.
  std::array<float, 8> value = {0.0f, 2.8284f, 8.0f, 1.4142f, 4.0f, 100.0f, 200.0f, 6.0f};
  // Where the cursor is drawn: the column of a frequency's line or of the
  // transmission curve's start, the row of a height's line.
  std::array<std::int16_t, 8> line = {0, 0, 0, 0, 0, 0, 0, 384};
  std::array<std::int16_t, 8> x_line = {};       // column of the X line; row of twice the height
  std::array<std::int16_t, 8> triple_line = {};  // row of three times the height (H2)
  // Two qualifying letters per layer, blank when none.
  std::array<std::string, 8> qualifiers = {"  ", "  ", "  ", "  ", "  ", "  ", "  ", "  "};

  std::int16_t last_drawn_layer = 0;

  // What the last header block written in this run describes: none before the
  // first. A row whose station, data month or active layers differ from it
  // begins with a new header block.
  std::optional<HeaderBlockKey> block_written;
  // A write to the table failed: the next row begins with a header block,
  // whatever it holds, since the table may have lost the last one.
  bool header_owed = false;

  float half_gyrofrequency = 0.0f;  // half the gyrofrequency at 120 km, MHz

  // Geometry, set up at the first drawing of a cursor (plot_bottom still 0).
  std::int16_t plot_left = 40;
  std::int16_t plot_bottom = 0, plot_top = 0;
  // Extents: top rows of the frequency cursors (1..4), right ends of the height
  // lines (5, 6).
  std::array<std::int16_t, 8> extent = {};

  // Gyrofrequency at 120 km per station row, MHz. The operator may change the
  // entry of the current station for the rest of the run.
  std::array<float, 8> gyrofrequency_120km = vx::kGyrofrequency120km;

  vx::DosText results;  // VARNOX.DAT, opened when first written to
  // Each way the table refused a save in this run (what could not be done to
  // it and the system's reason), with what it kept out, in the order met.
  std::vector<ResultsFailure> results_failures;
  // From a save the table refused until the next one it takes, on the status
  // line: "NOT SAVED: VARNOX.DAT: No space left on device".
  std::string not_saved;
};

// Once per run (at the first call): the plot's edges and the cursor extents,
// and the gyrofrequency of the station whose day file is open now. Every
// operation of the scaling calls it first.
void set_up_geometry(Varnox& v);

// The cursors. A layer's cursor is selected when it is off, switched off when
// it is on and not moved (factor 1), otherwise moved by the factor: frequencies
// are multiplied by it, heights move (factor - 1) / 0.0052 rows.
void move_cursor(Varnox& v, int layer, float factor);
// A layer's cursor erased and drawn again where it is (after a change of the
// gyrofrequency that its X line follows).
void redraw_cursor(Varnox& v, int layer);
// Every active cursor drawn again on a picture drawn afresh; the active layers
// are counted again.
void redraw_cursors(Varnox& v);

// The results table and the dialogues.
void save_row(Varnox& v);
// At the end of the run: one line on standard error for each way the table
// refused a save, with what it kept out ("varnox: cannot write VARNOX.DAT: No
// space left on device (3 rows not written)"), and the status to end with:
// an error where the run would end well.
vx::ExitStatus tell_what_was_not_saved(const Scaling& s, vx::ExitStatus status);
void clear_qualifiers(Varnox& v);
void gyrofrequency_dialogue(Varnox& v);
// The qualifying letter typed for the layer, and perhaps a second one after
// it; returns the key read after the first letter (upper case), for the
// scaling to act on.
int qualify_dialogue(Varnox& v, int layer, int letter);
void list_values(Varnox& v);

// The letters that qualify a value (A..Z), and a typed letter in upper case.
bool is_qualifying_letter(int c);
int to_upper_letter(int c);

// The SCALING marker, shown while the save flag is set; colour 0 removes it.
void draw_marker(const Scaling& s, int colour);

// The gyrofrequency entry of the current station.
float& station_gyrofrequency(Varnox& v);

// Stored values are float32; a value beyond their range becomes infinity
// (and NaN stays NaN) rather than an undefined conversion.
float to_value(double value);

// Positions on the screen are 16-bit; a value beyond them (a cursor driven off
// to infinity) is held at the nearest end, cut toward zero.
std::int16_t to_pos(double value);

// A whole number held to 16 bits: one beyond them becomes the nearest end.
std::int16_t to_int16(long value);

}  // namespace varnox
