#include "autoscale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "physics.h"
#include "traces.h"

namespace vx::autoscale {

std::string_view parameter_name(Parameter p) {
  switch (p) {
    case Parameter::foE:
      return "foE";
    case Parameter::foF1:
      return "foF1";
    case Parameter::foF2:
      return "foF2";
    case Parameter::fmin:
      return "fmin";
    case Parameter::foEs:
      return "foEs";
    case Parameter::hE:
      return "hE";
    case Parameter::hF:
      return "hF";
    case Parameter::M3000:
      return "M3000";
  }
  return "";
}

char qualifier_letter(Qualifier q) {
  switch (q) {
    case Qualifier::none:
      return '\0';
    case Qualifier::uncertain:
      return 'U';
    case Qualifier::greater_than:
      return 'D';
    case Qualifier::less_than:
      return 'E';
  }
  return '\0';
}

char descriptor_letter(Descriptor d) {
  switch (d) {
    case Descriptor::none:
      return '\0';
    case Descriptor::blanketed:
      return 'A';
    case Descriptor::absorption_fmin:
      return 'B';
    case Descriptor::spread:
      return 'F';
    case Descriptor::weak_or_absent:
      return 'G';
    case Descriptor::no_cusp:
      return 'L';
    case Descriptor::absorption_top:
      return 'R';
    case Descriptor::interference:
      return 'S';
    case Descriptor::below_range:
      return 'E';
    case Descriptor::above_range:
      return 'D';
  }
  return '\0';
}

namespace {

// Height bands of the layers' echoes (virtual heights).
constexpr double kLowestEchoKm = 60;
constexpr double kEsLowKm = 85, kEsHighKm = 140;
constexpr double kEBandLowKm = 80, kEBandHighKm = 170;
constexpr double kFBandLowKm = 150, kFBandHighKm = 780;

// A sporadic-E trace is thin and flat; this many columns make one.
constexpr int kEsThinRows = 6;
constexpr int kEsMinColumns = 12;
// How far beyond the last ordinary echo seen the fitted cusp may put foF2: a
// thick layer's trace climbs out of the picture several columns before fc.
constexpr double kCuspFitColumns = 6;
// Columns a trace may miss and still be one trace.
constexpr int kTraceGap = 6;

struct Band {
  int lo, hi;  // rows of a run's lowest cell
  bool holds(const Run& r) const { return r.lo >= lo && r.lo <= hi; }
};
Band band(double lo_km, double hi_km) {
  return Band{static_cast<int>(std::lround(height_row(lo_km))),
              static_cast<int>(std::lround(height_row(hi_km)))};
}

double km_of(int row) {
  return row_height(row);
}

struct EsLine {
  bool found = false;
  int row = 0;
  int first = 0, last = 0;  // columns
  int thickness = 1;        // rows, the thickest run on the line
  int hop_row = 0;          // where its second hop starts, most often
  std::vector<TraceCell> cells;
};

struct Context {
  const Echoes& echoes;
  double gyro;
  EsLine es;

