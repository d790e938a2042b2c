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
#include <string>

#include "file.h"

namespace varnox {

struct Varnox;

inline constexpr int lamax = 7;  // number of layers; code 0 is no layer

// Pixels per unit of the natural logarithm of the frequency in MHz: 128 pixels
// to the octave, as on the picture's frequency axis.
inline constexpr float F2C = 184.665f;

// The layer table.
inline constexpr std::array<const char*, 8> LHED = {" ",     "  foE", "  foF",  " fmin",
                                                    "  fEs", "  h1",  "   H2 ", "M3000"};
inline constexpr std::array<const char*, 8> LAB = {"", "E", "F", "m", "s", "h", "H", "M"};
inline constexpr std::array<int, 8> colr = {0, 2, 4, 1, 11, 7, 3, 13};

// The transmission curve: entry 0 is the start point's height above the bottom
// of the plot (112 pixels, 200 km) and the distance of the oblique-frequency
// point to the right of it (280 pixels); entries 1..7 are its segments, right
// and up, climbing through 250, 300, 350, 400, 500, 600 and 700 km.
inline constexpr std::array<std::int16_t, 8> xmuf = {280, 22, 19, 17, 14, 25, 21, 17};
inline constexpr std::array<std::int16_t, 8> ymuf = {112, 28, 28, 28, 28, 56, 56, 56};

// Key factors: one pixel column left and right, eight left and right
// (exp(-+1/F2C), exp(-+8/F2C)); 1.0 selects or toggles, 0.9999 redraws in place.
inline constexpr float kOneLeft = 0.994599f;
inline constexpr float kOneRight = 1.00543f;
inline constexpr float kEightLeft = 0.957603f;
inline constexpr float kEightRight = 1.044274f;
inline constexpr float kRedrawInPlace = 0.9999f;

// The results table, in the current directory.
inline constexpr const char* kResultsFile = "VARNOX.DAT";

struct Scaling {
  // The keyboard loop.
  std::int16_t lay = 0;     // current layer, the one the arrow keys move (0: none)
  std::int16_t sdelay = 0;  // scan delay in milliseconds after Up and Down
  std::int16_t llay = 0;    // the current layer at the start of the key in hand
  unsigned char c = 0;      // the last character key read
  std::int16_t sav = 0;     // save flag: leaving an ionogram writes a row

  // Per layer (index = layer code). lon[0] is the number of active layers; -1
  // at the start so that the first redraw-all counts them.
  std::array<std::int16_t, 8> lon = {-1, 0, 0, 0, 0, 0, 0, 0};
  std::array<float, 8> fon = {0.0f, 2.8284f, 8.0f, 1.4142f, 4.0f, 100.0f, 200.0f, 6.0f};
  std::array<std::int16_t, 8> co = {0, 0, 0, 0, 0, 0, 0, 384};  // main line / curve start
  std::array<std::int16_t, 8> cx = {};                          // X line / double height
  std::array<std::int16_t, 8> c3 = {};                          // triple height (H2)
  std::array<std::string, 8> LET = {"  ", "  ", "  ", "  ", "  ", "  ", "  ", "  "};

  std::int16_t laslay = 0;  // the layer drawn last
  std::int16_t lason = 0;   // active layers when the last header block was written

  float FH2E = 0.0f;  // half the gyrofrequency at 120 km, MHz
  float FO = 0.0f, FX = 0.0f, FH2 = 0.0f;
  std::int16_t dcol = 0, cop = 0, cxp = 0, c3p = 0;

  // Geometry, set up at the first call of CalPlot (ymax still 0).
  std::int16_t xmin = 40;
  std::int16_t ymax = 0, ymin = 0;
  // Extents: top rows of the frequency cursors (1..4), right ends of the height
  // lines (5, 6).
  std::array<std::int16_t, 8> yt = {};

  // Gyrofrequency at 120 km per station row, MHz. The operator may change the
  // entry of the current station for the rest of the run.
  std::array<float, 8> FH120 = {1.45f, 1.45f, 1.55f, 1.30f, 1.30f, 1.30f, 1.45f, 1.45f};

  vx::DosText results;  // VARNOX.DAT, opened when first written to
};

// The cursor routine: 1..7 select, toggle, move or redraw a layer's cursor; 0
// redraws every active cursor on a fresh picture; 99 saves a row; 98 clears the
// qualifier pairs; -1 the FH(120km) dialogue; -7 the qualify dialogue; -9 lists
// the values.
float CalPlot(Varnox& v, int lay, float FR);

// The operations of CalPlot that do not draw cursors (the results table and
// the dialogues), each returning 0.0.
float save_row(Varnox& v);          // 99
float clear_qualifiers(Varnox& v);  // 98
float fh_dialogue(Varnox& v);       // -1
float qualify_dialogue(Varnox& v);  // -7
float list_values(Varnox& v);       // -9

// The SCALING marker, shown while the save flag is set; colour 0 removes it.
void draw_marker(const Scaling& s, int colour);

// The gyrofrequency entry of the current station.
float& fh120(Varnox& v);

// Stored values are float32; a value beyond their range becomes infinity
// (and NaN stays NaN) rather than an undefined conversion.
float to_value(double value);

// Positions on the screen are 16-bit; a value beyond them (a cursor driven off
// to infinity) is held at the nearest end, cut toward zero.
std::int16_t to_pos(double value);

}  // namespace varnox
