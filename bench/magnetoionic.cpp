#include "magnetoionic.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vxah {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthKm = 6371.0;
constexpr double kLightKmPerSecond = 299792.458;
constexpr double kNeperDb = 8.685889638065037;  // 20 log10(e)

// Where g, the distance to the reflection level, falls below this at a
// cell's end (or at a peak inside it), the trapezoid rule on the nodes is no
// longer close enough (mu' grows like g^-1/2) and the cell is integrated on
// the profile itself.
constexpr double kRefineMargin = 0.2;
// A node this close to the reflection level counts as reflecting: the
// singular end of the integral is then taken in the square-root variable,
// not left to a panel that stops just short of it.
constexpr double kReflects = 1e-14;
// Nor where g changes across a cell by more than this share of its
// smaller value: the trapezoid's error grows with the square of the change
// (0.15 keeps it below a thousandth of the cell's path).
constexpr double kSteepChange = 0.15;
// At most this many Gauss-Legendre panels in one cell (reached only within
// a few millionths of a layer's critical frequency).
constexpr int kMostPanels = 512;
// Panels of the last stretch below the reflection point, each a quarter of
// the one above in the square-root variable.
constexpr int kReflectionPanels = 6;
// Fine points of the profile to each node.
constexpr int kFinePerNode = 8;

// Gauss-Legendre nodes and weights on [-1, 1], by Newton's method on the
// Legendre polynomial (each node to machine precision).
template <int N>
struct GaussLegendre {
  std::array<double, N> node{}, weight{};
  GaussLegendre() {
    for (int i = 0; i < N; ++i) {
      double x = std::cos(kPi * (i + 0.75) / (N + 0.5));
      double derivative = 1;
      for (int iteration = 0; iteration < 100; ++iteration) {
        double p0 = 1, p1 = x;
        for (int k = 2; k <= N; ++k) {
          const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        derivative = N * (x * p1 - p0) / (x * x - 1);
        const double dx = p1 / derivative;
        x -= dx;
        if (std::abs(dx) < 1e-15) break;
      }
      node[static_cast<std::size_t>(i)] = x;
      weight[static_cast<std::size_t>(i)] = 2 / ((1 - x * x) * derivative * derivative);
    }
  }
};
const GaussLegendre<4>& gauss4() {
  static const GaussLegendre<4> rule;
  return rule;
}
const GaussLegendre<8>& gauss8() {
  static const GaussLegendre<8> rule;
  return rule;
}

}  // namespace

FieldAngle vertical_wave(double dip_degrees) {
  const double dip = dip_degrees * kPi / 180;
  // The wave normal is vertical; the field dips I below the horizontal, so
  // the angle between them is 90 degrees - I.
  return {std::cos(dip) * std::cos(dip), std::sin(dip) * std::sin(dip)};
}

Index refractive_index(double X, double Y, const FieldAngle& angle, Wave wave) {
  Index out;
  if (Y <= 0) {
    out.n2 = 1 - X;
    if (out.n2 > 0) {
      out.phase = std::sqrt(out.n2);
      out.group = 1 / out.phase;
    }
    return out;
  }
  // At or past the reflection level the wave does not travel (and the
  // formula's terms lose their meaning at X = 1).
  if (reflection_margin(X, Y, wave) <= 0) {
    out.n2 = 0;
    out.phase = out.group = 0;
    return out;
  }
  const double s = angle.sin2, c = angle.cos2;
  const double below = 1 - X;
  const double Y2 = Y * Y;
  // D = 1 - a +- R, a = Y_T^2 / (2 (1 - X)), R = sqrt(a^2 + Y_L^2); for the
  // ordinary wave written as 1 + Y_L^2 / (a + R), which keeps its digits as
  // X nears 1 and a grows without bound.
  const double a = s * Y2 / (2 * below);
  const double R = std::sqrt(a * a + c * Y2);
  double D = 0, dD_dX = 0, dD_dY = 0;
  if (wave == Wave::ordinary) {
    const double aR = a + R;
    D = 1 + c * Y2 / aR;
    dD_dX = -(a / below) * c * Y2 / (R * aR);
    dD_dY = c * c * Y2 * Y / (aR * aR * R);
  } else {
    D = 1 - a - R;
    dD_dX = -(a / below) * (1 + a / R);
    dD_dY = -2 * a / Y - (2 * a * a / Y + c * Y) / R;
  }
  out.n2 = 1 - X / D;
  const double dn2_dX = -1 / D + X * dD_dX / (D * D);
  const double dn2_dY = X * dD_dY / (D * D);
  if (out.n2 > 0) {
    out.phase = std::sqrt(out.n2);
    out.group = (out.n2 - X * dn2_dX - 0.5 * Y * dn2_dY) / out.phase;
  } else {
    out.phase = 0;
    out.group = 0;
  }
  return out;
}

