#include "ah_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "atomic_file.h"
#include "calendar.h"
#include "dayfile.h"
#include "magnetoionic.h"
#include "stations.h"
#include "text.h"

namespace vxah {

namespace {

using vx::synth::mix;
using vx::synth::Rng;

constexpr double kPi = 3.14159265358979323846;
constexpr int kColumns = 577;   // day-file columns 1..577, 128 to the octave from 1 MHz
constexpr double kTopKm = 800;  // the picture's height
constexpr double kCellsPerKm = 0.56;

// ---------------------------------------------------------------------------
// The sounder and the echoes' strength.

// Each column is sounded at two frequencies, a quarter column either side of
// its middle; a column's echo is drawn from the lower to the higher of the
// two virtual heights (so a trace stays whole where it climbs steeply).
constexpr int kSamples = 2;
double sample_frequency(int column, int j) {
  return std::exp2((column - 1 - 0.25 + 0.5 * j) / 128.0);
}
double column_frequency(double column) {
  return std::exp2((column - 1) / 128.0);
}
int column_of(double mhz) {
  return static_cast<int>(std::lround(1 + 128 * std::log2(mhz)));
}
double lowest_frequency() {
  return sample_frequency(1, 0);
}
double highest_frequency() {
  return sample_frequency(kColumns, kSamples - 1);
}

// The sounder's budget: an echo from a perfect mirror at 100 km arrives this
// many dB above the detection threshold, before absorption and noise.
constexpr double kBudgetDb = 40;
// A smooth step from 0 at lo to 1 at hi.
double smooth_step(double x, double lo, double hi) {
  const double t = std::clamp((x - lo) / (hi - lo), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The atmospheric radio noise falls with frequency, about 40 dB a decade
// over the lowest megahertz, and is much stronger by night (it comes from
// distant thunderstorms, over a night-time ionosphere that absorbs little);
// above the knee the receiver's own noise sets the threshold.
double noise_db(double mhz, double cos_zenith) {
  const double knee = 8.0 - 4.0 * smooth_step(cos_zenith, -0.1, 0.3);
  return mhz >= knee ? 0 : 40 * std::log10(knee / mhz);
}
// One ground reflection between hops.
constexpr double kGroundLossDb = 6;
// The echo's strength from column to column: log-normal fading, correlated
// over neighbouring columns.
constexpr double kFadingCorrelation = 0.8;
constexpr double kFadingOrdinaryDb = 4;
constexpr double kFadingExtraordinaryDb = 5;
// A trace of a strong echo is more cells thick (the pulse's tail stays
// above the threshold longer).
int thickness_cells(double margin_db) {
  return 1 + (margin_db > 9 ? 1 : 0) + (margin_db > 18 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The ionosphere at one moment.

// The night E layer's peak plasma frequency squared (MHz^2).
constexpr double kNightE = 0.3;

double chapman(double h, double hm, double scale, double secant) {
  const double z = (h - hm) / scale;
  if (z < -20) return 0;
  return std::exp(0.5 * (1 - z - secant * std::exp(-z)));
}

struct Layers {
  double cos_zenith = 0;
  bool night = false;
  // Chapman layers, alpha type: N = Nm0 exp(0.5 (1 - z - sec(chi) e^-z)),
  // z = (h - hm0) / H; the peak lies at hm0 + H ln sec(chi) with Nm0 cos(chi)^0.5.
  double e_nm0 = 0, e_hm0 = 106, e_scale = 8;
  double f1_nm0 = 0, f1_hm0 = 170, f1_scale = 36;
  double d_nm0 = 0, d_hm0 = 82, d_scale = 5;
  double secant = 1;
  // The F2 layer, an Epstein layer N = Nm sech^2((h - hm) / 2B).
  double f2_nm = 0, f2_hm = 300, f2_thickness = 35;
  // Below about 140 km the F region's ionisation is gone (its ions recombine
  // fast there): the F layers are tapered off, which leaves the E-F valley.
  double f_bottom = 140, f_bottom_width = 4;
  // A fade-out: the flare's X-rays multiply the D region's ionisation, and
  // with it the loss of every wave; at its height nothing comes back.
  bool blackout = false;

  // Sporadic E: a thin sheet at es_height that reflects wholly up to
  // es_blanketing, partly up to es_top, and lets part of the wave through
  // above es_blanketing.
  bool es = false;
  double es_top = 0, es_blanketing = 0, es_height = 105;
  // Spread F: range spread (mean extra delay, km) and the frequency spread
  // beyond the cusps (MHz); severe spread hides the cusp.
  enum class Spread { none, moderate, severe } spread = Spread::none;
  double spread_km = 0, spread_mhz = 0;
  // Strong interference: bands of columns lit at every height.
  struct Band {
    int first = 0, last = 0;
  };
  std::vector<Band> jammed;

  vxah::Medium at(double h, double gyro_120km) const {
    vxah::Medium m;
    const double f_taper = 1 / (1 + std::exp(-(h - f_bottom) / f_bottom_width));
    double fn2 = 0;
    if (e_nm0 > 0) fn2 += e_nm0 * chapman(h, e_hm0, e_scale, secant);
    // The night E layer, kept by meteors and starlight: far below every
    // sounded frequency (about 0.55 MHz), but it absorbs the extraordinary
    // wave near the gyrofrequency, where its group index is large.
    fn2 += kNightE * chapman(h, 105, 8, 1);
    if (d_nm0 > 0) fn2 += d_nm0 * chapman(h, d_hm0, d_scale, 1);
    if (f1_nm0 > 0) fn2 += f_taper * f1_nm0 * chapman(h, f1_hm0, f1_scale, secant);
    const double u = (h - f2_hm) / (2 * f2_thickness);
    if (std::abs(u) < 30) {
      const double sech = 1 / std::cosh(u);
      fn2 += f_taper * f2_nm * sech * sech;
    }
    m.fn2 = fn2;
    m.fh = vxah::dipole_gyrofrequency(gyro_120km, h);
    // Electron collisions: with the neutral gas, falling with its density
    // (scale height 5 km), and with the ions in the F region.
    m.collisions = 4e6 * std::exp(-(h - 70) / 5) + 1e3 * std::exp(-(h - 200) / 50);
    return m;
  }
};

double cos_zenith(const Station& station, int doy, double hours) {
  const double decl = -23.44 * kPi / 180 * std::cos(2 * kPi * (doy + 10) / 365.0);
  const double lat = station.latitude_degrees * kPi / 180;
  return std::sin(lat) * std::sin(decl) +
         std::cos(lat) * std::cos(decl) * std::cos(2 * kPi * (hours - 12) / 24);
}

// Box-Muller from the shared generator.
double gaussian(Rng& rng) {
  const double u1 = std::max(rng.uniform(), 1e-300), u2 = rng.uniform();
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
}

Layers layers_at(const Options& options, int day, int minute_of_day) {
  const std::uint64_t day_key = static_cast<std::uint64_t>(options.year) * 10000u +
                                static_cast<std::uint64_t>(options.month) * 100u +
                                static_cast<std::uint64_t>(day);
  Rng day_draws(mix(options.seed ^ 0x41484441ull, day_key));  // the day's weather
  Rng sweep_draws(mix(mix(options.seed, day_key), static_cast<std::uint64_t>(minute_of_day) + 7));
  const double hours = minute_of_day / 60.0;
  const int doy = vx::day_of_year(options.year, options.month, day);
  const Station& station = options.station;

  Layers L;
  L.cos_zenith = cos_zenith(station, doy, hours);
  L.night = L.cos_zenith < -0.05;
  const double sun = std::max(0.0, L.cos_zenith);
  // The Chapman secant, bounded near the horizon.
  L.secant = 1 / std::max(sun, 0.06);

  // The day's weather: each layer a little denser or thinner, higher or lower.
  const double e_factor = day_draws.uniform(0.96, 1.04);
  const double f1_factor = day_draws.uniform(0.93, 1.07);
  const double f2_factor = day_draws.uniform(0.85, 1.12);
  const double f2_height = day_draws.uniform(-20, 20);
  const double f2_thick = day_draws.uniform(-5, 5);
  L.e_scale = day_draws.uniform(7, 9);
  L.e_hm0 = day_draws.uniform(103, 108);
  L.f1_scale = day_draws.uniform(30, 42);
  L.f1_hm0 = day_draws.uniform(163, 176);
  L.f_bottom = day_draws.uniform(135, 145);
  // Travelling ionospheric disturbances: waves of 40 to 90 minutes moving
  // the F2 peak up and down and its density with it.
  const double tid_period = day_draws.uniform(40, 90), tid_phase = day_draws.uniform(0, 2 * kPi);
  const double tid = std::sin(2 * kPi * minute_of_day / tid_period + tid_phase);
  const double tid_size = day_draws.uniform(0.3, 1.0);

  // D and E: by day only (the night E layer lies below every sounded
  // frequency); alpha-Chapman peaks of the sun's zenith angle.
  if (L.cos_zenith > 0.03) {
    const double foE0 = 3.65 * e_factor;
    L.e_nm0 = foE0 * foE0 * smooth_step(L.cos_zenith, 0.03, 0.12);
    L.d_nm0 = 0.45 * std::pow(L.cos_zenith, 0.75) * smooth_step(L.cos_zenith, 0.0, 0.2);
  }
  // F1: by day, where the sun is high enough.
  if (L.cos_zenith > 0.2) {
    const double foF1_0 = 4.9 * f1_factor;
    L.f1_nm0 = foF1_0 * foF1_0 * smooth_step(L.cos_zenith, 0.2, 0.45);
  }
  // F2: it lags the sun by an hour and a half; its peak is lower and
  // thinner by day.
  const double lagged = std::max(0.0, cos_zenith(station, doy, hours - 1.5));
  const double night_level = 3.1 + 0.4 * std::cos(2 * kPi * (hours - 22) / 24);
  const double foF2 = (night_level + 5.6 * std::pow(lagged, 0.7)) * f2_factor *
                      (1 + 0.03 * tid_size * tid) * (1 + sweep_draws.uniform(-0.01, 0.01));
  L.f2_nm = foF2 * foF2;
  L.f2_hm = 335 - 45 * std::sqrt(lagged) + f2_height + 12 * tid_size * tid;
  L.f2_thickness = 44 - 14 * std::sqrt(lagged) + f2_thick;

  // Sporadic E, drawn on every sweep so the other draws do not depend on it.
  const bool busy = options.busy;
  const bool es_here = sweep_draws.chance(L.night ? (busy ? 0.25 : 0.15) : (busy ? 0.5 : 0.35));
  const double es_top = sweep_draws.uniform(1.8, L.night ? 4.0 : 6.5);
  const double es_share = sweep_draws.uniform(0.35, 0.95);
  const double es_height = sweep_draws.uniform(L.night ? 98 : 100, L.night ? 118 : 125);
  const bool es_dense = sweep_draws.chance(busy ? 0.07 : 0.01);
  if (es_here) {
    L.es = true;
    L.es_top = es_top;
    L.es_blanketing = es_share * es_top;
    L.es_height = es_height;
    if (es_dense) {
      // A dense layer that hides the F layer as well.
      L.es_top = std::min(foF2 * sweep_draws.uniform(1.25, 1.6), 14.0);
      L.es_blanketing = L.es_top * 0.92;
    }
  }

  // Spread F on some nights: moderate on most of them, severe on some.
  Rng night_draws(mix(options.seed ^ 0x5350524541ull, day_key + (hours < 12 ? 0 : 1)));
  const double spread_chance = busy ? 0.6 : 0.12;
  const bool spread_night = night_draws.chance(spread_chance);
  const bool severe_night = night_draws.chance(busy ? 0.45 : 0.2);
  const double onset = night_draws.uniform(-0.3, -0.1);
  if (spread_night && L.cos_zenith < onset) {
    const bool severe = severe_night && L.cos_zenith < onset - 0.1;
    L.spread = severe ? Layers::Spread::severe : Layers::Spread::moderate;
    L.spread_km = severe ? sweep_draws.uniform(90, 200) : sweep_draws.uniform(20, 55);
    L.spread_mhz = severe ? sweep_draws.uniform(0.8, 2.0) : sweep_draws.uniform(0.02, 0.15);
  }

  // A short-wave fade-out on some busy days: the D region's loss grows for
  // half an hour to an hour and a quarter.
  Rng fade_draws(mix(options.seed ^ 0x46414445ull, day_key));
  const bool fade_day = fade_draws.chance(busy ? 0.5 : 0.0);
  const double fade_start = fade_draws.uniform(8 * 60, 16 * 60);
  const double fade_length = fade_draws.uniform(30, 75);
  const double fade_peak = fade_draws.uniform(8, 60);
  if (fade_day && minute_of_day >= fade_start && minute_of_day < fade_start + fade_length) {
    const double phase = (minute_of_day - fade_start) / fade_length;
    const double boost = 1 + fade_peak * std::sin(kPi * phase);
    L.d_nm0 *= boost;
    L.blackout = boost > 25;
  }

  // Strong interference on some busy sweeps.
  if (busy && sweep_draws.chance(0.12)) {
    const int bands = 2 + sweep_draws.below(4);
    for (int b = 0; b < bands; ++b) {
      const int width = 2 + sweep_draws.below(5);
      const int first = 1 + sweep_draws.below(kColumns - width);
      L.jammed.push_back({first, first + width - 1});
    }
  }
  return L;
}

// ---------------------------------------------------------------------------
// The profile's shape: its maxima (E, F1 when it has a peak of its own, F2)
// and the valley above the E peak.

struct Shape {
  double e_peak = -1, e_fn2 = 0;    // the E maximum (none at night)
  double valley = 0;                // the E-F valley's lowest point; 0 without E
  double f1_peak = -1, f1_fn2 = 0;  // an F1 maximum of its own
  double f2_peak = 0, f2_fn2 = 0;   // the global maximum
  double f2_curvature = 0;          // d2(fN^2)/dh2 there
};

double golden_max(const std::function<double(double)>& f, double a, double b) {
  const double r = 0.5 * (std::sqrt(5.0) - 1);
  double c = b - r * (b - a), d = a + r * (b - a);
  double fc = f(c), fd = f(d);
  for (int i = 0; i < 80 && b - a > 1e-7; ++i) {
    if (fc > fd) {
      b = d, d = c, fd = fc;
      c = b - r * (b - a), fc = f(c);
    } else {
      a = c, c = d, fc = fd;
      d = a + r * (b - a), fd = f(d);
    }
  }
  return 0.5 * (a + b);
}

Shape shape_of(const Layers& L, double gyro) {
  Shape s;
  const auto fn2 = [&](double h) { return L.at(h, gyro).fn2; };
  // Local maxima on a 0.5 km scan, each refined.
  std::vector<double> maxima;
  double prev = fn2(60), here = fn2(60.5);
  for (double h = 61; h <= 600; h += 0.5) {
    const double next = fn2(h);
    if (here > prev && here >= next) maxima.push_back(golden_max(fn2, h - 1, h));
    prev = here, here = next;
  }
  for (const double m : maxima) {
    const double v = fn2(m);
    if (m < L.f_bottom) {
      // The E peak: the densest maximum below the F region (the D region's
      // own lies far below any sounded frequency).
      if (L.e_nm0 > 0 && v > s.e_fn2) s.e_peak = m, s.e_fn2 = v;
    } else if (m >= L.f_bottom) {
      if (v > s.f2_fn2) {
        if (s.f2_fn2 > 0) s.f1_peak = s.f2_peak, s.f1_fn2 = s.f2_fn2;
        s.f2_peak = m, s.f2_fn2 = v;
      } else {
        s.f1_peak = m, s.f1_fn2 = v;
      }
    }
  }
  // An F1 maximum only counts below the F2 peak and where an F1 layer is.
  if (s.f1_peak > s.f2_peak || L.f1_nm0 <= 0) s.f1_peak = -1, s.f1_fn2 = 0;
  if (s.e_peak > 0) {
    s.valley = s.e_peak;
    double least = s.e_fn2;
    for (double h = s.e_peak; h < s.f2_peak; h += 0.25)
      if (fn2(h) < least) least = fn2(h), s.valley = h;
  }
  const double d = 0.5;
  s.f2_curvature = (fn2(s.f2_peak + d) - 2 * fn2(s.f2_peak) + fn2(s.f2_peak - d)) / (d * d);
  return s;
}

// ---------------------------------------------------------------------------
// One sweep: every sample's echoes, their strength, the picture and the truth.

struct SampleEcho {
  vxah::Echo echo;
  bool e_layer = false;  // reflected below the valley
  double margin = -1e9;  // dB over the threshold, before fading
  // The same without the loss of passing through an Es sheet: where this is
  // above the threshold and the margin is not, the sheet hides the echo.
  double clear_margin = -1e9;
  bool drawn = false;  // on the picture (after fading and gaps)
  bool es_drawn = false;
  // The Es echo of this frequency, when it reaches the sheet.
  bool es = false;
  double es_virtual = 0, es_margin = -1e9;
};

// Reflection by the Es sheet of the equivalent ordinary frequency fo: whole
// below the blanketing frequency, falling off to the top frequency.
double es_reflection_db(const Layers& L, double fo) {
  if (!L.es || fo >= L.es_top) return -1e9;
  if (fo <= L.es_blanketing) return 0;
  const double t = (fo - L.es_blanketing) / (L.es_top - L.es_blanketing);
  return -3 - 12 * t * t;
}
// The two-way loss of a wave going through the sheet (infinite: blanketed).
double es_transmission_db(const Layers& L, double fo) {
  if (!L.es || fo >= L.es_top) return 0;
  if (fo <= L.es_blanketing) return -1e9;
  const double t = (fo - L.es_blanketing) / (L.es_top - L.es_blanketing);
  return -16 * (1 - t);
}

bool jammed_at(const Layers& L, double mhz) {
  const int c = column_of(mhz);
  return std::any_of(L.jammed.begin(), L.jammed.end(),
                     [&](const Layers::Band& b) { return c >= b.first - 1 && c <= b.last + 1; });
}

double secant_3000(double km) {
  constexpr double kR = 6371.0;
  const double theta = 1500.0 / kR;
  const double r = kR + km;
  const double d = std::sqrt(kR * kR + r * r - 2 * kR * r * std::cos(theta));
  const double s = kR * std::sin(theta) / d;
  return 1 / std::sqrt(1 - s * s);
}

struct Picture {
  vx::synth::Ionogram cells{64};
  void run(int column, double lo_km, double hi_km, int extra) {
    if (lo_km >= kTopKm) return;
    const int lo = static_cast<int>(std::floor(std::max(0.0, lo_km) * kCellsPerKm));
    const int hi =
        std::min(static_cast<int>(std::floor(std::min(hi_km, kTopKm) * kCellsPerKm)) + extra, 447);
    for (int c = lo; c <= hi; ++c) cells.set(column, c);
  }
  void set_km(int column, double km) {
    if (km >= 0 && km < kTopKm) cells.set(column, static_cast<int>(km * kCellsPerKm));
  }
};

// A fading process over the columns, one per kind of echo.
struct Fading {
  double sigma, value = 0;
  Rng rng;
  Fading(double s, std::uint64_t seed) : sigma(s), rng(seed) { value = sigma * gaussian(rng); }
  double next() {
    value = kFadingCorrelation * value +
            std::sqrt(1 - kFadingCorrelation * kFadingCorrelation) * sigma * gaussian(rng);
    return value;
  }
};

TruthValue value_of(double v, char letter = 0) {
  return {true, v, letter};
}
TruthValue none(char letter) {
  return {false, 0, letter};
}

}  // namespace

Station station_of(int site, double dip_degrees) {
  Station s;
  s.site = site;
  const vx::Site found = vx::getsite(site, vx::SiteVariant::varnox);
  s.gyro_120km = vx::kGyrofrequency120km[static_cast<std::size_t>(found.row)];
  s.dip_degrees = dip_degrees;
  return s;
}

ProfileView profile_at(const Options& options, int day, int minute_of_day) {
  const Layers L = layers_at(options, day, minute_of_day);
  const double gyro = options.station.gyro_120km;
  const Shape shape = shape_of(L, gyro);
  ProfileView view;
  view.medium = [L, gyro](double h) { return L.at(h, gyro); };
  view.e_peak = shape.e_peak;
  view.f1_peak = shape.f1_peak;
  view.f2_peak = shape.f2_peak;
  view.valley = shape.valley;
  return view;
}

Sweep make_sweep(const Options& options, int day, int minute_of_day) {
  Sweep out;
  const Layers L = layers_at(options, day, minute_of_day);
  const double gyro = options.station.gyro_120km;
  const Shape shape = shape_of(L, gyro);
  const std::uint64_t key = mix(mix(options.seed ^ 0x4543484Full, static_cast<std::uint64_t>(day)),
                                static_cast<std::uint64_t>(minute_of_day));
  Rng rng(key);
  const bool busy = options.busy;

  std::vector<double> peaks = {shape.f2_peak};
  if (shape.e_peak > 0) peaks.push_back(shape.e_peak);
  if (shape.f1_peak > 0) peaks.push_back(shape.f1_peak);
  const vxah::GroupPath path([&](double h) { return L.at(h, gyro); }, options.station.dip_degrees,
                             60, shape.f2_peak + 5, 1.0, peaks);
  const double foF2 = std::sqrt(shape.f2_fn2);
  const double fh_base = vxah::dipole_gyrofrequency(gyro, 60);
  const double fh_es = vxah::dipole_gyrofrequency(gyro, L.es_height);

  // Every sample of both waves. The group path is integrated exactly at
  // every 16th sample and, between those, at midpoints until the trace is
  // found smooth (the midpoint within 0.3 km of the chord): there the
  // samples between are taken from the parabola through the three, which
  // matches the integral to well under a kilometre; near every cusp and
  // layer boundary every sample is integrated.
  std::vector<std::array<SampleEcho, kSamples>> o(kColumns), x(kColumns);
  const auto strength = [&](const vxah::Echo& e, double f) {
    return kBudgetDb - 20 * std::log10(std::max(e.virtual_km, 60.0) / 100) - e.loss_db -
           noise_db(f, L.cos_zenith);
  };
  const int sample_count = kColumns * kSamples;
  const auto frequency_of = [](int k) { return sample_frequency(1 + k / kSamples, k % kSamples); };
  const double fh_peak = vxah::dipole_gyrofrequency(gyro, shape.f2_peak);
  for (const vxah::Wave wave : {vxah::Wave::ordinary, vxah::Wave::extraordinary}) {
    const bool ordinary = wave == vxah::Wave::ordinary;
    auto& samples = ordinary ? o : x;
    const auto sample = [&](int k) -> SampleEcho& {
      return samples[static_cast<std::size_t>(k / kSamples)]
                    [static_cast<std::size_t>(k % kSamples)];
    };
    // The frequency the sheet sees for this wave, and whether the wave is
    // wanted at all at this frequency.
    const auto sheet_frequency = [&](double f) {
      return ordinary ? f : (f > fh_es ? std::sqrt(f * (f - fh_es)) : 0);
    };
    const auto wants_es = [&](double f) { return L.es && sheet_frequency(f) < L.es_top; };
    const auto needed = [&](double f) {
      if (!ordinary && f < fh_base * 1.005) return false;  // no extraordinary wave below fH
      const bool reflects = ordinary ? f <= foF2 * 1.0001 : f * (f - fh_peak) <= shape.f2_fn2;
      return reflects || wants_es(f);
    };
    int first = -1, last = -1;
    for (int k = 0; k < sample_count; ++k)
      if (needed(frequency_of(k))) {
        if (first < 0) first = k;
        last = k;
      }
    if (first < 0) continue;
    std::vector<char> done(static_cast<std::size_t>(sample_count), 0);
    const auto exact = [&](int k) {
      if (done[static_cast<std::size_t>(k)]) return;
      done[static_cast<std::size_t>(k)] = 1;
      const double f = frequency_of(k);
      SampleEcho& s = sample(k);
      s.es = wants_es(f);
      s.echo = path.trace(f, wave, s.es ? L.es_height : -1);
      s.e_layer = s.echo.reflected && shape.e_peak > 0 && s.echo.reflection_km < shape.valley;
    };
    const auto alike = [&](int a, int m, int b) {
      const SampleEcho &A = sample(a), &M = sample(m), &B = sample(b);
      const auto chord = [&](double va, double vm, double vb, double tolerance) {
        return std::abs(vm - 0.5 * (va + vb)) < tolerance;
      };
      if (A.echo.reflected != M.echo.reflected || M.echo.reflected != B.echo.reflected)
        return false;
      if (A.e_layer != M.e_layer || M.e_layer != B.e_layer || A.es != M.es || M.es != B.es)
        return false;
      if ((A.echo.stop_virtual_km < 0) != (B.echo.stop_virtual_km < 0) ||
          (A.echo.stop_virtual_km < 0) != (M.echo.stop_virtual_km < 0))
        return false;
      if (A.echo.reflected &&
          !(chord(A.echo.virtual_km, M.echo.virtual_km, B.echo.virtual_km, 0.3) &&
            chord(A.echo.loss_db, M.echo.loss_db, B.echo.loss_db, 0.3)))
        return false;
      return A.echo.stop_virtual_km < 0 ||
             (chord(A.echo.stop_virtual_km, M.echo.stop_virtual_km, B.echo.stop_virtual_km, 0.3) &&
              chord(A.echo.stop_loss_db, M.echo.stop_loss_db, B.echo.stop_loss_db, 0.3));
    };
    const auto fill = [&](int a, int m, int b) {
      const SampleEcho &A = sample(a), &M = sample(m), &B = sample(b);
      for (int k = a + 1; k < b; ++k) {
        if (k == m) continue;
        // Lagrange through (a, m, b).
        const double t = k, ta = a, tm = m, tb = b;
        const double wa = (t - tm) * (t - tb) / ((ta - tm) * (ta - tb));
        const double wm = (t - ta) * (t - tb) / ((tm - ta) * (tm - tb));
        const double wb = (t - ta) * (t - tm) / ((tb - ta) * (tb - tm));
        const auto q = [&](double va, double vm, double vb) { return wa * va + wm * vm + wb * vb; };
        SampleEcho& s = sample(k);
        s = M;
        s.echo.virtual_km = q(A.echo.virtual_km, M.echo.virtual_km, B.echo.virtual_km);
        s.echo.reflection_km = q(A.echo.reflection_km, M.echo.reflection_km, B.echo.reflection_km);
        s.echo.loss_db = q(A.echo.loss_db, M.echo.loss_db, B.echo.loss_db);
        if (M.echo.stop_virtual_km >= 0) {
          s.echo.stop_virtual_km =
              q(A.echo.stop_virtual_km, M.echo.stop_virtual_km, B.echo.stop_virtual_km);
          s.echo.stop_loss_db = q(A.echo.stop_loss_db, M.echo.stop_loss_db, B.echo.stop_loss_db);
        }
        done[static_cast<std::size_t>(k)] = 1;
      }
    };
    const std::function<void(int, int)> refine = [&](int a, int b) {
      if (b - a <= 1) return;
      const int m = (a + b) / 2;
      exact(m);
      if (b - a >= 4 && alike(a, m, b)) {
        fill(a, m, b);
        return;
      }
      refine(a, m);
      refine(m, b);
    };
    exact(first);
    for (int a = first; a < last; a += 16) {
      const int b = std::min(a + 16, last);
      exact(b);
      refine(a, b);
    }
    // Strength over the threshold, before fading.
    for (int k = first; k <= last; ++k) {
      SampleEcho& s = sample(k);
      const double f = frequency_of(k);
      const double fo_es = sheet_frequency(f);
      if (s.echo.reflected) {
        s.margin = strength(s.echo, f);
        s.clear_margin = L.blackout ? -1e9 : s.margin;
        // Past the sheet the wave comes back weakened, or not at all.
        if (L.es && s.echo.reflection_km > L.es_height) s.margin += es_transmission_db(L, fo_es);
        if (L.blackout) s.margin = -1e9;
      }
      if (s.es && s.echo.stop_virtual_km > 0) {
        vxah::Echo to_sheet;
        to_sheet.virtual_km = s.echo.stop_virtual_km;
        to_sheet.loss_db = s.echo.stop_loss_db;
        s.es_virtual = s.echo.stop_virtual_km;
        s.es_margin = L.blackout ? -1e9 : strength(to_sheet, f) + es_reflection_db(L, fo_es);
      } else {
        s.es = false;
      }
    }
  }

  // The picture: each trace fades on its own from column to column, and a
  // few deep fades (or frequencies the sounder skips) leave gaps of one to
  // three columns.
  Picture pic;
  Fading fade_o(kFadingOrdinaryDb, rng.next()), fade_x(kFadingExtraordinaryDb, rng.next());
  Fading fade_es(kFadingOrdinaryDb, rng.next()), fade_es_x(kFadingExtraordinaryDb, rng.next());
  Fading fade_hop(kFadingOrdinaryDb, rng.next());
  int gap_left = 0;
  for (int c = 1; c <= kColumns; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    if (gap_left == 0 && rng.chance(0.012)) gap_left = 1 + rng.below(3);
    const double fo = fade_o.next(), fx = fade_x.next(), fe = fade_es.next(),
                 fex = fade_es_x.next(), fh = fade_hop.next();
    if (gap_left > 0) {
      --gap_left;
      continue;
    }
    // The main echo of each wave, and the hops of the ordinary one.
    const auto draw = [&](std::array<SampleEcho, kSamples>& samples, double fading, bool ordinary) {
      for (const bool e_layer : {true, false}) {
        double lo = 1e9, hi = -1e9, best = -1e9;
        for (SampleEcho& s : samples) {
          if (!s.echo.reflected || s.e_layer != e_layer) continue;
          const double m = s.margin + fading;
          if (m < 0 || s.echo.virtual_km >= kTopKm) continue;
          s.drawn = true;
          lo = std::min(lo, s.echo.virtual_km);
          hi = std::max(hi, s.echo.virtual_km);
          best = std::max(best, m);
        }
        if (lo > hi) continue;
        pic.run(c, lo, hi, thickness_cells(best) - 1);
        // Spread F: echoes of either wave from irregularities, farther away
        // than the trace.
        if (!e_layer && L.spread != Layers::Spread::none) {
          const int count = L.spread == Layers::Spread::severe ? 14 : 6;
          for (int k = 0; k < count; ++k)
            if (rng.chance(0.6)) pic.set_km(c, hi + L.spread_km * -std::log(1 - rng.uniform()));
        }
        if (!ordinary) continue;
        // Second hop: once more through the absorbing layers, one ground
        // reflection, twice the distance.
        const double hop_margin = best + fh - fading - kGroundLossDb - 6 -
                                  (samples[0].echo.loss_db + samples[1].echo.loss_db) / 2;
        if (hop_margin > 0) pic.run(c, 2 * lo, 2 * hi, 0);
      }
    };
    draw(o[i], fo, true);
    draw(x[i], fx, false);
    // Es, with its multiples (each one more ground reflection and one more
    // pass through the absorbing region).
    for (const bool ordinary : {true, false}) {
      double lo = 1e9, best = -1e9, loss = 0;
      for (SampleEcho& s : (ordinary ? o : x)[i]) {
        if (!s.es) continue;
        const double m = s.es_margin + (ordinary ? fe : fex);
        if (m < 0 || s.es_virtual >= kTopKm) continue;
        s.es_drawn = true;
        lo = std::min(lo, s.es_virtual);
        best = std::max(best, m);
        loss = s.echo.stop_loss_db;
      }
      if (best < 0) continue;
      pic.run(c, lo, lo, thickness_cells(best) - 1);
      for (int hop = 2; hop <= 3; ++hop)
        if (best - (hop - 1) * (kGroundLossDb + loss) - 20 * std::log10(hop) + fh - fe > 0)
          pic.run(c, hop * lo, hop * lo, 0);
    }
  }
  // Spread F beyond the cusps: echoes from denser irregularities, at
  // frequencies above foF2 (and fxF2), around the cusp's heights.
  if (L.spread != Layers::Spread::none && !L.blackout) {
    const vxah::Echo near_cusp = path.trace(foF2 * 0.97, vxah::Wave::ordinary);
    const double base_km = near_cusp.reflected ? std::min(near_cusp.virtual_km, 600.0) : 400;
    const double fx_cusp = 0.5 * gyro + std::sqrt(0.25 * gyro * gyro + foF2 * foF2);
    for (const double cusp : {foF2, fx_cusp}) {
      for (int c = column_of(cusp); c <= kColumns; ++c) {
        const double beyond = column_frequency(c) - cusp;
        if (beyond > L.spread_mhz) break;
        const int count = L.spread == Layers::Spread::severe ? 10 : 4;
        for (int k = 0; k < count; ++k)
          if (rng.chance(0.7 * (1 - beyond / L.spread_mhz)))
            pic.set_km(c, base_km * 0.9 + L.spread_km * -std::log(1 - rng.uniform()));
      }
    }
  }
  // Interference: transmitters on single frequencies light their column at
  // every delay; strong bands light whole columns.
  const int stripes = busy ? 8 + rng.below(11) : 1 + rng.below(4);
  for (int k = 0; k < stripes; ++k) {
    const int c = 1 + rng.below(kColumns);
    const double fill = rng.uniform(0.2, 0.7);
    for (int cell = rng.chance(0.5) ? 0 : rng.below(300); cell < 448; ++cell)
      if (rng.chance(fill)) pic.cells.set(c, cell);
  }
  for (const Layers::Band& band : L.jammed)
    for (int c = band.first; c <= band.last; ++c)
      for (int cell = 0; cell < 448; ++cell) pic.cells.set(c, cell);
  // Speckle: the radio noise's spikes, more of them at low frequencies.
  const int specks = busy ? 1000 + rng.below(800) : 80 + rng.below(170);
  for (int k = 0; k < specks; ++k) {
    const int c = 1 + static_cast<int>((kColumns - 1) * std::pow(rng.uniform(), 1.6));
    pic.cells.set(c, rng.below(448));
  }
  out.echo_data = vx::synth::encode_echoes(pic.cells);

  // -------------------------------------------------------------------------
  // The truth: the critical frequencies and heights from the profile; what
  // the picture shows (fmin, h'E, h'F, foEs, h'Es, and whether a cusp is
  // seen) from the echoes drawn on it.
  Truth& t = out.truth;
  auto at = [&](Param p) -> TruthValue& { return t[static_cast<std::size_t>(p)]; };
  const auto visible = [](const SampleEcho& s) { return s.drawn; };
  // Hidden by the sheet: reflected above it at a frequency it blankets, and
  // strong enough to show without it (what the noise or absorption hides is
  // not the sheet's doing).
  const auto hidden_by_es = [&](const SampleEcho& s, double f) {
    return L.es && s.echo.reflected && s.echo.reflection_km > L.es_height && f <= L.es_blanketing &&
           s.clear_margin >= 0;
  };
  if (L.blackout) {
    t.fill(none('B'));
    return out;
  }
  // fmin: the lowest frequency of an ordinary echo from which the traces go
  // on (echoes in three of the next five columns): a lone echo below, let
  // through by a lucky fade, is not yet the trace.
  const auto column_drawn = [&](int c) {
    if (c < 1 || c > kColumns) return false;
    for (const SampleEcho& s : o[static_cast<std::size_t>(c - 1)])
      if (s.drawn || s.es_drawn) return true;
    return false;
  };
  double fmin = 0;
  for (int c = 1; c <= kColumns && fmin == 0; ++c) {
    if (!column_drawn(c)) continue;
    int after = 0;
    for (int d = 1; d <= 5; ++d) after += column_drawn(c + d) ? 1 : 0;
    if (after < 3) continue;
    for (int j = 0; j < kSamples && fmin == 0; ++j) {
      const SampleEcho& s = o[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)];
      if (s.drawn || s.es_drawn) fmin = sample_frequency(c, j);
    }
  }
  // At the sounder's lowest frequency the traces may go on below it: fmin is
  // the range's end (1 MHz, the frame's left edge) with E, less than, as a
  // station writes it.
  if (fmin == 0)
    at(Param::fmin) = none('B');
  else if (fmin <= lowest_frequency())
    at(Param::fmin) = value_of(1.0, 'E');
  else if (jammed_at(L, fmin))
    at(Param::fmin) = none('S');
  else
    at(Param::fmin) = value_of(fmin);

  // Over the ordinary samples of one layer (E or F): the lowest and highest
  // visible frequency, the least virtual height, and whether a blanketing
  // sheet hides any of them.
  struct Seen {
    double lowest = 0, highest = 0, least_km = 1e9, least_at = 0;
    bool any = false;
    double hidden_least_km = 1e9;  // the least virtual height hidden by Es
    double hidden_highest = 0;
  };
  // The least virtual height is that of the trace as it shows from fmin
  // on, where the traces go on: an echo below fmin, let through by a lucky
  // fade far from where the trace shows, is not the trace's foot.
  const auto seen_of = [&](bool e_layer) {
    Seen seen;
    for (int c = 1; c <= kColumns; ++c)
      for (int j = 0; j < kSamples; ++j) {
        const SampleEcho& s = o[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)];
        if (!s.echo.reflected || s.e_layer != e_layer) continue;
        const double f = sample_frequency(c, j);
        if (visible(s)) {
          if (!seen.any) seen.lowest = f;
          seen.any = true;
          seen.highest = f;
          if (f >= fmin && s.echo.virtual_km < seen.least_km)
            seen.least_km = s.echo.virtual_km, seen.least_at = f;
        } else if (hidden_by_es(s, f)) {
          seen.hidden_least_km = std::min(seen.hidden_least_km, s.echo.virtual_km);
          seen.hidden_highest = std::max(seen.hidden_highest, f);
        }
      }
    return seen;
  };
  const Seen e_seen = seen_of(true), f_seen = seen_of(false);
  // The layer's trace shows from fmin on: its least height there.
  const auto shows = [](const Seen& seen) { return seen.any && seen.least_km < 1e9; };
  // A cusp shows when the trace is seen to within four columns (2.2 %) of
  // its critical frequency: over so short a span a scaler follows its steep
  // rise to the asymptote.
  const double near_cusp = std::exp2(-4.0 / 128);
  const auto critical = [&](double fc, const Seen& seen, char spread_letter) {
    if (fc > highest_frequency()) return none('D');
    if (jammed_at(L, fc)) return none('S');
    if (seen.any && seen.highest >= fc * near_cusp) return value_of(fc, spread_letter);
    if (seen.hidden_highest >= fc * near_cusp) return none('A');
    return none(seen.any ? 'R' : 'B');
  };

  // E: the plasma frequency and height of the E peak.
  if (shape.e_peak < 0) {
    at(Param::foE) = none('G');
  } else {
    at(Param::foE) = critical(std::sqrt(shape.e_fn2), e_seen, 0);
  }
  at(Param::hE) = shows(e_seen) && shape.e_peak > 0
                      ? value_of(e_seen.least_km)
                      : none(at(Param::foE).letter ? at(Param::foE).letter : 'G');
  at(Param::hmE) = at(Param::foE).scalable ? value_of(shape.e_peak) : none(at(Param::foE).letter);

  // F2.
  const bool severe = L.spread == Layers::Spread::severe;
  const char spread_letter = L.spread != Layers::Spread::none ? 'F' : 0;
  at(Param::foF2) = severe ? none('F') : critical(foF2, f_seen, spread_letter);
  const TruthValue& f2 = at(Param::foF2);
  const double ymF2 = std::sqrt(2 * shape.f2_fn2 / std::abs(shape.f2_curvature));
  at(Param::hmF2) = f2.scalable ? value_of(shape.f2_peak, f2.letter) : none(f2.letter);
  at(Param::ymF2) = f2.scalable ? value_of(ymF2, f2.letter) : none(f2.letter);
  // h'F: the least virtual height of the ordinary F trace as it shows; none
  // where a blanketing sheet hides a lower part of it.
  if (!shows(f_seen))
    at(Param::hF) = none(f2.letter ? f2.letter : 'B');
  else if (f_seen.hidden_least_km < f_seen.least_km - 10)
    at(Param::hF) = none('A');
  else
    at(Param::hF) = value_of(f_seen.least_km, spread_letter);

  // F1: a peak of its own, or else the frequency where the ordinary trace
  // has its cusp (a local maximum of h'(f) standing 20 km over the trace
  // after it); with neither, a mere inflection.
  double foF1 = 0;
  if (L.f1_nm0 > 0) {
    if (shape.f1_peak > 0) {
      foF1 = std::sqrt(shape.f1_fn2);
    } else {
      std::vector<std::pair<double, double>> trace;  // (f, h') of the F samples
      for (int c = 1; c <= kColumns; ++c)
        for (int j = 0; j < kSamples; ++j) {
          const SampleEcho& s = o[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)];
          const double f = sample_frequency(c, j);
          if (s.echo.reflected && !s.e_layer && f < 0.97 * foF2)
            trace.emplace_back(f, s.echo.virtual_km);
        }
      for (std::size_t k = 1; k + 1 < trace.size() && foF1 == 0; ++k) {
        if (trace[k].second < trace[k - 1].second || trace[k].second < trace[k + 1].second)
          continue;
        double after = trace[k].second;
        for (std::size_t m = k + 1; m < trace.size(); ++m) after = std::min(after, trace[m].second);
        if (trace[k].second - after < 20) continue;
        foF1 = golden_max(
            [&](double f) {
              const vxah::Echo e = path.trace(f, vxah::Wave::ordinary);
              return e.reflected ? e.virtual_km : 0;
            },
            trace[k - 1].first, trace[k + 1].first);
      }
    }
  }
  if (L.f1_nm0 <= 0)
    at(Param::foF1) = none('G');
  else if (foF1 == 0)
    at(Param::foF1) = none('L');
  else
    at(Param::foF1) = critical(foF1, f_seen, 0);

  // M(3000)F2 over the ordinary F2 trace (above the F1 cusp), from the
  // trace itself: the largest f sec(phi), refined between the samples.
  if (!f2.scalable) {
    at(Param::M3000) = none(f2.letter);
  } else {
    const double from = std::max(foF1, shape.e_peak > 0 ? std::sqrt(shape.e_fn2) : 0.0);
    double best_f = 0, best = 0;
    for (int c = 1; c <= kColumns; ++c)
      for (int j = 0; j < kSamples; ++j) {
        const SampleEcho& s = o[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)];
        const double f = sample_frequency(c, j);
        if (!s.echo.reflected || s.e_layer || f <= from) continue;
        const double muf = f * secant_3000(s.echo.virtual_km);
        if (muf > best) best = muf, best_f = f;
      }
    const auto muf_at = [&](double f) {
      const vxah::Echo e = path.trace(f, vxah::Wave::ordinary);
      return e.reflected ? f * secant_3000(e.virtual_km) : 0;
    };
    const double step = std::exp2(0.5 / 128);
    const double f_best = golden_max(muf_at, best_f / step, std::min(best_f * step, foF2));
    at(Param::M3000) = value_of(std::max(best, muf_at(f_best)) / foF2, spread_letter);
  }

