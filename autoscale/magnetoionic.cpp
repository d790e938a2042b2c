#include "magnetoionic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "gauss_legendre.h"

namespace vx::autoscale {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The integral of f over [0, t], Gauss-Legendre.
template <class F>
double integrate(double t, const F& f) {
  return gauss_legendre<32>().integrate(0.0, t, f);
}

}  // namespace

double ordinary_group_index(double X, double Y, double dip_degrees) {
  return OrdinaryIndex(dip_degrees)(X, Y);
}

OrdinaryIndex::OrdinaryIndex(double dip_degrees) {
  const double dip = dip_degrees * kPi / 180;
  cos2_ = std::cos(dip) * std::cos(dip);
  sin2_ = std::sin(dip) * std::sin(dip);
}

double OrdinaryIndex::operator()(double X, double Y) const {
  X = std::clamp(X, 0.0, 1.0 - 1e-12);
  const double one_less = 1 - X;
  if (Y <= 1e-9) return 1 / std::sqrt(one_less);
  const double yt2 = Y * Y * cos2_;
  const double yl2 = Y * Y * sin2_;
  const double a = yt2 / (2 * one_less);
  const double b = std::sqrt(a * a + yl2);
  const double b_less_a = yl2 / (a + b);
  const double d = 1 + b_less_a;
  const double n2 = (one_less + b_less_a) / d;
  // Derivatives of D: in X (a goes as 1 / (1 - X)), in Y (a and Y_L^2 as
  // Y^2), in the same stable forms.
  const double dd_dx = -(a / one_less) * b_less_a / b;
  const double dd_dy = b_less_a * b_less_a / (Y * b);
  const double dn2_dx = -1 / d + X * dd_dx / (d * d);
  const double dn2_dy = X * dd_dy / (d * d);
  return (n2 - X * dn2_dx - 0.5 * Y * dn2_dy) / std::sqrt(n2);
}

double extraordinary_group_index(double X, double Y, double dip_degrees) {
  return ExtraordinaryIndex(dip_degrees)(X, Y);
}

ExtraordinaryIndex::ExtraordinaryIndex(double dip_degrees) {
  const double dip = dip_degrees * kPi / 180;
  cos2_ = std::cos(dip) * std::cos(dip);
  sin2_ = std::sin(dip) * std::sin(dip);
}

double ExtraordinaryIndex::operator()(double X, double Y) const {
  Y = std::clamp(Y, 1e-9, 1.0 - 1e-9);
  X = std::clamp(X, 0.0, (1.0 - Y) * (1 - 1e-12));
  const double one_less = 1 - X;
  const double yt2 = Y * Y * cos2_;
  const double yl2 = Y * Y * sin2_;
  const double a = yt2 / (2 * one_less);
  const double b = std::sqrt(a * a + yl2);
  const double d = 1 - a - b;
  const double n2 = std::max(1e-300, (d - X) / d);
  // As for the ordinary wave, with the other sign of the root: dD/dX =
  // -(a / (1 - X)) (a + b) / b, dD/dY = -(a + b)^2 / (Y b).
  const double dd_dx = -(a / one_less) * (a + b) / b;
  const double dd_dy = -(a + b) * (a + b) / (Y * b);
  const double dn2_dx = -1 / d + X * dd_dx / (d * d);
  const double dn2_dy = X * dd_dy / (d * d);
  return (n2 - X * dn2_dx - 0.5 * Y * dn2_dy) / std::sqrt(n2);
}

BoundedOrdinaryIndex::BoundedOrdinaryIndex(double dip_degrees)
    : index_(dip_degrees), dip_(dip_degrees), table_(static_cast<std::size_t>(kS * kY)) {
  for (int is = 0; is < kS; ++is) {
    const double s = is * kStepS;
    for (int iy = 0; iy < kY; ++iy) {
      const double root = static_cast<double>(iy) / (kY - 1);
      const double Y = kHighestY * root * root;
      // At s = 0 the limit, taken just short of it (1 - X of 1e-10, clear
      // of the rounding guard in the group index).
      const double at = std::max(s, 1e-5);
      table_[static_cast<std::size_t>(is * kY + iy)] = index_(1 - at * at, Y) * at;
    }
  }
}

const BoundedOrdinaryIndex& BoundedOrdinaryIndex::at_dip(double dip_degrees) {
  thread_local const BoundedOrdinaryIndex* last = nullptr;
  if (last && last->dip_ == dip_degrees) return *last;
  static std::mutex lock;
  static std::map<double, std::unique_ptr<BoundedOrdinaryIndex>> tables;
  const std::lock_guard<std::mutex> hold(lock);
  auto& table = tables[dip_degrees];
  if (!table) table.reset(new BoundedOrdinaryIndex(dip_degrees));
  last = table.get();
  return *table;
}