double dipole_gyrofrequency(double fh120_mhz, double km) {
  const double ratio = (kEarthKm + 120) / (kEarthKm + km);
  return fh120_mhz * ratio * ratio * ratio;
}

GroupPath::GroupPath(const Profile& profile, double dip_degrees, double base_km, double top_km,
                     double step_km, std::vector<double> peaks)
    : angle_(vertical_wave(dip_degrees)), base_(base_km), step_(step_km) {
  const int count = static_cast<int>(std::ceil((top_km - base_km) / step_km)) + 1;
  // The fine table reaches one point past either end, for the interpolation.
  fine_step_ = step_km / kFinePerNode;
  const int fine = (count - 1) * kFinePerNode + 1;
  fine_.reserve(static_cast<std::size_t>(fine + 2));
  for (int i = -1; i <= fine; ++i) fine_.push_back(profile(base_ + i * fine_step_));
  nodes_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    nodes_.push_back(fine_[static_cast<std::size_t>(1 + i * kFinePerNode)]);
  peak_in_cell_.assign(nodes_.size(), -1);
  for (const Medium& m : nodes_) {
    most_fn2_ = std::max(most_fn2_, m.fn2);
    most_fh_ = std::max(most_fh_, m.fh);
  }
  for (const double peak : peaks) {
    most_fn2_ = std::max(most_fn2_, at(peak).fn2);
    const double cell = std::floor((peak - base_) / step_);
    if (cell >= 0 && cell + 1 < static_cast<double>(nodes_.size()))
      peak_in_cell_[static_cast<std::size_t>(cell)] = peak;
  }
}

Medium GroupPath::at(double km) const {
  const double x = (km - base_) / fine_step_ + 1;
  const double floor_x = std::floor(x);
  const auto last = static_cast<double>(fine_.size() - 3);
  const double i = std::clamp(floor_x, 1.0, last);
  const double t = x - i;
  const auto k = static_cast<std::size_t>(i);
  const Medium& m0 = fine_[k - 1];
  const Medium& m1 = fine_[k];
  const Medium& m2 = fine_[k + 1];
  const Medium& m3 = fine_[k + 2];
  // Catmull-Rom for the plasma frequency; the slowly varying field and
  // collision frequency linearly.
  const double t2 = t * t, t3 = t2 * t;
  Medium m;
  m.fn2 = 0.5 * (2 * m1.fn2 + (m2.fn2 - m0.fn2) * t +
                 (2 * m0.fn2 - 5 * m1.fn2 + 4 * m2.fn2 - m3.fn2) * t2 +
                 (3 * m1.fn2 - m0.fn2 - 3 * m2.fn2 + m3.fn2) * t3);
  m.fn2 = std::max(m.fn2, 0.0);
  m.fh = m1.fh + (m2.fh - m1.fh) * t;
  m.collisions = m1.collisions + (m2.collisions - m1.collisions) * t;
  return m;
}