  // Es: the top frequency of its ordinary trace, and its least virtual height.
  double es_top = 0, es_least = 1e9;
  for (int c = 1; c <= kColumns; ++c)
    for (int j = 0; j < kSamples; ++j) {
      const SampleEcho& s = o[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)];
      if (!s.es_drawn) continue;
      es_top = sample_frequency(c, j);
      es_least = std::min(es_least, s.es_virtual);
    }
  if (es_top == 0) {
    at(Param::foEs) = none('G');
    at(Param::hEs) = none('G');
  } else {
    at(Param::foEs) = es_top >= highest_frequency() ? none('D')
                      : jammed_at(L, es_top)        ? none('S')
                                                    : value_of(es_top);
    at(Param::hEs) = value_of(es_least);
  }
  return out;
}

std::string truth_lines(const std::string& file, int inum, int day, int minute_of_day,
                        const Truth& truth) {
  std::string lines;
  for (int p = 0; p < kParams; ++p) {
    const TruthValue& v = truth[static_cast<std::size_t>(p)];
    const auto param = static_cast<Param>(p);
    const bool km = param == Param::hE || param == Param::hF || param == Param::hEs ||
                    param == Param::hmF2 || param == Param::ymF2 || param == Param::hmE;
    const std::string value = !v.scalable ? std::string()
                              : km        ? vx::format("%.1f", v.value)
                                          : vx::format("%.3f", v.value);
    lines += vx::format("%s,%d,%d,%d,%d,%s,%s,%s,%d\n", file.c_str(), inum, day, minute_of_day / 60,
                        minute_of_day % 60, kParamNames[static_cast<std::size_t>(p)], value.c_str(),
                        v.letter ? std::string(1, v.letter).c_str() : "", v.scalable ? 1 : 0);
  }
  return lines;
}

