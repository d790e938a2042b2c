#include "physics.h"

#include <algorithm>
#include <cmath>

namespace vx::autoscale {

double extraordinary_frequency(double fo, double gyro_mhz) {
  const double half = gyro_mhz / 2;
  return half + std::sqrt(half * half + fo * fo);
}

double ordinary_frequency(double fx, double gyro_mhz) {
  if (fx <= gyro_mhz) return 0;
  return std::sqrt(fx * (fx - gyro_mhz));
}

double parabolic_virtual_height(double f, double fc, double hm, double ym) {
  const double x = std::clamp(f / fc, 0.0, 0.999999);
  return hm - ym + 0.5 * ym * x * std::log((1 + x) / (1 - x));
}

double secant_3000(double km) {
  constexpr double kEarthKm = 6371.0;
  const double theta = 1500.0 / kEarthKm;
  const double r = kEarthKm + km;
  const double d = std::sqrt(kEarthKm * kEarthKm + r * r - 2 * kEarthKm * r * std::cos(theta));
  const double sin_phi = kEarthKm * std::sin(theta) / d;
  return 1.0 / std::sqrt(std::max(1e-12, 1.0 - sin_phi * sin_phi));
}

double m3000(std::span<const TracePoint> trace, double foF2) {
  if (foF2 <= 0) return 0;
  double muf = 0;
  for (const TracePoint& p : trace) muf = std::max(muf, p.mhz * secant_3000(p.km));
  return muf / foF2;
}

}  // namespace vx::autoscale
