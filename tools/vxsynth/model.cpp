// The ionosphere model of vxsynth and the echo picture it gives.
//
// Plausible, not exact science. The station is taken at 45 degrees north; the
// sun's zenith angle follows from the day of the year and the time of day (the
// recorded time is taken as local solar time). From it:
//   - fmin, the lowest frequency that gets through the absorbing D region:
//     just above 1 MHz at night, up to about 1.9 MHz at noon;
//   - the E layer, foE = 3.35 (cos chi)^0.25 MHz, about 3.3 at noon in summer,
//     gone at night (and left out when it would hide below fmin);
//   - the F1 layer, by day only, as a ledge between E and F2;
//   - the F2 layer, lagging the sun by an hour: 2.4 to 3.4 MHz at night, 8 to
//     11 MHz at a summer noon, its peak lower by day than by night, with a
//     little day-to-day and sweep-to-sweep variation;
//   - sporadic E now and then: a thin flat layer at 100-110 km that reflects up
//     to fEs.
// Virtual heights come from the group-path integral over the layers' profile,
// so the traces rise steeply at each critical frequency; the extraordinary
// trace is the ordinary one moved up in frequency by the gyrofrequency's pull;
// second-hop echoes stand at twice the height.
#include <algorithm>
#include <cmath>
#include <limits>

#include "calendar.h"
#include "synth.h"

namespace vx::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLatitude = 45.0 * kPi / 180.0;

// Cosine of the sun's zenith angle at `hours` local solar time.
double cos_zenith(int doy, double hours) {
  const double decl = -23.44 * kPi / 180.0 * std::cos(2.0 * kPi * (doy + 10) / 365.0);
  const double hour_angle = 2.0 * kPi * (hours - 12.0) / 24.0;
  return std::sin(kLatitude) * std::sin(decl) +
         std::cos(kLatitude) * std::cos(decl) * std::cos(hour_angle);
}

// A Chapman layer relative to its peak: 1 at hm, falling off above and below.
double chapman(double h, double hm, double scale) {
  const double z = (h - hm) / scale;
  if (z < -30) return 0;  // exp(-z) would overflow; nothing is left down there
  return std::exp(0.5 * (1.0 - z - std::exp(-z)));
}

}  // namespace

double column_frequency(double column) {
  return std::exp2((column - 1.0) / 128.0);
}
double frequency_column(double mhz) {
  return 1.0 + 128.0 * std::log2(mhz);
}
int column_of(double mhz) {
  return static_cast<int>(std::lround(frequency_column(mhz)));
}

int height_cell(double km, int iheight) {
  return static_cast<int>(std::floor(km * cells_of(iheight) / kAxisKm));
}
double cell_height(int cell, int iheight) {
  return cell * kAxisKm / cells_of(iheight);
}

// splitmix64: small, fast, and fully defined by these lines.
std::uint64_t Rng::next() {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
double Rng::uniform() {
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}
double Rng::uniform(double lo, double hi) {
  return lo + (hi - lo) * uniform();
}
int Rng::below(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
}
bool Rng::chance(double p) {
  return uniform() < p;
}

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  Rng r(a ^ (b * 0xD1B54A32D192ED03ull));
  r.next();
  return r.next();
}

