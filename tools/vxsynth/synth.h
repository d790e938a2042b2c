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
//   add_hard_cases  blanketing Es, spread F, fade-outs, strong interference and
//                an F1 inflection, alone or mixed over the days
//   render       the echo cells of one sweep (traces, second hop, sporadic E)
//   make_ionogram   adds noise and interference and run-length codes it
//   truth_of     what an operator could scale off the ionogram, with URSI letters
//   make_day     the whole day file and its truth rows
//   apply_damage damage applied to the finished bytes
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dayfile.h"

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
  // The sun is up but the E layer's peak lies too close to fmin to be seen:
  // the layer is there, hidden by absorption.
  bool e_absorbed = false;

  // The hard cases of real recordings, all off on an ordinary sweep.
  // Blanketing sporadic E: the Es layer is opaque up to fEs, so nothing from
  // the layers above it comes back below that frequency.
  bool blanketing = false;
  // Spread F: the F echoes are smeared upward by up to this many km (0: none).
  double spread_km = 0;
  // A short-wave fade-out: the D region absorbs every frequency, no echoes.
  bool blackout = false;
  // The F1 layer shows as a mere inflection of the F profile, not as a ledge
  // with its own peak: its trace has no cusp.
  bool f1_inflection = false;
  // Strong interference: bands of columns lit at every height, first..last.
  struct Band {
    int first = 0, last = 0;
  };
  std::vector<Band> jammed;
};

Layers layers_at(const SweepTime& t, std::uint64_t seed);

// Which hard cases a run asks for: each on every sweep it can happen on, or
// all of them mixed over the days and hours (busy_mix).
struct HardCases {
  bool blanketing_es = false;
  bool spread_f = false;
  bool blackout = false;
  bool strong_interference = false;
  bool f1_inflection = false;
  bool busy_mix = false;
  bool any() const {
    return blanketing_es || spread_f || blackout || strong_interference || f1_inflection ||
           busy_mix;
  }
};

// Adds the wanted hard cases to the layers of the sweep at time t. Draws from
// random streams of its own, so the ordinary sweep is the same with or
// without them.
void add_hard_cases(Layers& layers, const SweepTime& t, const HardCases& wanted,
                    std::uint64_t seed);

// The lowest and highest frequency the sounder records: the ends of columns
// 1 and 577 where the sweep samples them.
double lowest_sounder_frequency();
double highest_sounder_frequency();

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
  // MUF(3000)F2: the highest frequency the F2 layer returns over 3000 km, the
  // largest f sec(phi) over the ordinary F2 trace on the picture; 0 without it.
  double muf3000 = 0;
};
Sweep sweep_of(const Layers& layers);

// The factor sec(phi) that turns a vertical echo at virtual height h' km into
// the frequency it returns at 3000 km, the Earth curved (radius 6371 km) and
// the layer taken as a flat mirror at h': with theta = 1500 / R,
//   d^2 = R^2 + (R + h')^2 - 2 R (R + h') cos(theta),  sin(phi) = R sin(theta) / d.
double secant_3000(double virtual_height_km);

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
// out noise, interference and sporadic E (the hard cases asked for, a
// blanketing Es layer or strong interference, are drawn all the same). Tests
// may take single traces.
struct Parts {
  bool ordinary = true;
  bool extraordinary = true;
  bool second_hop = true;
  bool sporadic = true;
  bool noise = true;
  bool interference = true;
  bool heavy_noise = false;  // much noise and interference (--noisy)
};

Ionogram render(const Sweep& sweep, int iheight, const Parts& parts, Rng& rng);

// Run-length coding of the height bytes: a nonzero byte for a slot with
// echoes, "0 n" for n (1..255) empty slots, across column ends, and "0 0" at
// the end; the empty slots after the last echo are left to the end marker.
// Padded with zeros to whole 16-byte blocks.
std::vector<std::uint8_t> encode_echoes(const Ionogram& ion);

// One ionogram of a day file: its header and its coded echo data (whole
// 16-byte blocks, isize of them).
struct CodedIonogram {
  ihead header;
  std::vector<std::uint8_t> echoes;
};
// The bytes of a whole day file: the file header, its size field set to the
// file's length, then each ionogram's header and echoes in the order given.
// The one writer of day files for vxsynth and the benchmark's models.
std::vector<std::uint8_t> day_file_bytes(fhead header, const std::vector<CodedIonogram>& ionograms);

// Ionograms stay below this many blocks (the repair utility's size limit).
inline constexpr int kMaxBlocks = 768;

// The coded echo data of one ionogram, noise and interference added. Busy
// ionograms that would reach kMaxBlocks get less noise until they fit.
std::vector<std::uint8_t> make_ionogram(const Sweep& sweep, int iheight, const Parts& parts,
                                        std::uint64_t seed);