std::optional<vx::FileError> write_month(const std::string& dir, const std::string& base, int days,
                                         int interval, const Options& options,
                                         const std::string& truth_path) {
  std::string truth = kTruthHeader;
  const int count = 24 * 60 / interval;
  for (int day = 1; day <= days; ++day) {
    const std::string name = base + vx::format(".%02d", day);
    // The sweeps are independent of one another: made side by side.
    std::vector<Sweep> sweeps(static_cast<std::size_t>(count));
    std::atomic<int> next{0};
    auto work = [&] {
      for (int k; (k = next++) < count;)
        sweeps[static_cast<std::size_t>(k)] = make_sweep(options, day, k * interval);
    };
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
      pool.emplace_back(work);
    work();
    for (auto& worker : pool) worker.join();

    vx::fhead fh;
    fh.fnum = static_cast<std::int16_t>(count);
    fh.fsite = static_cast<std::uint8_t>(options.station.site);
    fh.fyear = static_cast<std::int16_t>(options.year);
    fh.fmonth = static_cast<std::uint8_t>(options.month);
    fh.fday = static_cast<std::uint8_t>(day);
    fh.fflags = 9;
    std::vector<vx::synth::CodedIonogram> coded;
    for (int k = 0; k < count; ++k) {
      const int minutes = k * interval;
      Sweep& s = sweeps[static_cast<std::size_t>(k)];
      vx::ihead ih;
      ih.inum = static_cast<std::int16_t>(k + 1);
      ih.ilcol = 1;
      ih.ircol = kColumns;
      ih.iheight = 64;
      ih.isize = static_cast<std::int16_t>(s.echo_data.size() / vx::kRecordSize);
      ih.imonth = static_cast<std::uint8_t>(options.month);
      ih.iday = static_cast<std::uint8_t>(day);
      ih.ihour = static_cast<std::uint8_t>(minutes / 60);
      ih.iminute = static_cast<std::uint8_t>(minutes % 60);
      ih.iflags = 9;
      truth += truth_lines(name, k + 1, day, minutes, s.truth);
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

}  // namespace vxah