double BoundedOrdinaryIndex::operator()(double s, double Y) const {
  s = std::clamp(s, 0.0, 1.0);
  if (Y >= kHighestY) return index_(1 - s * s, Y) * s;
  const double fs = s / kStepS, fy = std::sqrt(Y / kHighestY) * (kY - 1);
  const int is = std::min(static_cast<int>(fs), kS - 2),
            iy = std::min(static_cast<int>(fy), kY - 2);
  const double ws = fs - is, wy = fy - iy;
  const double* row = &table_[static_cast<std::size_t>(is * kY + iy)];
  const double low = row[0] * (1 - wy) + row[1] * wy;
  const double high = row[kY] * (1 - wy) + row[kY + 1] * wy;
  return low * (1 - ws) + high * ws;
}

OrdinaryDelays::OrdinaryDelays(double dip_degrees) : dip_(dip_degrees) {
  reflected_.assign(static_cast<std::size_t>(kQ * kY), 0.0);
  through_.assign(static_cast<std::size_t>(kQ * kY), 0.0);
  for (int iq = 0; iq < kQ; ++iq) {
    const double x = 1 - std::exp(-iq * kStepQ);  // x = f / fc, and s = fc / f
    for (int iy = 0; iy < kY; ++iy) {
      const double Y = iy * kStepY;
      const auto i = static_cast<std::size_t>(iq * kY + iy);
      if (x <= 0) continue;
      // Reflected in the lower half: z from -1 (X = 0) to zr = -sqrt(1 - x^2)
      // (X = 1), X = (1 - z^2) / x^2. With |z| = |zr| + u^2 and u = sqrt(2
      // |zr|) sinh(t), 1 - X = u^2 (2 |zr| + u^2) / x^2 and the integrand
      // stays smooth both where mu' grows without bound at the reflection and
      // where the wave lingers under the peak (x near 1).
      {
        const double zr = std::sqrt(std::max(0.0, 1 - x * x));
        const double c = std::sqrt(2 * std::max(zr, 1e-12));
        const double u_top = std::sqrt(std::max(0.0, 1 - zr));
        const double t_top = std::asinh(u_top / c);
        reflected_[i] = integrate(t_top, [&](double t) {
          const double u = c * std::sinh(t), du = c * std::cosh(t);
          const double z = zr + u * u;  // |z|
          const double X = (1 - z * z) / (x * x);
          return ordinary_group_index(X, Y, dip_degrees) * 2 * u * du;
        });
      }
      // Through a whole layer: X = s^2 (1 - z^2), 1 - X = (1 - s^2) + s^2 z^2;
      // with z = (sqrt(1 - s^2) / s) sinh(t) the peak's crossing is smooth.
      {
        const double s = x;
        const double k = std::sqrt(std::max(1e-24, 1 - s * s)) / s;
        const double t_top = std::asinh(1 / k);
        through_[i] = 2 * integrate(t_top, [&](double t) {
                        const double z = k * std::sinh(t), dz = k * std::cosh(t);
                        const double X = s * s * (1 - z * z);
                        return (ordinary_group_index(X, Y, dip_degrees) - 1) * dz;
                      });
      }
    }
  }
}

const OrdinaryDelays& OrdinaryDelays::at_dip(double dip_degrees) {
  thread_local const OrdinaryDelays* last = nullptr;
  if (last && last->dip_ == dip_degrees) return *last;
  static std::mutex lock;
  static std::map<double, std::unique_ptr<OrdinaryDelays>> tables;
  const std::lock_guard<std::mutex> hold(lock);
  auto& table = tables[dip_degrees];
  if (!table) table.reset(new OrdinaryDelays(dip_degrees));
  last = table.get();
  return *table;
}

double OrdinaryDelays::look_up(const std::vector<double>& table, double q, double Y) const {
  const double fy = std::clamp(Y / kStepY, 0.0, kY - 1.0);
  const auto iy = std::min(static_cast<int>(fy), kY - 2);
  const double wy = fy - iy;
  // Past the grid's last x the delay grows on as it did over the last step.
  const double fq = std::max(0.0, q / kStepQ);
  const auto iq = std::min(static_cast<int>(fq), kQ - 2);
  const double wq = fq - iq;
  auto at = [&](int a, int b) { return table[static_cast<std::size_t>(a * kY + b)]; };
  const double lo = at(iq, iy) * (1 - wy) + at(iq, iy + 1) * wy;
  const double hi = at(iq + 1, iy) * (1 - wy) + at(iq + 1, iy + 1) * wy;
  return lo + (hi - lo) * wq;
}

double OrdinaryDelays::q_of(double x) {
  return -std::log(std::max(1e-300, 1 - std::clamp(x, 0.0, 1.0)));
}

double OrdinaryDelays::reflected(double x, double Y) const {
  return x <= 0 ? 0 : look_up(reflected_, q_of(x), Y);
}

double OrdinaryDelays::through(double s, double Y) const {
  return s <= 0 ? 0 : look_up(through_, q_of(s), Y);
}

}  // namespace vx::autoscale