Layers layers_at(const SweepTime& t, std::uint64_t seed) {
  const std::uint64_t day_key = static_cast<std::uint64_t>(t.year) * 10000u +
                                static_cast<std::uint64_t>(t.month) * 100u +
                                static_cast<std::uint64_t>(t.day);
  // The day's weather: the F2 layer a little denser or thinner, higher or lower.
  Rng day_draws(mix(seed, day_key));
  const double day_factor = day_draws.uniform(0.92, 1.08);
  const double day_height = day_draws.uniform(-12.0, 12.0);
  // This sweep's own small wobble.
  Rng sweep_draws(mix(mix(seed, day_key), static_cast<std::uint64_t>(t.hour * 60 + t.minute) + 1));

  const int day_of_year_now = vx::day_of_year(t.year, t.month, t.day);
  const double hours = t.hour + t.minute / 60.0;
  const double sun_cos = cos_zenith(day_of_year_now, hours);
  const double f2_sun_cos =
      std::max(0.0, cos_zenith(day_of_year_now, hours - 1.0));  // F2 lags the sun
  const double sun = std::max(0.0, sun_cos);

  Layers layers;
  layers.cos_zenith = sun_cos;
  layers.fmin = 1.05 + 0.9 * std::pow(sun, 0.75) + sweep_draws.uniform(-0.04, 0.04);

  const double night = 2.9 + 0.5 * std::cos(2.0 * kPi * (hours - 21.0) / 24.0);
  layers.foF2 =
      (night + 6.8 * std::sqrt(f2_sun_cos)) * day_factor * (1.0 + sweep_draws.uniform(-0.02, 0.02));
  // Peaks sit on whole kilometres, on the profile's grid, so the profile's
  // maximum is exactly the layer's critical frequency.
  layers.hmF2 = std::round(330.0 - 50.0 * f2_sun_cos + day_height);

  if (sun_cos > 0.05) {
    layers.foE = 3.35 * std::pow(sun_cos, 0.25);
    if (layers.foE < 1.15 * layers.fmin) {  // it would hide below the absorption
      layers.foE = 0;
      layers.e_absorbed = true;
    }
  }
  if (sun_cos > 0.35) {
    layers.foF1 = 4.7 * std::pow(sun_cos, 0.3);
    if (layers.foF1 > 0.85 * layers.foF2 || layers.foF1 < layers.foE + 0.4) layers.foF1 = 0;
  }

  // Sporadic E: more often by day. Drawn on every sweep so the rest of the
  // sweep's random numbers do not depend on it.
  const bool es = sweep_draws.chance(sun_cos > 0 ? 0.35 : 0.15);
  const double fes = sweep_draws.uniform(2.0, sun_cos > 0 ? 5.5 : 3.5);
  const double hes = sweep_draws.uniform(100.0, 110.0);
  if (es && fes > layers.fmin + 0.3) {
    layers.es = true;
    layers.fEs = fes;
    layers.hEs = hes;
  }
  return layers;
}

namespace {

// An F1 layer too weak to hold a peak of its own. Where the F region reaches
// 0.75 foF1^2, below the F1 peak, the profile leaves the F1 layer along the
// straight line that touches the F2 layer's bottomside (of all lines from
// that point to the F2 layer, the steepest), and follows the F2 layer from
// where it touches. The gradient drops at the F1 heights but stays positive,
// so the trace bends there, an inflection, and shows no cusp.
void soften_f1_ledge(const Layers& layers, Profile& p) {
  const double f1 = layers.foF1 * layers.foF1;
  const auto f2_layer = [&](std::size_t i) {
    return layers.foF2 * layers.foF2 *
           chapman(p.h0 + static_cast<double>(i) * p.dh, layers.hmF2, layers.scaleF2);
  };
  std::size_t low = 0;
  while (low < p.fn2.size() && p.fn2[low] < 0.75 * f1) ++low;
  const auto peak = static_cast<std::size_t>((layers.hmF2 - p.h0) / p.dh);
  if (low >= peak || peak >= p.fn2.size()) return;
  std::size_t touch = 0;
  double slope = 0;
  for (std::size_t i = low + 1; i <= peak; ++i) {
    const double chord = (f2_layer(i) - p.fn2[low]) / static_cast<double>(i - low);
    if (chord > slope) slope = chord, touch = i;
  }
  for (std::size_t i = low + 1; i < touch; ++i)
    p.fn2[i] = p.fn2[low] + slope * static_cast<double>(i - low);
}

}  // namespace

