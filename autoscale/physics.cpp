/*
 * Stateless formulas linking trace points to layer values. The two wave conversions are inverses
 * above the gyrofrequency. fit_cusp runs the parabolic height formula backwards to find a critical
 * frequency, while m3000 needs foF2 already known and takes its obliquity from secant_3000.
 */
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
  // The logarithm is infinite at f = fc; the cap holds the height near hm + 6.25 ym.
  const double x = std::clamp(f / fc, 0.0, 0.999999);
  return hm - ym + 0.5 * ym * x * std::log((1 + x) / (1 - x));
}

// lowest must be above zero, because fc advances by multiplication: 1/512 octave, about 0.011 MHz
// at 8 MHz.
CuspFit fit_cusp(std::span<const TracePoint> points, double lowest, double highest) {
  CuspFit best;
  if (points.size() < 4) return best;
  // h' = base + ym G(f / fc), G(x) = (x / 2) ln((1 + x) / (1 - x)): for each fc
  // the best base and ym follow from the normal equations.
  for (double fc = lowest; fc <= highest; fc *= std::exp2(1.0 / 512)) {
    double n = 0, sg = 0, sgg = 0, sh = 0, sgh = 0;
    bool usable = true;
    for (const TracePoint& p : points) {
      const double x = p.mhz / fc;
      // One point at or above fc rejects the candidate, so residuals always compare the same
      // points.
      if (x >= 1) {
        usable = false;
        break;
      }
      const double g = 0.5 * x * std::log((1 + x) / (1 - x));
      n += 1;
      sg += g;
      sgg += g * g;
      sh += p.km;
      sgh += g * p.km;
    }
    const double det = n * sgg - sg * sg;
    // det vanishes when all points share one frequency.
    if (!usable || std::abs(det) < 1e-12) continue;
    const double ym = (n * sgh - sg * sh) / det;
    const double base = (sh - ym * sg) / n;
    if (ym <= 0) continue;
    double ss = 0;
    for (const TracePoint& p : points) {
      const double x = p.mhz / fc;
      const double e = base + ym * 0.5 * x * std::log((1 + x) / (1 - x)) - p.km;
      ss += e * e;
    }
    const double rms = std::sqrt(ss / n);
    if (!best.ok || rms < best.rms_km) best = {fc, rms, true};
  }
  return best;
}

double secant_3000(double km) {
  constexpr double kEarthKm = 6371.0;
  const double theta = 1500.0 / kEarthKm;
  const double r = kEarthKm + km;
  // Law of cosines, then sines: 300 km gives d near 1560 km and a secant near 3.28.
  const double d = std::sqrt(kEarthKm * kEarthKm + r * r - 2 * kEarthKm * r * std::cos(theta));
  const double sin_phi = kEarthKm * std::sin(theta) / d;
  return 1.0 / std::sqrt(std::max(1e-12, 1.0 - sin_phi * sin_phi));
}

double m3000(std::span<const TracePoint> trace, double foF2) {
  if (foF2 <= 0) return 0;
  double muf = 0;
  // Height lowers the secant, so the maximum can lie below the cusp.
  for (const TracePoint& p : trace) muf = std::max(muf, p.mhz * secant_3000(p.km));
  return muf / foF2;
}

}  // namespace vx::autoscale
