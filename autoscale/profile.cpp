#include "profile.h"

#include <algorithm>
#include <cmath>

#include "magnetoionic.h"
#include "peak_fit.h"

namespace vx::autoscale {

namespace {

constexpr double kEarthKm = 6371.0;

// The F2 piece starts at z1 (in units of ymF2 from hmF2, negative): where its
// plasma frequency is foF1, or its base without an F1 ledge.
double f2_start(const Profile& p) {
  if (!p.f1.present() || p.f1.fc >= p.f2.fc) return -1.0;
  const double r = p.f1.fc / p.f2.fc;
  return -std::sqrt(1.0 - r * r);
}

// The group path of a wave of f through a piece of parabola (peak fc at hm,
// semi-thickness ym) that starts at z1 < 0 and reflects it: (ym / y) acosh(|z1|
// / zr), y = fc / f.
double reflected_in_piece(double f, const Layer& l, double z1) {
  const double y = l.fc / f;
  const double zr = std::sqrt(std::max(1e-18, 1.0 - 1.0 / (y * y)));
  const double ratio = std::max(1.0, -z1 / zr);
  return l.ym / y * std::acosh(ratio);
}

}  // namespace

double parabolic_delay(double x) {
  x = std::clamp(x, 0.0, 1.0 - 1e-12);
  return 0.5 * x * std::log((1 + x) / (1 - x));
}

double layer_retardation(double s) {
  if (s <= 1e-9) return 0;
  s = std::min(s, 1.0 - 1e-12);
  return std::log((1 + s) / (1 - s)) / s - 2.0;
}

double Profile::f1_peak_km() const {
  return f2.hm + f2_start(*this) * f2.ym;
}

double Profile::f_base_km() const {
  if (!f_nodes.empty()) return f_nodes.front().second;
  if (f1.present() && f1.fc < f2.fc) return f1_peak_km() - f1.ym;
  return f2.hm - f2.ym;
}

double Profile::plasma_frequency(double km) const {
  auto in = [](const Layer& l, double hm, double h) {
    const double z = (h - hm) / l.ym;
    return z * z >= 1 ? 0.0 : l.fc * std::sqrt(1 - z * z);
  };
  if (e.present() && km >= e.hm - e.ym && km <= e.hm + e.ym) return in(e, e.hm, km);
  if (!f2.present()) return 0;
  const double base = f_base_km();
  if (km < base) return 0;
  if (!f_nodes.empty()) {
    // ln fN linear in height between the laminations' nodes, then the peak parabola
    // (never below the top node's fN up to the peak).
    for (std::size_t j = 0; j + 1 < f_nodes.size(); ++j) {
      const auto& [f0, h0] = f_nodes[j];
      const auto& [f1n, h1] = f_nodes[j + 1];
      if (km <= h1) return h1 > h0 ? f0 * std::pow(f1n / f0, (km - h0) / (h1 - h0)) : f1n;
    }
    // The peak: fN^2 = fc^2 (1 - z^2 + k z^4), held at its least beyond
    // where it stops falling (z^2 = 1 / 2k).
    double z2 = (km - f2.hm) / f2.ym * ((km - f2.hm) / f2.ym);
    if (peak_shape > 1e-9) z2 = std::min(z2, 0.5 / peak_shape);
    const double peak = f2.fc * std::sqrt(std::max(0.0, 1 - z2 + peak_shape * z2 * z2));
    return km <= f2.hm ? std::max(peak, f_nodes.back().first) : peak;
  }
  if (f1.present() && f1.fc < f2.fc && km < f1_peak_km()) return in(f1, f1_peak_km(), km);
  if (km <= f2.hm) return in(f2, f2.hm, km);
  return in(f2, f2.hm, km);  // the topside, as the mirror of the bottomside
}

namespace {

// The pieces' delays at f: with the field tabulated, else in closed form.
struct Delays {
  const OrdinaryDelays* table = nullptr;
  double f = 0;
  Delays(const Field& field, double mhz)
      : table(field.present() ? &OrdinaryDelays::at_dip(field.dip_degrees) : nullptr), f(mhz) {}
  double reflected(double x, double gyro) const {
    return table ? table->reflected(x, gyro / f) : parabolic_delay(x);
  }
  double through(double s, double gyro) const {
    return table ? table->through(s, gyro / f) : layer_retardation(s);
  }
};

}  // namespace

double Profile::group_height(double f) const {
  if (f <= 0) return -1;
  const Delays d(field, f);
  if (e.present() && f < e.fc) return e.hm - e.ym + e.ym * d.reflected(f / e.fc, field.gyro_e);
  if (!f2.present() || f >= f2.fc) return -1;
  if (!f_nodes.empty()) return laminated_group_height(*this, f);
  double path = f_base_km();
  if (e.present()) path += e.ym * d.through(e.fc / f, field.gyro_e);
  const double z1 = f2_start(*this);
  if (z1 > -1.0) {
    if (f < f1.fc) return path + f1.ym * d.reflected(f / f1.fc, field.gyro_f);
    const double s = f1.fc / f;
    path += f1.ym * 0.5 * (d.through(s, field.gyro_f) + 2.0);
    return path + reflected_in_piece(f, f2, z1);
  }
  return path + f2.ym * d.reflected(f / f2.fc, field.gyro_f);
}

FBasis f_basis(double f, double foF1, double foF2, const Field& field) {
  FBasis b;
  if (f <= 0 || f >= foF2) return b;
  b.ok = true;
  const Delays d(field, f);
  if (foF1 <= 0 || foF1 >= foF2) {
    b.a2 = d.reflected(f / foF2, field.gyro_f) - 1.0;
    return b;
  }
  const double r = foF1 / foF2;
  const double z1 = -std::sqrt(1.0 - r * r);
  // h' = hmF2 + z1 ymF2 - ymF1 (the base) + the ledge's and F2's own paths.
  if (f < foF1) {
    b.a2 = z1;
    b.a1 = d.reflected(f / foF1, field.gyro_f) - 1.0;
    return b;
  }
  const Layer unit{foF2, 0, 1};
  b.a2 = z1 + reflected_in_piece(f, unit, z1);
  b.a1 = 0.5 * (d.through(foF1 / f, field.gyro_f) + 2.0) - 1.0;
  return b;
}

double gyrofrequency_at(double gyro_120, double km) {
  const double r = (kEarthKm + 120.0) / (kEarthKm + km);
  return gyro_120 * r * r * r;
}

std::vector<ProfileRow> tabulate(const Profile& best, const std::vector<Profile>& band_ends,
                                 double step_km, double above_km) {
  std::vector<ProfileRow> rows;
  if (!best.f2.present() || step_km <= 0) return rows;
  double base = best.f_base_km();
  if (best.e.present()) base = best.e.hm - best.e.ym;
  for (const Profile& p : band_ends) {
    base = std::min(base, p.e.present() ? p.e.hm - p.e.ym : p.f_base_km());
  }
  base = std::max(0.0, std::floor(base / step_km) * step_km);
  const double top = best.f2.hm + above_km;
  for (double h = base; h <= top + 1e-9; h += step_km) {
    ProfileRow row{h, best.plasma_frequency(h), 0, 0};
    row.low = row.high = row.mhz;
    for (const Profile& p : band_ends) {
      const double f = p.plasma_frequency(h);
      row.low = std::min(row.low, f);
      row.high = std::max(row.high, f);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace vx::autoscale
