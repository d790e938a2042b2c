// The Appleton-Hartree physics of the third benchmark model: the refractive
// and group indices against their definitions and limits, and the group-path
// integral against the virtual heights that have a closed form.
#include "magnetoionic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vxah::Wave;

// Without a field the group index is 1 / sqrt(1 - X), for either wave.
TEST(Magnetoionic, WithoutAFieldTheGroupIndexIsOneOverSqrtOneMinusX) {
  const vxah::FieldAngle angle = vxah::vertical_wave(66);
  for (const double X : {0.0, 0.1, 0.5, 0.9, 0.99, 0.9999}) {
    SCOPED_TRACE(X);
    const vxah::Index index = vxah::refractive_index(X, 0, angle, Wave::ordinary);
    EXPECT_NEAR(index.n2, 1 - X, 1e-15);
    EXPECT_NEAR(index.group, 1 / std::sqrt(1 - X), 1e-12 / (1 - X));
    // And with a vanishing field the magnetoionic forms tend to it (so long
    // as 1 - X stays well above Y_L: closer to X = 1 the field always counts).
    const vxah::Index weak = vxah::refractive_index(X, 1e-10, angle, Wave::ordinary);
    EXPECT_NEAR(weak.group, index.group, 1e-4 * index.group);
  }
}

// The group index is d(n f)/df at a fixed height, where X goes as f^-2 and
// Y as f^-1: the closed form against a centred difference of n f.
TEST(Magnetoionic, GroupIndexIsTheFrequencyDerivativeOfNF) {
  const double fn = 3.0, fh = 1.5;
  for (const double dip : {20.0, 66.0, 80.0}) {
    const vxah::FieldAngle angle = vxah::vertical_wave(dip);
    for (const Wave wave : {Wave::ordinary, Wave::extraordinary}) {
      for (const double f : {3.5, 4.0, 5.0, 8.0}) {
        const auto nf = [&](double g) {
          return g * std::sqrt(vxah::refractive_index(fn * fn / (g * g), fh / g, angle, wave).n2);
        };
        const vxah::Index index = vxah::refractive_index(fn * fn / (f * f), fh / f, angle, wave);
        if (index.n2 <= 0.01) continue;
        SCOPED_TRACE(testing::Message() << "dip " << dip << " f " << f << " wave "
                                        << (wave == Wave::ordinary ? "O" : "X"));
        const double d = 1e-5;
        const double numeric = (nf(f + d) - nf(f - d)) / (2 * d);
        EXPECT_NEAR(index.group, numeric, 1e-6 * numeric);
      }
    }
  }
}

// The ordinary wave is reflected where X = 1, the extraordinary where
// X = 1 - Y: n^2 goes to 0 there (linearly, so mu' n stays finite).
TEST(Magnetoionic, ReflectionLevels) {
  const vxah::FieldAngle angle = vxah::vertical_wave(66);
  const double Y = 0.3;
  for (const double e : {1e-3, 1e-5, 1e-7}) {
    SCOPED_TRACE(e);
    const vxah::Index o = vxah::refractive_index(1 - e, Y, angle, Wave::ordinary);
    const vxah::Index x = vxah::refractive_index(1 - Y - e, Y, angle, Wave::extraordinary);
    EXPECT_GT(o.n2, 0);
    EXPECT_LT(o.n2, 30 * e);
    EXPECT_GT(x.n2, 0);
    EXPECT_LT(x.n2, 30 * e);
  }
  // Close to X = 1 the ordinary wave's n^2 is (1 - X) / cos^2(I).
  const vxah::Index o = vxah::refractive_index(1 - 1e-6, Y, angle, Wave::ordinary);
  EXPECT_NEAR(o.n2 / 1e-6, 1 / angle.sin2, 1e-3 / angle.sin2);
}

TEST(Magnetoionic, DipoleGyrofrequency) {
  EXPECT_DOUBLE_EQ(vxah::dipole_gyrofrequency(1.45, 120), 1.45);
  // (6491 / 6671)^3 = 0.9212171...
  EXPECT_NEAR(vxah::dipole_gyrofrequency(1.0, 300), 0.9212171, 1e-7);
}

