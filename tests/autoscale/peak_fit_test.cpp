// The F2 peak's real-height inversion: ordinary traces of known layers,
// their virtual heights integrated directly in height with the group index
// (with the earth's field, or without it), read to the picture's rows, and
// inverted to hmF2 and ymF2.
#include "peak_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "grid.h"
#include "magnetoionic.h"
#include "profile.h"

namespace {

using namespace vx::autoscale;

constexpr double kDip = 65;

// A profile as plasma frequency squared against height, with its reflection
// height for f; the ordinary wave's virtual height integrated over height:
// in sqrt(h_r - h) up to the reflection (mu' goes as (h_r - h)^-1/2 there),
// in plain steps below.
struct Layered {
  std::function<double(double)> fn2;  // MHz^2 at km
  double gyro = 0;                    // fH (MHz), 0: no field
  bool extraordinary = false;         // the extraordinary wave (with a field)
  double reflection(double f) const {
    if (extraordinary) return level(f * (f - gyro));
    return level(f * f);
  }
  // The lowest height where fN^2 reaches fn2_r.
  double level(double fn2_r) const {
    double lo = 60, hi = 1000;
    for (double h = 60; h < 1000; h += 0.5)
      if (fn2(h) >= fn2_r) {
        hi = h;
        lo = h - 0.5;
        break;
      }
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      (fn2(mid) >= fn2_r ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
  }
  double index(double h, double f) const {
    const double X = fn2(h) / (f * f);
    if (extraordinary) return extraordinary_group_index(X, gyro / f, kDip);
    return gyro > 0 ? ordinary_group_index(X, gyro / f, kDip) : 1 / std::sqrt(1 - X);
  }
  double virtual_height(double f) const {
    const double hr = reflection(f);
    const double split = hr - 20;  // the last 20 km in sqrt(hr - h)
    double path = 60;
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
      const double h = 60 + (split - 60) * (i + 0.5) / n;
      path += index(h, f) * (split - 60) / n;
    }
    const double top = std::sqrt(hr - split);
    for (int i = 0; i < n; ++i) {
      const double u = (i + 0.5) * top / n;
      path += index(hr - u * u, f) * 2 * u * top / n;
    }
    return path;
  }
};

// The echoes of the trace, a column apart from just above foE to just under
// foF2, each at the lowest picture row it reaches.
std::vector<TraceSample> trace_of(const Layered& layers, double from, double foF2) {
  std::vector<TraceSample> samples;
  for (double f = from; f < foF2 * 0.998; f *= std::exp2(1.0 / kColumnsPerOctave)) {
    const double km = layers.virtual_height(f);
    samples.push_back({f, std::floor(km * kRowsPerKm) / kRowsPerKm, 1});
  }
  return samples;
}

PeakSettings settings() {
  PeakSettings s;
  s.frequency_step = std::exp2(1.0 / kColumnsPerOctave) - 1.0;
  return s;
}

// An E parabola, the valley, and the F2 layer above it from where its own
// plasma frequency passes foE: a parabola or an Epstein layer (fN = fc
// sech((h - hm) / 2B), whose bottomside reaches far lower than a parabola of
// the same peak curvature, ymF2 = 2B).
struct Case {
  const char* name;
  bool epstein;
  double gyro;
  double hm_within, ym_within;  // km
};

// The tolerances are what six laminations and a parabolic peak reach on
// these layers: the parabola's own trace to a couple of km; with the field
// the trace's shape near fH bends the laminations' fit by a few km more;
// the Epstein layer's top, broader above 0.85 foF2 than the parabola of its
// peak curvature, comes out thicker and its peak a few km off.
class PeakFitLayers : public testing::TestWithParam<Case> {};

TEST_P(PeakFitLayers, InvertsTheTraceToItsPeak) {
  const Case& c = GetParam();
  const Layer e{3.0, 110, 20};
  const double foF2 = 7.0, hm = 300, ym = 80;
  auto f2 = [&](double h) {
    if (c.epstein) {
      const double s = 1 / std::cosh((h - hm) / ym);
      return foF2 * foF2 * s * s;
    }
    const double z = (h - hm) / ym;
    return z * z >= 1 ? 0.0 : foF2 * foF2 * (1 - z * z);
  };
  auto e_layer = [&](double h) {
    const double z = (h - e.hm) / e.ym;
    return z * z >= 1 ? 0.0 : e.fc * e.fc * (1 - z * z);
  };
  // The F layer starts where it passes foE, above the E layer's top.
  const Layered layers{[&](double h) {
                         const double f = f2(h);
                         return h < e.hm + e.ym ? e_layer(h) : (f > e.fc * e.fc ? f : 0.0);
                       },
                       c.gyro};
  const std::vector<TraceSample> samples = trace_of(layers, e.fc * 1.06, foF2);
  const Field field = c.gyro > 0 ? Field{c.gyro, c.gyro, kDip} : Field{};
  const PeakFit fit = fit_peak(samples, foF2, 0, e, field, settings());
  ASSERT_TRUE(fit.ok);
  EXPECT_NEAR(fit.hm, hm, c.hm_within);
  EXPECT_NEAR(fit.ym, ym, c.ym_within);
  // The band the standard error gives is no wider than the error warrants.
  EXPECT_LT(fit.hm_sigma, 3.0);
  // The fitted profile's own trace runs through the echoes.
  Profile p;
  p.e = e;
  p.f2 = {foF2, fit.hm, fit.ym};
  p.f_nodes = fit.nodes;
  p.field = field;
  for (double f : {3.5, 5.0, 6.5})
    EXPECT_NEAR(p.group_height(f), layers.virtual_height(f), 4.0) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, PeakFitLayers,
    testing::Values(Case{"parabola", false, 0, 2.5, 3}, Case{"parabola_field", false, 1.2, 6, 5},
                    Case{"epstein", true, 0, 6, 18}, Case{"epstein_field", true, 1.2, 8, 18}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

// The whole-trace parabola on an Epstein layer, the failure the inversion
// mends: fitted to every echo, one parabola puts the peak far off.
TEST(PeakFit, OneParabolaOnAnEpsteinTraceMissesThePeak) {
  const double foF2 = 7.0, hm = 300, ym = 80;
  const Layer e{3.0, 110, 20};
  const Layered layers{[&](double h) {
                         if (h < e.hm + e.ym) {
                           const double z = (h - e.hm) / e.ym;
                           return z * z >= 1 ? 0.0 : e.fc * e.fc * (1 - z * z);
                         }
                         const double s = 1 / std::cosh((h - hm) / ym);
                         const double f = foF2 * foF2 * s * s;
                         return f > e.fc * e.fc ? f : 0.0;
                       },
                       0};
  const std::vector<TraceSample> samples = trace_of(layers, e.fc * 1.06, foF2);
  // Least squares of h' = E retardation + hm + ym (G(f / fc) - 1).
  double a00 = 0, a01 = 0, a11 = 0, b0 = 0, b1 = 0;
  for (const TraceSample& s : samples) {
    const double g = parabolic_delay(s.mhz / foF2) - 1;
    const double y = s.km - e.ym * layer_retardation(e.fc / s.mhz);
    a00 += 1;
    a01 += g;
    a11 += g * g;
    b0 += y;
    b1 += g * y;
  }
  const double det = a00 * a11 - a01 * a01;
  const double whole_hm = (a11 * b0 - a01 * b1) / det;
  const PeakFit fit = fit_peak(samples, foF2, 0, e, Field{}, settings());
  ASSERT_TRUE(fit.ok);
  EXPECT_GT(std::abs(whole_hm - hm), 10.0);
  EXPECT_LT(std::abs(fit.hm - hm), std::abs(whole_hm - hm) / 3);
}

// Echoes of another trace under the peak's part of the trace (an
// extraordinary echo lower down) are left out, and the peak stands where
// the trace puts it.
TEST(PeakFit, EchoesOffTheTraceUnderThePeakAreLeftOut) {
  const Profile truth = [] {
    Profile p;
    p.e = {3.0, 110, 20};
    p.f2 = {7.0, 300, 80};
    return p;
  }();
  std::vector<TraceSample> samples;
  for (double f = 3.2; f < 6.99; f *= std::exp2(1.0 / kColumnsPerOctave))
    samples.push_back({f, std::floor(truth.group_height(f) * kRowsPerKm) / kRowsPerKm, 1});
  const PeakFit clean = fit_peak(samples, 7.0, 0, truth.e, Field{}, settings());
  // Echoes 30-40 km under the trace at the peak's foot.
  for (double f : {6.0, 6.1, 6.2}) samples.push_back({f, truth.group_height(f) - 35, 1});
  const PeakFit spoilt = fit_peak(samples, 7.0, 0, truth.e, Field{}, settings());
  ASSERT_TRUE(clean.ok);
  ASSERT_TRUE(spoilt.ok);
  EXPECT_NEAR(clean.hm, 300, 2.0);
  EXPECT_NEAR(spoilt.hm, clean.hm, 1.0);
  EXPECT_NEAR(spoilt.ym, clean.ym, 2.0);
}

// Too few echoes near the peak, or none below it: no fit.
TEST(PeakFit, NeedsEchoesAboveAndBelowTheTopPart) {
  Profile p;
  p.f2 = {7.0, 300, 80};
  std::vector<TraceSample> low, high;
  for (double f = 2.0; f < 5.5; f *= 1.01) low.push_back({f, p.group_height(f), 1});
  for (double f = 6.2; f < 6.99; f *= 1.005) high.push_back({f, p.group_height(f), 1});
  EXPECT_FALSE(fit_peak(low, 7.0, 0, Layer{}, Field{}, settings()).ok);
  EXPECT_FALSE(fit_peak(high, 7.0, 0, Layer{}, Field{}, settings()).ok);
  std::vector<TraceSample> both = low;
  both.insert(both.end(), high.begin(), high.end());
  EXPECT_TRUE(fit_peak(both, 7.0, 0, Layer{}, Field{}, settings()).ok);
}

// At night, with no E layer, the ordinary trace shows nothing of the long
// bottomside under its first echo, and a fit of it alone, its ionization
// started just under that echo, puts an Epstein layer's peak tens of km
// too high. The extraordinary echoes, reflected lower at each frequency and
// delayed otherwise through the same ionization, bring it down.
TEST(PeakFit, ExtraordinaryEchoesShowTheNightBottomside) {
  const double foF2 = 3.3, hm = 330, ym = 78, gyro = 1.2;
  auto f2 = [&](double h) {
    const double s = 1 / std::cosh((h - hm) / ym);
    return h < 140 ? 0.0 : foF2 * foF2 * s * s;
  };
  const Layered o{f2, gyro};
  const Layered x{f2, gyro, true};
  std::vector<TraceSample> samples = trace_of(o, 1.5, foF2);
  // The extraordinary trace from 2.4 MHz (below, the night E absorbs it
  // near the gyrofrequency) up to where it reflects at 0.85 foF2.
  for (double f = 2.4; f * (f - gyro) < 0.8 * foF2 * foF2;
       f *= std::exp2(1.0 / kColumnsPerOctave)) {
    const double km = x.virtual_height(f);
    samples.push_back({f, std::floor(km * kRowsPerKm) / kRowsPerKm, 1, true});
  }
  const Field field{gyro, gyro, kDip};
  PeakSettings only_o = settings();
  const PeakFit alone = fit_peak(samples, foF2, 0, Layer{}, field, only_o);
  PeakSettings with_x = settings();
  with_x.x_field = field;
  const PeakFit both = fit_peak(samples, foF2, 0, Layer{}, field, with_x);
  ASSERT_TRUE(alone.ok);
  ASSERT_TRUE(both.ok);
  EXPECT_GT(both.x_echoes, 5);
  EXPECT_EQ(alone.x_echoes, 0);
  // Alone 13 km high; with them within 4 km, and their echoes explained to
  // a few km (the parabolic top is not the Epstein layer's).
  EXPECT_GT(alone.hm - hm, 10);
  EXPECT_LT(std::abs(both.hm - hm), 6);
  EXPECT_LT(both.x_rms_km, 4);
}

// By day, an F2 trace alone above an F1 ledge leaves the laminations from
// foE to its foot one straight piece, which cannot hold the ledge's
// ionization: the peak comes out far off (here 44 km low). With the F1
// trace's echoes under it the peak comes back, and those echoes' misfit,
// reported apart, is no worse than the others' (the autoscaler keeps them).
TEST(PeakFit, TheF1TraceUnderAnF2TraceOfItsOwnPlacesThePeak) {
  const Layer e{3.0, 110, 20};
  const double foF2 = 8.0, hm = 290, foF1 = 4.8, ledge_km = 190;
  const double ym = 100;  // the F2 layer's own (the F1 layer adds to it up to 250 km)
  // An F1 ledge: the F1 layer's parabola (4.8 MHz at 190 km, 60 km thick)
  // and the F2 layer's (8 MHz at 290 km, 100 km), their densities added,
  // over the E layer.
  auto fn2 = [&](double h) {
    auto parabola = [](double at_km, double fc, double peak_km, double half_km) {
      const double z = (at_km - peak_km) / half_km;
      return z * z >= 1 ? 0.0 : fc * fc * (1 - z * z);
    };
    const double f = parabola(h, foF1, ledge_km, 60) + parabola(h, foF2, hm, ym);
    return h < e.hm + e.ym ? parabola(h, e.fc, e.hm, e.ym) : (f > e.fc * e.fc ? f : 0.0);
  };
  const Layered layers{fn2, 0};
  std::vector<TraceSample> f2_only, both;
  for (TraceSample t : trace_of(layers, e.fc * 1.06, foF2)) {
    if (t.mhz < foF1 * 0.99) {
      t.ledge = true;
      both.push_back(t);
    } else if (t.mhz > foF1 * 1.08) {
      f2_only.push_back(t);
      both.push_back(t);
    }
  }
  const PeakFit alone = fit_peak(f2_only, foF2, foF1, e, Field{}, settings());
  const PeakFit with = fit_peak(both, foF2, foF1, e, Field{}, settings());
  ASSERT_TRUE(alone.ok);
  ASSERT_TRUE(with.ok);
  EXPECT_GT(std::abs(alone.hm - hm), 20);
  EXPECT_LT(std::abs(with.hm - hm), 5);
  EXPECT_GT(with.ledge_rms_km, 0);
  EXPECT_LT(with.ledge_rms_km, with.others_rms_km + 2);
  EXPECT_EQ(alone.ledge_rms_km, 0);
}

}  // namespace
