// The radio physics the autoscaler leans on: where the extraordinary wave is
// reflected, the virtual height of a layer's echo, and the oblique
// transmission factor M(3000).
#pragma once

#include <span>

namespace vx::autoscale {

// A point of an ordinary trace.
struct TracePoint {
  double mhz = 0;
  double km = 0;
};

// The extraordinary wave of frequency fx is reflected where the ordinary wave
// of frequency fo is: fx (fx - fH) = fo^2, so fx = fH/2 + sqrt(fH^2/4 + fo^2).
double extraordinary_frequency(double fo, double gyro_mhz);
// The inverse: the ordinary frequency reflected at the level of fx (0 when fx
// is at or below fH, where no extraordinary echo returns).
double ordinary_frequency(double fx, double gyro_mhz);

// Virtual height h'(f) of a parabolic layer (peak plasma frequency fc at hm,
// semi-thickness ym) for an ordinary wave below fc, the group path integral in
// closed form: h' = hm - ym + (ym / 2) (f / fc) ln((1 + f/fc) / (1 - f/fc)).
double parabolic_virtual_height(double f, double fc, double hm, double ym);

// The critical frequency of the parabolic layer whose ordinary trace best fits
// the points below a cusp (least squares in height, hm and ym free), searched
// from `lowest` to `highest` MHz. rms_km is the fit's residual.
struct CuspFit {
  double fc = 0;
  double rms_km = 0;
  bool ok = false;
};
CuspFit fit_cusp(std::span<const TracePoint> points, double lowest, double highest);

// The F2 layer's gyrofrequency, as the scaling takes it: 0.9212 of the
// station's value at 120 km.
inline constexpr double kF2GyroFactor = 0.9212;

// MUF(3000)F2 / foF2: the highest f sec(phi) over the trace points for a
// 3000 km path over a spherical earth (R = 6371 km), the ray leaving the
// ground at the angle that reaches the reflection height h' over half the path.
double m3000(std::span<const TracePoint> trace, double foF2);
// sec(phi) at virtual height h' for the 3000 km path.
double secant_3000(double km);

}  // namespace vx::autoscale
