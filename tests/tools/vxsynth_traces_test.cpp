// The echoes vxsynth writes, decoded by the suite's own decoder, stand where
// the truth table says: traces end at the critical frequencies, start at the
// true minimum virtual heights, and nothing lies below fmin.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "synth_support.h"

namespace {

using namespace vx::synth;
using synthtest::Picture;

Parts only(bool o, bool x, bool hop, bool es = false) {
  Parts p;
  p.ordinary = o;
  p.extraordinary = x;
  p.second_hop = hop;
  p.sporadic = es;
  p.noise = p.interference = false;
  return p;
}

Picture picture(const Sweep& s, int iheight, const Parts& parts, std::uint64_t seed = 11) {
  return Picture(make_ionogram(s, iheight, parts, seed), 1, iheight);
}

// The frequency whose extraordinary echo matches the ordinary one at fo.
double fx_of(double fo) {
  return (kGyroMHz + std::sqrt(kGyroMHz * kGyroMHz + 4 * fo * fo)) / 2;
}

struct When {
  int month, day, hour, minute;
};
const When kTimes[] = {{6, 5, 0, 0},    {6, 5, 3, 30},   {6, 5, 6, 0},  {6, 5, 9, 15},
                       {6, 5, 12, 0},   {6, 5, 15, 45},  {6, 5, 18, 0}, {6, 5, 21, 0},
                       {12, 20, 12, 0}, {12, 20, 8, 30}, {3, 1, 10, 0}};

class OrdinaryTrace : public testing::TestWithParam<int> {};

TEST_P(OrdinaryTrace, EndsAtTheCriticalFrequenciesAndStartsAtTheTrueHeights) {
  const int h = GetParam();
  for (const When& w : kTimes) {
    const Sweep s = sweep_of(layers_at({1993, w.month, w.day, w.hour, w.minute}, 5));
    const Layers& L = s.layers;
    SCOPED_TRACE(testing::Message()
                 << w.month << "/" << w.day << " " << w.hour << ":" << w.minute << " foE " << L.foE
                 << " foF2 " << L.foF2 << " fmin " << L.fmin << " h'E " << s.hE << " h'F " << s.hF);
    const Picture pic = picture(s, h, only(true, false, false));

    // Above foF2 the waves escape: the last column with echoes is foF2's.
    EXPECT_NEAR(pic.highest_column(), column_of(L.foF2), 1);
    // Absorption: the first column with echoes is fmin's.
    EXPECT_NEAR(pic.lowest_column(), column_of(L.fmin), 1);

    const int cE = L.foE > 0 ? column_of(L.foE) : 0;
    if (L.foE > 0) {
      // The E trace (echoes below the F layer's lowest height) ends at foE and
      // is lowest at h'E.
      const int below_f = height_cell(s.hF, h);
      EXPECT_NEAR(pic.highest_column([&](int, int p) { return p < below_f; }), cE, 1);
      EXPECT_NEAR(pic.lowest_cell(1, cE - 2), height_cell(s.hE, h), 1);
    } else {
      EXPECT_EQ(s.hE, 0);
    }
    // The F trace, from above foE, is lowest at h'F.
    EXPECT_NEAR(pic.lowest_cell(cE + 2, kLastColumn), height_cell(s.hF, h), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, OrdinaryTrace, testing::Values(64, 32),
                         [](const testing::TestParamInfo<int>& p) {
                           return "iheight" + std::to_string(p.param);
                         });

// The extraordinary trace runs higher in frequency, by about half the
// gyrofrequency, and ends where fx (fx - fH) = foF2^2; it is sparser.
TEST(ExtraordinaryTrace, EndsAtTheExtraordinaryCriticalFrequency) {
  for (const When& w : kTimes) {
    const Sweep s = sweep_of(layers_at({1993, w.month, w.day, w.hour, w.minute}, 5));
    SCOPED_TRACE(testing::Message() << w.month << "/" << w.day << " " << w.hour);
    const Picture x = picture(s, 64, only(false, true, false));
    const Picture o = picture(s, 64, only(true, false, false));
    const int cx = column_of(fx_of(s.layers.foF2));
    EXPECT_LE(x.highest_column(), cx + 1);
    EXPECT_GE(x.highest_column(), cx - 5);  // a few columns may miss it near the end
    EXPECT_LT(x.count(), o.count());
  }
}

// Second-hop echoes stand at twice the ordinary echo's height, in fewer columns.
TEST(SecondHop, IsAtTwiceTheHeightOfTheFirst) {
  for (const When& w : kTimes) {
    const Sweep s = sweep_of(layers_at({1993, w.month, w.day, w.hour, w.minute}, 5));
    SCOPED_TRACE(testing::Message() << w.month << "/" << w.day << " " << w.hour);
    const Picture o = picture(s, 64, only(true, false, false));
    const Picture hop = picture(s, 64, only(false, false, true));
    int columns_o = 0, columns_hop = 0, compared = 0;
    for (int c = 1; c <= kLastColumn; ++c) {
      columns_o += o.lowest(c) >= 0;
      if (hop.lowest(c) < 0) continue;
      ++columns_hop;
      ASSERT_GE(o.lowest(c), 0) << "a second hop without a first, column " << c;
      // The ordinary trace is two cells thick; compare where the first hop is
      // low enough for the second to fit on the picture.
      if (o.lowest(c) * 2 + 2 < o.ncells()) {
        EXPECT_GE(hop.lowest(c), 2 * o.lowest(c)) << "column " << c;
        EXPECT_LE(hop.lowest(c), 2 * o.lowest(c) + 2) << "column " << c;
        ++compared;
      }
    }
    EXPECT_GT(compared, 20);
    EXPECT_LT(columns_hop, columns_o * 3 / 4);
  }
}

// Sporadic E: a flat trace at 100-110 km from fmin up to fEs, with its second
// hop, on some ionograms of a day and not on others.
TEST(SporadicE, IsAFlatTraceUpToFEsOnSomeIonograms) {
  int with = 0, without = 0;
  for (int t = 0; t < 24 * 60; t += 15) {
    // Sporadic E is drawn from the layers alone; the traces are not needed.
    Sweep s;
    s.layers = layers_at({1993, 6, 5, t / 60, t % 60}, kDefaultSeed);
    s.o.resize(kColumns);
    s.x.resize(kColumns);
    const Layers& L = s.layers;
    const Picture es = picture(s, 64, only(false, false, false, true));
    if (!L.es) {
      ++without;
      EXPECT_EQ(es.count(), 0);
      continue;
    }
    ++with;
    SCOPED_TRACE(testing::Message() << t << " fEs " << L.fEs << " hEs " << L.hEs);
    EXPECT_GE(L.hEs, 100);
    EXPECT_LE(L.hEs, 110);
    EXPECT_NEAR(es.lowest_column(), column_of(L.fmin), 1);
    EXPECT_NEAR(es.highest_column(), column_of(L.fEs), 1);
    for (int c = es.lowest_column(); c <= es.highest_column(); ++c)
      EXPECT_EQ(es.lowest(c), height_cell(L.hEs, 64)) << "column " << c;
  }
  EXPECT_GT(with, 5);
  EXPECT_GT(without, with);
}

// ---------------------------------------------------------------------------
// Whole files from the program, read back through the header walk.

// A clean day: every ionogram's echoes lie between fmin and the extraordinary
// foF2, and its lowest echo is the truth's lowest virtual height.
TEST(CleanDay, EchoesLieWhereTheTruthTableSays) {
  vxtest::TempDir dir;
  const auto r = synthtest::vxsynth(
      {"--clean", "--dir", dir.path(), "--truth", dir / "t.csv", "--half", "3,40,50", "JUN93.05"});
  ASSERT_EQ(r.status, 0) << r.err;
  const synthtest::Day day = synthtest::read_day(dir / "JUN93.05");
  const auto truth = synthtest::truth_by_ionogram(synthtest::read_truth(dir / "t.csv"));
  ASSERT_EQ(truth.size(), day.ionos.size());
  ASSERT_EQ(truth.size(), 96u);
  for (std::size_t k = 0; k < truth.size(); ++k) {
    const synthtest::IonogramTruth& t = truth[k];
    const synthtest::TruthRow& foF2 = t.at("foF2");
    const synthtest::Iono& io = day.ionos[k];
    SCOPED_TRACE(testing::Message()
                 << "ionogram " << k + 1 << " at " << foF2.hour << ":" << foF2.minute);
    for (const auto& [param, row] : t) {
      EXPECT_EQ(row.file, "JUN93.05");
      EXPECT_EQ(row.inum, io.h.inum);
      EXPECT_EQ(row.day, io.h.iday);
      EXPECT_EQ(row.hour, io.h.ihour);
      EXPECT_EQ(row.minute, io.h.iminute);
    }
    // A clean day hides nothing: foF2, fmin and h'F are always there.
    ASSERT_EQ(foF2.scalable, 1);
    ASSERT_EQ(t.at("fmin").scalable, 1);
    ASSERT_EQ(t.at("hF").scalable, 1);
    const Picture pic(io);
    EXPECT_NEAR(pic.lowest_column(), column_of(t.at("fmin").number()), 1) << "nothing below fmin";
    EXPECT_LE(pic.highest_column(), column_of(fx_of(foF2.number())) + 1) << "nothing above fxF2";
    EXPECT_GE(pic.highest_column(), column_of(fx_of(foF2.number())) - 5);
    const double hF = t.at("hF").number();
    const double lowest = t.at("hE").scalable == 1 ? std::min(t.at("hE").number(), hF) : hF;
    EXPECT_NEAR(pic.lowest_cell(1, kLastColumn), height_cell(lowest, io.h.iheight), 1);
  }
}

// Noise, interference and sporadic E come on top of the clean picture: the
// clean echoes are all still there, and there is more, also below fmin.
TEST(NoisyDay, AddsEchoesToTheCleanPicture) {
  vxtest::TempDir clean, noisy, busy;
  const std::vector<std::string> hourly = {"--interval", "60", "JUN93.05"};
  auto run = [&](std::vector<std::string> args, const vxtest::TempDir& dir) {
    args.insert(args.end(), {"--dir", dir.path()});
    args.insert(args.end(), hourly.begin(), hourly.end());
    return synthtest::vxsynth(args).status;
  };
  ASSERT_EQ(run({"--clean"}, clean), 0);
  ASSERT_EQ(run({}, noisy), 0);
  ASSERT_EQ(run({"--noisy"}, busy), 0);
  const auto c = synthtest::read_day(clean / "JUN93.05");
  const auto n = synthtest::read_day(noisy / "JUN93.05");
  const auto b = synthtest::read_day(busy / "JUN93.05");
  ASSERT_EQ(c.ionos.size(), 24u);
  ASSERT_EQ(n.ionos.size(), 24u);
  ASSERT_EQ(b.ionos.size(), 24u);
  long clean_cells = 0, noisy_cells = 0, busy_cells = 0, below_fmin = 0;
  for (std::size_t k = 0; k < c.ionos.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const Picture pc(c.ionos[k]), pn(n.ionos[k]), pb(b.ionos[k]);
    std::size_t lost = 0;
    for (std::size_t i = 0; i < pc.cells.size(); ++i)
      lost += pc.cells[i] > std::min(pn.cells[i], pb.cells[i]);
    EXPECT_EQ(lost, 0u) << "clean echoes missing from the noisy pictures";
    EXPECT_GT(pn.count() - pc.count(), 100);
    for (int col = 1; col < pc.lowest_column() - 1; ++col) below_fmin += pn.lowest(col) >= 0;
    clean_cells += pc.count();
    noisy_cells += pn.count();
    busy_cells += pb.count();
    // Busy ionograms are several KB, still below the 768 blocks a day file allows.
    EXPECT_GE(b.ionos[k].data.size(), 4000u);
    EXPECT_LT(b.ionos[k].h.isize, kMaxBlocks);
    EXPECT_LT(n.ionos[k].data.size(), b.ionos[k].data.size());
  }
  EXPECT_GT(busy_cells - clean_cells, 3 * (noisy_cells - clean_cells));
  EXPECT_GT(below_fmin, 100) << "columns with noise below fmin, over the day";
}

}  // namespace