Profile profile_of(const Layers& layers) {
  Profile p;
  const int n = static_cast<int>((kAxisKm - p.h0) / p.dh) + 1;
  p.fn2.resize(static_cast<std::size_t>(n));
  // The F region first, then the E layer over it.
  for (int i = 0; i < n; ++i) {
    const double h = p.h0 + i * p.dh;
    double v = layers.foF2 * layers.foF2 * chapman(h, layers.hmF2, layers.scaleF2);
    if (layers.foF1 > 0)
      v = std::max(v, layers.foF1 * layers.foF1 * chapman(h, layers.hmF1, layers.scaleF1));
    p.fn2[static_cast<std::size_t>(i)] = v;
  }
  if (layers.foF1 > 0 && layers.f1_inflection) soften_f1_ledge(layers, p);
  if (layers.foE > 0)
    for (int i = 0; i < n; ++i) {
      double& v = p.fn2[static_cast<std::size_t>(i)];
      v = std::max(v,
                   layers.foE * layers.foE * chapman(p.h0 + i * p.dh, layers.hmE, layers.scaleE));
    }
  return p;
}

std::optional<double> virtual_height(const Profile& p, double mhz) {
  if (mhz <= 0 || p.fn2.empty()) return std::nullopt;
  const double f2 = mhz * mhz;
  // With u = 1 - fN^2/f^2 linear across a segment of length dh, the segment's
  // group path is dh * 2 / (sqrt(u0) + sqrt(u1)); where u reaches 0 inside the
  // segment, the wave turns there, after t = u0 / (u0 - u1) of it, having
  // travelled 2 t dh / sqrt(u0).
  // Below the layers (fN^2 under 1e-9 MHz^2) the wave travels at the speed of
  // light: a kilometre of group path to a kilometre of height.
  std::size_t i = 0;
  while (i + 1 < p.fn2.size() && p.fn2[i + 1] < 1e-9) ++i;
  double path = static_cast<double>(i) * p.dh;
  double u0 = 1.0 - p.fn2[i] / f2;
  if (u0 <= 0) return p.h0 + path;
  double s0 = std::sqrt(u0);
  for (++i; i < p.fn2.size(); ++i) {
    const double u1 = 1.0 - p.fn2[i] / f2;
    if (u1 <= 0) {
      const double t = u0 / (u0 - u1);
      return p.h0 + path + 2.0 * t * p.dh / s0;
    }
    const double s1 = std::sqrt(u1);
    path += 2.0 * p.dh / (s0 + s1);
    u0 = u1;
    s0 = s1;
  }
  return std::nullopt;  // through every layer: no echo
}

double sample_frequency(int column, int j) {
  return column_frequency(column - 0.5 + (j + 0.5) / kSamples);
}

double lowest_sounder_frequency() {
  return sample_frequency(kFirstColumn, 0);
}
double highest_sounder_frequency() {
  return sample_frequency(kLastColumn, kSamples - 1);
}

double secant_3000(double virtual_height_km) {
  constexpr double kEarthKm = 6371.0;
  const double theta = 1500.0 / kEarthKm;
  const double r = kEarthKm, rh = kEarthKm + virtual_height_km;
  const double d = std::sqrt(r * r + rh * rh - 2.0 * r * rh * std::cos(theta));
  const double sin_phi = r * std::sin(theta) / d;
  return 1.0 / std::sqrt(1.0 - sin_phi * sin_phi);
}

Sweep sweep_of(const Layers& layers) {
  Sweep sweep;
  sweep.layers = layers;
  sweep.o.resize(kColumns);
  sweep.x.resize(kColumns);
  if (layers.blackout) return sweep;  // the D region swallows every echo
  const Profile p = profile_of(layers);
  // Below the top of a blanketing Es layer the waves go no higher than it.
  const double blanketed_below = layers.blanketing && layers.es ? layers.fEs : 0.0;
  double hE = std::numeric_limits<double>::infinity();
  double hF = hE;
  for (int c = kFirstColumn; c <= kLastColumn; ++c) {
    for (int j = 0; j < kSamples; ++j) {
      const double f = sample_frequency(c, j);
      if (f < layers.fmin || f < blanketed_below) continue;
      if (f < layers.foF2) {
        if (auto h = virtual_height(p, f)) {
          Echo& e = sweep.o[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)];
          e.h = *h;
          e.e = f < layers.foE;
          (e.e ? hE : hF) = std::min(e.e ? hE : hF, *h);
          // The F2 trace (above the F1 layer) as the picture holds it.
          if (!e.e && f > layers.foF1 && *h < kAxisKm)
            sweep.muf3000 = std::max(sweep.muf3000, f * secant_3000(*h));
        }
      }
      // The extraordinary wave of frequency f turns where the ordinary wave of
      // sqrt(f (f - fH)) would, and is absorbed like that wave: its trace is
      // the ordinary trace moved up in frequency, by about fH / 2 at the top.
      if (f > kGyroMHz) {
        const double fo = std::sqrt(f * (f - kGyroMHz));
        if (fo >= layers.fmin && fo < layers.foF2) {
          if (auto h = virtual_height(p, fo)) {
            Echo& e = sweep.x[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)];
            e.h = *h;
            e.e = fo < layers.foE;
          }
        }
      }
    }
  }
  sweep.hE = std::isfinite(hE) ? hE : 0;
  sweep.hF = std::isfinite(hF) ? hF : 0;
  return sweep;
}

