// The autoscaler: one ionogram in, a proposed value for each standard
// parameter out, with its URSI letters and a confidence, and the traces found.
//
// Pure code: no console, display or file access. varnox proposes cursors with
// it, vxauto scales whole months with it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "grid.h"
#include "physics.h"
#include "profile.h"
#include "rules.h"

namespace vx::autoscale {

// The parameters, in the order they are reported: the standard ones, h'Es
// (the foot of sporadic E), and the fitted profile's F2 peak height and
// semi-thickness and E peak height.
enum class Parameter { foE, foF1, foF2, fmin, foEs, hE, hF, M3000, hEs, hmF2, ymF2, hmE };
inline constexpr int kParameters = 12;
inline constexpr std::array<Parameter, kParameters> kAllParameters = {
    Parameter::foE,  Parameter::foF1, Parameter::foF2, Parameter::fmin,
    Parameter::foEs, Parameter::hE,   Parameter::hF,   Parameter::M3000,
    Parameter::hEs,  Parameter::hmF2, Parameter::ymF2, Parameter::hmE};
// The name in the CSV: foE, foF1, foF2, fmin, foEs, hE, hF, M3000, hEs,
// hmF2, ymF2, hmE.
std::string_view parameter_name(Parameter p);
// Heights (km) rather than frequencies or the M(3000) factor.
bool is_height(Parameter p);
// The profile's parameters, which carry a 95 % band.
bool has_band(Parameter p);

// URSI qualifying letters: U uncertain, D greater than, E less than.
enum class Qualifier { none, uncertain, greater_than, less_than };
// URSI descriptive letters.
enum class Descriptor {
  none,
  blanketed,        // A: blanketed by a lower layer (sporadic E)
  absorption_fmin,  // B: absorption near fmin
  spread,           // F: spread echoes
  weak_or_absent,   // G: layer too weak or absent
  no_cusp,          // L: no cusp (an F1 that is a mere inflection)
  absorption_top,   // R: absorption near the critical frequency
  interference,     // S: interference
  below_range,      // E: below the sounder's range
  above_range,      // D: above the sounder's range
};
// The one-letter forms ('\0' for none).
char qualifier_letter(Qualifier q);
char descriptor_letter(Descriptor d);

struct Value {
  std::optional<double> value;  // MHz, km or the factor; none when not scaled
  Qualifier ql = Qualifier::none;
  Descriptor dl = Descriptor::none;
  double confidence = 0;  // 0..1
  // The profile parameters' 95 % band (km), where the value has one.
  std::optional<double> low, high;
};

// A trace: one height (row of the picture) per frequency column it crosses.
struct TraceCell {
  int column = 0;
  int row = 0;  // lowest row of the echo in that column
};
enum class TraceKind { ordinary_F2, ordinary_F1, ordinary_E, extraordinary, sporadic_E };
struct Trace {
  TraceKind kind = TraceKind::ordinary_F2;
  std::vector<TraceCell> cells;
};

struct Scaling {
  std::array<Value, kParameters> values;
  std::vector<Trace> traces;
  // Columns found full of interference, left out of the traces.
  std::vector<int> interference_columns;
  // The true-height profile fitted to the ordinary trace (has_profile), its
  // ordinary trace and the extraordinary trace it predicts.
  bool has_profile = false;
  Profile profile;
  std::vector<Profile> profile_band;  // the profiles at the ends of its band
  std::vector<TracePoint> fitted_ordinary, fitted_extraordinary;

  Value& operator[](Parameter p) { return values[static_cast<std::size_t>(p)]; }
  const Value& operator[](Parameter p) const { return values[static_cast<std::size_t>(p)]; }
};

// What the autoscaler needs of the station: its gyrofrequency at 120 km (the
// scaling's FH(120km); varnox takes 1.45 MHz where it has no other).
struct Station {
  double gyro_mhz = 1.45;
};

Scaling autoscale(const EchoGrid& ionogram, const Station& station,
                  const Rules& rules = default_rules());

// The sounder's range: what any value must lie inside.
inline constexpr double kLowestMHz = 1.0;     // the frame's left edge
inline constexpr double kHighestMHz = 22.63;  // column 576, its right edge (2^(576/128))
inline constexpr double kHighestKm = 800.0;

// A second pass over one day's scalings, in time order: a value far from what
// its neighbours in time give is marked uncertain and its confidence lowered.
void check_against_neighbours(std::span<Scaling> day, const Rules& rules = default_rules());

}  // namespace vx::autoscale