// ---------------------------------------------------------------------------
// A refused argument, or damage that does not fit the file: what is wrong,
// for the message.
struct Refusal {
  std::string reason;
};

// Damage applied to a finished day file, in the order given.
struct Damage {
  enum class Kind { lose, insert, truncate, header_day, backwards, duplicate, set };
  Kind kind = Kind::lose;
  long offset = 0;    // lose, insert
  long count = 0;     // lose, insert, truncate (the new length)
  int ionogram = 0;   // (from 1) of backwards, duplicate, set; 0 = the file header
  std::string field;  // set
  long value = 0;     // set, header_day
  std::string text;   // the option as typed, for messages
};

std::optional<Refusal> apply_damage(std::vector<std::uint8_t>& bytes, const Damage& damage);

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
  int count = -1;           // -1: a whole day at the interval
  int start = 0;            // minutes after midnight
  int days = 0;             // month mode; 0: the month's length
  bool days_given = false;  // --days was typed (refused for one day file)
  std::uint64_t seed = kDefaultSeed;
  int offset = 0;
  int height = 64;               // height bytes of every column: 64, or 32 for all
  std::vector<int> half_height;  // ionograms (from 1) with 32-byte columns
  bool clean = false;
  bool noisy = false;
  HardCases hard_cases;
  std::vector<int> busy_days;  // month mode: days with the busy mix
  std::string truth_file;      // empty: no truth table
  std::vector<Damage> damage;
  Parts parts;  // set from clean and noisy
};

// Parses the command line into run; nothing when it is accepted.
std::optional<Refusal> parse_args(int argc, char** argv, Vxsynth& run);
// What --help prints, and a refused command line after its message.
const char* usage();

// Ionograms of one day file under these options.
int ionogram_count(const Vxsynth& run);
int days_in_month(int month, int year);

// ---------------------------------------------------------------------------
// The truth behind an ionogram: what an operator could scale off its picture,
// parameter by parameter, with the URSI descriptive letter where the picture
// explains a missing or doubtful value:
//   A blanketed by a lower layer (Es)   B absorption near fmin, a fade-out
//   F spread echoes                     G layer too weak or absent
//   L no cusp (F1 only an inflection)   S interference
//   E below the sounder's range         D above the sounder's range
//
// After the eight standard parameters come those of the true-height profile
// and the Es height, each ionogram's rows in this order:
//   hEs   h'Es, the virtual height of the Es trace
//   hmF2  the height of the F2 peak
//   ymF2  the F2 peak's semi-thickness: that of the parabola with the same
//         curvature at the peak, sqrt(2 Nm / |N''(hm)|), 2H for a Chapman layer
//   hmE   the height of the E peak
enum class Parameter { foE, foF1, foF2, fmin, foEs, hE, hF, M3000, hEs, hmF2, ymF2, hmE };
inline constexpr int kParameters = 12;
// In the order of the truth table's rows.
inline constexpr std::array<const char*, kParameters> kParameterNames = {
    "foE", "foF1", "foF2", "fmin", "foEs", "hE", "hF", "M3000", "hEs", "hmF2", "ymF2", "hmE"};

struct TruthValue {
  bool scalable = false;  // a value can be read off the picture
  double value = 0;       // MHz, km (hE, hF) or the M(3000)F2 factor; 0 when not scalable
  char letter = 0;        // descriptive letter, 0 for none
};
using Truth = std::array<TruthValue, kParameters>;

// foE, foF1, foF2: the layers' peak plasma frequencies; fmin: the lowest
// frequency of an ionospheric echo; foEs: the top of the Es trace; h'E, h'F:
// the lowest virtual heights of the E and F traces; M3000: MUF(3000)F2 / foF2;
// h'Es the height of the flat Es trace; hmF2, ymF2 and hmE from the profile,
// given where the critical frequency of the same layer is.
Truth truth_of(const Sweep& sweep);

struct TruthRow {
  std::string file;
  int inum = 0, day = 0, hour = 0, minute = 0;
  Truth truth;
};
inline constexpr const char* kTruthHeader = "file,inum,day,hour,minute,param,value,dl,scalable\n";
// One line per parameter: value with 3 decimals (MHz, M3000) or 1 (km), empty
// when it cannot be scaled; the letter or nothing; 1 or 0.
std::string truth_lines(const TruthRow& row);

struct DayFile {
  std::string name;  // JUN93.05
  std::vector<std::uint8_t> bytes;
  std::vector<TruthRow> truth;
};
// The undamaged day file of the given day.
DayFile make_day(const Vxsynth& run, int day);

}  // namespace vx::synth

// The program: vxsynth [options] NAME. Status 0, or 2 for bad arguments and
// files that cannot be written.
int vxsynth_main(int argc, char** argv);