// A parabolic layer, fN^2 = fc^2 (1 - ((h - hm) / ym)^2) from hm - ym up,
// without a field, has the virtual height
//   h'(f) = hm - ym + (ym / 2) (f / fc) ln((1 + f / fc) / (1 - f / fc)).
TEST(GroupPath, ParabolicLayerWithoutAFieldHasTheClosedForm) {
  const double fc = 8, hm = 300, ym = 100;
  const vxah::Profile parabola = [&](double h) {
    const double z = (h - hm) / ym;
    return vxah::Medium{z * z < 1 ? fc * fc * (1 - z * z) : 0, 0, 0};
  };
  const vxah::GroupPath path(parabola, 66, hm - ym, hm + 10, 1.0, {hm});
  for (const double r : {0.05, 0.3, 0.6, 0.9, 0.99, 0.999, 0.99999}) {
    SCOPED_TRACE(r);
    const vxah::Echo echo = path.trace(r * fc, Wave::ordinary);
    ASSERT_TRUE(echo.reflected);
    const double expected = hm - ym + ym / 2 * r * std::log((1 + r) / (1 - r));
    EXPECT_NEAR(echo.virtual_km, expected, 0.05);
    EXPECT_NEAR(echo.reflection_km, hm - ym * std::sqrt(1 - r * r), 1e-6);
  }
  // Above the peak the wave goes through.
  EXPECT_FALSE(path.trace(1.0001 * fc, Wave::ordinary).reflected);
}

// A linear layer fN^2 = k (h - h0): without a field h' = h0 + 2 (h_r - h0).
TEST(GroupPath, LinearLayerWithoutAFieldDoublesTheDepth) {
  const vxah::Profile linear = [](double h) {
    return vxah::Medium{h > 100 ? 0.5 * (h - 100) : 0, 0, 0};
  };
  const vxah::GroupPath path(linear, 66, 100, 400, 1.0, {});
  for (const double f : {1.0, 3.0, 7.3}) {
    const double h_r = 100 + f * f / 0.5;
    const vxah::Echo echo = path.trace(f, Wave::ordinary);
    ASSERT_TRUE(echo.reflected);
    EXPECT_NEAR(echo.virtual_km, 100 + 2 * (h_r - 100), 0.01);
  }
}

// With the field, against a brute-force reference: the whole path in the
// variable u = sqrt(h_r - h), 400,000 midpoints, over the profile as the
// integral takes it (between its fine points, which follow the profile to
// a few parts in a million). A Chapman E layer under an
// Epstein F layer, the ordinary and the extraordinary wave, frequencies that
// pass just over the E peak, reflect just under it, and come close to fH.
TEST(GroupPath, AgreesWithABruteForceIntegralWithTheField) {
  const auto chapman = [](double h, double hm, double scale) {
    const double z = (h - hm) / scale;
    return z < -30 ? 0.0 : std::exp(0.5 * (1 - z - std::exp(-z)));
  };
  const double foE = 3.2, foF2 = 7.5;
  const vxah::Profile profile = [&](double h) {
    const double u = (h - 270) / (2 * 35);
    const double sech = 1 / std::cosh(u);
    vxah::Medium m;
    m.fn2 =
        foE * foE * chapman(h, 108, 8) + foF2 * foF2 * sech * sech / (1 + std::exp(-(h - 140) / 5));
    m.fh = vxah::dipole_gyrofrequency(1.55, h);
    return m;
  };
  // The E peak of the sum, a little above 108 km.
  double e_peak = 108;
  for (double h = 100; h < 125; h += 0.0001)
    if (profile(h).fn2 > profile(e_peak).fn2) e_peak = h;
  const double foE_sum = std::sqrt(profile(e_peak).fn2);
  const vxah::GroupPath path(profile, 70, 80, 280, 1.0, {e_peak, 270});
  for (double h = 80; h < 280; h += 0.37)
    EXPECT_NEAR(path.at(h).fn2, profile(h).fn2, 2e-5 * foF2 * foF2) << h;
  struct Case {
    double f;
    Wave wave;
  };
  const Case cases[] = {
      {2.0, Wave::ordinary},
      {foE_sum * 0.999, Wave::ordinary},
      {foE_sum * 1.001, Wave::ordinary},
      {5.0, Wave::ordinary},
      {7.3, Wave::ordinary},
      {1.75, Wave::extraordinary},
      {4.0, Wave::extraordinary},
      {8.0, Wave::extraordinary},
  };
  const vxah::FieldAngle angle = vxah::vertical_wave(70);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f << (c.wave == Wave::ordinary ? " O" : " X"));
    const vxah::Echo echo = path.trace(c.f, c.wave);
    ASSERT_TRUE(echo.reflected);
    const double h_r = echo.reflection_km;
    const double U = std::sqrt(h_r - 80);
    const int n = 400000;
    double reference = 80;
    for (int k = 0; k < n; ++k) {
      const double u = (k + 0.5) * U / n;
      const vxah::Medium m = path.at(h_r - u * u);
      reference += 2 * u * U / n *
                   vxah::refractive_index(m.fn2 / (c.f * c.f), m.fh / c.f, angle, c.wave).group;
    }
    EXPECT_NEAR(echo.virtual_km, reference, 0.02 + 2e-4 * (reference - 80));
  }
}

}  // namespace
