// The third ionosphere model of the benchmark, of other physics than vxsynth
// and autoscale_model: the virtual heights of both the ordinary and the
// extraordinary wave from the Appleton-Hartree group index (magnetoionic.h)
// with the station's gyrofrequency, scaled with height as a dipole, and its
// magnetic dip; a profile of Chapman E and F1 layers and an Epstein F2 layer
// over a D region, with an E-F valley, following the sun's zenith angle
// through the day and varying from day to day and by travelling
// disturbances; echoes that are seen only where they are strong enough after
// the collisional absorption of their own path (much stronger for the
// extraordinary wave, and rising toward low frequencies), the spreading of
// the wave and the noise, and that fade from column to column; sporadic E as
// a thin partially reflecting and partially transparent sheet, which can lie
// above the E peak (its trace then comes down out of the E cusp) and blanket
// what lies above it; multiple hops, spread F, interference, speckle and
// fade-outs.
//
// The truth of each ionogram is taken from the model's own profile and
// traces, by the definitions in docs/autoscaling.md ("The models and their
// truth").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"
#include "magnetoionic.h"
#include "synth.h"

namespace vxah {

// The truth table's parameters, in the order of its rows.
enum class Param { foE, foF1, foF2, fmin, foEs, hE, hF, M3000, hEs, hmF2, ymF2, hmE };
inline constexpr int kParams = 12;
inline constexpr std::array<const char*, kParams> kParamNames = {
    "foE", "foF1", "foF2", "fmin", "foEs", "hE", "hF", "M3000", "hEs", "hmF2", "ymF2", "hmE"};

struct TruthValue {
  bool scalable = false;
  double value = 0;  // MHz, km, or the factor; 0 when not scalable
  char letter = 0;   // URSI descriptive letter, 0 for none
};
using Truth = std::array<TruthValue, kParams>;

// The station: its site number (the file header's fsite), its gyrofrequency
// at 120 km from the station table, its magnetic dip and its latitude (for
// the sun).
struct Station {
  int site = 2;
  double gyro_120km = 1.55;
  double dip_degrees = 70;
  double latitude_degrees = 50;
};
// The station of a site number, with the table's FH(120 km). The dip of the
// model month (June 1993) is 70 degrees: a field of 1.55 MHz at 120 km is
// about 58 microtesla at the ground, as at a station near 50 degrees north
// where the dip is about 70 degrees.
Station station_of(int site, double dip_degrees = 70);

struct Options {
  Station station;
  bool busy = false;  // more noise, interference, Es, spread F, fade-outs
  std::uint64_t seed = 19;
  int year = 1993, month = 6;
};

// One ionogram: its coded echo data (whole 16-byte blocks) and its truth.
struct Sweep {
  std::vector<std::uint8_t> echo_data;
  Truth truth;
};
Sweep make_sweep(const Options& options, int day, int minute_of_day);

// The profile over the station at one moment, as the model takes it: the
// medium at any height and the heights of its maxima (an F1 peak only where
// the F1 layer has one of its own; -1 where there is none) and of the E-F
// valley (0 without E).
struct ProfileView {
  Profile medium;
  double e_peak = -1, f1_peak = -1, f2_peak = 0, valley = 0;
};
ProfileView profile_at(const Options& options, int day, int minute_of_day);

// One line per parameter, in the truth table's long form.
std::string truth_lines(const std::string& file, int inum, int day, int minute_of_day,
                        const Truth& truth);
inline constexpr const char* kTruthHeader = "file,inum,day,hour,minute,param,value,dl,scalable\n";

// A month of day files BASE.01 .. (an ionogram every interval minutes) in dir,
// with the truth in long form; every file whole or not at all. Nothing, or
// the file that could not be written.
std::optional<vx::FileError> write_month(const std::string& dir, const std::string& base, int days,
                                         int interval, const Options& options,
                                         const std::string& truth_path);

}  // namespace vxah
