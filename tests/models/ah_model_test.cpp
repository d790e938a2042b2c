// The Appleton-Hartree model of the benchmark: its truth against the
// definitions on its own profile and traces, the physics of its two waves,
// its day files and its hard cases.
#include "ah_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "dayfile.h"
#include "file.h"
#include "support/tempdir.h"
#include "text.h"

namespace {

using vxah::Param;

const vxah::TruthValue& at(const vxah::Truth& t, Param p) {
  return t[static_cast<std::size_t>(p)];
}

double secant_3000(double km) {
  const double R = 6371, theta = 1500 / R, r = R + km;
  const double d = std::sqrt(R * R + r * r - 2 * R * r * std::cos(theta));
  const double s = R * std::sin(theta) / d;
  return 1 / std::sqrt(1 - s * s);
}

// foF2, hmF2, ymF2, foE and hmE are the profile's: a fine scan of it gives
// the same peaks, and second differences the same peak curvature; by day an
// E-F valley lies between the E and the F layers; at night there is no E.
TEST(AhModel, ProfileValuesFollowTheirDefinitions) {
  const vxah::Options options;
  for (const int minute : {0, 120, 360, 540, 720, 900, 1080}) {
    SCOPED_TRACE(minute);
    const vxah::ProfileView view = vxah::profile_at(options, 5, minute);
    const vxah::Truth t = vxah::make_sweep(options, 5, minute).truth;
    const auto fn2 = [&](double h) { return view.medium(h).fn2; };
    double top = 150;
    for (double h = 150; h < 600; h += 0.01)
      if (fn2(h) > fn2(top)) top = h;
    if (at(t, Param::foF2).scalable) {
      EXPECT_NEAR(at(t, Param::foF2).value, std::sqrt(fn2(top)), 1e-3);
      EXPECT_NEAR(at(t, Param::hmF2).value, top, 0.06);
      const double d = 0.1;
      const double curvature = (fn2(top + d) - 2 * fn2(top) + fn2(top - d)) / (d * d);
      EXPECT_NEAR(at(t, Param::ymF2).value, std::sqrt(2 * fn2(top) / -curvature), 0.2);
    }
    if (view.e_peak > 0) {
      double e_top = 90;
      for (double h = 90; h < 135; h += 0.01)
        if (fn2(h) > fn2(e_top)) e_top = h;
      EXPECT_NEAR(view.e_peak, e_top, 0.02);
      // The valley: at least a tenth below the E peak's density.
      EXPECT_LT(fn2(view.valley), 0.9 * fn2(e_top));
      if (at(t, Param::foE).scalable) {
        EXPECT_NEAR(at(t, Param::foE).value, std::sqrt(fn2(e_top)), 1e-3);
        EXPECT_NEAR(at(t, Param::hmE).value, e_top, 0.06);
      }
    } else {
      EXPECT_FALSE(at(t, Param::foE).scalable);
      EXPECT_EQ(at(t, Param::foE).letter, 'G');
    }
    if (minute <= 120) {
      EXPECT_EQ(at(t, Param::foE).letter, 'G');
      EXPECT_EQ(at(t, Param::foF1).letter, 'G');
    }
    if (minute == 720) {
      EXPECT_TRUE(at(t, Param::foE).scalable);
      EXPECT_GT(at(t, Param::foE).value, 3.0);
      EXPECT_LT(at(t, Param::foE).value, 4.2);
      EXPECT_GT(at(t, Param::foF2).value, at(t, Param::foE).value + 2);
    }
  }
}

// M(3000)F2 from its definition over the model's own ordinary trace: the
// largest f sec(phi) over the F2 part of the trace (above the F1 cusp, or
// the E layer), divided by foF2; and h'F no lower than the trace's least
// virtual height.
TEST(AhModel, M3000AndHFFromTheOrdinaryTrace) {
  const vxah::Options options;
  for (const int minute : {60, 600, 780, 1320}) {
    SCOPED_TRACE(minute);
    const vxah::ProfileView view = vxah::profile_at(options, 9, minute);
    const vxah::Truth t = vxah::make_sweep(options, 9, minute).truth;
    ASSERT_TRUE(at(t, Param::M3000).scalable);
    std::vector<double> peaks = {view.f2_peak};
    if (view.e_peak > 0) peaks.push_back(view.e_peak);
    if (view.f1_peak > 0) peaks.push_back(view.f1_peak);
    const vxah::GroupPath path(view.medium, options.station.dip_degrees, 60, view.f2_peak + 5, 1.0,
                               peaks);
    const double foF2 = at(t, Param::foF2).value;
    double from = view.e_peak > 0 ? std::sqrt(view.medium(view.e_peak).fn2) : 0;
    if (at(t, Param::foF1).scalable) from = std::max(from, at(t, Param::foF1).value);
    double muf = 0, least = 1e9;
    for (int k = 1; k < 4000; ++k) {
      const double f = 1 + (foF2 - 1) * k / 4000.0;
      const vxah::Echo e = path.trace(f, vxah::Wave::ordinary);
      if (!e.reflected || (view.e_peak > 0 && e.reflection_km < view.valley)) continue;
      if (f > from) muf = std::max(muf, f * secant_3000(e.virtual_km));
      least = std::min(least, e.virtual_km);
    }
    EXPECT_NEAR(at(t, Param::M3000).value, muf / foF2, 0.005);
    if (at(t, Param::hF).scalable) {
      EXPECT_GE(at(t, Param::hF).value, least - 1);
    }
  }
}

// h'F is the least height of the trace as it shows from fmin on: at night,
// where the F trace rises with frequency from its start, no lower than the
// trace's own height at fmin (an echo below fmin, let through by a lucky fade
// far from where the trace goes on, is not its foot). And where the traces
// start at the sounder's lowest frequency, fmin is written as a station
// writes it, the range's end (1 MHz) with E: less than.
TEST(AhModel, TheFootOfTheTraceIsWhereItShowsFromFmin) {
  const vxah::Options options;
  int nights = 0, at_the_edge = 0;
  for (int day = 1; day <= 3; ++day)
    for (int minute = 0; minute <= 240; minute += 15) {
      SCOPED_TRACE(vx::format("day %d minute %d", day, minute));
      const vxah::ProfileView view = vxah::profile_at(options, day, minute);
      const vxah::Truth t = vxah::make_sweep(options, day, minute).truth;
      const auto& fmin = at(t, Param::fmin);
      if (fmin.letter == 'E') {
        ++at_the_edge;
        EXPECT_TRUE(fmin.scalable);
        EXPECT_DOUBLE_EQ(fmin.value, 1.0);
        continue;
      }
      if (view.e_peak > 0 || !fmin.scalable || !at(t, Param::hF).scalable) continue;
      const vxah::GroupPath path(view.medium, options.station.dip_degrees, 60, view.f2_peak + 5,
                                 1.0, {view.f2_peak});
      const vxah::Echo start = path.trace(fmin.value, vxah::Wave::ordinary);
      ASSERT_TRUE(start.reflected);
      EXPECT_GE(at(t, Param::hF).value, start.virtual_km - 0.5);
      ++nights;
    }
  EXPECT_GT(nights, 20);
  EXPECT_GT(at_the_edge, 0);
}

// The extraordinary wave of f is reflected where fN^2 = f^2 - f fH (X = 1 - Y),
// where the ordinary wave of that plasma frequency is reflected; it is
// reflected lower than the ordinary wave of f and absorbed more on its way.
TEST(AhModel, TheExtraordinaryWaveIsReflectedLowerAndAbsorbedMore) {
  const vxah::Options options;
  const vxah::ProfileView view = vxah::profile_at(options, 5, 720);
  const vxah::GroupPath path(view.medium, options.station.dip_degrees, 60, view.f2_peak + 5, 1.0,
                             {view.e_peak, view.f2_peak});
  for (const double f : {2.5, 4.5, 6.0, 7.0}) {
    SCOPED_TRACE(f);
    const vxah::Echo o = path.trace(f, vxah::Wave::ordinary);
    const vxah::Echo x = path.trace(f, vxah::Wave::extraordinary);
    ASSERT_TRUE(o.reflected);
    ASSERT_TRUE(x.reflected);
    EXPECT_LT(x.reflection_km, o.reflection_km);
    EXPECT_GT(x.loss_db, o.loss_db);
    const double fh = view.medium(x.reflection_km).fh;
    EXPECT_NEAR(view.medium(x.reflection_km).fn2, f * f - f * fh, 1e-6 * f * f);
  }
}

std::string read_text(const std::string& path) {
  vx::File f = vx::File::open_read(path);
  std::string text;
  char buf[4096];
  for (std::size_t got; (got = f.read(buf, sizeof buf)) > 0;) text.append(buf, got);
  return text;
}

// A day of the model: a day file the suite's reader walks whole, at the
// station's site, and a truth of twelve rows an ionogram with a value
// exactly where it is scalable; the same seed gives the same bytes.
TEST(AhModel, WritesADayFileAndItsTruth) {
  vxtest::TempDir dir, again, other;
  vxah::Options options;
  ASSERT_FALSE(vxah::write_month(dir.path(), "JUN93", 1, 60, options, dir / "t.csv"));
  ASSERT_FALSE(vxah::write_month(again.path(), "JUN93", 1, 60, options, again / "t.csv"));
  options.seed = 20;
  ASSERT_FALSE(vxah::write_month(other.path(), "JUN93", 1, 60, options, other / "t.csv"));
  const std::string bytes = read_text(dir / "JUN93.01");
  EXPECT_EQ(bytes, read_text(again / "JUN93.01"));
  EXPECT_NE(bytes, read_text(other / "JUN93.01"));

  vx::Record r{};
  std::copy_n(bytes.begin(), 16, r.begin());
  const vx::fhead fh = vx::decode_fhead(r);
  EXPECT_EQ(fh.fnum, 24);
  EXPECT_EQ(fh.fsite, 2);
  EXPECT_EQ(fh.fsize, static_cast<std::int32_t>(bytes.size()));
  std::size_t offset = 16;
  for (int k = 1; k <= 24; ++k) {
    ASSERT_LE(offset + 16, bytes.size());
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), 16, r.begin());
    const vx::ihead ih = vx::decode_ihead(r);
    EXPECT_EQ(ih.inum, k);
    EXPECT_EQ(ih.ihour, k - 1);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset + 16;
    int cells = 0;
    const vx::EchoEnd end =
        vx::for_each_echo(std::span(data, static_cast<std::size_t>(ih.isize) * 16), ih.ilcol,
                          ih.iheight, [&](long column, int, int) {
                            EXPECT_GE(column, 1);
                            EXPECT_LE(column, 577);
                            ++cells;
                          });
    EXPECT_EQ(end, vx::EchoEnd::marker);
    EXPECT_GT(cells, 50);
    offset += 16 + 16 * static_cast<std::size_t>(ih.isize);
  }
  EXPECT_EQ(offset, bytes.size());

  const std::string truth = read_text(dir / "t.csv");
  EXPECT_EQ(truth.substr(0, truth.find('\n') + 1), vxah::kTruthHeader);
  int rows = 0;
  for (std::size_t from = truth.find('\n') + 1; from < truth.size(); ++rows) {
    const std::size_t end = truth.find('\n', from);
    const std::string line = truth.substr(from, end - from);
    from = end + 1;
    std::vector<std::string> f;
    for (std::size_t a = 0;;) {
      const std::size_t comma = line.find(',', a);
      f.push_back(line.substr(a, comma == std::string::npos ? comma : comma - a));
      if (comma == std::string::npos) break;
      a = comma + 1;
    }
    ASSERT_EQ(f.size(), 9u) << line;
    const int k = rows / 12 + 1;
    EXPECT_EQ(f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5],
              vx::format("JUN93.01,%d,1,%d,0,%s", k, k - 1,
                         vxah::kParamNames[static_cast<std::size_t>(rows % 12)]));
    EXPECT_EQ(f[6].empty(), f[8] == "0") << line;
  }
  EXPECT_EQ(rows, 24 * 12);
}

