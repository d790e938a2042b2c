// The cusps of the F traces, found by following the echoes, and their
// labelling by the pairing of the two waves (fx (fx - fH) = fo^2).
#include "cusps.h"

#include <gtest/gtest.h>

#include <vector>

#include "crafted.h"
#include "echoes.h"
#include "physics.h"
#include "polarisation.h"
#include "profile.h"

namespace {

using namespace vx::autoscale;
using vxtest::ParabolicLayer;

constexpr double kGyro = 1.45;
const double kF2Gyro = gyrofrequency_at(kGyro, 300);

// The F echoes of a crafted grid as the F stage takes them: the sorted runs
// of the F band.
std::vector<Cusp> cusps_of(const EchoGrid& g) {
  const Rules& rules = default_rules();
  const Echoes echoes = sort_echoes(g, rules);
  const Context ctx{echoes, kGyro, rules};
  ColumnRuns usable(kColumns);
  const Band f = band_of(rules.f_low_km, rules.f_high_km);
  for (int c = 0; c < kColumns; ++c)
    for (const Run& r : ctx.runs(c))
      if (!r.hop && f.holds(r.lo)) usable[static_cast<std::size_t>(c)].push_back(r);
  std::vector<Cusp> cusps = find_cusps(ctx, usable, 0, kColumns - 1, rules.cusp_rise_km);
  label_cusps(cusps, kF2Gyro, rules);
  return cusps;
}

// Where both cusps show, the one at fx of the other is its extraordinary
// cusp; where the extraordinary trace is sparse and shows no cusp, the
// ordinary cusp stays ordinary; a trace that rises slowly and merely ends
// (a flat stretch cut off) is no cusp at all.
TEST(Cusps, FoundWhereATraceClimbsAndLabelledByFx) {
  const ParabolicLayer f2{6.0, 300, 80};
  const int o_column = vxtest::last_column_below(f2.fc);
  const int x_column = vxtest::last_column_below(extraordinary_frequency(f2.fc, kF2Gyro));
  {
    SCOPED_TRACE("both cusps");
    EchoGrid g;
    vxtest::draw_ordinary(g, f2, 2.0, 2);
    vxtest::draw_extraordinary(g, f2, kF2Gyro);
    const std::vector<Cusp> cusps = cusps_of(g);
    ASSERT_EQ(cusps.size(), 2u);
    EXPECT_NEAR(cusps[0].column, o_column, 1);
    EXPECT_FALSE(cusps[0].extraordinary);
    EXPECT_NEAR(cusps[1].column, x_column, 3);
    EXPECT_TRUE(cusps[1].extraordinary);
    EXPECT_EQ(cusps[1].partner, 0);
    EXPECT_EQ(cusps[0].partner, 1);
  }
  {
    SCOPED_TRACE("the extraordinary trace in one column of four");
    EchoGrid x, g;
    vxtest::draw_ordinary(g, f2, 2.0, 2);
    vxtest::draw_extraordinary(x, f2, kF2Gyro);
    for (int c = 0; c < kColumns; c += 4)
      for (int r = 0; r < kRows; ++r)
        if (x.test(c, r)) g.set(c, r);
    const std::vector<Cusp> cusps = cusps_of(g);
    ASSERT_FALSE(cusps.empty());
    EXPECT_NEAR(cusps[0].column, o_column, 1);
    for (const Cusp& k : cusps) EXPECT_FALSE(k.extraordinary);
  }
  {
    SCOPED_TRACE("a slowly rising trace cut off");
    EchoGrid g;
    for (int c = column_of(2.0); c <= column_of(3.0); ++c) {
      const auto row = static_cast<int>(height_row(250 + 0.1 * (c - column_of(2.0))));
      g.set(c, row);
      g.set(c, row + 1);
    }
    EXPECT_TRUE(cusps_of(g).empty());
  }
}

// The labelling alone: a cusp near fx of another is its extraordinary cusp,
// unless it has its own extraordinary cusp where fx of it lies (an F2 cusp
// near fx of the F1 cusp).
TEST(Cusps, ACuspWithItsOwnExtraordinaryCuspStaysOrdinary) {
  auto at = [](double mhz) {
    Cusp k;
    k.column = column_of(mhz);
    return k;
  };
  const double fx1 = extraordinary_frequency(5.0, kF2Gyro);
  {
    std::vector<Cusp> cusps = {at(5.0), at(fx1)};
    label_cusps(cusps, kF2Gyro, default_rules());
    EXPECT_FALSE(cusps[0].extraordinary);
    EXPECT_TRUE(cusps[1].extraordinary);
  }
  {
    std::vector<Cusp> cusps = {at(5.0), at(fx1), at(extraordinary_frequency(fx1, kF2Gyro))};
    label_cusps(cusps, kF2Gyro, default_rules());
    EXPECT_FALSE(cusps[0].extraordinary);
    EXPECT_FALSE(cusps[1].extraordinary);
    EXPECT_TRUE(cusps[2].extraordinary);
    EXPECT_EQ(cusps[2].partner, 1);
  }
}

}  // namespace
