#pragma once
// Gauss-Legendre quadrature on [0, 1], the nodes found by Newton's method on
// the Legendre polynomial of N points: the rule the group-delay integrals of
// the ordinary wave use (its integrand is smooth once the reflection's
// square-root singularity is taken out by the change of variable).
#include <array>
#include <cmath>
#include <cstddef>

namespace vx::autoscale {

template <int N>
struct GaussLegendre {
  std::array<double, N> node{}, weight{};
  GaussLegendre() {
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < N; ++i) {
      double x = std::cos(kPi * (i + 0.75) / (N + 0.5)), derivative = 1;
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
      node[static_cast<std::size_t>(i)] = 0.5 * (x + 1);
      weight[static_cast<std::size_t>(i)] = 1 / ((1 - x * x) * derivative * derivative);
    }
  }
  // The integral of f over [a, b].
  template <class F>
  double integrate(double a, double b, const F& f) const {
    double sum = 0;
    for (int i = 0; i < N; ++i)
      sum +=
          weight[static_cast<std::size_t>(i)] * f(a + (b - a) * node[static_cast<std::size_t>(i)]);
    return sum * (b - a);
  }
};

// The rule of N points, made once.
template <int N>
const GaussLegendre<N>& gauss_legendre() {
  static const GaussLegendre<N> rule;
  return rule;
}

}  // namespace vx::autoscale
