// Radio waves in the magnetised ionosphere, for the Appleton-Hartree model of
// the benchmark: the refractive index and the group refractive index of the
// ordinary and the extraordinary wave (collisions neglected), and the group
// path of a vertical echo through a given electron-density profile.
//
// The Appleton-Hartree formula, with X = fN^2 / f^2, Y = fH / f and theta the
// angle between the wave normal and the field (for a vertical wave 90 degrees
// less the dip I, so Y_T = Y cos I and Y_L = Y sin I):
//
//   n^2 = 1 - X / (1 - Y_T^2 / (2 (1 - X)) +- sqrt(Y_T^4 / (4 (1 - X)^2) + Y_L^2))
//
// the upper sign the ordinary wave (reflected where X = 1), the lower the
// extraordinary (reflected where X = 1 - Y). The group refractive index is
// mu' = d(n f)/df; with X proportional to f^-2 and Y to f^-1 at a fixed
// height, f d/df = -2 X d/dX - Y d/dY, so
//
//   mu' = (n^2 - X d(n^2)/dX - (Y/2) d(n^2)/dY) / n,
//
// worked out in closed form (magnetoionic.cpp). Without a field (Y = 0) it
// is 1 / sqrt(1 - X).
#pragma once

#include <functional>
#include <vector>

namespace vxah {

enum class Wave { ordinary, extraordinary };

// The field's direction for a vertical wave: sin^2 and cos^2 of the angle
// between the wave normal and the field.
struct FieldAngle {
  double sin2 = 0;  // cos^2 of the dip: the transverse share of Y^2
  double cos2 = 1;  // sin^2 of the dip: the longitudinal share
};
FieldAngle vertical_wave(double dip_degrees);

struct Index {
  double n2 = 1;     // the refractive index squared
  double group = 1;  // mu'; meaningful where n2 > 0
  double phase = 1;  // n
};
// At X below the wave's reflection level (X < 1, or X < 1 - Y).
Index refractive_index(double X, double Y, const FieldAngle& angle, Wave wave);

// The level where the wave is reflected, as g(X, Y) = 0 with g > 0 below it:
// 1 - X for the ordinary wave, 1 - Y - X for the extraordinary.
inline double reflection_margin(double X, double Y, Wave wave) {
  return wave == Wave::ordinary ? 1 - X : 1 - Y - X;
}

// The gyrofrequency at height h (km) of a dipole field of fH120 at 120 km:
// fH(h) = fH120 ((Re + 120) / (Re + h))^3, Re = 6371 km.
double dipole_gyrofrequency(double fh120_mhz, double km);

// ---------------------------------------------------------------------------
// The medium at one height: plasma frequency squared (MHz^2), gyrofrequency
// (MHz) and the electrons' collision frequency (per second).
struct Medium {
  double fn2 = 0, fh = 0, collisions = 0;
};
using Profile = std::function<Medium(double km)>;

// One vertical echo.
struct Echo {
  bool reflected = false;
  double reflection_km = 0;  // true height of reflection
  double virtual_km = 0;     // group path P' = integral of mu' dh, from the ground
  // Two-way collisional loss (dB) along the path, to first order in the
  // collision frequency: 2 x 8.686 x integral of nu (mu' - n) / 2c dh, which
  // is exact without a field (the absorption index is nu X / (2 c n) there)
  // and within a factor 1 +- Y_L/2 with it; the extraordinary wave's larger
  // group index makes it the more absorbed of the two.
  double loss_db = 0;
  // The group path and loss up to `stop_km` when the wave gets there
  // (negative: it is reflected below, or no stop was asked for).
  double stop_virtual_km = -1;
  double stop_loss_db = 0;
};

// The group-path integral over one profile, for any frequency and wave.
// The profile is tabulated every `step_km` from `base_km` (where its
// ionisation begins: below it the waves travel at the speed of light) to
// `top_km`, and finely (every step_km / 8, fN^2 between those points by
// cubic interpolation, which follows a Chapman layer's peak to a few parts
// in a million) for the integral between the nodes:
//   - a cell far from reflection (g > 0.2 at both ends) by the trapezoid rule
//     on its nodes;
//   - a cell where the wave comes near reflection without reaching it (near a
//     layer's peak it passes through, or close under its reflection level) by
//     Gauss-Legendre panels, more of them the nearer g comes to 0;
//   - the last stretch, up to the reflection height (found as the root of g
//     on the profile), in the variable u = sqrt(h_r - h): with h = h_r - u^2
//     the integrand 2 u mu' stays finite where mu' has its inverse
//     square-root singularity, and Gauss-Legendre takes it exactly enough.
// `peaks` are the heights of the profile's local maxima (E, F1, F2 peaks):
// a wave whose reflection level lies inside a cell only at a peak between
// two nodes is found there.
class GroupPath {
 public:
  GroupPath(const Profile& profile, double dip_degrees, double base_km, double top_km,
            double step_km, std::vector<double> peaks);
  Echo trace(double mhz, Wave wave, double stop_km = -1) const;
  // The medium as the integral takes it, between the fine points.
  Medium at(double km) const;

 private:
  std::vector<Medium> fine_;
  double fine_step_ = 0.125;
  FieldAngle angle_;
  double base_ = 0, step_ = 1;
  std::vector<Medium> nodes_;
  std::vector<double> peak_in_cell_;   // per cell: the height of a peak inside, or -1
  double most_fn2_ = 0, most_fh_ = 0;  // over the nodes and peaks
};

}  // namespace vxah
