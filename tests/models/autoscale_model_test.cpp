// The bench model (parabolic layers whose densities add): its truth against
// the definitions and against what its own traces show.
#include "autoscale_model.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int kFoF1 = 1, kFoF2 = 2;

// foF1 is an F1 layer's own: its ledge's plasma frequency, where the
// ordinary trace shows the F1 cusp; a ledge that only slows the trace's rise
// is a mere inflection (L, no value), and no foF1 is ever the F2 peak's. By
// day both kinds occur.
TEST(AutoscaleModel, FoF1IsTheF1LedgesOwnWhereItsCuspShows) {
  int cusps = 0, inflections = 0;
  for (int day = 1; day <= 6; ++day)
    for (int k = 36; k <= 64; ++k) {
      const double hour = k / 4.0;
      SCOPED_TRACE(testing::Message() << "day " << day << " hour " << hour);
      const vxmodel::Truth t =
          vxmodel::make_sweep(hour, day, false, 42u * 1000003u + static_cast<std::uint64_t>(k))
              .truth;
      if (t.dl[kFoF1] == 'L') {
        ++inflections;
        EXPECT_FALSE(t.scalable[kFoF1]);
      }
      if (!t.scalable[kFoF1]) continue;
      ++cusps;
      ASSERT_TRUE(t.scalable[kFoF2]);
      // Below foF2, a cusp of its own: the F2 peak is the profile's highest.
      EXPECT_LT(t.value[kFoF1], t.value[kFoF2]);
    }
  EXPECT_GT(cusps, 5);
  EXPECT_GT(inflections, 5);
}

}  // namespace
