// The ordinary wave in the earth's magnetic field, for the profile's group
// heights: its group refractive index from the Appleton-Hartree formula
// (collisions neglected), and its group delay through the profile's
// parabolic pieces, tabulated once for the dip the scaling takes.
//
// With X = fN^2 / f^2, Y = fH / f and the field dipping I below the
// horizontal (a vertical wave meets it at 90 degrees - I, so Y_T = Y cos I
// and Y_L = Y sin I), the ordinary wave's refractive index is
//
//   n^2 = 1 - X / D,  D = 1 - Y_T^2 / (2 (1 - X)) + sqrt(Y_T^4 / (4 (1 - X)^2) + Y_L^2),
//
// reflected where X = 1, and its group index mu' = d(n f)/df; with X going as
// f^-2 and Y as f^-1 at a fixed height, f d/df = -2X d/dX - Y d/dY, so
//
//   mu' = (n^2 - X d(n^2)/dX - (Y/2) d(n^2)/dY) / n,
//
// which is 1 / sqrt(1 - X) without a field. Well above fH the field adds a
// few km to a trace's height; near fH (the F trace at night, the E trace at
// its foot) tens of km, which a profile fitted without it puts into a
// thicker, higher layer.
#pragma once

#include <vector>

namespace vx::autoscale {

// mu' of the ordinary wave at X < 1 and Y >= 0, for a vertical wave at the
// dip (degrees).
double ordinary_group_index(double X, double Y, double dip_degrees);
// The same for one dip, its trigonometry done once (for the many calls of a
// profile fit).
class OrdinaryIndex {
 public:
  explicit OrdinaryIndex(double dip_degrees);
  double operator()(double X, double Y) const;

 private:
  double cos2_ = 0, sin2_ = 1;
};

// The extraordinary wave: the other root, D = 1 - Y_T^2 / (2 (1 - X)) -
// sqrt(Y_T^4 / (4 (1 - X)^2) + Y_L^2), reflected (for Y < 1) where X = 1 - Y,
// that is where fN^2 = f (f - fH): at the same frequency a level below the
// ordinary wave's. mu' of it at X < 1 - Y and 0 < Y < 1.
double extraordinary_group_index(double X, double Y, double dip_degrees);
class ExtraordinaryIndex {
 public:
  explicit ExtraordinaryIndex(double dip_degrees);
  double operator()(double X, double Y) const;

 private:
  double cos2_ = 0, sin2_ = 1;
};

// mu' sqrt(1 - X), bounded up to the reflection, as a function of s =
// sqrt(1 - X) and Y: tabulated once per dip on a grid fine enough for the
// field's transition near the reflection (read bilinearly, to a few parts in
// a thousand), for the many calls of a profile fit; beyond the grid's Y,
// computed.
class BoundedOrdinaryIndex {
 public:
  static const BoundedOrdinaryIndex& at_dip(double dip_degrees);
  double operator()(double s, double Y) const;
  // s from 0 to 1 in steps of kStepS; Y from 0 to kHighestY, closer
  // together near 0 (evenly in sqrt(Y)), where the field's effect near the
  // reflection changes fastest with it.
  static constexpr double kStepS = 0.002, kHighestY = 2.0;
  static constexpr int kS = 501, kY = 81;

 private:
  explicit BoundedOrdinaryIndex(double dip_degrees);
  OrdinaryIndex index_;
  double dip_ = 0;
  std::vector<double> table_;  // [is * kY + iy]
};

// The ordinary wave's group delays through a parabolic piece, in units of
// its semi-thickness, for Y = fH / f at the piece:
//   reflected(x, Y): reflected in the lower half of a layer (x = f / fc < 1),
//     the integral of mu' from the layer's base up to where X = 1; without a
//     field G(x) = (x/2) ln((1 + x) / (1 - x));
//   through(s, Y): passing through a whole layer (s = fc / f < 1), the
//     integral of mu' - 1 over it; without a field (1/s) ln((1 + s) / (1 - s)) - 2.
// Tabulated on a grid of -ln(1 - x) and Y (read between its points
// bilinearly, to well under a tenth of a km on any layer), once per dip.
class OrdinaryDelays {
 public:
  // The tables of one dip, made on first use (per thread: vxauto scales days
  // side by side).
  static const OrdinaryDelays& at_dip(double dip_degrees);
  double reflected(double x, double Y) const;
  double through(double s, double Y) const;
  // The same at q = -ln(1 - x) (or -ln(1 - s)), for callers that keep q.
  double reflected_at(double q, double Y) const { return look_up(reflected_, q, Y); }
  double through_at(double q, double Y) const { return look_up(through_, q, Y); }
  static double q_of(double x);

  // The grid: -ln(1 - x) from 0 in steps of kStepQ, Y from 0 in steps of kStepY.
  static constexpr double kStepQ = 0.05, kStepY = 0.025;
  static constexpr int kQ = 241, kY = 81;  // -ln(1 - x) to 12, Y to 2

 private:
  explicit OrdinaryDelays(double dip_degrees);
  double look_up(const std::vector<double>& table, double q, double Y) const;
  double dip_ = 0;
  std::vector<double> reflected_, through_;  // [iq * kY + iy]
};

}  // namespace vx::autoscale