  // The runs of a column; none off the picture.
  const std::vector<Run>& runs(int c) const {
    static const std::vector<Run> kNone;
    if (c < 0 || c >= kColumns) return kNone;
    return echoes.columns[static_cast<std::size_t>(c)];
  }
  // A thin run on the sporadic-E line, or its second hop.
  bool on_es_line(int c, const Run& r) const {
    if (!es.found || c < es.first || c > es.last) return false;
    if (r.thickness() > kEsThinRows) return false;
    return std::abs(r.lo - es.row) <= 2 || std::abs(r.lo - 2 * es.row) <= 3;
  }
  bool in_band(int c, const Run& r, const Band& b) const {
    return !r.hop && b.holds(r) && !on_es_line(c, r);
  }
  int count_in(int c, const Band& b) const {
    if (c < 0 || c >= kColumns) return 0;
    int n = 0;
    for (const Run& r : runs(c))
      if (in_band(c, r, b)) ++n;
    return n;
  }
};

// fmin: the lowest column from which a trace runs on (echoes near the same
// height in most of the next columns); isolated echoes left by the cleaning
// do not count.
int find_fmin(const Context& ctx) {
  const Band any = band(kLowestEchoKm, kFBandHighKm);
  for (int c = 0; c < kColumns; ++c) {
    for (const Run& r : ctx.runs(c)) {
      if (r.hop || !any.holds(r)) continue;
      int followed = 0;
      for (int d = 1; d <= 5; ++d) {
        if (c + d >= kColumns) break;
        for (const Run& s : ctx.runs(c + d))
          if (!s.hop && s.lo <= r.hi + 8 && s.hi >= r.lo - 8) {
            ++followed;
            break;
          }
      }
      if (followed >= 3) return c;
    }
  }
  return -1;
}

// The extraordinary trace of the E layer lies nearly flat a little above the
// ordinary one's foot (both waves are reflected at the same levels, fx (fx -
// fH) = fo^2, the extraordinary one slowed more on its way), and its flat
// stretch can look like a sporadic-E line. Each of its echoes at fx then has
// the ordinary echo of the same level at fo = sqrt(fx (fx - fH)), a few rows
// lower, on the E trace; and the whole stretch maps into the E trace, which
// ends at foE while the extraordinary trace ends at fxE. A real Es line has
// no such partner over most of its length: below fmin and above foE its
// ordinary frequencies fall on empty columns. The line over columns
// first..last at `row` is such a copy when its first column maps onto E-band
// echoes and most of its columns (at least half an Es line's worth) have
// their ordinary partner.
constexpr double kXExtraDelayKm = 10;
bool extraordinary_copy_of_trace_to_its_left(const Context& ctx, int first, int last, int row) {
  // The extraordinary wave is slowed more on its way up (the more so the
  // nearer fx lies to fH), so its echo may stand this far above the ordinary.
  const int x_delay_rows =
      static_cast<int>(std::lround(height_row(kXExtraDelayKm) - height_row(0)));
  const Band e_band = band(kEBandLowKm, kEBandHighKm);
  // The extraordinary trace starts where the ordinary one already shows: the
  // line's first column must map onto E-band echoes. An Es line reaching down
  // toward fmin maps there onto the empty columns below the traces.
  {
    const double fo_first = ordinary_frequency(column_frequency(first), ctx.gyro);
    const int co_first = fo_first > 0 ? column_of(fo_first) : -1;
    if (co_first < 0) return false;
    bool shows = false;
    for (int d = -2; d <= 2 && !shows; ++d)
      for (const Run& o : ctx.runs(co_first + d))
        if (!o.hop && e_band.holds(o)) shows = true;
    if (!shows) return false;
  }
  int seen = 0, copies = 0;
  for (int c = first; c <= last; ++c) {
    const double fo = ordinary_frequency(column_frequency(c), ctx.gyro);
    const int co = fo > 0 ? column_of(fo) : -1;
    if (co < 0) continue;
    ++seen;
    bool same_level = false;
    for (int d = -1; d <= 1 && !same_level; ++d)
      for (const Run& o : ctx.runs(co + d))
        if (!o.hop && o.lo >= row - x_delay_rows && o.lo <= row - 2) same_level = true;
    if (same_level) ++copies;
  }
  return 2 * copies >= kEsMinColumns && 4 * copies > 3 * seen;
}

// Sporadic E: the row in the Es band that the most thin runs start on; the
// line is the longest stretch of columns with such runs, gaps allowed. It is Es
// and not the foot of the E trace when the trace does not rise where the line
// ends (the E trace turns up into its cusp; an Es trace just stops).
EsLine find_es(const Context& ctx) {
  EsLine line;
  const Band es_band = band(kEsLowKm, kEsHighKm);
  std::vector<int> starts(kRows, 0);
  for (int c = 0; c < kColumns; ++c)
    for (const Run& r : ctx.runs(c))
      if (!r.hop && es_band.holds(r) && r.thickness() <= kEsThinRows)
        ++starts[static_cast<std::size_t>(r.lo)];
  int best_row = -1, best = 0;
  for (int row = es_band.lo; row <= es_band.hi; ++row) {
    int n = 0;
    for (int d = -1; d <= 1; ++d) n += starts[static_cast<std::size_t>(row + d)];
    if (n > best) {
      best = n;
      best_row = row;
    }
  }
  if (best_row < 0 || best < kEsMinColumns) return line;
  // The line itself: the row of the three that the most runs start on (an Es
  // trace is flat to a row; a trace starting near it, an extraordinary one
  // or the foot of the E trace, drifts off it).
  {
    int centre = best_row;
    for (int row = centre - 1; row <= centre + 1; ++row)
      if (starts[static_cast<std::size_t>(row)] > starts[static_cast<std::size_t>(best_row)])
        best_row = row;
  }

  auto on_line = [&](int c) -> const Run* {
    for (const Run& r : ctx.runs(c))
      if (!r.hop && std::abs(r.lo - best_row) <= 1 && r.thickness() <= kEsThinRows) return &r;
    return nullptr;
  };
  int run_first = -1, run_last = -1, best_first = -1, best_last = -1, best_count = 0, count = 0;
  for (int c = 0; c < kColumns; ++c) {
    if (!on_line(c)) continue;
    if (run_last < 0 || c - run_last > kTraceGap) {
      run_first = c;
      count = 0;
    }
    run_last = c;
    ++count;
    if (count > best_count) {
      best_count = count;
      best_first = run_first;
      best_last = run_last;
    }
  }
  if (best_count < kEsMinColumns) return line;
  // Does the line's own echo go on rising from its end? Then it is the foot of
  // the E trace, whose virtual height grows smoothly toward its cusp: the next
  // columns hold an echo starting no lower than the last one and at most three
  // rows above its start. An Es trace just stops; an E trace above it (merged
  // with it in one run or not), or the Es layer's own second hop, starts
  // clear of it.
  // An echo there that is the extraordinary copy of an echo at the same
  // height further left (at fo = sqrt(fx (fx - fH)), where the ordinary wave
  // reflects at the same level) belongs to the extraordinary trace, not to the
  // line's.
  auto extraordinary_copy = [&](int c, const Run& r) {
    const double fo = ordinary_frequency(column_frequency(c), ctx.gyro);
    const int co = fo > 0 ? column_of(fo) : -1;
    if (co < 0 || co >= best_last) return false;
    for (int d = -1; d <= 1; ++d)
      for (const Run& o : ctx.runs(co + d))
        if (!o.hop && o.lo >= r.lo - 3 && o.lo <= r.lo) return true;
    return false;
  };
  const Run* last_run = on_line(best_last);
  for (int c = best_last + 1; c <= best_last + 2 && c < kColumns; ++c)
    for (const Run& r : ctx.runs(c))
      if (!r.hop && r.lo >= last_run->lo && r.lo <= last_run->lo + 3 && !extraordinary_copy(c, r))
        return line;
  if (extraordinary_copy_of_trace_to_its_left(ctx, best_first, best_last, best_row)) return line;
  // The second hop: the row near twice the line's height that the most runs
  // over the line's columns start on.
  std::vector<int> hop_starts(kRows, 0);
  for (int c = best_first; c <= best_last; ++c)
    for (const Run& r : ctx.runs(c))
      if (std::abs(r.lo - 2 * best_row) <= 4) ++hop_starts[static_cast<std::size_t>(r.lo)];
  line.hop_row = 2 * best_row;
  for (int row = 2 * best_row - 4; row <= 2 * best_row + 4 && row < kRows; ++row)
    if (hop_starts[static_cast<std::size_t>(row)] >
        hop_starts[static_cast<std::size_t>(line.hop_row)])
      line.hop_row = row;
  line.found = true;
  line.row = best_row;
  line.first = best_first;
  line.last = best_last;
  for (int c = best_first; c <= best_last; ++c)
    if (const Run* r = on_line(c)) {
      line.cells.push_back({c, r->lo});
      line.thickness = std::max(line.thickness, r->thickness());
    }
  return line;
}

// The end of a layer's trace in a band, as the ordinary and extraordinary
// waves leave it: the extraordinary echoes go on beyond the ordinary ones to
// fx (fx - fH) = fo^2, so the right end of the band's echoes gives fo through
// the gyrofrequency, and the ordinary trace, rising into its cusp above the
// extraordinary one near the same frequency, gives it directly.
struct LayerEnd {
  bool found = false;
  int ordinary = -1;         // last column of the ordinary trace
  int right = -1;            // last column of any of the layer's echoes
  bool x_confirmed = false;  // the extraordinary end agrees
  bool at_edge = false;      // the trace runs off the right of the picture
};

// The right end of a layer's echoes: the highest column with an echo of the
// band that has echoes near its height (the steep rise into a cusp allowed for)
// in at least half of the six columns to its left. Specks that survived the
// cleaning seldom line up like that; a trace with gaps does.
constexpr int kEndSupportColumns = 6;
constexpr int kEndSupportRows = 40;
constexpr int kEndDensityColumns = 30;

int rightmost_trace_column(const Context& ctx, const Band& b, int from) {
  for (int c = kColumns - 1; c >= std::max(0, from); --c) {
    for (const Run& r : ctx.runs(c)) {
      if (!ctx.in_band(c, r, b)) continue;
      int support = 0;
      for (int d = 1; d <= kEndSupportColumns; ++d) {
        if (c - d < 0) break;
        for (const Run& o : ctx.runs(c - d))
          if (ctx.in_band(c - d, o, b) && o.lo >= r.lo - kEndSupportRows && o.lo <= r.hi + 8) {
            ++support;
            break;
          }
      }
      if (2 * support < kEndSupportColumns) continue;
      // A layer's trace is long: echoes of the band in most of the columns
      // before its end, which a cluster of specks far from it lacks.
      int dense = 0;
      for (int d = 1; d <= kEndDensityColumns && c - d >= 0; ++d)
        if (ctx.count_in(c - d, b) > 0) ++dense;
      if (4 * dense >= kEndDensityColumns) return c;
    }
  }
  return -1;
}

// Near its cusp a thin trace climbs more rows a column than the cleaning lets
// pass as one trace. From the end found, the trace goes on into the next
// columns while the uncleaned echoes there climb on, each within kCuspClimbRows
// above the last.
constexpr int kCuspClimbRows = 20;

int extend_up_cusp(const Context& ctx, const Band& b, int end) {
  int top = -1;
  for (const Run& r : ctx.runs(end))
    if (ctx.in_band(end, r, b)) top = std::max(top, r.hi);
  if (top < 0) return end;
  const Ionogram& g = ctx.echoes.unspeckled;
  int c = end;
  while (c + 1 < kColumns) {
    int next = -1;
    for (int r = top + 1; r <= top + kCuspClimbRows && r < kRows; ++r)
      if (g.test(c + 1, r)) {
        next = r;
        break;
      }
    if (next < 0) break;
    while (next + 1 < kRows && g.test(c + 1, next + 1)) ++next;
    ++c;
    top = next;
  }
  return c;
}

LayerEnd find_layer_end(const Context& ctx, const Band& b, int from, double gyro) {
  LayerEnd end;
  const int right = rightmost_trace_column(ctx, b, from);
  if (right < 0) return end;
  end.found = true;
  end.right = right;
  end.at_edge = right >= column_of(kHighestMHz) - 2;
  const double fo_from_x = ordinary_frequency(column_frequency(right), gyro);
  const int c_fo = fo_from_x > 0 ? column_of(fo_from_x) : -1;
  // The ordinary echo lies well above the extraordinary one near the cusp: a run
  // starting clearly above the lowest echo of the neighbouring columns.
  const int margin = static_cast<int>(std::lround(height_row(25)));
  int ordinary = -1;
  if (c_fo >= 0) {
    for (int c = std::min(right - 6, c_fo + 12); c >= std::max(from, c_fo - 10); --c) {
      int lowest = std::numeric_limits<int>::max();
      for (int d = -3; d <= 3; ++d) {
        const int n = c + d;
        if (n < 0 || n >= kColumns) continue;
        for (const Run& r : ctx.runs(n))
          if (ctx.in_band(n, r, b)) lowest = std::min(lowest, r.lo);
      }
      bool above = false;
      for (const Run& r : ctx.runs(c))
        if (ctx.in_band(c, r, b) && r.lo > lowest + margin) above = true;
      if (above) {
        ordinary = c;
        break;
      }
    }
  }
  if (ordinary >= 0) {
    end.ordinary = extend_up_cusp(ctx, b, ordinary);
    end.x_confirmed = true;
  } else {
    end.ordinary = extend_up_cusp(ctx, b, right);
  }
  return end;
}

// Follows a trace from a run, column by column, the way the eye does: into the
// next column's run that starts at or a little above this one (an ordinary
// trace below a cusp only rises), over gaps of up to two columns. Echoes that
// start lower belong to another trace (the extraordinary one, or Es below).
struct Followed {
  std::vector<std::pair<int, Run>> cells;
  int end() const { return cells.empty() ? -1 : cells.back().first; }
};

// How many of the next kLookAhead columns a trace from this run reaches when
// it never comes down (each step into the highest touching run starting no
// lower than the last).
constexpr int kLookAhead = 8;
int rising_reach(const Context& ctx, int column, const Run& start, int highest_row) {
  Run cur = start;
  int c = column;
  while (c < column + kLookAhead) {
    const Run* next = nullptr;
    int at = 0;
    for (int d = 1; d <= 2 && !next; ++d) {
      if (c + d >= kColumns) break;
      for (const Run& r : ctx.runs(c + d)) {
        if (r.hop || r.lo > highest_row || r.lo < cur.lo - 1 || r.lo > cur.hi + 3) continue;
        if (!next || r.lo > next->lo) {
          next = &r;
          at = c + d;
        }
      }
    }
    if (!next) break;
    cur = *next;
    c = at;
  }
  return c - column;
}

// `max_drop`: how many rows a run may start below the last one (the wobble of a
// cusp's foot); a trace that comes down by more is another trace.
Followed follow_trace(const Context& ctx, int column, const Run& start, int highest_row,
                      int max_drop = kRows) {
  Followed t;
  t.cells.push_back({column, start});
  Run cur = start;
  int c = column;
  for (;;) {
    // Where two traces part, the ordinary one is the upper: the extraordinary
    // trace, and a flat Es trace, stay below it. Where traces cross (an
    // extraordinary trace coming down through the ordinary one near fH), the
    // one that goes on rising the furthest wins. A run touching this one, in
    // the next three columns, is taken first; one starting a few rows above
    // only when none touches (the lowest of those).
    const Run* best = nullptr;
    int best_column = 0;
    for (int d = 1; d <= 3 && !best; ++d) {
      const int n = c + d;
      if (n >= kColumns) break;
      int best_reach = -1;
      for (const Run& r : ctx.runs(n)) {
        if (r.hop || r.lo > highest_row) continue;
        if (r.hi < cur.lo - 1 || r.lo > cur.hi + 3 || r.lo < cur.lo - max_drop) continue;
        const int reach = rising_reach(ctx, n, r, highest_row);
        if (!best || reach > best_reach || (reach == best_reach && r.lo > best->lo)) {
          best = &r;
          best_reach = reach;
          best_column = n;
        }
      }
    }
    for (int d = 1; d <= 3 && !best; ++d) {
      const int n = c + d;
      if (n >= kColumns) break;
      for (const Run& r : ctx.runs(n)) {
        if (r.hop || r.lo > highest_row) continue;
        if (r.lo <= cur.hi + 3 || r.lo > cur.hi + 8) continue;
        if (!best || r.lo < best->lo) {
          best = &r;
          best_column = n;
        }
      }
    }
    if (!best) break;
    cur = *best;
    c = best_column;
    t.cells.push_back({c, cur});
  }
  return t;
}

long cell_key(int column, const Run& r) {
  return static_cast<long>(column) * kRows + r.lo;
}

// The ordinary E trace: followed from each echo of the E band near fmin; the
// E trace is the one that turns up into a cusp at its end (h' rising toward
// foE), which a flat sporadic-E trace never does.
Followed find_e_trace(const Context& ctx, int fmin_column) {
  std::unordered_set<long> visited;
  const Band e_band = band(kEBandLowKm, kEBandHighKm - 20);
  const int rise = static_cast<int>(std::lround(height_row(15)));
  Followed best;
  for (int c = fmin_column; c < std::min(kColumns, fmin_column + 12); ++c) {
    for (const Run& r : ctx.runs(c)) {
      if (r.hop || !e_band.holds(r)) continue;
      // A start on a trace already followed gives the rest of it, never more.
      if (visited.count(cell_key(c, r))) continue;
      Followed t = follow_trace(ctx, c, r, static_cast<int>(height_row(260)));
      for (const auto& [col, run] : t.cells) visited.insert(cell_key(col, run));
      if (t.cells.size() < 6) continue;
      int lowest = kRows, top = 0;
      for (const auto& [col, run] : t.cells) lowest = std::min(lowest, run.lo);
      for (std::size_t i = t.cells.size() >= 3 ? t.cells.size() - 3 : 0; i < t.cells.size(); ++i)
        top = std::max(top, t.cells[i].second.hi);
      if (top - lowest < rise) continue;
      if (t.cells.size() > best.cells.size()) best = std::move(t);
    }
  }
  return best;
}

// The F1 layer: the ordinary F trace followed up from its foot above the E
// layer (from each echo of the 60 columns there: the trace may first come
// down from the E cusp's group delay); where the F1 layer is a ledge the trace turns up into a cusp
// at foF1 and the F2 trace starts again above it. Followed without letting it come down (the F2
// trace's descent from its own start is another trace), it ends at foF1; where there is no F1 cusp
// it runs on to the F2 cusp.
Followed find_f1_trace(const Context& ctx, int from, int f2_end) {
  std::unordered_set<long> visited;
  const Band f_band = band(kFBandLowKm, kFBandHighKm);
  const int rise = static_cast<int>(std::lround(height_row(40)));
  Followed best;
  for (int c = from; c < std::min(f2_end, from + 60); ++c) {
    for (const Run& r : ctx.runs(c)) {
      if (!ctx.in_band(c, r, f_band)) continue;
      // A start on a trace already followed gives the rest of it, never more.
      if (visited.count(cell_key(c, r))) continue;
      Followed t = follow_trace(ctx, c, r, static_cast<int>(height_row(780)), 3);
      for (const auto& [col, run] : t.cells) visited.insert(cell_key(col, run));
      if (t.cells.size() < 8 || t.end() > f2_end - 10) continue;
      // A cusp is steep: the trace's last eight columns climb by `rise`.
      int before = kRows, top = 0;
      for (const auto& [col, run] : t.cells)
        if (col >= t.end() - 8) before = std::min(before, run.lo);
      for (std::size_t i = t.cells.size() >= 3 ? t.cells.size() - 3 : 0; i < t.cells.size(); ++i)
        top = std::max(top, t.cells[i].second.hi);
      if (top - before < rise) continue;
      // The ordinary cusp comes before the extraordinary copy's.
      if (best.cells.empty() || t.end() < best.end()) best = std::move(t);
    }
  }
  return best;
}

// The ordinary F2 trace below its cusp, for M(3000)F2: per column the highest
// first-hop echo (the ordinary wave lies above the extraordinary one there),
// kept only while the trace rises, as the ordinary trace does toward foF2.
std::vector<TraceCell> ordinary_f2_trace(const Context& ctx, const Band& b, int last, int first,
                                         int ceiling = kRows) {
  std::vector<TraceCell> cells;
  for (int c = std::max({0, first, last - 60}); c <= last; ++c) {
    int top = -1;
    for (const Run& r : ctx.runs(c))
      if (ctx.in_band(c, r, b) && r.lo <= ceiling) top = std::max(top, r.lo);
    if (top < 0) continue;
    if (!cells.empty() && top < cells.back().row - 4) continue;
    cells.push_back({c, top});
  }
  return cells;
}

// The lowest echo of the F trace. The second hop of sporadic E can lie on the F
// trace and merge with it; its cells are cut out of the runs that hold them, and
// what is left above them is F.
// Up to column `e_x_end` the extraordinary E cusp may still rise into the F
// band; there an F echo must start above kECuspTopKm.
constexpr double kECuspTopKm = 175;
int lowest_f_echo(const Context& ctx, const Band& b, int first, int last, int e_x_end) {
  int low = std::numeric_limits<int>::max();
  for (int c = std::max(0, first); c <= std::min(kColumns - 1, last); ++c) {
    for (Run r : ctx.runs(c)) {
      bool cut = false;
      if (ctx.es.found && c >= ctx.es.first - 3 && c <= ctx.es.last + 3) {
        const int hop_lo = ctx.es.hop_row - 2, hop_hi = ctx.es.hop_row + 2;
        if (r.lo >= hop_lo && r.lo <= hop_hi) {
          r.lo = hop_hi + 1;
          cut = true;
        }
        if (r.lo > r.hi) continue;
      }
      // A hop of an echo below, unless what is left once the Es hop is cut away.
      if (r.hop && !cut) continue;
      if (!b.holds(r) || r.lo >= low) continue;
      if (c <= e_x_end && r.lo < height_row(kECuspTopKm)) continue;
      // Part of a trace: an F echo near the same height in a neighbouring
      // column (the top of an E cusp stands alone).
      bool continued = false;
      for (int d : {-2, -1, 1, 2}) {
        const int n = c + d;
        if (n < 0 || n >= kColumns) continue;
        for (const Run& o : ctx.runs(n))
          if (std::abs(o.lo - r.lo) <= 6 && b.holds(o)) continued = true;
      }
      if (continued) low = r.lo;
    }
  }
  return low == std::numeric_limits<int>::max() ? -1 : low;
}

// The F trace is spread when, over the columns below the cusp, the typical
// echo is thicker than kSpreadKm (a trace is a few cells thick).
constexpr double kSpreadKm = 20;
bool spread_f(const Context& ctx, const Band& b, int first, int last) {
  std::vector<int> thickness;
  for (int c = std::max(0, first); c <= last - 10; ++c) {
    int thickest = 0;
    for (const Run& r : ctx.runs(c))
      if (ctx.in_band(c, r, b)) thickest = std::max(thickest, r.thickness());
    if (thickest > 0) thickness.push_back(thickest);
  }
  if (thickness.size() < 10) return false;
  std::nth_element(thickness.begin(), thickness.begin() + static_cast<long>(thickness.size() / 2),
                   thickness.end());
  return thickness[thickness.size() / 2] > height_row(kSpreadKm);
}

// Spread echoes fill the picture above both traces, so the ordinary trace is
// lost inside the extraordinary one's cloud; only the cloud's lower edge is
// clean. Near the cusp, where the MUF is decided, that edge is the
// extraordinary trace, reflected at the level where the ordinary wave of
// sqrt(fx (fx - fH)) is: its points are moved to that frequency. (Lower down,
// where the edge may be ordinary, the move only lowers points that do not
// decide the MUF.)
std::vector<TracePoint> spread_lower_edge(const Context& ctx, const Band& b, int first, int last,
                                          int ceiling, double gyro) {
  std::vector<TracePoint> points;
  for (int c = std::max(0, first); c <= std::min(kColumns - 1, last); ++c) {
    int low = -1;
    for (const Run& r : ctx.runs(c))
      if (ctx.in_band(c, r, b) && r.lo <= ceiling && (low < 0 || r.lo < low)) low = r.lo;
    if (low < 0) continue;
    const double fo = ordinary_frequency(column_frequency(c), gyro);
    if (fo > 0) points.push_back({fo, km_of(low)});
  }
  return points;
}

Value none_with(Descriptor d) {
  Value v;
  v.dl = d;
  return v;
}

// Interference over columns first..last hides what a trace does there: a
// trace that starts or ends beside it may go on underneath, and the value is
// not read (S).
bool jammed(const Scaling& s, int first, int last) {
  for (int c : s.interference_columns)
    if (c >= first && c <= last) return true;
  return false;
}

Value value_of(double x, double confidence) {
  Value v;
  v.value = x;
  v.confidence = std::clamp(confidence, 0.0, 1.0);
  if (v.confidence < 0.5) v.ql = Qualifier::uncertain;
  return v;
}

}  // namespace

namespace {

// A frequency found beyond the sounder's range (a cusp fitted past the
// picture's right edge) is written as the range's end with the URSI letters
// that say so: D (greater than) and D (above the range), or E and E below it.
void keep_within_range(Scaling& s) {
  for (Parameter p : kAllParameters) {
    if (p == Parameter::hE || p == Parameter::hF || p == Parameter::M3000) continue;
    Value& v = s[p];
    if (!v.value) continue;
    if (*v.value > kHighestMHz) {
      v.value = kHighestMHz;
      v.ql = Qualifier::greater_than;
      v.dl = Descriptor::above_range;
    } else if (*v.value < kLowestMHz) {
      v.value = kLowestMHz;
      v.ql = Qualifier::less_than;
      v.dl = Descriptor::below_range;
    }
  }
}

}  // namespace

Scaling autoscale(const Ionogram& ionogram, const Station& station) {
  Scaling s;
  const Echoes echoes = sort_echoes(ionogram);
  for (int c = 0; c < kColumns; ++c)
    if (echoes.interference[static_cast<std::size_t>(c)]) s.interference_columns.push_back(c);

  Context ctx{echoes, station.gyro_mhz, {}};
  const int fmin_column = find_fmin(ctx);
  if (fmin_column < 0) {
    // No trace at all: a blackout (total absorption).
    for (Parameter p : kAllParameters) s[p] = none_with(Descriptor::absorption_fmin);
    return s;
  }
  {
    Value v = value_of(column_frequency(fmin_column), 0.9);
    if (fmin_column == 0) {
      v.ql = Qualifier::less_than;
      v.dl = Descriptor::below_range;
    }
    if (jammed(s, fmin_column - 1, fmin_column)) v = none_with(Descriptor::interference);
    s[Parameter::fmin] = v;
  }

  ctx.es = find_es(ctx);
  if (ctx.es.found) {
    s[Parameter::foEs] = value_of(column_frequency(ctx.es.last), 0.85);
    s.traces.push_back({TraceKind::sporadic_E, ctx.es.cells});
  } else {
    s[Parameter::foEs] = none_with(Descriptor::weak_or_absent);
  }

  // The E layer.
  const Followed e_trace = find_e_trace(ctx, fmin_column);
  int f_from = fmin_column;
  int e_x_end = -1;
  if (!e_trace.cells.empty()) {
    const Band e_band = band(kEBandLowKm, kEBandHighKm);
    const double foE = column_frequency(e_trace.end());
    // The extraordinary E trace should end near fx of that foE.
    const int x_end = rightmost_trace_column(ctx, e_band, e_trace.end());
    const int x_expected = column_of(extraordinary_frequency(foE, station.gyro_mhz));
    const bool confirmed = x_end >= 0 && std::abs(x_end - x_expected) <= 8;
    s[Parameter::foE] = value_of(foE, confirmed ? 0.9 : 0.6);
    int lowest = kRows;
    std::vector<TraceCell> cells;
    for (const auto& [col, run] : e_trace.cells) {
      lowest = std::min(lowest, run.lo);
      cells.push_back({col, run.lo});
    }
    s[Parameter::hE] = value_of(km_of(lowest), confirmed ? 0.9 : 0.6);
    s.traces.push_back({TraceKind::ordinary_E, std::move(cells)});
    f_from = std::max(f_from, e_trace.end() + 1);
    e_x_end = x_expected + 2;
  } else {
    const Descriptor why = ctx.es.found ? Descriptor::blanketed : Descriptor::weak_or_absent;
    s[Parameter::foE] = none_with(why);
    s[Parameter::hE] = none_with(why);
  }

  // The F layer.
  const Band f_band = band(kFBandLowKm, kFBandHighKm);
  const double f_gyro = station.gyro_mhz * kF2GyroFactor;
  const LayerEnd f_end = find_layer_end(ctx, f_band, fmin_column, f_gyro);
  if (!f_end.found) {
    const Descriptor why = ctx.es.found ? Descriptor::blanketed : Descriptor::absorption_top;
    for (Parameter p : {Parameter::foF2, Parameter::foF1, Parameter::hF, Parameter::M3000})
      s[p] = none_with(why);
    return s;
  }
  // Spread F: echoes from irregularities spread the F trace over tens of
  // kilometres in every column; its cusp and minimum cannot be read.
  // The lower edge of the spread echoes is the trace (the first echo back
  // comes from the lowest reflecting level), and it is scaled with F.
  const bool spread = spread_f(ctx, f_band, f_from, f_end.ordinary);
  // A blanketing Es layer hides the F trace below foEs. When no F echo shows
  // over the Es line's columns and what shows beyond it has no ordinary cusp
  // confirmed by the extraordinary one, it is a piece of the trace above the
  // blanket (often only the extraordinary end), and the F values are not read.
  if (ctx.es.found && !f_end.x_confirmed) {
    int with_f = 0;
    for (int c = ctx.es.first; c <= ctx.es.last; ++c)
      if (ctx.count_in(c, f_band) > 0) ++with_f;
    if (10 * with_f < ctx.es.last - ctx.es.first + 1) {
      for (Parameter p : {Parameter::foF2, Parameter::foF1, Parameter::hF, Parameter::M3000})
        s[p] = none_with(Descriptor::blanketed);
      return s;
    }
  }

  // The cusp: the parabolic layer whose trace fits the last columns of the
  // ordinary trace gives foF2 where the trace's last echoes are out of sight
  // (too weak or too high), within a few columns beyond the last one seen.
  double foF2 = column_frequency(f_end.ordinary);
  double fit_confidence = 1;
  {
    std::vector<TracePoint> near_cusp;
    for (const TraceCell& t : ordinary_f2_trace(ctx, f_band, f_end.ordinary, f_end.ordinary - 20))
      near_cusp.push_back({column_frequency(t.column), km_of(t.row)});
    const CuspFit fit = fit_cusp(near_cusp, column_frequency(f_end.ordinary - 0.5),
                                 column_frequency(f_end.ordinary + kCuspFitColumns));
    if (fit.ok && fit.fc < column_frequency(f_end.ordinary + kCuspFitColumns - 0.5)) {
      foF2 = fit.fc;
      fit_confidence = std::clamp(1.0 - fit.rms_km / 40.0, 0.3, 1.0);
    }
  }
  Value f2 = value_of(foF2, (f_end.x_confirmed ? 0.9 : 0.5) * fit_confidence);
  if (f_end.at_edge && !f_end.x_confirmed) {
    f2.ql = Qualifier::greater_than;
    f2.dl = Descriptor::above_range;
  }
  if (spread && f2.dl == Descriptor::none) f2.dl = Descriptor::spread;
  s[Parameter::foF2] = f2;

  const int hF =
      lowest_f_echo(ctx, f_band, std::min(f_from, f_end.ordinary), f_end.ordinary, e_x_end);
  if (hF >= 0) {
    s[Parameter::hF] = value_of(km_of(hF), f_end.x_confirmed ? 0.85 : 0.5);
    if (spread) s[Parameter::hF].dl = Descriptor::spread;
  } else
    s[Parameter::hF] = none_with(Descriptor::weak_or_absent);

  // For the MUF, points below the second hop of the trace's foot: a second hop
  // whose first is missing in its column is no first-hop echo, and points
  // that high add nothing to the MUF.
  const int ceiling = hF >= 0 ? 2 * hF - 4 : kRows;
  std::vector<TraceCell> f2_cells = ordinary_f2_trace(ctx, f_band, f_end.ordinary, f_from, ceiling);
  std::vector<TracePoint> points;
  for (const TraceCell& t : f2_cells) points.push_back({column_frequency(t.column), km_of(t.row)});
  if (spread) points = spread_lower_edge(ctx, f_band, f_from, f_end.right, ceiling, f_gyro);
  if (!points.empty()) {
    s[Parameter::M3000] = value_of(m3000(points, foF2), f2.confidence * 0.9);
    if (spread) s[Parameter::M3000].dl = Descriptor::spread;
  } else
    s[Parameter::M3000] = none_with(Descriptor::weak_or_absent);
  s.traces.push_back({TraceKind::ordinary_F2, std::move(f2_cells)});

  std::vector<TraceCell> x_cells;
  for (int c = f_end.ordinary + 1; c <= f_end.right; ++c) {
    int low = -1;
    for (const Run& r : ctx.runs(c))
      if (ctx.in_band(c, r, f_band) && (low < 0 || r.lo < low)) low = r.lo;
    if (low >= 0) x_cells.push_back({c, low});
  }
  if (!x_cells.empty()) s.traces.push_back({TraceKind::extraordinary, std::move(x_cells)});

  // An F1 layer forms by day only, over an E layer.
  const Followed f1 =
      e_trace.cells.empty() ? Followed{} : find_f1_trace(ctx, f_from, f_end.ordinary);
  if (!f1.cells.empty()) {
    s[Parameter::foF1] = value_of(column_frequency(f1.end()), 0.6);
    std::vector<TraceCell> cells;
    for (const auto& [col, run] : f1.cells) cells.push_back({col, run.lo});
    s.traces.push_back({TraceKind::ordinary_F1, std::move(cells)});
  } else {
    s[Parameter::foF1] = none_with(Descriptor::weak_or_absent);
  }
  keep_within_range(s);
  return s;
}

void check_against_neighbours(std::span<Scaling> day) {
  // A value that differs from both neighbours in time by more than the day's
  // usual step is doubtful: the ionosphere changes smoothly over minutes.
  for (Parameter p : {Parameter::foF2, Parameter::foE, Parameter::hF}) {
    const double allowed = p == Parameter::hF ? 60.0 : (p == Parameter::foF2 ? 1.5 : 0.6);
    for (std::size_t i = 1; i + 1 < day.size(); ++i) {
      Value& v = day[i][p];
      const Value& a = day[i - 1][p];
      const Value& b = day[i + 1][p];
      if (!v.value || !a.value || !b.value) continue;
      if (std::abs(*a.value - *b.value) > allowed) continue;
      if (std::abs(*v.value - *a.value) > allowed && std::abs(*v.value - *b.value) > allowed) {
        v.confidence *= 0.5;
        v.ql = Qualifier::uncertain;
      }
    }
  }
}

}  // namespace vx::autoscale