void Ionogram::set(int column, int cell) {
  if (column < kFirstColumn || column > kLastColumn || cell < 0 || cell >= cells()) return;
  const std::size_t slot =
      static_cast<std::size_t>(column - kFirstColumn) * static_cast<std::size_t>(iheight) +
      static_cast<std::size_t>(cell / 7);
  slots[slot] = static_cast<std::uint8_t>(slots[slot] | (1u << (7 - cell % 7)));
}

bool Ionogram::test(int column, int cell) const {
  if (column < kFirstColumn || column > kLastColumn || cell < 0 || cell >= cells()) return false;
  const std::size_t slot =
      static_cast<std::size_t>(column - kFirstColumn) * static_cast<std::size_t>(iheight) +
      static_cast<std::size_t>(cell / 7);
  return ((slots[slot] >> (7 - cell % 7)) & 1) != 0;
}

void Ionogram::fill(int column, double lo_km, double hi_km, int extra) {
  if (lo_km >= kAxisKm) return;
  const int p0 = height_cell(std::max(lo_km, 0.0), iheight);
  const int p1 = std::min(height_cell(std::min(hi_km, kAxisKm), iheight) + extra, cells() - 1);
  for (int p = p0; p <= p1; ++p) set(column, p);
}

namespace {

// Draws one trace of a column: the samples of each layer as one vertical run
// from their lowest to their highest virtual height (steep near a cusp), each
// height multiplied by `hops`.
void draw_column(Ionogram& ion, int column, const std::array<Echo, kSamples>& echoes, double hops,
                 int extra, double fmin_floor) {
  for (const bool e_layer : {true, false}) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (int j = 0; j < kSamples; ++j) {
      const Echo& x = echoes[static_cast<std::size_t>(j)];
      if (x.h < 0 || x.e != e_layer || sample_frequency(column, j) < fmin_floor) continue;
      lo = std::min(lo, x.h * hops);
      hi = std::max(hi, x.h * hops);
    }
    if (lo <= hi) ion.fill(column, lo, hi, extra);
  }
}

}  // namespace

Ionogram render(const Sweep& sweep, int iheight, const Parts& parts, Rng& rng) {
  Ionogram ion(iheight);
  const Layers& layers = sweep.layers;
  // A trace is two cells thick in a full column, one in a half-height column.
  const int thick = iheight >= 64 ? 1 : 0;
  for (int c = kFirstColumn; c <= kLastColumn; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    // The random draws happen whatever is drawn, so leaving a part out does not
    // move the others.
    const bool x_here = rng.chance(0.7);
    const bool hop_here = rng.chance(0.5);
    if (parts.ordinary) draw_column(ion, c, sweep.o[i], 1.0, thick, 0.0);
    if (parts.extraordinary && x_here) draw_column(ion, c, sweep.x[i], 1.0, 0, 0.0);
    if (parts.second_hop && hop_here) draw_column(ion, c, sweep.o[i], 2.0, 0, 1.1 * layers.fmin);
  }
  if ((parts.sporadic || layers.blanketing) && layers.es && !layers.blackout) {
    for (int c = kFirstColumn; c <= kLastColumn; ++c) {
      bool any = false;
      for (int j = 0; j < kSamples; ++j) {
        const double f = sample_frequency(c, j);
        any = any || (f >= layers.fmin && f < layers.fEs);
      }
      const bool hop_here = rng.chance(0.5);
      if (!any) continue;
      ion.fill(c, layers.hEs, layers.hEs, thick);
      if (hop_here) ion.fill(c, 2 * layers.hEs, 2 * layers.hEs, 0);
    }
  }
  return ion;
}

