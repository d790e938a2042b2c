#include "peak_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gauss_legendre.h"
#include "magnetoionic.h"

namespace vx::autoscale {

namespace {

// Eight points where the integrand changes fast (up to the reflection, in
// the peak), three on the laminations the wave passes well below its level
// (to a few hundredths of a km on the laminations of a trace).
const GaussLegendre<8>& fine_rule() {
  return gauss_legendre<8>();
}
const GaussLegendre<3>& coarse_rule() {
  return gauss_legendre<3>();
}

// The ordinary wave of f in the F region: int mu'(f, fN) w(fN) dfN from a
// to b (b <= f), taken in v with fN = f (1 - v^2), where 1 - X = v^2 (2 -
// v^2) and mu' sqrt(1 - X) stays bounded up to the reflection (v = 0).
struct Wave {
  double f = 0, y = 0;
  const BoundedOrdinaryIndex* index = nullptr;  // none: no field
  // int mu' dfN / fN from a to b: without a field acosh(f / a) - acosh(f /
  // b).
  double lamination(double a, double b) const {
    b = std::min(b, f);
    if (b <= a) return 0;
    if (!index) return std::acosh(f / a) - std::acosh(f / b);
    const double v0 = std::sqrt(std::max(0.0, 1 - b / f));
    const double v1 = std::sqrt(std::max(0.0, 1 - a / f));
    // mu' dfN / fN = mu' sqrt(1 - X) 2 dv / ((1 - v^2) sqrt(2 - v^2)), and
    // sqrt(1 - X) = v sqrt(2 - v^2).
    auto integrand = [&](double v) {
      const double u = 1 - v * v;
      return (*index)(v * std::sqrt(2 - v * v), y) / (std::sqrt(2 - v * v) * u * f);
    };
    const double sum = b < 0.9 * f ? coarse_rule().integrate(v0, v1, integrand)
                                   : fine_rule().integrate(v0, v1, integrand);
    return 2 * f * sum;
  }
};

// The extraordinary wave of f (Y = fH / f < 1): int mu' dfN / fN from a to
// b, b up to its reflection at fr = sqrt(f (f - fH)); in v with fN = fr (1 -
// v^2), where mu' v stays bounded up to the reflection.
double x_lamination(const ExtraordinaryIndex& index, double f, double y, double a, double b) {
  const double fr = f * std::sqrt(1 - y);
  b = std::min(b, fr);
  if (b <= a) return 0;
  const double v0 = std::sqrt(std::max(0.0, 1 - b / fr));
  const double v1 = std::sqrt(std::max(0.0, 1 - a / fr));
  auto integrand = [&](double v) {
    const double fn = fr * (1 - v * v);
    return index(fn * fn / (f * f), y) * 2 * v * fr / fn;
  };
  return b < 0.9 * fr ? coarse_rule().integrate(v0, v1, integrand)
                      : fine_rule().integrate(v0, v1, integrand);
}

double e_retardation(const Layer& e, const Field& field, double f) {
  if (!e.present() || f <= e.fc) return 0;
  if (field.present())
    return e.ym * OrdinaryDelays::at_dip(field.dip_degrees).through(e.fc / f, field.gyro_e / f);
  return e.ym * layer_retardation(e.fc / f);
}

// The peak's shape: fN^2 = foF2^2 (1 - z^2 + k z^4), z = (h - hmF2) / ymF2,
// with k = 0 the parabola, k = 2/3 the sech^2 top of an Epstein layer (the
// quartic term leaves the peak's curvature, so ymF2, as it is). The depth z
// (positive, below the peak) where fN / foF2 = u.
double depth_at(double u, double k) {
  const double d = 1 - u * u;
  if (k <= 1e-9) return std::sqrt(d);
  return std::sqrt((1 - std::sqrt(std::max(0.0, 1 - 4 * k * d))) / (2 * k));
}

// The path in the peak piece per unit ymF2 for f between f_top and foF2: z
// from z1 (where fN = f_top) up to the reflection at zr; 1 - X = (z^2 -
// zr^2) (1 - k (z^2 + zr^2)) (foF2 / f)^2, so with z = zr cosh(t) the path
// int mu' dz becomes (f / foF2) int mu' sqrt(1 - X) / sqrt(1 - k (z^2 +
// zr^2)) dt over t from 0 to acosh(z1 / zr), a bounded integrand.
double peak_path(const Wave& wave, double top, double foF2, double k) {
  const double q = wave.f / foF2;
  const double z1 = depth_at(top / foF2, k), zr = depth_at(q, k);
  const double t_end = std::acosh(std::max(1.0, z1 / std::max(zr, 1e-12)));
  if (!wave.index && k <= 1e-9) return q * t_end;
  const double sum = fine_rule().integrate(0.0, t_end, [&](double t) {
    const double z = zr * std::cosh(t);
    const double shape = std::max(1e-9, 1 - k * (z * z + zr * zr));
    const double one_less = (z * z - zr * zr) * shape / (q * q);  // 1 - X
    const double bounded = wave.index ? (*wave.index)(std::sqrt(one_less), wave.y) : 1.0;
    return bounded / std::sqrt(shape);
  });
  return q * sum;
}

// The row of the linear model at f: the coefficients of (h_base, s_0 ..
// s_{J-1}, ymF2).
std::vector<double> model_row(double f, const std::vector<double>& nodes, double foF2, double k,
                              const Field& field, const BoundedOrdinaryIndex* index) {
  const std::size_t laminations = nodes.size() - 1;
  std::vector<double> row(laminations + 2, 0.0);
  const Wave wave{f, field.present() ? field.gyro_f / f : 0.0, index};
  row[0] = 1.0;
  // Without the field, acosh(f / g) once per node.
  double below = index ? 0.0 : std::acosh(f / nodes[0]);
  for (std::size_t j = 0; j < laminations; ++j) {
    if (f <= nodes[j]) break;
    if (!index) {
      const double above = nodes[j + 1] < f ? std::acosh(f / nodes[j + 1]) : 0.0;
      row[j + 1] = below - above;
      below = above;
      continue;
    }
    row[j + 1] = wave.lamination(nodes[j], nodes[j + 1]);
  }
  if (f > nodes.back() && f < foF2) row[laminations + 1] = peak_path(wave, nodes.back(), foF2, k);
  return row;
}

// The most unknowns a fit has: h_base, the laminations (their number, one
// more at foF1 and one below the first echo) and ymF2.
constexpr std::size_t kMostUnknowns = 12;
using Square = std::array<std::array<double, kMostUnknowns>, kMostUnknowns>;
using Column = std::array<double, kMostUnknowns>;

// Solves a x = b (n x n) by Gauss-Jordan elimination with partial
// pivoting, and gives a's inverse. False when singular.
bool solve(Square a, Column b, std::size_t n, Column& x, Square& inverse) {
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c) inverse[r][c] = r == c ? 1.0 : 0.0;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    if (std::abs(a[pivot][c]) < 1e-12) return false;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    std::swap(inverse[c], inverse[pivot]);
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const double m = a[r][c] / a[c][c];
      if (m == 0) continue;
      for (std::size_t k = 0; k < n; ++k) {
        a[r][k] -= m * a[c][k];
        inverse[r][k] -= m * inverse[c][k];
      }
      b[r] -= m * b[c];
    }
  }
  for (std::size_t c = 0; c < n; ++c) {
    x[c] = b[c] / a[c][c];
    for (std::size_t k = 0; k < n; ++k) inverse[c][k] /= a[c][c];
  }
  return true;
}

