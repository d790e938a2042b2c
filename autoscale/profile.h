// The true-height electron-density profile the autoscaler fits to an
// ionogram's ordinary trace, and the group heights it gives.
//
// The profile is a stack of parabolic layers, each with its plasma frequency
// fN^2 = fc^2 (1 - ((h - hm) / ym)^2):
//
//   E    a whole parabola from hmE - ymE to hmE + ymE;
//   the valley above it, free of ionization up to the F region's base;
//   F1   (a ledge, when there is one) the lower half of a parabola from the F
//        base up to its peak foF1 at hmF1;
//   F2   the part of a parabola above the level where its plasma frequency is
//        foF1 (or from its base hmF2 - ymF2 where there is no F1), up to foF2
//        at hmF2.
//
// The ordinary wave of frequency f is reflected where fN = f, and its group
// path (the virtual height h') is the integral of the group refractive index
// 1 / sqrt(1 - fN^2 / f^2) up to that level, which for each parabolic piece
// has a closed form:
//   a whole layer passed through (s = fc / f < 1): ym (1/s) ln((1+s)/(1-s));
//   the lower half passed through: half of that;
//   reflected in the lower half (x = f / fc < 1): ym G(x), G(x) = (x/2)
//   ln((1+x)/(1-x));
//   reflected in a piece starting at z1 = (h1 - hm)/ym (z1 < 0) with
//   y = fc / f > 1 and zr = sqrt(1 - 1/y^2): (ym / y) acosh(|z1| / zr).
// With the earth's magnetic field (Profile::field), the group index is the
// ordinary wave's in it (magnetoionic.h) and each piece's delay is the
// tabulated integral of it over the piece, still ym times a function of
// f / fc and fH / f: the trace stays linear in the heights and thicknesses
// (fH taken at each layer's typical height, as it changes little over one
// layer). The F2 piece above an F1 ledge keeps the closed form without the
// field (by day, where there is a ledge, f stands well above fH). The
// extraordinary wave is reflected where fN^2 = fx (fx - fH), at the level of
// the ordinary wave of sqrt(fx (fx - fH)); its echo is taken at about that
// wave's virtual height, a little more retarded (see polarisation.h).
#pragma once

#include <utility>
#include <vector>

namespace vx::autoscale {

struct Layer {
  double fc = 0;  // MHz; 0: no such layer
  double hm = 0;  // km, true height of the peak
  double ym = 0;  // km, semi-thickness
  bool present() const { return fc > 0 && ym > 0; }
};

// The earth's field as the ordinary wave's group delays take it: fH (MHz)
// at the E layer and at the F layer, and the dip (degrees). No field (fH 0):
// the closed forms above.
struct Field {
  double gyro_e = 0, gyro_f = 0, dip_degrees = 0;
  bool present() const { return gyro_f > 0; }
};

struct Profile {
  Layer e, f1, f2;  // f1.hm is derived (f1_peak_km); f1.fc, f1.ym are its own
  Field field;
  // Where the F region under the peak was built of laminations (peak_fit.h):
  // their nodes (fN MHz, true height km) from the F region's base up to where
  // the peak parabola f2 takes over; f1 is then not used. Empty: the stacked
  // parabolas above.
  std::vector<std::pair<double, double>> f_nodes;
  // With them, the peak's shape: fN^2 = foF2^2 (1 - z^2 + k z^4), z = (h -
  // hmF2) / ymF2 (0: the parabola f2).
  double peak_shape = 0;

  // The F region's base and the F1 ledge's peak height (km).
  double f_base_km() const;
  double f1_peak_km() const;
  // Plasma frequency (MHz) at true height h (km).
  double plasma_frequency(double km) const;
  // The ordinary wave's virtual height (km) at f MHz; negative when the wave
  // passes through every layer (f >= foF2) or no layer reflects it.
  double group_height(double mhz) const;
};

// G(x) = (x / 2) ln((1 + x) / (1 - x)), the parabolic layer's group delay
// function (x = f / fc below 1).
double parabolic_delay(double x);
// The group path through a whole parabolic layer of semi-thickness 1 for
// s = fc / f below 1, less its thickness 2: the retardation of the E layer on a
// wave that passes through it.
double layer_retardation(double s);

// The linear form of the F trace for fixed critical frequencies: h' - E
// retardation = hmF2 + ymF2 a2 + ymF1 a1. (a1 = 0 without an F1 ledge.)
struct FBasis {
  double a2 = 0, a1 = 0;
  bool ok = false;  // f lies below foF2
};
FBasis f_basis(double mhz, double foF1, double foF2, const Field& field = {});

// The gyrofrequency at height h for FH at 120 km (a dipole: (R+120)^3 /
// (R+h)^3, R = 6371 km).
double gyrofrequency_at(double gyro_120, double km);

// One row of a tabulated profile.
struct ProfileRow {
  double km = 0, mhz = 0, low = 0, high = 0;
};
// fN every `step_km` from the profile's base to hmF2 + above_km, with the band
// spanned by the profiles at the ends of the parameters' bands.
std::vector<ProfileRow> tabulate(const Profile& best, const std::vector<Profile>& band_ends,
                                 double step_km, double above_km);

}  // namespace vx::autoscale
