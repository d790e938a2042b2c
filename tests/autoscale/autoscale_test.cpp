// Trace finding on small crafted ionograms: each case adds one of the things
// that make this recorder's ionograms hard, and checks that the scaling of the
// traces under it stays what the traces say.
#include "autoscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "crafted.h"
#include "echoes.h"
#include "physics.h"

namespace {

using namespace vx::autoscale;
using vxtest::ParabolicLayer;

constexpr double kGyro = 1.45;
const double kF2Gyro = kGyro * kF2GyroFactor;

// One column of the picture, as a ratio of frequencies.
// (Rounded to whole columns: adjacent columns are 1.0000000x apart in floating point.)
double columns_between(double a, double b) {
  return std::round(std::abs(128.0 * std::log2(a / b)) * 1000) / 1000;
}

const ParabolicLayer kF2{6.0, 300, 80};

// The F2 layer of 6 MHz seen from 2 MHz, its ordinary trace two rows thick.
EchoGrid f2_only() {
  EchoGrid g;
  vxtest::draw_ordinary(g, kF2, 2.0, 2);
  return g;
}
EchoGrid f2_with_x() {
  EchoGrid g = f2_only();
  vxtest::draw_extraordinary(g, kF2, kF2Gyro);
  return g;
}

bool has_trace(const Scaling& s, TraceKind k) {
  for (const Trace& t : s.traces)
    if (t.kind == k && !t.cells.empty()) return true;
  return false;
}

struct F2Case {
  const char* what;
  std::function<EchoGrid()> make;
};

// Whatever is added, foF2 is the end of the ordinary trace, within a column,
// h'F its lowest echo, and fmin where it starts.
TEST(Autoscale, F2StaysOnTheOrdinaryTrace) {
  const int last = vxtest::last_column_below(kF2.fc);
  const double foF2 = column_frequency(last);
  // The lowest echo of the trace is its first, at 2 MHz.
  const double hF = row_height(std::floor(height_row(
      parabolic_virtual_height(column_frequency(column_of(2.0)), kF2.fc, kF2.hm, kF2.ym))));
  const std::vector<F2Case> cases = {
      {"the ordinary trace alone", f2_only},
      {"with its extraordinary copy fH/2 to the right", f2_with_x},
      {"with the second and third hops",
       [] {
         EchoGrid g = f2_with_x();
         vxtest::draw_ordinary(g, kF2, 2.0, 1, 2);
         vxtest::draw_ordinary(g, kF2, 2.0, 1, 3);
         return g;
       }},
      {"with an interference column at 12 MHz",
       [] {
         EchoGrid g = f2_with_x();
         const int c = column_of(12.0);
         for (int r = 0; r < kRows; r += 2) g.set(c, r);
         return g;
       }},
      {"with speckle beyond the layer",
       [] {
         EchoGrid g = f2_with_x();
         for (int k = 0; k < 40; ++k) g.set(column_of(8.0) + 5 * k, 60 + (k * 37) % 380);
         return g;
       }},
      {"with gaps in the ordinary trace",
       [] {
         EchoGrid g = f2_with_x();
         for (int c = column_of(3.0); c < column_of(5.0); c += 7) g.clear_column(c);
         return g;
       }},
      // The labelling holds whatever the extraordinary trace: a sparse copy
      // (an echo in one column of three, as absorption leaves it) does not
      // make the ordinary trace its copy.
      {"with a sparse extraordinary copy",
       [] {
         EchoGrid x;
         vxtest::draw_extraordinary(x, kF2, kF2Gyro);
         EchoGrid g = f2_only();
         for (int c = 0; c < kColumns; c += 3)
           for (int r = 0; r < kRows; ++r)
             if (x.test(c, r)) g.set(c, r);
         return g;
       }},
      {"with a 3-column gap a few columns below the cusp",
       [] {
         EchoGrid g = f2_with_x();
         const int top = vxtest::last_column_below(kF2.fc);
         for (int c = top - 8; c < top - 5; ++c) g.clear_column(c);
         return g;
       }},
  };
  for (const F2Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Scaling s = autoscale(k.make(), Station{kGyro});
    ASSERT_TRUE(s[Parameter::foF2].value.has_value());
    EXPECT_LE(columns_between(*s[Parameter::foF2].value, foF2), 1.0)
        << "foF2 " << *s[Parameter::foF2].value << " against " << foF2;
    ASSERT_TRUE(s[Parameter::hF].value.has_value());
    EXPECT_NEAR(*s[Parameter::hF].value, hF, 2.0);
    ASSERT_TRUE(s[Parameter::fmin].value.has_value());
    EXPECT_LE(columns_between(*s[Parameter::fmin].value, 2.0), 1.0);
    EXPECT_FALSE(s[Parameter::foE].value.has_value());
    EXPECT_TRUE(has_trace(s, TraceKind::ordinary_F2));
  }
}

// The F2 cusp is where the ordinary trace was followed into it, echo to
// echo, whatever the trace below it looks like: across a gap of three
// columns on a thin trace (its steep columns past the gap are joined), on an
// F layer lying so low at night that its foot stands at 150 km (it is no E
// trace), and on a trace that shows only from just above foE, high on the E
// layer's retardation, to its cusp 0.4 MHz on.
TEST(Autoscale, F2CuspWhereTheTraceIsFollowedIntoIt) {
  const struct {
    const char* what;
    double fc;
    bool e_layer;
    std::function<EchoGrid()> make;
  } cases[] = {
      {"a thin trace with a 3-column gap 5-7 columns below its cusp", 7.35, false,
       [] {
         const ParabolicLayer f{7.35, 280, 60};
         EchoGrid g;
         vxtest::draw_ordinary(g, f, 4.0, 1);
         vxtest::draw_extraordinary(g, f, kF2Gyro);
         const int top = vxtest::last_column_below(f.fc);
         for (int c = top - 7; c < top - 4; ++c) g.clear_column(c);
         return g;
       }},
      {"a night F layer lying low, its foot at 150 km", 3.22, false,
       [] {
         const ParabolicLayer f{3.22, 268, 120};
         EchoGrid g;
         vxtest::draw_ordinary(g, f, 1.05, 3);
         vxtest::draw_extraordinary(g, f, kF2Gyro);
         return g;
       }},
      {"an F trace from just above foE (2.96 MHz) to its cusp", 3.36, true,
       [] {
         Profile p;
         p.e = {2.96, 115, 16};
         p.f2 = {3.36, 294, 115};
         EchoGrid g;
         vxtest::draw_ordinary(g, {2.96, 115, 16}, 1.65, 2);
         vxtest::draw_profile_f(g, p, 2.97, 2, kF2Gyro);
         return g;
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const Scaling s = autoscale(k.make(), Station{kGyro});
    ASSERT_TRUE(s[Parameter::foF2].value.has_value());
    EXPECT_LE(columns_between(*s[Parameter::foF2].value, k.fc), 1.0)
        << "foF2 " << *s[Parameter::foF2].value << " against " << k.fc;
    EXPECT_EQ(s[Parameter::foE].value.has_value(), k.e_layer);
  }
}

// The extraordinary copy of a layer's ordinary trace from fo = from_mhz on,
// one echo in `every` columns (absorption thins it), one row thick at the
// ordinary echo's height 3 % higher.
void draw_thin_extraordinary(EchoGrid& g, const ParabolicLayer& l, double from_mhz, int every) {
  for (int c = 0; c < kColumns; c += every) {
    const double fo = ordinary_frequency(column_frequency(c), kF2Gyro);
    if (fo < from_mhz || fo >= l.fc) continue;
    const double h = 1.03 * parabolic_virtual_height(fo, l.fc, l.hm, l.ym);
    if (h < 790) g.set(c, static_cast<int>(height_row(h)));
  }
}

// The height row the ordinary trace of a layer starts on at f.
double foot_km(const ParabolicLayer& l, double f) {
  return row_height(std::floor(
      height_row(parabolic_virtual_height(column_frequency(column_of(f)), l.fc, l.hm, l.ym))));
}

// The hard cases of ionograms of other physics, each drawn with thin traces
// (one row, as a weak echo leaves them) and each scaled as the traces say:
// the ordinary F trace with its extraordinary copy in one column of four; F
// clear above a sporadic E line with its second and third hops; the E trace
// with a gap of three columns; a sporadic E line with many short gaps up to
// 5.5 MHz; sporadic E coming flat out of the E cusp on to 5.77 MHz; a clear
// F1 cusp under the F2 trace; and an F trace whose foot stands above the
// second hop of sporadic E (h'F is the F trace's, never the hop's).
TEST(Autoscale, HardCasesOfThinTracesGapsAndSporadicE) {
  struct Expect {
    Parameter p;
    double value;  // MHz, or km
    double within;
  };
  const struct {
    const char* what;
    std::function<EchoGrid()> make;
    std::vector<Expect> expect;
  } cases[] = {
      {"the ordinary trace with a sparse extraordinary copy",
       [] {
         const ParabolicLayer f{4.45, 330, 70};
         EchoGrid g;
         vxtest::draw_ordinary(g, f, 1.6, 1);
         draw_thin_extraordinary(g, f, 1.6, 4);
         return g;
       },
       {{Parameter::foF2, 4.45, 0.03}}},
      {"F clear above a sporadic E line and its hops",
       [] {
         const ParabolicLayer f{5.31, 340, 70};
         EchoGrid g;
         vxtest::draw_ordinary(g, f, 2.7, 2);
         draw_thin_extraordinary(g, f, 2.7, 1);
         vxtest::draw_flat(g, 120, column_of(1.0), column_of(3.1));
         for (int c = column_of(1.0); c <= column_of(3.1); c += 2) {
           g.set(c, static_cast<int>(height_row(240)));
           g.set(c, static_cast<int>(height_row(360)));
         }
         return g;
       },
       {{Parameter::foF2, 5.31, 0.03},
        {Parameter::foEs, 3.1, 0.05},
        {Parameter::hF, foot_km({5.31, 340, 70}, 2.7), 2.5}}},
      {"the E trace with a gap of three columns",
       [] {
         const ParabolicLayer e{2.67, 115, 20};
         Profile p;
         p.e = {e.fc, e.hm, e.ym};
         p.f2 = {4.75, 330, 80};
         EchoGrid g;
         vxtest::draw_ordinary(g, e, 1.58, 1);
         for (int c = column_of(2.10); c < column_of(2.10) + 3; ++c) g.clear_column(c);
         vxtest::draw_profile_f(g, p, 2.8, 1, kF2Gyro);
         return g;
       },
       {{Parameter::foE, 2.67, 0.03}}},
      {"a sporadic E line with many short gaps",
       [] {
         const ParabolicLayer f{4.69, 300, 80};
         EchoGrid g;
         vxtest::draw_ordinary(g, f, 1.5, 1);
         draw_thin_extraordinary(g, f, 1.5, 1);
         const int row = static_cast<int>(height_row(115));
         for (int c = column_of(1.0); c <= column_of(5.5); ++c)
           if (c <= column_of(1.6) || (c % 9 > 1 && c % 13 != 5)) g.set(c, row);
         return g;
       },
       {{Parameter::foEs, 5.5, 0.05}, {Parameter::foF2, 4.69, 0.03}}},
      {"sporadic E coming out of the E cusp",
       [] {
         const ParabolicLayer e{2.41, 110, 18};
         Profile p;
         p.e = {e.fc, e.hm, e.ym};
         p.f2 = {4.39, 330, 80};
         EchoGrid g;
         vxtest::draw_ordinary(g, e, 1.33, 2);
         vxtest::draw_profile_f(g, p, 2.5, 2, kF2Gyro);
         for (int c = column_of(2.41); c <= column_of(5.77); ++c)
           g.set(c, static_cast<int>(height_row(103)));
         return g;
       },
       {{Parameter::foEs, 5.77, 0.05}, {Parameter::foE, 2.41, 0.03}}},
      {"a clear F1 cusp",
       [] {
         Profile p;
         p.e = {3.38, 115, 20};
         p.f1 = {5.04, 0, 50};
         p.f2 = {6.40, 300, 80};
         EchoGrid g;
         vxtest::draw_ordinary(g, {3.38, 115, 20}, 2.23, 2);
         vxtest::draw_profile_f(g, p, 3.45, 2, kF2Gyro);
         return g;
       },
       {{Parameter::foF1, 5.04, 0.06}, {Parameter::foF2, 6.40, 0.04}}},
      {"the F trace's foot above the second hop of sporadic E",
       [] {
         const ParabolicLayer f{4.97, 330, 60};
         EchoGrid g;
         vxtest::draw_ordinary(g, f, 2.5, 1);
         draw_thin_extraordinary(g, f, 2.5, 1);
         vxtest::draw_flat(g, 110, column_of(1.0), column_of(4.56));
         for (int c = column_of(1.0); c <= column_of(4.56); ++c) {
           g.set(c, static_cast<int>(height_row(220)));
           if (c % 2) g.set(c, static_cast<int>(height_row(330)));
         }
         return g;
       },
       {{Parameter::hF, foot_km({4.97, 330, 60}, 2.5), 2.5}, {Parameter::foEs, 4.56, 0.05}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const Scaling s = autoscale(k.make(), Station{kGyro});
    for (const Expect& e : k.expect) {
      SCOPED_TRACE(std::string(parameter_name(e.p)));
      ASSERT_TRUE(s[e.p].value.has_value());
      EXPECT_NEAR(*s[e.p].value, e.value, e.within);
    }
  }
}

// Under an F2 cusp the F1 trace (a ledge's, one row thick) is a trace of its
// own; h'F is its foot, the least height of the whole F trace, not the
// lowest echo of the F2 trace coming down from the ledge; and foF1 is the
// F1 cusp.
TEST(Autoscale, HFIsTheFootOfTheF1TraceUnderTheF2Cusp) {
  const struct {
    double foF1, foF2, hmF2, ymF1;
  } cases[] = {{4.2, 5.5, 260, 30}, {5.0, 6.5, 300, 30}, {4.6, 8.0, 340, 50}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "foF1 " << k.foF1 << " foF2 " << k.foF2);
    Profile p;
    p.e = {3.0, 112, 18};
    p.f1 = {k.foF1, 0, k.ymF1};
    p.f2 = {k.foF2, k.hmF2, 70};
    EchoGrid g;
    vxtest::draw_ordinary(g, {3.0, 112, 18}, 1.8, 2);
    vxtest::draw_profile_f(g, p, 3.05, 1, kF2Gyro);
    double foot = 1e9;
    for (int c = column_of(3.05); column_frequency(c) < k.foF2; ++c) {
      const double h = p.group_height(column_frequency(c));
      if (h > 0 && h < 790) foot = std::min(foot, row_height(std::floor(height_row(h))));
    }
    const Scaling s = autoscale(g, Station{kGyro});
    ASSERT_TRUE(s[Parameter::hF].value.has_value());
    EXPECT_NEAR(*s[Parameter::hF].value, foot, 2.5);
    ASSERT_TRUE(s[Parameter::foF1].value.has_value());
    EXPECT_NEAR(*s[Parameter::foF1].value, k.foF1, 0.1);
  }
}

// The ordinary group height h'(f) of a tabulated profile fN^2(h) (no
// field), from the ground: with u = 1 - fN^2 / f^2 taken linear over each
// step, a step's group path is 2 dh / (sqrt(u0) + sqrt(u1)); where u reaches
// 0 within it the wave turns there. -1 where the wave goes through.
double tabulated_group_height(const std::function<double(double)>& fn2, double f) {
  constexpr double dh = 0.05;
  double path = 0, u0 = 1;
  for (double h = 0; h < 1000; h += dh) {
    const double u1 = 1 - fn2(h + dh) / (f * f);
    if (u1 <= 0) return path + 2 * dh * u0 / (u0 - u1) / std::sqrt(u0);
    path += 2 * dh / (std::sqrt(u0) + std::sqrt(u1));
    u0 = u1;
  }
  return -1;
}

// The day's F region under an E layer: the F1 layer of 4.8 MHz (a parabola
// at 200 km, 45 km thick) under the F2 layer of 6.6 MHz (300 km, 110 km),
// each height taking the denser. Softened, the F1 ledge becomes a straight
// rise of fN^2 from three quarters of foF1^2 on its underside to where it
// touches the F2 layer: the density rises all the way to the F2 peak, and
// the ordinary trace only slows there (an inflection, with no cusp).
std::function<double(double)> day_profile(bool softened) {
  const auto parabola = [](double h, double fc, double hm, double ym) {
    const double z = (h - hm) / ym;
    return std::abs(z) < 1 ? fc * fc * (1 - z * z) : 0.0;
  };
  const auto unsoftened = [=](double h) {
    return std::max(
        {parabola(h, 3.0, 112, 18), parabola(h, 4.8, 200, 45), parabola(h, 6.6, 300, 110)});
  };
  if (!softened) return unsoftened;
  // The chord from where fN^2 reaches 0.75 foF1^2 to the F2 layer, the
  // steepest that touches it (the profile's upper convex hull there).
  double low = 150;
  while (unsoftened(low) < 0.75 * 4.8 * 4.8) low += 0.05;
  double touch = low, slope = 0;
  for (double h = low + 0.05; h < 300; h += 0.05) {
    const double chord = (parabola(h, 6.6, 300, 110) - unsoftened(low)) / (h - low);
    if (chord > slope) slope = chord, touch = h;
  }
  const double base = unsoftened(low);
  return [=](double h) { return h > low && h < touch ? base + slope * (h - low) : unsoftened(h); };
}

// An F1 cusp is a second divergence of the ordinary trace, seen in its
// echoes: where the trace only slows over a ledge of the profile that rises
// all the way to the F2 peak, a fit of the trace's shape may ask for a
// ledge, but there is no cusp to read: no foF1, L. The same profile with
// the ledge standing as a layer of its own keeps its foF1; foF2 holds in
// both.
TEST(Autoscale, F1InflectionWithoutCuspGivesNoFoF1) {
  for (const bool softened : {false, true}) {
    SCOPED_TRACE(softened ? "the ledge softened to an inflection" : "the F1 layer's cusp");
    const auto fn2 = day_profile(softened);
    EchoGrid g;
    vxtest::draw_ordinary(g, {3.0, 112, 18}, 1.8, 2);
    for (int c = column_of(3.05); column_frequency(c) < 6.6; ++c) {
      const double h = tabulated_group_height(fn2, column_frequency(c));
      if (h > 0 && h < 790)
        for (int r = 0; r < 2; ++r) g.set(c, static_cast<int>(height_row(h)) + r);
    }
    for (int c = 0; c < kColumns; ++c) {
      const double fo = ordinary_frequency(column_frequency(c), kF2Gyro);
      if (fo <= 3.05 || fo >= 6.6) continue;
      const double h = 1.03 * tabulated_group_height(fn2, fo);
      if (h > 0 && h < 790) g.set(c, static_cast<int>(height_row(h)));
    }
    const Scaling s = autoscale(g, Station{kGyro});
    ASSERT_TRUE(s[Parameter::foF2].value.has_value());
    EXPECT_NEAR(*s[Parameter::foF2].value, 6.6, 0.1);
    if (softened) {
      EXPECT_FALSE(s[Parameter::foF1].value.has_value());
      EXPECT_EQ(descriptor_letter(s[Parameter::foF1].dl), 'L');
    } else {
      ASSERT_TRUE(s[Parameter::foF1].value.has_value());
      EXPECT_NEAR(*s[Parameter::foF1].value, 4.8, 0.1);
    }
  }
}

// Where a night trace fades in at the lowest frequencies, a few echoes at
// its height show below where it goes on: fmin is where they begin (three
// of the next five columns hold its echo), whatever the speck cleaning
// leaves of them; lone specks at that height, one in a column now and then,
// do not move it; and the fading start is less sure.
TEST(Autoscale, FminWhereAFadingTraceBegins) {
  const ParabolicLayer f{3.4, 340, 80};
  const int start = column_of(1.65);
  auto night = [&] {
    EchoGrid g;
    vxtest::draw_ordinary(g, f, 1.65, 1);
    draw_thin_extraordinary(g, f, 1.65, 2);
    return g;
  };
  const double row = height_row(parabolic_virtual_height(1.4, f.fc, f.hm, f.ym));
  {
    SCOPED_TRACE("five columns of the trace thirty columns below");
    EchoGrid g = night();
    const int from = start - 30;
    for (int c = from; c < from + 5; ++c) g.set(c, static_cast<int>(row));
    const Scaling s = autoscale(g, Station{kGyro});
    ASSERT_TRUE(s[Parameter::fmin].value.has_value());
    EXPECT_LE(columns_between(*s[Parameter::fmin].value, column_frequency(from)), 1.0);
    EXPECT_LT(s[Parameter::fmin].confidence, 0.8);
  }
  {
    SCOPED_TRACE("lone specks at the trace's height");
    EchoGrid g = night();
    for (int c = start - 40; c < start; c += 4) g.set(c, static_cast<int>(row));
    const Scaling s = autoscale(g, Station{kGyro});
    ASSERT_TRUE(s[Parameter::fmin].value.has_value());
    EXPECT_LE(columns_between(*s[Parameter::fmin].value, column_frequency(start)), 1.0);
    EXPECT_GE(s[Parameter::fmin].confidence, 0.8);
  }
}

// The extraordinary copy confirms the end of the ordinary trace: the scaling is
// surer of foF2 with it than without it.
TEST(Autoscale, ExtraordinaryCopyRaisesConfidence) {
  const Scaling alone = autoscale(f2_only(), Station{kGyro});
  const Scaling both = autoscale(f2_with_x(), Station{kGyro});
  EXPECT_GT(both[Parameter::foF2].confidence, alone[Parameter::foF2].confidence);
  EXPECT_TRUE(has_trace(both, TraceKind::extraordinary));
  EXPECT_FALSE(has_trace(alone, TraceKind::extraordinary));
}

// A column of many separate echoes is interference when it reaches heights
// no layer gives, or when it stands alone in frequency (a transmitter's band
// is narrow) even over part of the height range only; just beyond the F2
// cusp such a part-height column must not be read as the cusp going on.
TEST(Autoscale, InterferenceColumnIsFoundAndLeftOut) {
  const int last = vxtest::last_column_below(kF2.fc);
  const struct {
    const char* what;
    int column, from_row, to_row, step;  // step 1: unbroken
  } cases[] = {
      {"at all heights at 12 MHz", column_of(12.0), 0, kRows, 2},
      {"above 600 km only, just right of the cusp", last + 3, static_cast<int>(height_row(600)),
       kRows, 2},
      {"unbroken from the ground to 300 km", column_of(12.0), 0, static_cast<int>(height_row(300)),
       1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EchoGrid g = f2_with_x();
    for (int r = k.from_row; r < k.to_row; r += k.step) g.set(k.column, r);
    const Scaling s = autoscale(g, Station{kGyro});
    EXPECT_EQ(s.interference_columns, std::vector<int>{k.column});
    ASSERT_TRUE(s[Parameter::foF2].value.has_value());
    EXPECT_LE(columns_between(*s[Parameter::foF2].value, column_frequency(last)), 1.0);
  }
}

// Interference just below where the trace starts may hide its true start:
// fmin is not read, and says S; the rest of the trace is scaled.
TEST(Autoscale, InterferenceAtFminLeavesItUnread) {
  EchoGrid g = f2_with_x();
  const int c = column_of(2.0) - 1;
  for (int r = 0; r < kRows; r += 2) g.set(c, r);
  const Scaling s = autoscale(g, Station{kGyro});
  EXPECT_EQ(s.interference_columns, std::vector<int>{c});
  EXPECT_FALSE(s[Parameter::fmin].value.has_value());
  EXPECT_EQ(descriptor_letter(s[Parameter::fmin].dl), 'S');
  EXPECT_TRUE(s[Parameter::foF2].value.has_value());
}

TEST(Autoscale, SecondHopIsMarkedAsHop) {
  EchoGrid g = f2_only();
  vxtest::draw_ordinary(g, kF2, 2.0, 1, 2);
  const Echoes e = sort_echoes(g, vx::autoscale::default_rules());
  const int c = column_of(3.0);
  const auto& runs = e.columns[static_cast<std::size_t>(c)];
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FALSE(runs[0].hop);
  EXPECT_TRUE(runs[1].hop);
  EXPECT_NEAR(runs[1].lo, 2 * runs[0].lo, 2);
}

// An E layer below the F layer: foE at the end of the E trace's cusp, h'E its
// foot; the F layer's values unchanged.
TEST(Autoscale, ETraceEndsAtItsCusp) {
  const ParabolicLayer e{3.0, 110, 20};
  const ParabolicLayer f{7.0, 300, 90};
  EchoGrid g;
  vxtest::draw_ordinary(g, e, 1.6, 2);
  vxtest::draw_extraordinary(g, e, kGyro);
  // The F trace above foE, retarded by the E layer it passes through.
  vx::autoscale::Profile profile;
  profile.e = {e.fc, e.hm, e.ym};
  profile.f2 = {f.fc, f.hm, f.ym};
  vxtest::draw_profile_f(g, profile, 3.1, 2, kF2Gyro);
  const Scaling s = autoscale(g, Station{kGyro});
  ASSERT_TRUE(s[Parameter::foE].value.has_value());
  EXPECT_LE(
      columns_between(*s[Parameter::foE].value, column_frequency(vxtest::last_column_below(3.0))),
      1.0);
  ASSERT_TRUE(s[Parameter::hE].value.has_value());
  const double hE = row_height(std::floor(
      height_row(parabolic_virtual_height(column_frequency(column_of(1.6)), e.fc, e.hm, e.ym))));
  EXPECT_NEAR(*s[Parameter::hE].value, hE, 2.0);
  ASSERT_TRUE(s[Parameter::foF2].value.has_value());
  EXPECT_LE(
      columns_between(*s[Parameter::foF2].value, column_frequency(vxtest::last_column_below(7.0))),
      1.0);
  EXPECT_TRUE(has_trace(s, TraceKind::ordinary_E));
}

// Sporadic E that blankets: a flat trace at 100 km from 1.5 to 5 MHz and
// nothing above it. foEs is its end; the layers above are A (blanketed).
TEST(Autoscale, BlanketingSporadicE) {
  EchoGrid g;
  const int first = column_of(1.5), last = column_of(5.0);
  vxtest::draw_flat(g, 100, first, last);
  const Scaling s = autoscale(g, Station{kGyro});
  ASSERT_TRUE(s[Parameter::foEs].value.has_value());
  EXPECT_DOUBLE_EQ(*s[Parameter::foEs].value, column_frequency(last));
  EXPECT_DOUBLE_EQ(*s[Parameter::fmin].value, column_frequency(first));
  for (Parameter p : {Parameter::foE, Parameter::foF2, Parameter::hF, Parameter::M3000}) {
    SCOPED_TRACE(std::string(parameter_name(p)));
    EXPECT_FALSE(s[p].value.has_value());
    EXPECT_EQ(descriptor_letter(s[p].dl), 'A');
  }
  EXPECT_TRUE(has_trace(s, TraceKind::sporadic_E));
}

// Over a blanketing Es line (to 3.0 MHz) only a piece of F trace shows,
// from where the line ends to a cusp. Where it is the extraordinary trace of
// an F layer of 2.8 MHz, whose ordinary trace the Es hides, the piece has
// no copy to its right and either labelling explains it: the F layer is
// given as blanketed, no foF2. Where an F layer of 3.6 MHz shows its
// ordinary trace over the Es with its extraordinary copy beside it, foF2 is
// read.
TEST(Autoscale, OnlyAnExtraordinaryTraceOverABlanketingEsGivesNoFoF2) {
  const double fbEs = 3.0;
  const struct {
    const char* what;
    double foF2;
    bool ordinary_shows;
  } cases[] = {{"the extraordinary trace alone", 2.8, false},
               {"the ordinary trace and its copy", 3.6, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const ParabolicLayer f{k.foF2, 330, 80};
    EchoGrid g;
    vxtest::draw_flat(g, 105, column_of(1.5), column_of(fbEs));
    for (int c = column_of(fbEs) + 1; c < kColumns; ++c) {
      const double mhz = column_frequency(c);
      if (k.ordinary_shows && mhz < f.fc) {
        const double h = parabolic_virtual_height(mhz, f.fc, f.hm, f.ym);
        if (h < 790) g.set(c, static_cast<int>(height_row(h)));
      }
      // The extraordinary echo of the level the ordinary wave of
      // sqrt(fx (fx - fH)) reaches, where that level lies above fbEs's.
      const double fo = ordinary_frequency(mhz, kF2Gyro);
      if (fo <= 0 || fo >= f.fc || (k.ordinary_shows && fo <= fbEs)) continue;
      const double h = 1.03 * parabolic_virtual_height(fo, f.fc, f.hm, f.ym);
      if (h < 790) g.set(c, static_cast<int>(height_row(h)));
    }
    const Scaling s = autoscale(g, Station{kGyro});
    ASSERT_TRUE(s[Parameter::foEs].value.has_value());
    if (k.ordinary_shows) {
      ASSERT_TRUE(s[Parameter::foF2].value.has_value());
      EXPECT_NEAR(*s[Parameter::foF2].value, k.foF2, 0.05);
    } else {
      EXPECT_FALSE(s[Parameter::foF2].value.has_value()) << *s[Parameter::foF2].value;
      EXPECT_EQ(descriptor_letter(s[Parameter::foF2].dl), 'A');
    }
  }
}

// Where an Es line ends, the extraordinary copy of its echoes (or of the E
// trace's foot at the same height) may start beside it and rise: an echo at
// fx whose level the ordinary wave reaches at sqrt(fx (fx - fH)). That is not
// the line's own echo going on into a cusp, and the line stays Es.
TEST(Autoscale, EsLineEndingWhereAnExtraordinaryTraceStartsIsEs) {
  EchoGrid g;
  const int first = column_of(1.5), last = column_of(2.5);
  vxtest::draw_flat(g, 100, first, last);
  const int row = static_cast<int>(height_row(100));
  for (int c = last + 1; c <= column_of(3.0); ++c) {
    const int x_row = row + 2 + (c - last - 1) / 3;
    g.set(c, x_row);
    g.set(c, x_row + 1);
  }
  const Scaling s = autoscale(g, Station{kGyro});
  ASSERT_TRUE(s[Parameter::foEs].value.has_value());
  EXPECT_DOUBLE_EQ(*s[Parameter::foEs].value, column_frequency(last));
}

// The extraordinary trace of the E layer runs nearly flat a little above the
// ordinary trace's foot (the extraordinary wave is slowed more), a thin line
// that looks like sporadic E. Each of its echoes has the ordinary echo of the
// same level, at sqrt(fx (fx - fH)), on the E trace to its left: it is no Es
// line, and foE is the ordinary cusp. The same flat line with nothing at
// those heights to its left (below fmin) stays Es.
EchoGrid e_layer_with_extraordinary(double x_delay_km) {
  const ParabolicLayer e{3.0, 110, 15};
  const ParabolicLayer f{7.0, 300, 90};
  EchoGrid g;
  vxtest::draw_ordinary(g, e, 1.8, 2);
  for (int c = 0; c < kColumns; ++c) {
    const double fo = ordinary_frequency(column_frequency(c), kGyro);
    if (fo <= 1.8 || fo >= e.fc) continue;
    g.set(c, static_cast<int>(
                 height_row(parabolic_virtual_height(fo, e.fc, e.hm, e.ym) + x_delay_km)));
  }
  vxtest::draw_ordinary(g, f, 3.3, 2);
  vxtest::draw_extraordinary(g, f, kF2Gyro);
  return g;
}

TEST(Autoscale, ExtraordinaryETraceIsNotSporadicE) {
  const Scaling s = autoscale(e_layer_with_extraordinary(5), Station{kGyro});
  EXPECT_FALSE(s[Parameter::foEs].value.has_value());
  ASSERT_TRUE(s[Parameter::foE].value.has_value());
  EXPECT_LE(
      columns_between(*s[Parameter::foE].value, column_frequency(vxtest::last_column_below(3.0))),
      1.0);
}

TEST(Autoscale, FlatLineWithNothingToItsLeftStaysSporadicE) {
  EchoGrid g;
  const int first = column_of(1.8), last = column_of(3.2);
  const int row = static_cast<int>(height_row(100));
  for (int c = first; c <= last; ++c) g.set(c, row);
  const ParabolicLayer f{7.0, 300, 90};
  vxtest::draw_ordinary(g, f, 3.7, 2);
  vxtest::draw_extraordinary(g, f, kF2Gyro);
  const Scaling s = autoscale(g, Station{kGyro});
  ASSERT_TRUE(s[Parameter::foEs].value.has_value());
  EXPECT_DOUBLE_EQ(*s[Parameter::foEs].value, column_frequency(last));
}

// A blanketing Es hides the F trace below foEs; beyond it only the top of a
// trace shows, with no foot: it has the shape of an F trace's top, but may be
// the extraordinary one's. The F values are read, and marked uncertain (U).
TEST(Autoscale, OnlyATraceTopAboveABlanketIsUncertain) {
  EchoGrid g;
  const ParabolicLayer f2{4.5, 300, 80};
  vxtest::draw_flat(g, 100, column_of(1.5), column_of(4.0));
  for (int c = column_of(4.0) + 2; c < kColumns; ++c) {
    const double fo = ordinary_frequency(column_frequency(c), kF2Gyro);
    if (fo >= f2.fc) break;
    const double h = 1.03 * parabolic_virtual_height(fo, f2.fc, f2.hm, f2.ym);
    if (h < 790) {
      g.set(c, static_cast<int>(height_row(h)));
      g.set(c, static_cast<int>(height_row(h)) + 1);
    }
  }
  const Scaling s = autoscale(g, Station{kGyro});
  ASSERT_TRUE(s[Parameter::foEs].value.has_value());
  for (Parameter p : {Parameter::foF2, Parameter::M3000}) {
    SCOPED_TRACE(std::string(parameter_name(p)));
    EXPECT_TRUE(s[p].value.has_value());
    EXPECT_EQ(qualifier_letter(s[p].ql), 'U');
    EXPECT_LT(s[p].confidence, 0.5);
  }
}

// Sporadic E below a layer that shows through it: both are scaled.
TEST(Autoscale, SporadicEUnderTheF2Layer) {
  EchoGrid g = f2_with_x();
  const int last = column_of(3.5);
  vxtest::draw_flat(g, 105, column_of(1.4), last);
  const Scaling s = autoscale(g, Station{kGyro});
  ASSERT_TRUE(s[Parameter::foEs].value.has_value());
  EXPECT_LE(columns_between(*s[Parameter::foEs].value, column_frequency(last)), 1.0);
  ASSERT_TRUE(s[Parameter::foF2].value.has_value());
  EXPECT_LE(columns_between(*s[Parameter::foF2].value,
                            column_frequency(vxtest::last_column_below(kF2.fc))),
            1.0);
}

// Spread F: echoes from irregularities above the trace in every column, as a
// smear 40 km thick or as many separate echoes (more than an interference
// column's count, but none below the trace's foot). The trace's lower edge is
// still read: foF2 within a column of its cusp, h'F its foot, with the
// letter F on foF2, h'F and M(3000); no column is taken for interference.
TEST(Autoscale, SpreadFIsScaledFromItsLowerEdgeWithF) {
  const std::vector<std::pair<const char*, std::function<EchoGrid()>>> cases = {
      {"a smear 40 km thick",
       [] {
         EchoGrid g;
         vxtest::draw_ordinary(g, kF2, 2.0, static_cast<int>(height_row(40)));
         return g;
       }},
      {"twelve separate echoes above the trace",
       [] {
         EchoGrid g;
         vxtest::draw_ordinary(g, kF2, 2.0, 2);
         for (int c = column_of(2.0); c <= vxtest::last_column_below(kF2.fc); ++c) {
           const int foot = static_cast<int>(
               height_row(parabolic_virtual_height(column_frequency(c), kF2.fc, kF2.hm, kF2.ym)));
           for (int k = 1; k <= 12; ++k) g.set(c, foot + 2 + 3 * k);
         }
         return g;
       }},
  };
  const int last = vxtest::last_column_below(kF2.fc);
  const double foot_km = row_height(static_cast<int>(height_row(
      parabolic_virtual_height(column_frequency(column_of(2.0)), kF2.fc, kF2.hm, kF2.ym))));
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    const Scaling s = autoscale(make(), Station{kGyro});
    EXPECT_TRUE(s.interference_columns.empty());
    ASSERT_TRUE(s[Parameter::foF2].value.has_value());
    EXPECT_LE(columns_between(*s[Parameter::foF2].value, column_frequency(last)), 1.0);
    ASSERT_TRUE(s[Parameter::hF].value.has_value());
    EXPECT_DOUBLE_EQ(*s[Parameter::hF].value, foot_km);
    for (Parameter p : {Parameter::foF2, Parameter::hF, Parameter::M3000}) {
      SCOPED_TRACE(std::string(parameter_name(p)));
      EXPECT_EQ(descriptor_letter(s[p].dl), 'F');
    }
    EXPECT_TRUE(s[Parameter::fmin].value.has_value());
  }
}

// No echoes at all (total absorption): nothing is scaled, and every parameter
// says why (B).
TEST(Autoscale, BlackoutGivesNoValues) {
  const Scaling s = autoscale(EchoGrid{}, Station{kGyro});
  for (Parameter p : kAllParameters) {
    SCOPED_TRACE(std::string(parameter_name(p)));
    EXPECT_FALSE(s[p].value.has_value());
    EXPECT_EQ(descriptor_letter(s[p].dl), 'B');
    EXPECT_EQ(s[p].confidence, 0.0);
  }
}

// M(3000)F2 from the ordinary F2 trace: the highest f sec(phi) over the points,
// divided by foF2.
TEST(Autoscale, M3000FromTheTrace) {
  const Scaling s = autoscale(f2_with_x(), Station{kGyro});
  ASSERT_TRUE(s[Parameter::M3000].value.has_value());
  ASSERT_TRUE(s[Parameter::foF2].value.has_value());
  double muf = 0;
  const double foF2 = *s[Parameter::foF2].value;
  for (int c = column_of(2.0); column_frequency(c) < kF2.fc; ++c) {
    const double f = column_frequency(c);
    const double h = parabolic_virtual_height(f, kF2.fc, kF2.hm, kF2.ym);
    if (h < 790) muf = std::max(muf, f * secant_3000(row_height(std::floor(height_row(h)))));
  }
  EXPECT_NEAR(*s[Parameter::M3000].value, muf / foF2, 0.05);
}

TEST(Physics, ExtraordinaryFrequency) {
  // fx (fx - fH) = fo^2.
  for (double fo : {1.0, 3.0, 8.0}) {
    const double fx = extraordinary_frequency(fo, kGyro);
    EXPECT_NEAR(fx * (fx - kGyro), fo * fo, 1e-12);
    EXPECT_NEAR(ordinary_frequency(fx, kGyro), fo, 1e-12);
  }
  EXPECT_EQ(ordinary_frequency(kGyro, kGyro), 0.0);
}

TEST(Physics, ObliqueSecantFor3000Km) {
  // The law of cosines over a sphere of 6371 km, 1500 km to the midpoint.
  EXPECT_NEAR(secant_3000(300), 3.2799154564, 1e-9);
  EXPECT_NEAR(secant_3000(100), 5.4812486423, 1e-9);
  const std::vector<TracePoint> trace = {{5.0, 300}, {6.0, 400}, {4.0, 250}};
  double best = 0;
  for (const TracePoint& p : trace) best = std::max(best, p.mhz * secant_3000(p.km));
  EXPECT_DOUBLE_EQ(m3000(trace, 6.5), best / 6.5);
}

TEST(Physics, ParabolicLayerVirtualHeight) {
  // At low frequency the echo comes from the layer's base, hm - ym.
  EXPECT_NEAR(parabolic_virtual_height(0.001, 6, 300, 80), 220, 1e-3);
  // At f = fc / 2: hm - ym + (ym / 2)(1/2) ln 3.
  EXPECT_NEAR(parabolic_virtual_height(3, 6, 300, 80), 220 + 20 * std::log(3.0), 1e-9);
}

TEST(Neighbours, AnOutlierAmongItsNeighboursIsMadeUncertain) {
  std::vector<Scaling> day(5);
  const double values[5] = {6.0, 6.1, 9.5, 6.2, 6.3};
  for (int i = 0; i < 5; ++i) {
    day[static_cast<std::size_t>(i)][Parameter::foF2].value = values[i];
    day[static_cast<std::size_t>(i)][Parameter::foF2].confidence = 0.9;
  }
  check_against_neighbours(day);
  EXPECT_EQ(qualifier_letter(day[2][Parameter::foF2].ql), 'U');
  EXPECT_DOUBLE_EQ(day[2][Parameter::foF2].confidence, 0.45);
  for (int i : {0, 1, 3, 4}) {
    EXPECT_EQ(day[static_cast<std::size_t>(i)][Parameter::foF2].ql, Qualifier::none);
    EXPECT_DOUBLE_EQ(day[static_cast<std::size_t>(i)][Parameter::foF2].confidence, 0.9);
  }
}

}  // namespace
