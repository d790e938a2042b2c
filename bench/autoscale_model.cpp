#include "autoscale_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "atomic_file.h"
#include "dayfile.h"
#include "synth.h"
#include "text.h"

namespace vxmodel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kColumns = 577;  // day-file columns 1..577
constexpr int kCells = 448;    // 64-byte columns, 7 cells to a byte
constexpr double kGyro = 1.45;

// xorshift64*: this model's own random numbers.
struct Random {
  std::uint64_t s;
  explicit Random(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {
    if (s == 0) s = 1;
  }
  double next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return static_cast<double>((s * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
  }
  double in(double lo, double hi) { return lo + (hi - lo) * next(); }
  bool chance(double p) { return next() < p; }
};

struct Layer {
  double fc = 0, hm = 0, ym = 1;  // parabolic: fN^2 = fc^2 (1 - ((h - hm) / ym)^2)
  double fn2(double h) const {
    if (fc <= 0) return 0;
    const double z = (h - hm) / ym;
    return z * z >= 1 ? 0 : fc * fc * (1 - z * z);
  }
};

struct Ionosphere {
  Layer e, f1, f2;
  // Below the F2 peak the densities add; above it they fall off.
  double fn2(double h) const {
    if (h > f2.hm) return f2.fn2(h);
    return e.fn2(h) + f1.fn2(h) + f2.fn2(h);
  }
};

// The critical frequencies the ionogram shows. Below the F2 peak the layers'
// densities add, so the highest plasma frequency of the profile, not the F2
// layer's own fc, is where the F2 trace's cusp lies; and the F1 cusp lies at
// the F1 ledge of the summed profile.
double profile_peak(const Ionosphere& ion) {
  double top = 0;
  for (double h = 50; h <= ion.f2.hm + 1; h += 0.25) top = std::max(top, ion.fn2(h));
  return std::sqrt(top);
}
// The summed profile's peak: its height and the semi-thickness of the
// parabola of the same peak curvature. Each parabolic layer fc^2 (1 - z^2)
// inside its extent has the curvature -2 fc^2 / ym^2; above the F2 peak only
// the F2 layer counts.
struct F2Peak {
  double height = 0, semi_thickness = 0;
};
F2Peak f2_peak(const Ionosphere& ion) {
  double top = 0, at = 50;
  for (double h = 50; h <= ion.f2.hm + 1; h += 0.25)
    if (ion.fn2(h) > top) top = ion.fn2(h), at = h;
  double curvature = 0;
  for (const Layer* layer : {&ion.e, &ion.f1, &ion.f2}) {
    if (at > ion.f2.hm && layer != &ion.f2) continue;
    if (layer->fn2(at) > 0) curvature += 2 * layer->fc * layer->fc / (layer->ym * layer->ym);
  }
  return {at, curvature > 0 ? std::sqrt(2 * top / curvature) : 0};
}

double profile_ledge(const Ionosphere& ion) {
  if (ion.f1.fc <= 0) return 0;
  // Up from below the F1 peak: where the profile stops rising (a true F1
  // peak, with a valley above it) the cusp is its plasma frequency; where it
  // only slows, the point where it rises most slowly. The search ends below
  // the summed profile's peak, which is the F2 layer's, not a ledge.
  const double top = f2_peak(ion).height;
  double best_h = ion.f1.hm, best_slope = 1e18;
  for (double h = ion.f1.hm - 0.5 * ion.f1.ym; h < std::min(ion.f2.hm, top - 1); h += 0.25) {
    const double slope = ion.fn2(h + 0.25) - ion.fn2(h);
    if (slope <= 0) return std::sqrt(ion.fn2(h));
    if (h < ion.f1.hm + 0.5 * ion.f1.ym && slope < best_slope) {
      best_slope = slope;
      best_h = h;
    }
  }
  return std::sqrt(ion.fn2(best_h));
}

// The largest plasma frequency squared on the heights virtual_height steps
// through (50 km and every 0.25 km above, to just past the F2 layer's top):
// a wave above it passes through every layer.
double stepped_peak(const Ionosphere& ion) {
  double top = 0;
  for (double h = 50; h < 1000;) {
    top = std::max(top, ion.fn2(h + 0.25));
    h += 0.25;
    if (h > ion.f2.hm + ion.f2.ym) break;
  }
  return top;
}

// Group path of a vertical ordinary echo: integral of dh / sqrt(1 - fN^2/f^2)
// up to the first height where fN reaches f, in small steps, the last one
// taken with fN^2 linear (which integrates in closed form). Negative when the
// wave escapes (at once when f^2 lies above `peak`, the profile's stepped_peak).
double virtual_height(const Ionosphere& ion, double peak, double f) {
  const double f2 = f * f;
  if (peak / f2 < 1) return -1;
  constexpr double kStep = 0.25;
  double h = 50, path = 50;
  double x0 = ion.fn2(h) / f2;
  while (h < 1000) {
    const double x1 = ion.fn2(h + kStep) / f2;
    if (x1 >= 1) {
      // x rises linearly from x0 to x1 over the step; reflection at x = 1.
      const double frac = (1 - x0) / std::max(1e-12, x1 - x0);
      const double dh = kStep * frac;
      // integral of dh / sqrt(1 - x) with x linear from x0 to 1 over dh.
      path += 2 * dh * std::sqrt(std::max(0.0, 1 - x0)) / std::max(1e-12, 1 - x0);
      return path;
    }
    path += kStep / std::sqrt(1 - 0.5 * (x0 + x1));
    h += kStep;
    x0 = x1;
    if (h > ion.f2.hm + ion.f2.ym) return -1;
  }
  return -1;
}

// Whether the ordinary trace shows an F1 cusp: a local maximum of h'(f)
// standing 20 km over the trace after it, between foE and 97 % of foF2 (the
// F2 cusp itself), on four samples a column. A ledge that only slows the
// trace's rise is a mere inflection, no cusp (URSI L).
bool shows_f1_cusp(const Ionosphere& ion, double peak, double foF2) {
  std::vector<double> trace;
  const double from = std::max(ion.e.fc, 1.0) * 1.001;
  for (double f = from; f < 0.97 * foF2; f *= std::exp2(1.0 / 512)) {
    const double h = virtual_height(ion, peak, f);
    if (h > 0) trace.push_back(h);
  }
  for (std::size_t k = 1; k + 1 < trace.size(); ++k) {
    if (trace[k] < trace[k - 1] || trace[k] < trace[k + 1]) continue;
    double after = trace[k];
    for (std::size_t m = k + 1; m < trace.size(); ++m) after = std::min(after, trace[m]);
    if (trace[k] - after >= 20) return true;
  }
  return false;
}

double column_frequency(int column) {
  return std::exp2((column - 1) / 128.0);
}

double secant_3000(double km) {
  constexpr double kR = 6371.0;
  const double theta = 1500.0 / kR;
  const double r = kR + km;
  const double d = std::sqrt(kR * kR + r * r - 2 * kR * r * std::cos(theta));
  const double s = kR * std::sin(theta) / d;
  return 1 / std::sqrt(1 - s * s);
}

// The echo cells, in vxsynth's picture of 64-byte columns (coded by its one
// encoder of echo data).
struct Picture {
  vx::synth::Ionogram cells{64};
  void set(int column, int cell) {
    if (column < 1 || column > kColumns || cell < 0 || cell >= kCells) return;
    cells.set(column, cell);
  }
  void fill(int column, double lo_km, double hi_km) {
    for (int c = static_cast<int>(lo_km * 0.56); c <= static_cast<int>(hi_km * 0.56); ++c)
      set(column, c);
  }
};

}  // namespace

Sweep make_sweep(double hour, int day, bool busy, std::uint64_t seed) {
  Random rnd(seed);
  Sweep sweep;
  Truth& t = sweep.truth;
  const double sun = std::max(0.0, std::cos(2 * kPi * (hour - 12) / 24));
  const double day_factor = 0.9 + 0.2 * std::sin(day * 1.7);

  Ionosphere ion;
  ion.f2.fc = (3.0 + 6.5 * std::pow(std::max(0.0, std::cos(2 * kPi * (hour - 14) / 24)), 1.2)) *
              day_factor * rnd.in(0.95, 1.05);
  ion.f2.hm = rnd.in(260, 380) - 40 * sun;
  ion.f2.ym = rnd.in(70, 140);
  if (sun > 0.15) {
    ion.e.fc = 3.6 * std::pow(sun, 0.28) * rnd.in(0.97, 1.03);
    ion.e.hm = rnd.in(105, 120);
    ion.e.ym = rnd.in(14, 24);
  }
  // The E valley: the F layers' bottoms stay above the E layer's top.
  if (ion.e.fc > 0) ion.f2.ym = std::min(ion.f2.ym, ion.f2.hm - (ion.e.hm + ion.e.ym) - 30);
  bool f1_ledge = false;
  if (sun > 0.55 && rnd.chance(0.6)) {
    ion.f1.fc = 4.3 * std::pow(sun, 0.3) * rnd.in(0.97, 1.03);
    ion.f1.hm = ion.e.hm + rnd.in(70, 100);
    ion.f1.ym = std::min(rnd.in(35, 55), ion.f1.hm - (ion.e.hm + ion.e.ym) - 20);
    f1_ledge = ion.f1.fc < 0.85 * ion.f2.fc;
    if (!f1_ledge) ion.f1.fc = 0;
  }
  const double fmin = 1.05 + 1.2 * sun * rnd.in(0.8, 1.1) + (busy ? rnd.in(0, 0.3) : 0);
  const bool blackout = rnd.chance(busy ? 0.03 : 0.005);
  const bool es = rnd.chance(sun > 0 ? 0.3 : 0.15);
  const double fes = rnd.in(1.8, sun > 0 ? 6.0 : 3.8);
  const double hes = rnd.in(95, 125);
  const bool blanket = es && rnd.chance(busy ? 0.4 : 0.15);
  const bool spread = rnd.chance(busy ? 0.25 : 0.05) && sun < 0.3;

  // The traces, sampled at four frequencies per column.
  const double peak = stepped_peak(ion);
  Picture pic;
  const int thick = 1 + static_cast<int>(rnd.next() * 3);  // cells: 1..3
  double hE = 1e9, hF = 1e9, muf = 0, lowest_echo = 1e9, foF2_seen = 0;
  bool any_e = false, any_f = false;
  for (int column = 1; column <= kColumns; ++column) {
    const bool o_here = !blackout && rnd.chance(0.92);
    const bool x_here = !blackout && rnd.chance(0.6);
    const bool hop_here = !blackout && rnd.chance(0.4);
    const double smear = spread ? rnd.in(10, 60) : 0;
    for (int j = 0; j < 4; ++j) {
      const double f = column_frequency(column) * std::exp2((j - 1.5) / 4.0 / 128.0);
      if (f < fmin || blackout) continue;
      const bool below_es = blanket && f < fes;
      const double h = virtual_height(ion, peak, f);
      if (h > 0) {
        const bool in_e = ion.e.fc > 0 && f < ion.e.fc;
        if (!(below_es && !in_e)) {
          lowest_echo = std::min(lowest_echo, f);
          if (in_e) {
            any_e = true;
            hE = std::min(hE, h);
          } else {
            any_f = true;
            hF = std::min(hF, h);
            muf = std::max(muf, f * secant_3000(h));
            foF2_seen = std::max(foF2_seen, f);
          }
          if (o_here) pic.fill(column, h, h + thick / 0.56 + smear);
          if (hop_here && 2 * h < 800) pic.fill(column, 2 * h, 2 * h + 1);
        }
      }
      // The extraordinary echo: reflected at the level of fo' = sqrt(f (f - fH)),
      // with more group delay, much more close to the gyrofrequency.
      if (f > kGyro) {
        const double fo = std::sqrt(f * (f - kGyro));
        const double hx = virtual_height(ion, peak, fo);
        const bool in_e = ion.e.fc > 0 && fo < ion.e.fc;
        const double delay = 1.04 + 0.6 * std::pow(kGyro / f, 3);
        if (hx > 0 && x_here && !(below_es && !in_e))
          pic.fill(column, hx * delay, hx * delay + smear);
      }
    }
    if (es && !blackout) {
      const double f = column_frequency(column);
      if (f >= fmin && f < fes) {
        pic.fill(column, hes, hes + 1.5);
        if (rnd.chance(0.5)) pic.fill(column, 2 * hes, 2 * hes + 1);
        lowest_echo = std::min(lowest_echo, f);
      }
    }
  }
  // Speckle and interference.
  const int specks =
      busy ? 1200 + static_cast<int>(rnd.next() * 800) : 60 + static_cast<int>(rnd.next() * 200);
  for (int k = 0; k < specks; ++k)
    pic.set(1 + static_cast<int>(rnd.next() * kColumns), static_cast<int>(rnd.next() * kCells));
  const int stripes =
      busy ? 8 + static_cast<int>(rnd.next() * 10) : static_cast<int>(rnd.next() * 4);
  for (int k = 0; k < stripes; ++k) {
    const int column = 1 + static_cast<int>(rnd.next() * kColumns);
    const double fill = rnd.in(0.3, 0.8);
    for (int cell = static_cast<int>(rnd.next() * 100); cell < kCells; ++cell)
      if (rnd.chance(fill)) pic.set(column, cell);
  }
  sweep.echo_data = vx::synth::encode_echoes(pic.cells);

  // The truth.
  auto give = [&](int p, double v, bool scalable, char dl = 0) {
    t.value[p] = v;
    t.scalable[p] = scalable;
    t.dl[p] = dl;
  };
  const bool e_seen = any_e && ion.e.fc > fmin * 1.05;
  give(0, e_seen ? ion.e.fc : -1, e_seen, e_seen ? 0 : 'G');
  const double foF2 = profile_peak(ion);
  // An F1 peak within a picture column of the F2 peak's density is one cusp
  // with it on the picture: no F1 cusp of its own.
  const double foF1 = f1_ledge ? profile_ledge(ion) : 0;
  const bool f1_cusp =
      f1_ledge && foF1 < foF2 * std::exp2(-1.0 / 128) && shows_f1_cusp(ion, peak, foF2);
  give(1, f1_cusp && any_f ? foF1 : -1, f1_cusp && any_f && !blanket,
       f1_cusp ? 0 : (f1_ledge ? 'L' : 'G'));
  // The spread here is in range (each echo smeared upward), so the lower edge
  // still shows h'F and the cusp: the values are scaled, with F.
  const char spread_letter = spread ? 'F' : 0;
  const bool f_seen = any_f && foF2_seen > 0;
  give(2, f_seen ? foF2 : -1, f_seen, f_seen ? spread_letter : (blanket ? 'A' : 'B'));
  give(3, lowest_echo < 1e9 ? lowest_echo : -1, lowest_echo < 1e9, lowest_echo < 1e9 ? 0 : 'B');
  // Es shows only above the absorption limit.
  const bool es_seen = es && !blackout && fes > fmin * 1.02;
  give(4, es_seen ? fes : -1, es_seen, es_seen ? 0 : 'G');
  give(5, e_seen ? hE : -1, e_seen, e_seen ? 0 : 'G');
  give(6, any_f ? hF : -1, any_f, any_f ? spread_letter : 'B');
  give(7, f_seen ? muf / foF2 : -1, f_seen, f_seen ? spread_letter : 'B');
  // h'Es: the Es line is drawn flat at its height. The profile's F2 peak is
  // the summed profile's highest point (on the 0.25 km steps profile_peak
  // takes); its semi-thickness, that of the parabola of the same curvature,
  // sqrt(2 Nm / |N''|), comes from the curvatures of the parabolic layers
  // that add there. The E peak is the E layer's own (the F layers begin
  // above its top).
  give(8, es_seen ? hes : -1, es_seen, es_seen ? 0 : 'G');
  const F2Peak peak_f2 = f2_peak(ion);
  give(9, f_seen ? peak_f2.height : -1, f_seen, t.dl[2]);
  give(10, f_seen ? peak_f2.semi_thickness : -1, f_seen, t.dl[2]);
  give(11, e_seen ? ion.e.hm : -1, e_seen, t.dl[0]);
  return sweep;
}

std::optional<vx::FileError> write_month(const std::string& dir, const std::string& base, int days,
                                         int interval, bool busy, std::uint64_t seed,
                                         const std::string& truth_path) {
  std::string truth = "file,inum,day,hour,minute,param,value,dl,scalable\n";
  const int count = 24 * 60 / interval;
  for (int day = 1; day <= days; ++day) {
    const std::string name = base + vx::format(".%02d", day);
    // The sweeps are independent of one another: made side by side.
    std::vector<Sweep> sweeps(static_cast<std::size_t>(count));
    std::atomic<int> next{1};
    auto work = [&] {
      for (int k; (k = next++) <= count;)
        sweeps[static_cast<std::size_t>(k - 1)] =
            make_sweep((k - 1) * interval / 60.0, day, busy,
                       seed * 1000003u + static_cast<std::uint64_t>(day * 10000 + k));
    };
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
      pool.emplace_back(work);
    work();
    for (auto& worker : pool) worker.join();

    vx::fhead fh;
    fh.fnum = static_cast<std::int16_t>(count);
    fh.fsite = 1;
    fh.fyear = 1993;
    fh.fmonth = 6;
    fh.fday = static_cast<std::uint8_t>(day);
    fh.fflags = 9;
    std::vector<vx::synth::CodedIonogram> coded;
    for (int k = 1; k <= count; ++k) {
      const int minutes = (k - 1) * interval;
      Sweep& s = sweeps[static_cast<std::size_t>(k - 1)];
      vx::ihead ih;
      ih.inum = static_cast<std::int16_t>(k);
      ih.ilcol = 1;
      ih.ircol = kColumns;
      ih.iheight = 64;
      ih.isize = static_cast<std::int16_t>(s.echo_data.size() / 16);
      ih.imonth = 6;
      ih.iday = static_cast<std::uint8_t>(day);
      ih.ihour = static_cast<std::uint8_t>(minutes / 60);
      ih.iminute = static_cast<std::uint8_t>(minutes % 60);
      ih.iflags = 9;
      for (int p = 0; p < kParams; ++p) {
        const double v = s.truth.value[p];
        truth +=
            vx::format("%s,%d,%d,%d,%d,%s,%s,%s,%d\n", name.c_str(), k, day, minutes / 60,
                       minutes % 60, kParamNames[p], v >= 0 ? vx::format("%.3f", v).c_str() : "",
                       s.truth.dl[p] ? std::string(1, s.truth.dl[p]).c_str() : "",
                       s.truth.scalable[p] ? 1 : 0);
      }
      coded.push_back({ih, std::move(s.echo_data)});
    }
    const std::vector<std::uint8_t> bytes = vx::synth::day_file_bytes(fh, coded);
    if (auto error = vx::write_file_atomically(
            dir + "/" + name,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
      return error;
  }
  return vx::write_file_atomically(truth_path, truth);
}

}  // namespace vxmodel