std::vector<std::uint8_t> encode_echoes(const Ionogram& ion) {
  std::vector<std::uint8_t> out;
  std::size_t run = 0;
  auto empty_slots = [&] {
    while (run > 0) {
      const std::size_t n = std::min<std::size_t>(run, 255);
      out.push_back(0);
      out.push_back(static_cast<std::uint8_t>(n));
      run -= n;
    }
  };
  for (const std::uint8_t b : ion.slots) {
    // Bit 0 is no cell; a byte must not carry it (and Ionogram::set never sets it).
    const auto v = static_cast<std::uint8_t>(b & 0xFE);
    if (v == 0) {
      ++run;
    } else {
      empty_slots();
      out.push_back(v);
    }
  }
  out.push_back(0);
  out.push_back(0);
  out.resize((out.size() + 15) / 16 * 16, 0);
  return out;
}

namespace {

// Spread F: above each column's F echoes, irregularities in the layer return
// scattered echoes from farther away.
void spread_echoes(Ionogram& ion, const Sweep& sweep, Rng& rng) {
  const double spread = sweep.layers.spread_km;
  for (int c = kFirstColumn; c <= kLastColumn; ++c) {
    double top = -1;
    for (const Echo& e : sweep.o[static_cast<std::size_t>(c - 1)])
      if (e.h >= 0 && !e.e) top = std::max(top, e.h);
    if (top < 0) continue;
    // Each column's irregularities reach a little farther or less far.
    const double reach = spread * rng.uniform(0.5, 1.0);
    for (int p = height_cell(top, ion.iheight) + 1; p <= height_cell(top + reach, ion.iheight); ++p)
      if (rng.chance(0.45)) ion.set(c, p);
  }
}

void jam(Ionogram& ion, const std::vector<Layers::Band>& bands) {
  for (const Layers::Band& band : bands)
    for (int c = band.first; c <= band.last; ++c)
      for (int p = 0; p < ion.cells(); ++p) ion.set(c, p);
}

}  // namespace

std::vector<std::uint8_t> make_ionogram(const Sweep& sweep, int iheight, const Parts& parts,
                                        std::uint64_t seed) {
  Rng rng(seed);
  Ionogram base = render(sweep, iheight, parts, rng);
  if (sweep.layers.spread_km > 0 && parts.ordinary) {
    Rng spread(mix(seed, 0x5350524541444Full));
    spread_echoes(base, sweep, spread);
  }

  Rng extra(mix(seed, 0x6E6F697365ull));
  const int stripes = parts.heavy_noise ? 14 + extra.below(9) : 1 + extra.below(3);
  int specks = parts.heavy_noise ? 1400 + extra.below(400) : 100 + extra.below(100);
  // Interference: a transmitter on one frequency lights up a column, all the
  // way up or from some height.
  if (parts.interference) {
    for (int k = 0; k < stripes; ++k) {
      const int c = kFirstColumn + extra.below(kColumns);
      const int from = extra.chance(0.5) ? 0 : extra.below(base.cells());
      for (int p = from; p < base.cells(); ++p)
        if (extra.chance(0.5)) base.set(c, p);
    }
  }
  // Strong interference: whole columns lit from the bottom to the top.
  jam(base, sweep.layers.jammed);
  if (!parts.noise) specks = 0;
  const std::uint64_t noise_seed = extra.next();
  for (;;) {
    Ionogram ion = base;
    Rng noise(noise_seed);
    for (int k = 0; k < specks; ++k) {
      const int c = kFirstColumn + noise.below(kColumns);
      ion.set(c, noise.below(ion.cells()));
    }
    std::vector<std::uint8_t> coded = encode_echoes(ion);
    if (coded.size() / 16 < static_cast<std::size_t>(kMaxBlocks) || specks == 0) return coded;
    specks /= 2;
  }
}

}  // namespace vx::synth
