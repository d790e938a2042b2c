#include "e_region.h"

#include <algorithm>
#include <cmath>

#include "cusps.h"
#include "physics.h"
#include "polarisation.h"

namespace vx::autoscale {

namespace {

// The echoes of the sorted runs split where the grid has an empty row: an Es
// line a row or two below the E trace's foot is merged with it in one run.
ColumnRuns thin_pieces(const Context& ctx) {
  ColumnRuns pieces(kColumns);
  const EchoGrid& g = ctx.echoes.unspeckled;
  for (int c = 0; c < kColumns; ++c)
    for (const Run& r : ctx.runs(c)) {
      if (r.hop) continue;
      int start = -1;
      for (int row = r.lo; row <= r.hi + 1; ++row) {
        const bool set = row <= r.hi && g.test(c, row);
        if (set && start < 0) start = row;
        if (!set && start >= 0) {
          pieces[static_cast<std::size_t>(c)].push_back(Run{start, row - 1});
          start = -1;
        }
      }
    }
  return pieces;
}

// The E region's echoes, split where the grid has an empty row (the E
// trace's foot and an Es line just below it are two traces).
ColumnRuns e_runs(const Context& ctx, const ColumnRuns& pieces) {
  ColumnRuns usable(kColumns);
  const Band b = band_of(ctx.rules.e_low_km, ctx.rules.e_cusps_top_km);
  for (int c = 0; c < kColumns; ++c)
    for (const Run& r : pieces[static_cast<std::size_t>(c)])
      if (b.holds(r.lo)) usable[static_cast<std::size_t>(c)].push_back(r);
  return usable;
}

// The ordinary E model for a cusp at fc: h' = hmE + ymE (G(f / fc) - 1).
LinearTrace e_model(int first, int last, double fc) {
  LinearTrace m;
  m.first = first;
  m.last = last;
  m.unknowns = 2;
  const auto n = static_cast<std::size_t>(std::max(0, last - first + 1));
  m.offset.assign(n, 0.0);
  m.basis.assign(n, {1.0, 0.0, 0.0});
  m.valid.assign(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const double f = column_frequency(first + static_cast<int>(i));
    if (f >= fc) continue;
    m.basis[i][1] = parabolic_delay(f / fc) - 1.0;
    m.valid[i] = true;
  }
  return m;
}

// The rows on which many thin runs of the Es band start: flat lines, each
// either sporadic E or the flat foot of the E trace.
std::vector<int> flat_rows(const Context& ctx, const ColumnRuns& usable) {
  const Rules& rules = ctx.rules;
  const Band es_band = band_of(rules.es_low_km, rules.es_high_km);
  std::vector<int> starts(kRows, 0);
  for (int c = 0; c < kColumns; ++c)
    for (const Run& r : usable[static_cast<std::size_t>(c)])
      if (es_band.holds(r.lo) && r.thickness() <= rules.es_thin_rows)
        ++starts[static_cast<std::size_t>(r.lo)];
  std::vector<int> rows;
  for (int row = es_band.lo; row <= es_band.hi; ++row)
    if (starts[static_cast<std::size_t>(row)] >= rules.es_min_columns / 2) rows.push_back(row);
  return rows;
}

// The usable runs less those on a flat row that goes on past column `end`,
// beyond where the trace's own extraordinary copy ends (fx of the cusp `end`
// tried): echoes on it in at least a third of the next fifteen columns.
const ColumnRuns& without_lines_past(const ColumnRuns& usable, const std::vector<int>& flat,
                                     int end, double gyro, ColumnRuns& trial) {
  std::vector<int> past;
  const int from =
      std::max(end, column_of(extraordinary_frequency(column_frequency(end), gyro))) + 2;
  for (int row : flat) {
    int n = 0;
    for (int c = from; c <= std::min(kColumns - 1, from + 14); ++c)
      for (const Run& r : usable[static_cast<std::size_t>(c)])
        if (std::abs(r.lo - row) <= 1 && r.thickness() <= 6) {
          ++n;
          break;
        }
    if (n >= 5) past.push_back(row);
  }
  if (past.empty()) return usable;
  trial = usable;
  for (int c = 0; c <= end; ++c) {
    auto& runs = trial[static_cast<std::size_t>(c)];
    for (Run& r : runs) {
      if (r.thickness() > 6) continue;
      for (int row : past)
        if (std::abs(r.lo - row) <= 1) r.hidden = true;
    }
  }
  return trial;
}

ETrace find_e_trace(const Context& ctx, const ColumnRuns& usable, int fmin_column) {
  ColumnRuns trial;
  const Rules& rules = ctx.rules;
  ETrace best;
  TraceFit best_fit;
  int best_end = -1;
  // The E layer's cusp lies below 5 MHz at any station and season.
  const int highest = column_of(5.0);
  const Band e_band = band_of(rules.e_low_km, rules.e_high_km);
  XMap x{true, ctx.gyro_120, 0.2};
  const std::vector<int> flat = flat_rows(ctx, usable);
  // Every place a trace of the E band stops is tried. Where the traces are
  // followed into their cusps and paired, the extraordinary E cusp (fx of
  // the ordinary one, fH/2 on) is labelled: with the E trace's foot under
  // it, its trial fits about as well as the ordinary cusp's.
  std::vector<Cusp> cusps =
      find_cusps(ctx, usable, fmin_column + rules.e_min_echoes, highest, rules.e_cusp_rise_km);
  label_cusps(cusps, gyrofrequency_at(ctx.gyro_120, rules.e_peak_km), rules);
  // The cusp a trial's end lies at (-1: none).
  auto cusp_at = [&](int end) {
    for (std::size_t k = 0; k < cusps.size(); ++k)
      if (end >= cusps[k].stop - rules.same_cusp_columns && end <= cusps[k].column)
        return static_cast<int>(k);
    return -1;
  };
  // The best trial at each ordinary cusp that has an extraordinary partner,
  // kept aside.
  std::vector<TraceFit> at_ordinary(cusps.size());
  std::vector<int> at_ordinary_end(cusps.size(), -1);
  for (int end : trace_ends(usable, fmin_column + rules.e_min_echoes, highest)) {
    // A flat line that runs on past the cusp tried is sporadic E there, not
    // the E trace's foot: its echoes are left out of this trial.
    const ColumnRuns& runs =
        without_lines_past(usable, flat, end, gyrofrequency_at(ctx.gyro_120, 110), trial);
    // The trace's foot: its lowest echo in the E band.
    int foot = kRows;
    for (int c = fmin_column; c <= end; ++c)
      for (const Run& r : runs[static_cast<std::size_t>(c)])
        if (e_band.holds(r.lo)) foot = std::min(foot, r.lo);
    if (foot == kRows) continue;
    const double hb = row_height(foot);
    const LinearTrace m = e_model(fmin_column, end, column_frequency(end + 0.5));
    // Started as a layer of 15 km semi-thickness from the foot (the E
    // layer's is 10 to 30 km).
    for (double ym : {15.0}) {
      TraceFit fit = fit_trace(ctx, runs, m, {hb + ym, ym, 0}, x, 3);
      if (!fit.ok || static_cast<int>(fit.points.size()) < rules.e_min_echoes) continue;
      if (fit.theta[1] <= 2 || fit.theta[1] > 80) continue;
      // The E layer's peak lies at 100-130 km: its trace's foot (hmE - ymE)
      // lies below that; a trace with its foot higher is an F trace's.
      if (fit.theta[0] - fit.theta[1] > rules.e_foot_high_km) continue;
      // The trace climbs into its cusp; a flat line does not: the echoes of
      // the trace's last columns stand clearly above its foot.
      double low = kRows;
      std::vector<double> last_rows;
      for (const FitPoint& p : fit.points) low = std::min(low, p.row);
      for (auto it = fit.points.rbegin(); it != fit.points.rend() && last_rows.size() < 4; ++it)
        last_rows.push_back(static_cast<double>(it->hi));
      std::sort(last_rows.begin(), last_rows.end());
      if (last_rows.size() < 2 ||
          last_rows[last_rows.size() / 2] - low < height_row(rules.e_cusp_rise_km))
        continue;
      // And steeply, as a cusp does: most of that rise within its last
      // eight columns.
      double before = kRows;
      for (const FitPoint& p : fit.points)
        if (p.column <= fit.last_matched - 8) before = p.row;
      if (before < kRows && last_rows.back() - before < height_row(rules.e_cusp_rise_km)) continue;
      if (fit.last_matched < end - 2) continue;
      if (const int k = cusp_at(end); k >= 0 && !cusps[static_cast<std::size_t>(k)].extraordinary &&
                                      fit.score > at_ordinary[static_cast<std::size_t>(k)].score) {
        at_ordinary[static_cast<std::size_t>(k)] = fit;
        at_ordinary_end[static_cast<std::size_t>(k)] = end;
      }
      if (fit.score > best_fit.score) {
        best_fit = std::move(fit);
        best_end = end;
      }
    }
  }
  // The best fit at an extraordinary cusp yields to a fit at its ordinary
  // partner that explains about as much.
  if (const int k = best_end >= 0 ? cusp_at(best_end) : -1;
      k >= 0 && cusps[static_cast<std::size_t>(k)].extraordinary) {
    const auto o = static_cast<std::size_t>(cusps[static_cast<std::size_t>(k)].partner);
    if (cusps[static_cast<std::size_t>(k)].partner >= 0 && at_ordinary_end[o] >= 0 &&
        at_ordinary[o].score >= rules.e_ordinary_share * best_fit.score) {
      best_fit = std::move(at_ordinary[o]);
      best_end = at_ordinary_end[o];
    }
  }
  if (best_end < 0) return best;
  best.found = true;
  best.points = best_fit.points;
  best.cusp_column = cusp_column(best_fit, 4);
  // (Climbed without crossing a gap: the extraordinary E cusp lies only a
  // few columns on.)
  {
    int top = -1;
    for (const FitPoint& p : best.points)
      if (p.column == best.cusp_column) top = std::max(top, p.hi);
    best.cusp_column =
        climb_cusp(ctx.echoes.unspeckled, best.cusp_column, top, rules.cusp_climb_rows, 0);
  }
  best.rms_rows = best_fit.rms_rows;
  std::array<double, 3> theta = best_fit.theta;
  const double fc = best_critical_frequency(
      best.points, best.cusp_column - 0.5, best.cusp_column + 2.0,
      [&](double f) { return e_model(fmin_column, best_end + 3, f); }, theta);
  // Read against the columns: the cusp lies in the last cusp column or the next.
  // The last cusp column holds the cusp when the fit puts it there or just
  // past it; the next column when the fit puts it a column further on.
  const double col =
      frequency_column(fc) >= best.cusp_column + 1.0 ? best.cusp_column + 1.0 : best.cusp_column;
  best.foE = column_frequency(col);
  best.layer = {best.foE, theta[0], theta[1]};
  // h'E: the model's height at the trace's foot (the lowest frequency seen),
  // not the lowest echo, which may be the extraordinary trace's foot below it.
  const double f_foot = column_frequency(best_fit.first_matched);
  best.hE_km = best.layer.hm - best.layer.ym + best.layer.ym * parabolic_delay(f_foot / best.foE);
  double lowest_echo = 1e9;
  for (const FitPoint& p : best.points)
    if (p.column <= best_fit.first_matched + 3) lowest_echo = std::min(lowest_echo, p.row);
  if (lowest_echo < 1e9) best.hE_km = std::min(best.hE_km, row_height(lowest_echo) + 2.0);
  // The extraordinary cusp near fx of foE confirms it.
  const double fh = gyrofrequency_at(ctx.gyro_120, best.layer.hm);
  const int x_expected = column_of(extraordinary_frequency(best.foE, fh));
  best.x_confirmed = best_fit.x_matched >= 3 &&
                     std::abs(best_fit.x_last - x_expected) <= rules.x_confirm_columns + 2;
  return best;
}

// An echo on the fitted E trace itself (within a row of its model), not one
// lying just below or above it.
bool claimed_by_e(const ETrace& e, int c, const Run& r) {
  if (!e.found || c > e.cusp_column) return false;
  const double f = column_frequency(c);
  if (f >= e.layer.fc) return false;
  const double h = e.layer.hm - e.layer.ym + e.layer.ym * parabolic_delay(f / e.layer.fc);
  return std::abs(r.lo - height_row(h)) <= 1.5;
}

EsLine find_es(const Context& ctx, const ColumnRuns& pieces, const ETrace& e) {
  const Rules& rules = ctx.rules;
  EsLine line;
  const Band es_band = band_of(rules.es_low_km, rules.es_high_km);
  auto runs_of = [&](int c) -> const std::vector<Run>& {
    static const std::vector<Run> kNone;
    return c < 0 || c >= kColumns ? kNone : pieces[static_cast<std::size_t>(c)];
  };
  auto thin = [&](int c, const Run& r) {
    return es_band.holds(r.lo) && r.thickness() <= rules.es_thin_rows && !claimed_by_e(e, c, r);
  };
  std::vector<int> starts(kRows, 0);
  for (int c = 0; c < kColumns; ++c)
    for (const Run& r : runs_of(c))
      if (thin(c, r)) ++starts[static_cast<std::size_t>(r.lo)];
  // The rows the most thin runs start on, best first.
  std::vector<std::pair<int, int>> rows;
  for (int row = es_band.lo; row <= es_band.hi; ++row) {
    int n = 0;
    for (int d = -1; d <= 1; ++d) n += starts[static_cast<std::size_t>(row + d)];
    if (n >= rules.es_min_columns) rows.push_back({n, row});
  }
  std::sort(rows.begin(), rows.end(), std::greater<>());
  const double fh = gyrofrequency_at(ctx.gyro_120, 110);
  for (std::size_t k = 0; k < rows.size() && k < 3; ++k) {
    // The line's own row: of the three, the one the most runs start on (an Es
    // trace is flat to a row).
    int row = rows[k].second;
    for (int d = -1; d <= 1; ++d)
      if (starts[static_cast<std::size_t>(rows[k].second + d)] >
          starts[static_cast<std::size_t>(row)])
        row = rows[k].second + d;
    auto on_line = [&](int c) -> const Run* {
      for (const Run& r : runs_of(c))
        if (thin(c, r) && std::abs(r.lo - row) <= 1) return &r;
      return nullptr;
    };
    // The longest mainly continuous stretch: gaps of up to es_gap_columns
    // while the line still holds its echo in es_min_density of its columns.
    int best_first = -1, best_last = -1, best_count = 0;
    int first = -1, last = -1, count = 0;
    for (int c = 0; c < kColumns; ++c) {
      if (!on_line(c)) continue;
      const bool joins = last >= 0 && c - last - 1 <= rules.es_gap_columns &&
                         (count + 1) >= rules.es_min_density * (c - first + 1);
      if (!joins) {
        first = c;
        count = 0;
      }
      last = c;
      ++count;
      if (count > best_count) {
        best_count = count;
        best_first = first;
        best_last = last;
      }
    }
    if (best_count < rules.es_min_columns) continue;
    // The E layer's extraordinary trace: its echo at fx stands at about the
    // virtual height of the ordinary echo of the same level, at fo =
    // sqrt(fx (fx - fH)) on the fitted E trace (a little higher, the more so
    // near fH), and climbs with it into its own cusp at fxE as fo nears foE.
    // A line most of whose echoes lie so is that trace; a flat line that
    // stays flat where the E trace's h'(fo) climbs, or runs on past fxE, is Es.
    if (e.found) {
      const int x_end = column_of(extraordinary_frequency(e.foE, fh));
      if (best_last <= x_end + rules.x_confirm_columns) {
        int seen = 0, copies = 0;
        bool flat_past = false;
        for (int c = best_first; c <= best_last; ++c) {
          const Run* r = on_line(c);
          if (!r) continue;
          ++seen;
          const double fo = ordinary_frequency(column_frequency(c), fh);
          if (fo <= 0 || fo >= e.foE) continue;
          const double h_o =
              e.layer.hm - e.layer.ym + e.layer.ym * parabolic_delay(fo / e.layer.fc);
          const double lo = h_o - rules.x_e_delay_km;
          const double hi = h_o * (1 + rules.x_e_retard_share) + rules.x_e_delay_km;
          if (row_height(r->lo) < lo || row_height(r->lo) > hi) continue;
          // And the ordinary echo is there: where the ordinary wave is
          // absorbed (below fmin) the extraordinary one, absorbed more
          // (its absorption goes as 1 / (fx - fH)^2, and fx - fH < fo), is
          // not seen either.
          const int co = column_of(fo);
          for (const FitPoint& p : e.points)
            if (std::abs(p.column - co) <= 1) {
              ++copies;
              break;
            }
        }
        // Where the E trace climbs into its cusp the copy climbs too: a line
        // that stays flat there, below where the copy would be, is no copy.
        for (int c = best_first; c <= best_last; ++c) {
          const Run* r = on_line(c);
          if (!r) continue;
          const double fo = ordinary_frequency(column_frequency(c), fh);
          if (fo < rules.x_e_climb_share * e.foE || fo >= e.foE) continue;
          const double h_o =
              e.layer.hm - e.layer.ym + e.layer.ym * parabolic_delay(fo / e.layer.fc);
          if (row_height(r->lo) < h_o - rules.x_e_delay_km) flat_past = true;
        }
        if (!flat_past && seen > 0 && copies >= rules.es_x_copy_share * seen) continue;
      }
    }
    line.found = true;
    line.row = row;
    line.first = best_first;
    line.last = best_last;
    for (int c = best_first; c <= best_last; ++c)
      if (const Run* r = on_line(c)) {
        line.cells.push_back({c, r->lo});
        line.thickness = std::max(line.thickness, r->thickness());
      }
    // The second hop: the row near twice the line's height that the most
    // runs over the line's columns start on.
    std::vector<int> hop_starts(kRows, 0);
    for (int c = best_first; c <= best_last; ++c)
      for (const Run& r : ctx.runs(c))
        if (std::abs(r.lo - 2 * row) <= 4) ++hop_starts[static_cast<std::size_t>(r.lo)];
    line.hop_row = 2 * row;
    for (int h = 2 * row - 4; h <= 2 * row + 4 && h < kRows; ++h)
      if (hop_starts[static_cast<std::size_t>(h)] >
          hop_starts[static_cast<std::size_t>(line.hop_row)])
        line.hop_row = h;
    return line;
  }
  return line;
}

}  // namespace

ERegion find_e_region(const Context& ctx, int fmin_column) {
  ERegion region;
  const ColumnRuns pieces = thin_pieces(ctx);
  const ColumnRuns usable = e_runs(ctx, pieces);
  region.e = find_e_trace(ctx, usable, fmin_column);
  region.es = find_es(ctx, pieces, region.e);
  return region;
}

}  // namespace vx::autoscale
