// vxsynth: synthetic day files of an IPS-42 ionosonde.
//
// No real recordings travel with the suite, so this tool makes them: day files
// whose ionograms carry plausible echo traces, with a table of the true
// ionospheric parameters behind each ionogram, and on request the damage that
// real files suffer (bytes lost or inserted, a wrong date, ionograms out of
// order, a cut-off end).
//
// The pieces, in the order a day file is made:
//   layers_at    the ionosphere at one time of one day (E, F1, F2 layers,
//                sporadic E, the absorption limit fmin), varying through the day
//   profile_of   the plasma-frequency profile of those layers
//   sweep_of     the virtual heights h'(f) of the ordinary and extraordinary
//                waves across the frequency columns, and the true h'E, h'F
//   render       the echo cells of one sweep (traces, second hop, sporadic E)
//   make_ionogram   adds noise and interference and run-length codes it
//   make_day     the whole day file and its truth rows
//   apply_damage damage applied to the finished bytes
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx::synth {

// ---------------------------------------------------------------------------
// Scales of the IPS-42 picture.

// Frequency columns 1..577: 128 columns to the octave, column 1 at 1 MHz, so
// column c is 2^((c-1)/128) MHz and column 577 is 22.6 MHz.
inline constexpr int kFirstColumn = 1;
inline constexpr int kLastColumn = 577;
inline constexpr int kColumns = kLastColumn - kFirstColumn + 1;
double column_frequency(double column);
double frequency_column(double mhz);  // fractional column of a frequency
int column_of(double mhz);            // the nearest column

// Heights: a column spans 800 km. A 64-byte column has 448 cells of seven to a
// byte (1/0.56 km each), a 32-byte column 224 cells (1/0.28 km each). Cell p
// lies in height byte p / 7 at bit 7 - p % 7, bit 7 being the lowest cell.
inline constexpr double kAxisKm = 800.0;
inline constexpr int cells_of(int iheight) {
  return iheight * 7;
}
int height_cell(double km, int iheight);  // the cell holding height km
double cell_height(int cell, int iheight);

// Gyrofrequency of the station's magnetic field; the extraordinary wave is
// reflected where the ordinary wave of frequency sqrt(f (f - fH)) would be.
inline constexpr double kGyroMHz = 1.4;

// ---------------------------------------------------------------------------
// Random numbers that are the same on every host and library (the standard
// distributions are not), so a seed gives the same bytes everywhere.
struct Rng {
  std::uint64_t state = 0;
  explicit Rng(std::uint64_t seed) : state(seed) {}
  std::uint64_t next();
  double uniform();                      // [0, 1)
  double uniform(double lo, double hi);  // [lo, hi)
  int below(int n);                      // 0..n-1
  bool chance(double p);
};
std::uint64_t mix(std::uint64_t a, std::uint64_t b);

inline constexpr std::uint64_t kDefaultSeed = 1993;

// ---------------------------------------------------------------------------
// The ionosphere over the station at one moment.

struct SweepTime {
  int year = 1993, month = 6, day = 5;
  int hour = 12, minute = 0;
};

// Critical frequencies in MHz, peak heights and scale heights in km. A layer
// with critical frequency 0 is absent.
struct Layers {
  double foE = 0, hmE = 115, scaleE = 9;
  double foF1 = 0, hmF1 = 195, scaleF1 = 28;
  double foF2 = 0, hmF2 = 300, scaleF2 = 40;
  double fmin = 1;  // absorption: no echoes below this frequency
  bool es = false;  // sporadic E on this ionogram
  double fEs = 0, hEs = 105;
  double cos_zenith = 0;  // of the sun, at the sweep's time
};

Layers layers_at(const SweepTime& t, std::uint64_t seed);

// Plasma frequency squared (MHz^2) on a 1 km grid from 60 km to the top of the
// picture. Each layer is a Chapman layer; where layers overlap the denser one
// holds, so every layer keeps its own critical frequency as a local peak and
// the profile has the E valley and the F1 ledge of a daytime ionosphere.
struct Profile {
  double h0 = 60;
  double dh = 1;
  std::vector<double> fn2;
};
Profile profile_of(const Layers& layers);

// Virtual (group) height of a vertical echo at f MHz:
//   h'(f) = h0 + integral from h0 to the reflection height of dh / sqrt(1 - fN(h)^2 / f^2),
// integrated segment by segment with fN^2 linear inside each segment, which is
// exact for such a segment and handles the square-root singularity at the
// reflection point. Nothing when the wave passes through every layer.
std::optional<double> virtual_height(const Profile& p, double mhz);

// One sweep: at kSamples frequencies inside each column, the virtual heights of
// the ordinary and the extraordinary echo (negative where there is none: below
// fmin, or the wave escapes), and which layer reflected them.
inline constexpr int kSamples = 4;
double sample_frequency(int column, int j);  // j = 0..kSamples-1

struct Echo {
  double h = -1;   // virtual height, km; negative: no echo
  bool e = false;  // reflected by the E layer (else by the F layers)
};
struct Sweep {
  Layers layers;
  std::vector<std::array<Echo, kSamples>> o, x;  // [column - 1]
  double hE = 0;  // minimum virtual height of the ordinary E trace; 0 without E
  double hF = 0;  // minimum virtual height of the ordinary F trace
};
Sweep sweep_of(const Layers& layers);

// ---------------------------------------------------------------------------
// Echo cells of one ionogram, as the height bytes of the picture: column 1
// first, iheight bytes to a column, lowest height first.
struct Ionogram {
  int iheight = 64;
  std::vector<std::uint8_t> slots;
  explicit Ionogram(int height)
      : iheight(height), slots(static_cast<std::size_t>(kColumns) * height, 0) {}
  int cells() const { return cells_of(iheight); }
  void set(int column, int cell);  // outside the picture: ignored
  bool test(int column, int cell) const;
  // Cells from the one holding lo_km to the one holding hi_km, plus `extra`
  // cells above (the trace's thickness).
  void fill(int column, double lo_km, double hi_km, int extra);
};

// What goes into an ionogram. All on for an ordinary recording; --clean leaves
// out noise, interference and sporadic E. Tests may take single traces.
struct Parts {
  bool ordinary = true;
  bool extraordinary = true;
  bool second_hop = true;
  bool sporadic = true;
  bool noise = true;
  bool interference = true;
  bool busy = false;  // much noise and interference
};

Ionogram render(const Sweep& sweep, int iheight, const Parts& parts, Rng& rng);

// Run-length coding of the height bytes: a nonzero byte for a slot with
// echoes, "0 n" for n (1..255) empty slots, across column ends, and "0 0" at
// the end; the empty slots after the last echo are left to the end marker.
// Padded with zeros to whole 16-byte blocks.
std::vector<std::uint8_t> encode_echoes(const Ionogram& ion);

// Ionograms stay below this many blocks (the repair utility's size limit).
inline constexpr int kMaxBlocks = 768;

// The coded echo data of one ionogram, noise and interference added. Busy
// ionograms that would reach kMaxBlocks get less noise until they fit.
std::vector<std::uint8_t> make_ionogram(const Sweep& sweep, int iheight, const Parts& parts,
                                        std::uint64_t seed);

// ---------------------------------------------------------------------------
// Damage applied to a finished day file, in the order given.
struct Damage {
  enum Kind { lose, insert, truncate, header_day, backwards, duplicate, set };
  Kind kind = lose;
  long offset = 0;    // lose, insert
  long count = 0;     // lose, insert, truncate (the new length)
  int k = 0;          // ionogram (1-based) of backwards, duplicate, set; 0 = the file header
  std::string field;  // set
  long value = 0;     // set, header_day
  std::string text;   // the option as typed, for messages
};

// Empty on success, else what went wrong.
std::string apply_damage(std::vector<std::uint8_t>& bytes, const Damage& d);

// Field names of --set and --fset, and whether a value fits the field.
bool ihead_field(const std::string& name);
bool fhead_field(const std::string& name);
bool field_value_fits(const std::string& name, long value);

// ---------------------------------------------------------------------------
// The run: every option of the command line.
struct Vxsynth {
  std::string name;  // as typed: JUN93.05 or JUN93
  std::string base;  // JUN93
  int month = 0, year = 0;
  int day = 0;  // 0 in month mode
  std::string dir = ".";
  int station = 1;
  int interval = 15;
  int count = -1;  // -1: a whole day at the interval
  int start = 0;   // minutes after midnight
  int days = 0;    // month mode; 0: the month's length
  std::uint64_t seed = kDefaultSeed;
  int offset = 0;
  int height = 64;
  std::vector<int> half;
  bool clean = false;
  bool busy = false;
  std::string truth;
  std::vector<Damage> damage;
  Parts parts;  // set from clean and busy
};

// Parses the command line into v. Empty on success, else the message.
std::string parse_args(int argc, char** argv, Vxsynth& v);

// What --help prints: the synopsis and every option.
const char* usage_text();

// Ionograms of one day file under these options.
int ionogram_count(const Vxsynth& v);
int days_in_month(int month, int year);

struct TruthRow {
  std::string file;
  int inum = 0, day = 0, hour = 0, minute = 0;
  double foE = 0, foF2 = 0, fmin = 0, hE = 0, hF = 0;
};
inline constexpr const char* kTruthHeader = "file,inum,day,hour,minute,foE,foF2,fmin,hE,hF\n";
std::string truth_line(const TruthRow& r);

struct DayFile {
  std::string name;  // JUN93.05
  std::vector<std::uint8_t> bytes;
  std::vector<TruthRow> truth;
};
// The undamaged day file of the given day.
DayFile make_day(const Vxsynth& v, int day);

}  // namespace vx::synth

// The program: vxsynth [options] NAME. Status 0, or 2 for bad arguments and
// files that cannot be written.
int vxsynth_main(int argc, char** argv);