// One weighted least squares of the model, the slopes held at zero where
// they come out negative (the profile rises with height).
struct Solution {
  Column x{};
  Square inverse{};
  double chi2 = 0, dof = 1;
};
bool solve_shape(const std::vector<std::vector<double>>& rows, const std::vector<double>& heights,
                 const std::vector<double>& weight, std::vector<bool> free, Solution& out) {
  const std::size_t unknowns = free.size();
  if (unknowns > kMostUnknowns) return false;
  // The normal equations of all the unknowns, once; each round solves those
  // of the slopes still free.
  Square full{};
  Column full_b{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (weight[i] <= 0) continue;
    for (std::size_t r = 0; r < unknowns; ++r) {
      const double wr = weight[i] * rows[i][r];
      if (wr == 0) continue;
      full_b[r] += wr * heights[i];
      for (std::size_t c = 0; c < unknowns; ++c) full[r][c] += wr * rows[i][c];
    }
  }
  for (std::size_t round = 0; round <= unknowns; ++round) {
    std::array<std::size_t, kMostUnknowns> used{};
    std::size_t n = 0;
    for (std::size_t k = 0; k < unknowns; ++k)
      if (free[k]) used[n++] = k;
    Square a{};
    Column b{};
    for (std::size_t r = 0; r < n; ++r) {
      b[r] = full_b[used[r]];
      for (std::size_t c = 0; c < n; ++c) a[r][c] = full[used[r]][used[c]];
    }
    Column xs;
    Square inv;
    if (!solve(a, b, n, xs, inv)) return false;
    std::size_t worst = 0;
    double most_negative = 0;
    for (std::size_t r = 0; r < n; ++r)
      if (used[r] >= 1 && xs[r] < most_negative) {
        most_negative = xs[r];
        worst = used[r];
      }
    if (worst == 0 || round == unknowns) {
      out.x = Column{};
      out.inverse = Square{};
      for (std::size_t r = 0; r < n; ++r) {
        out.x[used[r]] = xs[r];
        for (std::size_t c = 0; c < n; ++c) out.inverse[used[r]][used[c]] = inv[r][c];
      }
      break;
    }
    free[worst] = false;
  }
  out.chi2 = 0;
  std::size_t fitted = 0;
  for (bool f : free) fitted += f ? 1 : 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    double h = 0;
    for (std::size_t k = 0; k < unknowns; ++k) h += rows[i][k] * out.x[k];
    out.chi2 += weight[i] * (heights[i] - h) * (heights[i] - h);
  }
  out.dof = std::max(1.0, static_cast<double>(rows.size()) - static_cast<double>(fitted));
  return true;
}

}  // namespace

