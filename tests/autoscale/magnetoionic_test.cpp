// The ordinary wave's group index in the earth's field and its tabulated
// group delays through parabolic pieces, against the closed forms without
// a field and against direct integrals with one.
#include "magnetoionic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "profile.h"

namespace {

using namespace vx::autoscale;

// n of the ordinary wave from the Appleton-Hartree formula at frequency f
// (MHz) for plasma frequency fn and gyrofrequency fh.
double ordinary_index(double f, double fn, double fh, double dip_degrees) {
  const double X = fn * fn / (f * f), Y = fh / f;
  const double dip = dip_degrees * 3.14159265358979323846 / 180;
  const double yt2 = Y * Y * std::cos(dip) * std::cos(dip),
               yl2 = Y * Y * std::sin(dip) * std::sin(dip);
  const double d = 1 - yt2 / (2 * (1 - X)) + std::sqrt(yt2 * yt2 / (4 * (1 - X) * (1 - X)) + yl2);
  return std::sqrt(1 - X / d);
}

// mu' is d(n f)/df at a fixed height: against the numerical derivative,
// and 1 / sqrt(1 - X) without a field.
TEST(Magnetoionic, OrdinaryGroupIndexIsTheFrequencyDerivativeOfNF) {
  for (double dip : {50.0, 70.0}) {
    for (double fn : {1.0, 3.0, 6.0}) {
      for (double fh : {0.0, 1.3}) {
        for (double ratio : {1.2, 1.6, 3.0}) {
          const double f = fn * ratio, h = 1e-5 * f;
          const double numerical = ((f + h) * ordinary_index(f + h, fn, fh, dip) -
                                    (f - h) * ordinary_index(f - h, fn, fh, dip)) /
                                   (2 * h);
          const double X = fn * fn / (f * f);
          EXPECT_NEAR(ordinary_group_index(X, fh / f, dip), numerical, 1e-5 * numerical)
              << "dip " << dip << " fn " << fn << " fh " << fh << " f " << f;
          if (fh == 0) {
            EXPECT_NEAR(ordinary_group_index(X, 0, dip), 1 / std::sqrt(1 - X), 1e-12);
          }
        }
      }
    }
  }
}

// The tables without a field are the closed forms of the parabolic layer,
// to a thousandth of the semi-thickness (a tenth of a km on a layer of 100
// km); with a field they agree with the integral taken directly on a fine
// grid, and the field retards the wave (more near fH).
TEST(Magnetoionic, TabulatedDelaysOfParabolicPieces) {
  const OrdinaryDelays& d = OrdinaryDelays::at_dip(65);
  for (double x : {0.1, 0.5, 0.8, 0.95, 0.99, 0.999}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(d.reflected(x, 0), parabolic_delay(x), 1e-3);
    EXPECT_NEAR(d.through(x, 0), layer_retardation(x), 2e-3);
  }
  for (double x : {0.3, 0.7, 0.9, 0.98}) {
    for (double Y : {0.3, 0.8, 1.2}) {
      SCOPED_TRACE(testing::Message() << "x " << x << " Y " << Y);
      // The lower half, z from -1 to where X = (1 - z^2) / x^2 is 1, in
      // 200,000 midpoint steps of sqrt(zr - z) (mu' goes as (zr - z)^-1/2).
      const double zr = -std::sqrt(1 - x * x);
      const int n = 200000;
      const double top = std::sqrt(zr + 1);
      double sum = 0;
      for (int i = 0; i < n; ++i) {
        const double u = (i + 0.5) * top / n;
        const double z = zr - u * u;
        sum += ordinary_group_index((1 - z * z) / (x * x), Y, 65) * 2 * u * top / n;
      }
      EXPECT_NEAR(d.reflected(x, Y), sum, 2e-3 * sum);
      EXPECT_GT(d.reflected(x, Y), parabolic_delay(x));
    }
  }
  EXPECT_GT(d.reflected(0.6, 1.0) - parabolic_delay(0.6),
            d.reflected(0.6, 0.3) - parabolic_delay(0.6));
}

// The tabulated mu' sqrt(1 - X) agrees with the group index computed, off
// the grid's points too, up to the reflection (s = 0) and across the
// field's transition near it; and it is the same past the grid's Y.
TEST(Magnetoionic, BoundedIndexTableAgreesWithTheGroupIndex) {
  for (double dip : {55.0, 70.0}) {
    const BoundedOrdinaryIndex& table = BoundedOrdinaryIndex::at_dip(dip);
    for (double s : {0.0007, 0.0123, 0.05, 0.1337, 0.31, 0.777, 0.999}) {
      for (double Y : {0.0, 0.0371, 0.0612, 0.2, 0.613, 1.49, 2.5}) {
        const double exact = ordinary_group_index(1 - s * s, Y, dip) * s;
        EXPECT_NEAR(table(s, Y), exact, 2e-3 * std::max(exact, 0.1))
            << "dip " << dip << " s " << s << " Y " << Y;
      }
    }
  }
}

// n of the extraordinary wave (the other root of the Appleton-Hartree
// formula) at frequency f (MHz).
double extraordinary_index(double f, double fn, double fh, double dip_degrees) {
  const double X = fn * fn / (f * f), Y = fh / f;
  const double dip = dip_degrees * 3.14159265358979323846 / 180;
  const double yt2 = Y * Y * std::cos(dip) * std::cos(dip),
               yl2 = Y * Y * std::sin(dip) * std::sin(dip);
  const double d = 1 - yt2 / (2 * (1 - X)) - std::sqrt(yt2 * yt2 / (4 * (1 - X) * (1 - X)) + yl2);
  return std::sqrt(1 - X / d);
}

// The extraordinary wave's mu' is d(n f)/df too, below its reflection at
// fN^2 = f (f - fH); with a weak field it tends to the ordinary one's.
TEST(Magnetoionic, ExtraordinaryGroupIndexIsTheFrequencyDerivativeOfNF) {
  for (double dip : {50.0, 70.0}) {
    for (double fh : {0.6, 1.3}) {
      for (double f : {2.0, 4.0, 8.0}) {
        const double reflected = std::sqrt(f * (f - fh));
        for (double share : {0.2, 0.6, 0.9, 0.99}) {
          const double fn = share * reflected, h = 1e-6 * f;
          const double numerical = ((f + h) * extraordinary_index(f + h, fn, fh, dip) -
                                    (f - h) * extraordinary_index(f - h, fn, fh, dip)) /
                                   (2 * h);
          const double X = fn * fn / (f * f);
          EXPECT_NEAR(extraordinary_group_index(X, fh / f, dip), numerical, 1e-5 * numerical)
              << "dip " << dip << " fn " << fn << " fh " << fh << " f " << f;
          // Slower than the ordinary wave at the same level.
          EXPECT_GT(extraordinary_group_index(X, fh / f, dip),
                    ordinary_group_index(X, fh / f, dip));
        }
      }
    }
  }
  EXPECT_NEAR(extraordinary_group_index(0.5, 1e-6, 65), 1 / std::sqrt(0.5), 1e-4);
}

}  // namespace