Echo GroupPath::trace(double mhz, Wave wave, double stop_km) const {
  Echo echo;
  const double f2 = mhz * mhz;
  const auto margin = [&](const Medium& m) {
    return reflection_margin(m.fn2 / f2, m.fh / mhz, wave);
  };
  // mu' and the loss integrand nu (mu' - n) at a height where the wave
  // travels (g > 0).
  struct Integrand {
    double group = 1, loss = 0;
  };
  const auto value = [&](const Medium& m) {
    const Index index = refractive_index(m.fn2 / f2, m.fh / mhz, angle_, wave);
    if (index.n2 <= 0) return Integrand{0, 0};
    return Integrand{index.group, m.collisions * (index.group - index.phase)};
  };
  const auto at_height = [&](double km) { return value(at(km)); };
  // The two integrals over [lo, hi] in `panels` Gauss-Legendre panels.
  const auto panels_over = [&](double lo, double hi, int panels, double& path, double& loss) {
    const auto& rule = gauss4();
    const double width = (hi - lo) / panels;
    for (int p = 0; p < panels; ++p) {
      const double mid = lo + (p + 0.5) * width, half = 0.5 * width;
      for (std::size_t k = 0; k < rule.node.size(); ++k) {
        const Integrand v = at_height(mid + half * rule.node[k]);
        path += half * rule.weight[k] * v.group;
        loss += half * rule.weight[k] * v.loss;
      }
    }
  };
  // Panels for a cell whose g runs from g_least to g_most: Gauss-Legendre
  // follows g^-1/2 over a panel where g changes by a factor of 2 at most; a
  // peak inside the cell where g dips to g_least from g_ends makes a bump
  // of width sqrt(g_least / g_ends) of the cell.
  const auto panels_for = [](double g_least, double g_most) {
    const double least = std::max(g_least, 1e-12);
    const double panels = std::log2(g_most / least) + 1;
    return std::clamp(static_cast<int>(std::ceil(panels)), 1, kMostPanels);
  };
  const auto panels_over_peak = [](double g_peak, double g_ends) {
    const double bump = 2 * std::sqrt(g_ends / std::max(g_peak, 1e-12));
    return std::clamp(static_cast<int>(std::ceil(bump)), 1, kMostPanels);
  };
  const double to_db = kNeperDb / kLightKmPerSecond;  // two-way: 2 x 8.686 / 2c

  if (stop_km >= 0 && stop_km <= base_) {
    echo.stop_virtual_km = stop_km;
    echo.stop_loss_db = 0;
  }
  if (nodes_.empty() || margin(nodes_[0]) <= kReflects) return echo;  // no wave here at all

  // A wave that nowhere comes to its reflection level goes through: once it
  // is past the stop height, nothing more is wanted of it.
  const bool escapes = reflection_margin(most_fn2_ / f2, most_fh_ / mhz, wave) > 1e-9;
  double path = base_, loss = 0;
  double g_lo = margin(nodes_[0]);
  Integrand lo_value = value(nodes_[0]);
  for (std::size_t i = 0; i + 1 < nodes_.size(); ++i) {
    const double h_lo = base_ + static_cast<double>(i) * step_;
    if (escapes && (stop_km < 0 || h_lo >= stop_km)) return echo;
    const double h_hi = h_lo + step_;
    const double g_hi = margin(nodes_[i + 1]);
    const double peak = peak_in_cell_[i];
    const double g_peak = peak >= 0 ? margin(at(peak)) : 1e300;

    // Reflection inside this cell: at a peak between the nodes, or below
    // the upper node.
    double end = -1;
    if (g_peak <= kReflects)
      end = peak;
    else if (g_hi <= kReflects)
      end = h_hi;
    if (end >= 0) {
      // The root of g on (h_lo, end]: regula falsi, Illinois variant.
      double a = h_lo, b = end, ga = g_lo, gb = margin(at(end));
      int side = 0;
      for (int iteration = 0; iteration < 80 && b - a > 1e-9; ++iteration) {
        double c = (a * gb - b * ga) / (gb - ga);
        if (!(c > a && c < b)) c = 0.5 * (a + b);  // the secant left the bracket: halve it
        const double gc = margin(at(c));
        if (gc > kReflects) {
          a = c, ga = gc;
          if (side == -1) gb *= 0.5;
          side = -1;
        } else {
          b = c, gb = gc;
          if (side == 1) ga *= 0.5;
          side = 1;
        }
      }
      const double h_r = b;
      if (stop_km > h_lo && stop_km < h_r && echo.stop_virtual_km < 0) {
        double p = 0, l = 0;
        const double g_stop = margin(at(stop_km));
        panels_over(h_lo, stop_km, panels_for(std::min(g_lo, g_stop), std::max(g_lo, g_stop)), p,
                    l);
        echo.stop_virtual_km = path + p;
        echo.stop_loss_db = (loss + l) * to_db;
      }
      // h = h_r - u^2 over u in [0, sqrt(h_r - h_lo)], in panels that
      // shrink by four toward the reflection point, where a layer's peak
      // just above it makes the integrand change on ever smaller scales.
      const double U = std::sqrt(std::max(0.0, h_r - h_lo));
      const auto& rule = gauss8();
      double hi = U;
      for (int panel = 0; panel < kReflectionPanels; ++panel) {
        const double lo = panel == kReflectionPanels - 1 ? 0 : hi / 4;
        const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
        for (std::size_t k = 0; k < rule.node.size(); ++k) {
          const double u = mid + half * rule.node[k];
          const Integrand v = at_height(h_r - u * u);
          path += half * rule.weight[k] * 2 * u * v.group;
          loss += half * rule.weight[k] * 2 * u * v.loss;
        }
        hi = lo;
      }
      echo.reflected = true;
      echo.reflection_km = h_r;
      echo.virtual_km = path;
      echo.loss_db = loss * to_db;
      return echo;
    }

    const double g_ends = std::min(g_lo, g_hi);
    const double g_least = std::min(g_ends, g_peak);
    const double g_most = std::max(g_lo, g_hi);
    const int panels =
        g_peak < g_ends ? panels_over_peak(g_peak, g_ends) : panels_for(g_least, g_most);
    const Integrand hi_value = value(nodes_[i + 1]);
    if (stop_km > h_lo && stop_km <= h_hi && echo.stop_virtual_km < 0) {
      double p = 0, l = 0;
      panels_over(h_lo, stop_km, panels, p, l);
      echo.stop_virtual_km = path + p;
      echo.stop_loss_db = (loss + l) * to_db;
    }
    if (g_least >= kRefineMargin && g_most <= (1 + kSteepChange) * g_least) {
      path += 0.5 * step_ * (lo_value.group + hi_value.group);
      loss += 0.5 * step_ * (lo_value.loss + hi_value.loss);
    } else {
      panels_over(h_lo, h_hi, panels, path, loss);
    }
    g_lo = g_hi;
    lo_value = hi_value;
  }
  return echo;  // through every layer: no echo
}

}  // namespace vxah
