// The cusps of the F traces, found by following the echoes, and their
// labelling by the pairing of the two waves (fx (fx - fH) = fo^2).
#include "cusps.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The F traces' cusps labelled with the echoes mapped: pieces of a broken
// extraordinary trace are extraordinary at night. A cusp a few columns past
// an extraordinary cusp, climbing from its foot, is a higher piece of its
// steep columns; a cusp between an ordinary cusp and its extraordinary one,
// starting no lower and climbing no higher than they, is a piece of the
// extraordinary trace climbing to its cusp (no foF2 there). A cusp that
// climbs above the pair, or starts below the ordinary trace's foot, is a
// trace of its own; by day the F2 cusp may lie between the F1 cusp and its
// copy or just past it, and stays ordinary.
TEST(Cusps, PiecesOfABrokenExtraordinaryTraceAreExtraordinary) {
  auto at = [](int column, int foot, int top) {
    Cusp k;
    k.column = k.stop = column;
    k.foot_row = foot;
    k.top_row = top;
    return k;
  };
  const ColumnRuns no_echoes(kColumns);
  const int o = column_of(2.5);
  const int x = column_of(extraordinary_frequency(2.5, kF2Gyro));
  ASSERT_GT(x - o, 30);
  struct Case {
    const char* what;
    Cusp third;
    bool f1_possible;
    bool extraordinary;
  };
  const Case cases[] = {
      {"a higher piece of the extraordinary cusp", at(x + 2, 161, 380), false, true},
      {"the same by day (an F2 cusp past the F1 cusp's copy)", at(x + 2, 161, 380), true, false},
      {"a piece of the extraordinary trace between the pair", at(o + 20, 161, 228), false, true},
      {"the same piece by day", at(o + 20, 161, 228), true, false},
      {"a cusp over both of the pair", at(o + 20, 161, 400), false, false},
      {"a trace starting under the ordinary foot", at(o + 20, 100, 228), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Cusp> cusps = {at(o, 128, 374), at(x, 161, 333), c.third};
    std::sort(cusps.begin(), cusps.end(),
              [](const Cusp& a, const Cusp& b) { return a.column < b.column; });
    label_cusps(cusps, no_echoes, kGyro, kF2Gyro, c.f1_possible, default_rules());
    for (const Cusp& k : cusps) {
      if (k.column == o) {
        EXPECT_FALSE(k.extraordinary);
      } else if (k.column == x) {
        EXPECT_TRUE(k.extraordinary);
      } else {
        EXPECT_EQ(k.extraordinary, c.extraordinary);
        if (c.extraordinary) {
          EXPECT_GE(k.partner, 0);
          if (k.partner >= 0) {
            EXPECT_EQ(cusps[static_cast<std::size_t>(k.partner)].column, o);
          }
        }
      }
    }
  }
}

// At night the extraordinary cusp of a well-followed ordinary cusp may show
// short of fx (its last, weakest columns lost): a cusp there, starting no
// lower than the ordinary trace, is its copy, and the left cusp foF2's. By
// day (an F2 cusp may lie there, under fx of the F1 cusp) it stays ordinary;
// and a cusp whose own copy shows short of its fx is an ordinary one, not
// the copy of a cusp to its left.
TEST(Cusps, AnExtraordinaryCuspShortOfFxIsPairedAtNight) {
  auto at = [](int column, int foot, int top, int followed) {
    Cusp k;
    k.column = k.stop = column;
    k.foot_row = foot;
    k.top_row = top;
    k.followed = followed;
    return k;
  };
  const ColumnRuns no_echoes(kColumns);
  const Rules& rules = default_rules();
  auto fx_column = [](int column) {
    return column_of(extraordinary_frequency(column_frequency(column), kF2Gyro));
  };
  const int o = column_of(3.2);
  const int short_x = fx_column(o) - rules.x_short_columns + 2;
  ASSERT_GT(fx_column(o) - short_x, rules.x_cusp_columns);
  for (const bool day : {false, true}) {
    SCOPED_TRACE(day ? "by day" : "at night");
    std::vector<Cusp> cusps = {at(o, 170, 247, 60), at(short_x, 176, 251, 60)};
    label_cusps(cusps, no_echoes, kGyro, kF2Gyro, day, rules);
    EXPECT_FALSE(cusps[0].extraordinary);
    EXPECT_EQ(cusps[1].extraordinary, !day);
  }
  {
    SCOPED_TRACE("a cusp with its own copy short of its fx");
    const int low = column_of(1.5);
    const int mid = fx_column(low) - rules.x_short_columns + 2;
    const int copy = fx_column(mid) - rules.x_short_columns + 2;
    std::vector<Cusp> cusps = {at(low, 133, 195, 47), at(mid, 149, 280, 60),
                               at(copy, 183, 300, 20)};
    label_cusps(cusps, no_echoes, kGyro, kF2Gyro, false, rules);
    EXPECT_FALSE(cusps[1].extraordinary);
    EXPECT_TRUE(cusps[2].extraordinary);
    EXPECT_EQ(cusps[2].partner, 1);
  }
}

}  // namespace