PeakFit fit_peak(std::span<const TraceSample> all, double foF2, double foF1, const Layer& e,
                 const Field& field, const PeakSettings& settings) {
  PeakFit out;
  if (foF2 <= 0 || all.empty()) return out;
  // With an F1 ledge near the peak, the peak's part starts above it: the
  // ledge's retardation is no part of the peak's shape.
  double top_share = settings.top_share;
  if (foF1 > 0 && foF1 < foF2) {
    const double r1 = foF1 / foF2;
    top_share = std::max(top_share, r1 + settings.above_ledge_share * (1 - r1));
  }
  const double top = top_share * foF2;
  const double base_e = e.present() ? e.fc : 0.0;
  // The echoes used: below foF2 (clear of its last few thousandths, where the
  // trace is vertical), above the E layer, not retarded past what its
  // parabola can say.
  std::vector<TraceSample> samples;
  for (const TraceSample& s : all) {
    if (s.extraordinary) continue;
    if (s.mhz <= base_e * 1.001 || s.mhz >= foF2 * 0.999 || s.weight <= 0) continue;
    if (e_retardation(e, field, s.mhz) > settings.most_retard_km) continue;
    samples.push_back(s);
  }
  std::sort(samples.begin(), samples.end(),
            [](const TraceSample& a, const TraceSample& b) { return a.mhz < b.mhz; });
  const auto above = static_cast<int>(std::count_if(
      samples.begin(), samples.end(), [&](const TraceSample& s) { return s.mhz > top; }));
  if (above < settings.top_echoes || samples.size() < static_cast<std::size_t>(above + 4))
    return out;
  const double first = samples.front().mhz;
  if (first >= top) return out;
  // Below f_top the trace changes slowly from column to column: every few
  // echoes there say as much as all of them, at a fraction of the cost.
  {
    const std::size_t below = samples.size() - static_cast<std::size_t>(above);
    const std::size_t keep_every = std::max<std::size_t>(
        1, below / static_cast<std::size_t>(std::max(1, settings.most_below)));
    const std::size_t keep_every_above =
        std::max<std::size_t>(1, static_cast<std::size_t>(above) /
                                     static_cast<std::size_t>(std::max(1, settings.most_above)));
    std::vector<TraceSample> kept;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const bool in_top = samples[i].mhz > top;
      const std::size_t every = in_top ? keep_every_above : keep_every;
      // The last echo below f_top and the last of all are always kept.
      const std::size_t at = in_top ? i - below : i;
      if (at % every == 0 || i + 1 == below || i + 1 == samples.size()) {
        kept.push_back(samples[i]);
        kept.back().weight *= static_cast<double>(every);
      }
    }
    samples.swap(kept);
  }
  // The extraordinary echoes, without an E layer (whose retardation of them
  // the fit does not hold), that reflect under the peak's part.
  const std::size_t o_count = samples.size();
  double x_lowest = first;
  if (settings.x_field.present() && base_e <= 0) {
    std::vector<TraceSample> xs;
    for (const TraceSample& s : all) {
      if (!s.extraordinary || s.weight <= 0) continue;
      const double y = settings.x_field.gyro_f / s.mhz;
      if (y >= 0.9) continue;
      const double fr = s.mhz * std::sqrt(1 - y);
      if (fr >= top) continue;
      xs.push_back(s);
    }
    std::sort(xs.begin(), xs.end(),
              [](const TraceSample& a, const TraceSample& b) { return a.mhz < b.mhz; });
    const std::size_t every = std::max<std::size_t>(
        1, xs.size() / static_cast<std::size_t>(std::max(1, settings.most_x)));
    for (std::size_t i = 0; i < xs.size(); i += every) {
      samples.push_back(xs[i]);
      samples.back().weight *= static_cast<double>(every);
      const double y = settings.x_field.gyro_f / xs[i].mhz;
      x_lowest = std::min(x_lowest, xs[i].mhz * std::sqrt(1 - y));
    }
  }

  // The nodes: f_base, the trace's first echo, equal steps up to f_top, and
  // foF1 where the ledge lies between.
  const double base = std::max(base_e, settings.start_share * std::min(first, x_lowest));
  std::vector<double> nodes{base};
  const int steps = std::max(1, settings.laminations);
  for (int k = 0; k <= steps; ++k) nodes.push_back(first + (top - first) * k / steps);
  // Where extraordinary echoes reflect well under the first ordinary one, a
  // lamination of their own.
  if (x_lowest < 0.98 * first) nodes.push_back(x_lowest);
  if (base >= first) nodes.erase(nodes.begin());
  if (foF1 > first && foF1 < top) nodes.push_back(foF1);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end(),
                          [](double a, double b) { return std::abs(a - b) < 1e-6; }),
              nodes.end());

  // The model's rows and the echoes' heights less the E layer's retardation.
  const BoundedOrdinaryIndex* index =
      field.present() ? &BoundedOrdinaryIndex::at_dip(field.dip_degrees) : nullptr;
  const std::size_t unknowns = nodes.size() + 1;
  std::vector<std::vector<double>> rows;
  std::vector<double> heights, slope(samples.size(), 0.0);
  const ExtraordinaryIndex x_index(settings.x_field.dip_degrees);
  auto x_row = [&](double f) {
    std::vector<double> row(unknowns, 0.0);
    const double y = settings.x_field.gyro_f / f;
    row[0] = 1.0;
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j)
      row[j + 1] = x_lamination(x_index, f, y, nodes[j], nodes[j + 1]);
    return row;
  };
  for (const TraceSample& s : samples) {
    if (s.extraordinary) {
      rows.push_back(x_row(s.mhz));
      heights.push_back(s.km);
      continue;
    }
    rows.push_back(model_row(s.mhz, nodes, foF2, 0.0, field, index));
    heights.push_back(s.km - e_retardation(e, field, s.mhz));
  }
  // Below the first echo the F region's ionization is taken on down as the
  // exponential tail of a bottomside of scale heights: the first lamination,
  // from f_start to the first echo, has the slope of the one above it.
  std::vector<bool> free(unknowns, true);
  const bool tail = base_e <= 0 && nodes.size() >= 3 && nodes[0] < first;
  std::vector<double> tail_part(rows.size(), 0.0);
  if (tail) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      tail_part[i] = rows[i][1];
      rows[i][2] += rows[i][1];
      rows[i][1] = 0;
    }
    free[1] = false;
  }
  // The trace's slope dh'/df at each echo, from its neighbours: where it is
  // steep, a column's frequency step moves the echo by many km.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t start = i < o_count ? 0 : o_count,
                      end = i < o_count ? o_count : samples.size();
    const std::size_t lo = i >= start + 2 ? i - 2 : start, hi = std::min(end - 1, i + 2);
    if (hi > lo && samples[hi].mhz > samples[lo].mhz)
      slope[i] =
          std::max(0.0, (samples[hi].km - samples[lo].km) / (samples[hi].mhz - samples[lo].mhz));
  }
  std::vector<double> weight(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double df = settings.frequency_step * samples[i].mhz / std::sqrt(12.0);
    const double var =
        settings.height_error_km * settings.height_error_km + (slope[i] * df) * (slope[i] * df);
    weight[i] = samples[i].weight / var;
  }

  // The fit with one shape of the peak.
  struct ShapeFit {
    bool ok = false;
    double chi2 = 0;
    PeakFit fit;
  };
  auto fit_shape = [&](double k) {
    ShapeFit result;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const Wave wave{samples[i].mhz, field.present() ? field.gyro_f / samples[i].mhz : 0.0, index};
      rows[i][unknowns - 1] =
          !samples[i].extraordinary && samples[i].mhz > top ? peak_path(wave, top, foF2, k) : 0.0;
    }
    Solution sol;
    if (!solve_shape(rows, heights, weight, free, sol)) return result;
    // An echo far off the fitted trace is another trace's (a speck, an
    // extraordinary echo taken near the cusp): left out, and the fit made
    // again. Far by the misfits' median, which such echoes do not inflate.
    std::vector<double> kept = weight;
    for (int round = 0; round < 2; ++round) {
      std::vector<double> misfit(rows.size()), sorted;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        double h = 0;
        for (std::size_t a = 0; a < unknowns; ++a) h += rows[i][a] * sol.x[a];
        misfit[i] = heights[i] - h;
        if (kept[i] > 0)
          sorted.push_back(std::abs(misfit[i]) * std::sqrt(weight[i] / samples[i].weight));
      }
      if (sorted.empty()) break;
      std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                       sorted.end());
      const double spread = 1.4826 * sorted[sorted.size() / 2];
      bool dropped = false;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const double errors = std::abs(misfit[i]) * std::sqrt(weight[i] / samples[i].weight);
        if (kept[i] > 0 && errors > settings.outlier_errors * std::max(1.0, spread) &&
            std::abs(misfit[i]) > settings.outlier_km) {
          kept[i] = 0;
          dropped = true;
        }
      }
      if (!dropped) break;
      if (!solve_shape(rows, heights, kept, free, sol)) return result;
    }
    if (tail) sol.x[1] = sol.x[2];
    if (!(sol.x[unknowns - 1] > 0)) return result;
    PeakFit& f = result.fit;
    const double scale = std::max(1.0, sol.chi2 / sol.dof);
    // hmF2 = h_base + sum s_j ln(g_{j+1} / g_j) + ymF2 z1.
    std::vector<double> gradient(unknowns, 0.0);
    gradient[0] = 1;
    f.nodes.assign(1, {nodes[0], sol.x[0]});
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j) {
      gradient[j + 1] = std::log(nodes[j + 1] / nodes[j]);
      f.nodes.push_back({nodes[j + 1], f.nodes.back().second + sol.x[j + 1] * gradient[j + 1]});
    }
    if (tail) {
      gradient[2] += gradient[1];
      gradient[1] = 0;
    }
    gradient[unknowns - 1] = depth_at(top / foF2, k);
    double hm = 0, var_hm = 0;
    for (std::size_t a = 0; a < unknowns; ++a) {
      hm += gradient[a] * sol.x[a];
      for (std::size_t b = 0; b < unknowns; ++b)
        var_hm += gradient[a] * sol.inverse[a][b] * gradient[b];
    }
    f.ok = true;
    f.hm = hm;
    f.ym = sol.x[unknowns - 1];
    f.shape = k;
    f.hm_sigma = std::sqrt(std::max(0.0, var_hm * scale));
    f.ym_sigma = std::sqrt(std::max(0.0, sol.inverse[unknowns - 1][unknowns - 1] * scale));
    double ss = 0, w = 0, x_ss = 0, ledge_ss = 0, others_ss = 0;
    int ledge_n = 0, others_n = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      double h = 0;
      for (std::size_t a = 0; a < unknowns; ++a) h += rows[i][a] * sol.x[a];
      if (samples[i].ledge) {
        ++ledge_n;
        ledge_ss += (heights[i] - h) * (heights[i] - h);
      } else if (kept[i] > 0 && !samples[i].extraordinary) {
        ++others_n;
        others_ss += (heights[i] - h) * (heights[i] - h);
      }
      if (kept[i] > 0 && samples[i].extraordinary) {
        ++f.x_echoes;
        x_ss += (heights[i] - h) * (heights[i] - h);
      }
      if (kept[i] <= 0 || samples[i].extraordinary) continue;
      f.highest_mhz = std::max(f.highest_mhz, samples[i].mhz);
      ss += samples[i].weight * (heights[i] - h) * (heights[i] - h);
      w += samples[i].weight;
    }
    f.rms_km = w > 0 ? std::sqrt(ss / w) : 0;
    f.x_rms_km = f.x_echoes > 0 ? std::sqrt(x_ss / f.x_echoes) : 0;
    f.ledge_rms_km = ledge_n > 0 ? std::sqrt(ledge_ss / ledge_n) : 0;
    f.others_rms_km = others_n > 0 ? std::sqrt(others_ss / others_n) : 0;
    result.ok = true;
    result.chi2 = sol.chi2;
    return result;
  };
  // Each shape of the peak in turn, the one whose fit leaves the least
  // misfit kept; the other shapes' peaks say how far the shape taken may
  // move it.
  double best_chi2 = 1e300;
  for (double k : settings.peak_shapes) {
    const ShapeFit one = fit_shape(k);
    if (one.ok && one.chi2 < best_chi2) {
      best_chi2 = one.chi2;
      out = one.fit;
    }
  }
  if (best_chi2 >= 1e300) return out;
  for (double k : settings.other_shapes) {
    const ShapeFit one = fit_shape(k);
    if (!one.ok) continue;
    out.shape_hm_km = std::max(out.shape_hm_km, std::abs(one.fit.hm - out.hm));
    out.shape_ym_km = std::max(out.shape_ym_km, std::abs(one.fit.ym - out.ym));
  }
  // The ionization under the first echo started lower instead: the tail's
  // part of each echo's path changes, and the peak fitted again.
  if (tail && settings.other_start_share > 0 && settings.other_start_share * first < nodes[0]) {
    const double start = nodes[0];
    nodes[0] = settings.other_start_share * first;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Wave wave{samples[i].mhz, field.present() ? field.gyro_f / samples[i].mhz : 0.0, index};
      const double part =
          samples[i].extraordinary
              ? x_lamination(x_index, samples[i].mhz, settings.x_field.gyro_f / samples[i].mhz,
                             nodes[0], nodes[1])
              : wave.lamination(nodes[0], nodes[1]);
      rows[i][2] += part - tail_part[i];
    }
    const ShapeFit one = fit_shape(out.shape);
    if (one.ok) {
      out.start_hm_km = std::abs(one.fit.hm - out.hm);
      out.start_ym_km = std::abs(one.fit.ym - out.ym);
    }
    nodes[0] = start;
  }
  out.ok = true;
  return out;
}

double laminated_group_height(const Profile& profile, double f) {
  const auto& fn = profile.f_nodes;
  const Layer& e = profile.e;
  if (fn.empty() || f >= profile.f2.fc || (e.present() && f <= e.fc)) return -1;
  std::vector<double> nodes, x{fn.front().second};
  for (const auto& node : fn) nodes.push_back(node.first);
  for (std::size_t j = 0; j + 1 < fn.size(); ++j) {
    const double step = std::log(fn[j + 1].first / fn[j].first);
    x.push_back(step > 0 ? (fn[j + 1].second - fn[j].second) / step : 0.0);
  }
  x.push_back(profile.f2.ym);
  const BoundedOrdinaryIndex* field_index =
      profile.field.present() ? &BoundedOrdinaryIndex::at_dip(profile.field.dip_degrees) : nullptr;
  const std::vector<double> row =
      model_row(f, nodes, profile.f2.fc, profile.peak_shape, profile.field, field_index);
  double h = e_retardation(e, profile.field, f);
  for (std::size_t k = 0; k < row.size(); ++k) h += row[k] * x[k];
  return h;
}

}  // namespace vx::autoscale