// The busy mix brings the hard cases, each with its letter: severe spread F
// (no foF2, F), moderate spread F (foF2 with F), blanketing Es (A), fade-outs
// (B), F1 as an inflection (L); and Es lines running past foE out of the E
// cusp.
TEST(AhModel, BusyDaysHaveTheHardCases) {
  vxah::Options options;
  options.busy = true;
  std::map<std::string, int> seen;
  for (int day = 1; day <= 6; ++day)
    for (int minute = 0; minute < 1440; minute += 30) {
      const vxah::Truth t = vxah::make_sweep(options, day, minute).truth;
      const auto& foF2 = at(t, Param::foF2);
      ++seen[std::string("foF2:") + (foF2.scalable ? "1" : "0") +
             (foF2.letter ? foF2.letter : '-')];
      ++seen[std::string("foF1:") + (at(t, Param::foF1).letter ? at(t, Param::foF1).letter : '-')];
      ++seen[std::string("fmin:") + (at(t, Param::fmin).letter ? at(t, Param::fmin).letter : '-')];
      const auto& foE = at(t, Param::foE);
      const auto& foEs = at(t, Param::foEs);
      if (foE.scalable && foEs.scalable && foEs.value > foE.value + 0.3 &&
          at(t, Param::hEs).value > at(t, Param::hmE).value)
        ++seen["Es past foE, above the E peak"];
      if (foEs.scalable) {
        EXPECT_GT(at(t, Param::hEs).value, 90);
        EXPECT_LT(at(t, Param::hEs).value, 250);
      }
      for (const vxah::TruthValue& v : t) {
        if (!v.scalable) {
          EXPECT_EQ(v.value, 0);
        }
      }
    }
  for (const char* wanted : {"foF2:0F", "foF2:1F", "foF2:0A", "foF2:0B", "foF2:1-", "foF1:L",
                             "foF1:-", "fmin:B", "Es past foE, above the E peak"})
    EXPECT_GT(seen[wanted], 0) << wanted;
}

}  // namespace
