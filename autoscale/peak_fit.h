// The F2 peak in the manner of a real-height inversion: the true-height
// profile under the peak is built from the lower part of the ordinary trace,
// the peak from its top part.
//
// One parabola fitted to a whole F trace puts into its one thickness both
// the bottomside (which on a real layer reaches far lower than a parabola of
// the peak's curvature) and the peak: on an Epstein or Chapman layer the
// fitted peak lies tens of km too high at night and too low by day.
//
// Here the F region's plasma frequency rises from f_base at the height
// h_base through laminations in which the true height is linear in ln fN (as
// in a bottomside of scale heights: slopes s_j >= 0 km per e-fold of fN,
// between nodes at the trace's first echo, equal steps up to f_top =
// top_share foF2, and foF1 where there is a ledge), and above f_top the peak
// fN^2 = foF2^2 (1 - z^2 + k z^4), z = (h - hmF2) / ymF2, joined to the
// laminations at f_top (k = 0: a parabola). f_base is foE over an E layer;
// without one, the ionization under the first echo (which no ordinary echo
// shows) is taken as the tail of the lowest lamination, down to start_share
// of the first echo's frequency. The ordinary wave's virtual height
//
//   h'(f) = E retardation + h_base + sum_j s_j int mu'(f, fN) dfN / fN
//           + ymF2 int mu' dz (over the peak's part below the reflection),
//
// each integral over the part of its piece below f, is linear in the
// unknowns (h_base, s_j, ymF2): one weighted least squares over the trace's
// echoes, mu' the ordinary wave's group index in the earth's field
// (magnetoionic.h), or 1 / sqrt(1 - X) without one. Near the cusp, where h'
// climbs steeply, an echo's error is mostly the column's frequency step
// times the trace's slope, and it weighs by that. hmF2 = the laminations'
// height at f_top + ymF2 z(f_top); its standard error from the least
// squares' covariance.

#pragma once

#include <span>
#include <vector>

#include "profile.h"

namespace vx::autoscale {

// An echo of the F trace: its frequency, virtual height and weight; of the
// ordinary wave, or of the extraordinary one (which at the same frequency
// reflects lower, where fN^2 = f (f - fH)).
struct TraceSample {
  double mhz = 0, km = 0, weight = 1;
  bool extraordinary = false;
  // Of the F1 trace under an F2 trace fitted on its own (its misfit kept
  // apart, to tell whether the one profile explains both).
  bool ledge = false;
};

struct PeakSettings {
  double top_share = 0.85;  // f_top / foF2
  // With an F1 ledge above top_share foF2, f_top lies this share of the way
  // from foF1 up to foF2.
  double above_ledge_share = 0.5;
  int laminations = 6;           // between the trace's first echo and f_top
  double frequency_step = 0;     // MHz per MHz: a column's relative width
  double height_error_km = 1.0;  // an echo's height error, one standard error
  double most_retard_km = 150;   // echoes retarded more by the E layer are left out
  int top_echoes = 4;            // echoes needed above f_top
  int most_below = 24;           // echoes kept below f_top (every few of them)
  int most_above = 16;           // and above it
  // An echo off the first fit's trace by more than this many of its errors
  // (the fit's own scatter counted) and outlier_km is left out.
  double outlier_errors = 4, outlier_km = 8;
  // The peak's shapes tried (k of fN^2 = foF2^2 (1 - z^2 + k z^4)): the
  // parabola, and tops broader above f_top for the same curvature at the peak
  // (2/3: the sech^2 of an Epstein layer).
  std::vector<double> peak_shapes{0.0};
  // Shapes fitted only to see how far the peak moves with the shape.
  std::vector<double> other_shapes;
  // Without an E layer under it, the F region's ionization starts at this
  // share of the trace's first echo's frequency: what lies below, no echo
  // of the ordinary trace shows (its delay matters for the first echoes
  // only).
  double start_share = 0.9;
  // The start fitted too, only to see how far the peak moves with it (0: not
  // fitted).
  double other_start_share = 0;
  // The field the extraordinary echoes are taken in (not present: they are
  // left out). Without an E layer they show the ionization under the
  // ordinary trace's first echo: the lowest of them reflects below it, and
  // the F region's start is put under that level instead. At most this many
  // of them are kept (every few).
  Field x_field;
  int most_x = 16;
};

struct PeakFit {
  bool ok = false;
  double hm = 0, ym = 0;              // km
  double hm_sigma = 0, ym_sigma = 0;  // km, one standard error
  double shape = 0;                   // k of the peak's shape kept
  // How far hmF2 and ymF2 move with the other shapes (km).
  double shape_hm_km = 0, shape_ym_km = 0;
  // And with the other start of the ionization under the first echo (km).
  double start_hm_km = 0, start_ym_km = 0;
  double rms_km = 0;
  double highest_mhz = 0;  // the highest ordinary echo the fit kept
  // The extraordinary echoes the fit kept, and their rms misfit (km).
  int x_echoes = 0;
  double x_rms_km = 0;
  // The rms misfit of the ledge's echoes, those left out as far off the
  // trace counted too (km), and of the other ordinary echoes kept.
  double ledge_rms_km = 0, others_rms_km = 0;
  // The laminations: (fN MHz, true height km) from f_base up to f_top.
  std::vector<std::pair<double, double>> nodes;
};

// Fits the profile to the samples for the critical frequency foF2 under the
// E layer e (not present: none), with the field (not present: none).
PeakFit fit_peak(std::span<const TraceSample> samples, double foF2, double foF1, const Layer& e,
                 const Field& field, const PeakSettings& settings);

// The ordinary wave's virtual height (km) at f above foE of a profile built
// of laminations (profile.f_nodes) under its peak parabola f2; negative at or
// above foF2.
double laminated_group_height(const Profile& profile, double mhz);

}  // namespace vx::autoscale
