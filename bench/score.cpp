/*
 * Joins true values to scaled values by file, ionogram and parameter, and turns the matches into
 * counts, error statistics, Markdown text and a list of missed thresholds. Text enters through the
 * parse functions, which give a whole table or nothing with a reason; the read functions add the
 * file access. Scoring then fills one set of figures per parameter, and the tables and the
 * threshold check work from those figures without going back to the rows. No changeable state is
 * kept between calls, so the caller carries each result to the next step.
 */
#include "score.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "autoscale_csv.h"
#include "file.h"
#include "text.h"

namespace vxscore {

namespace {

// The views point into the text of the line, so they hold only while that text lives. Empty fields
// are kept: "a,,b" gives three, and an empty line gives one empty field. There is no quoting, so a
// comma always separates.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = line.find(',', from);
    out.push_back(line.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (comma == std::string_view::npos) return out;
    from = comma + 1;
  }
}

// The number must fill the field: from_chars stops at the first character it cannot use, so "5.2x"
// fails on the end check. It also reads "inf" and "nan", which the finite check turns away before
// they can spoil a sum or a sort.
bool number(std::string_view text, double& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}
// "3.0" fails here, as reading stops at the point; a number too large for an int comes back as an
// error.
bool whole(std::string_view text, int& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// The table type appears only in the return type, so callers have to name it. A null why means
// that the caller does not want the reason.
template <class Table>
std::optional<Table> refuse(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return std::nullopt;
}

std::optional<std::string> read_all(const std::string& path, std::string* why) {
  std::string text;
  if (const std::optional<vx::FileError> e = vx::read_whole_file(path, text)) {
    if (why) *why = e->message();
    return std::nullopt;
  }
  return text;
}

// Takes a copy, so sorting leaves the caller's errors in their order. The result lies between the
// two nearest ranks: for 1, 2, 4, 8 and q = 0.5 the position is 1.5, giving 2 x 0.5 + 4 x 0.5 = 3.
// At q = 1 there is no next element and the last one is returned.
double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const auto i = static_cast<std::size_t>(pos);
  const double frac = pos - static_cast<double>(i);
  return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

// A threshold line may name only these. Each needs its branch in figure(), or its thresholds would
// be reported as having no data.
constexpr std::string_view kFigureNames[] = {"availability", "within",     "one_column",
                                             "no_value",     "band_holds", "confident_within",
                                             "median_abs",   "p95_abs"};

// Confidence 0.5 gives 2.5 and so bin 2; 1.0 gives 5, which the clamp brings back into the last
// bin, 4.
int bin_of(double confidence) {
  return std::clamp(static_cast<int>(std::floor(confidence / 0.2)), 0, kBins - 1);
}

}  // namespace

std::optional<TruthTable> parse_truth(std::string_view text, std::string* why) {
  const std::vector<std::string_view> lines = vx::text_lines(text);
  if (lines.empty() || lines[0] != "file,inum,day,hour,minute,param,value,dl,scalable")
    return refuse<TruthTable>(why, "not a truth in long form (file,inum,...,value,dl,scalable)");
  TruthTable table;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    if (lines[n].empty()) continue;
    const std::vector<std::string_view> f = fields_of(lines[n]);
    TruthRow row;
    Key key;
    double v = 0;
    // The field count is tested first, since the other tests index up to f[8]. An empty value is
    // allowed and stays unset, not 0. Day, hour and minute are neither checked nor kept.
    if (f.size() != 9 || !whole(f[1], key.inum) || (f[8] != "0" && f[8] != "1") ||
        (!f[6].empty() && !number(f[6], v)) || f[7].size() > 1)
      return refuse<TruthTable>(why, vx::format("truth line %zu is not of the form", n + 1));
    key.file = std::string(f[0]);
    key.param = std::string(f[5]);
    if (!f[6].empty()) row.value = v;
    row.scalable = f[8] == "1";
    row.letter = f[7].empty() ? 0 : f[7][0];
    // If a key occurs twice, the later line wins.
    table[key] = row;
  }
  return table;
}

std::optional<ScaledTable> parse_scaled(std::string_view text, std::string* why) {
  // The one reader of the autoscaler's CSV.
  const vx::AutoscaleCsv csv = vx::read_autoscale_csv(text);
  // One bad line refuses the whole table, and only the first problem is reported.
  if (!csv.problems.empty())
    return refuse<ScaledTable>(why, vx::format("CSV line %d: %s", csv.problems.front().line,
                                               csv.problems.front().what.c_str()));
  ScaledTable table;
  for (const vx::AutoscaleRow& row : csv.rows)
    table[{row.file, row.inum, row.param}] = ScaledRow{row.value, row.conf.value_or(0)};
  return table;
}

std::optional<TruthTable> read_truth(const std::string& path, std::string* why) {
  const auto text = read_all(path, why);
  if (!text) return std::nullopt;
  auto table = parse_truth(*text, why);
  // Only a parse failure gets the path put in front; a failed read has already returned with its
  // own message.
  if (!table && why) *why = path + ": " + *why;
  return table;
}

std::optional<ScaledTable> read_scaled(const std::string& path, std::string* why) {
  const auto text = read_all(path, why);
  if (!text) return std::nullopt;
  auto table = parse_scaled(*text, why);
  if (!table && why) *why = path + ": " + *why;
  return table;
}

// The pointer leads into params, so it holds only while the score lives and that vector is
// unchanged.
const Figures* Score::find(std::string_view param) const {
  for (const Figures& f : params)
    if (param == f.tolerance.param) return &f;
  return nullptr;
}

// The truth drives the count: a scaled row with no truth row is ignored, and a truth row with no
// scaled row counts as no value given.
Score score(const TruthTable& truth, const ScaledTable& scaled) {
  Score s;
  std::vector<Tolerance> all(kTolerances.begin(), kTolerances.end());
  all.push_back(kHmE);
  for (const Tolerance& tol : all) {
    Figures f;
    f.tolerance = tol;
    std::vector<double> columns, absolute;
    for (const auto& [key, t] : truth) {
      if (key.param != tol.param) continue;
      const auto it = scaled.find(key);
      const ScaledRow given = it == scaled.end() ? ScaledRow{} : it->second;
      // A row marked scalable but without a true value is counted as unscalable too, as there is
      // nothing to measure an error against.
      if (!t.scalable || !t.value) {
        ++f.unscalable;
        if (!given.value) ++f.withheld;
        continue;
      }
      ++f.scalable;
      // The band is counted before the test for a given value, so it counts even where the central
      // value is absent. Both ends are needed, and a truth equal to either end is held.
      if (tol.profile) {
        const auto lo = scaled.find({key.file, key.inum, key.param + "lo"});
        const auto hi = scaled.find({key.file, key.inum, key.param + "hi"});
        if (lo != scaled.end() && hi != scaled.end() && lo->second.value && hi->second.value) {
          ++f.banded;
          if (*lo->second.value <= *t.value && *t.value <= *hi->second.value) ++f.band_holds;
        }
      }
      if (!given.value) continue;
      ++f.given;
      const double e = *given.value - *t.value;
      // The small margin keeps a value on the limit inside: 3.1 - 3.0 comes out slightly above 0.1
      // in binary.
      const bool within = std::abs(e) <= tol.within + 1e-9;
      f.errors.push_back(e);
      absolute.push_back(std::abs(e));
      if (within) ++f.within;
      // The logarithm needs both values positive. With 5.02 MHz against 5.00 the ratio 1.004 gives
      // about 0.74 columns, which counts as one column.
      if (tol.frequency && *t.value > 0 && *given.value > 0) {
        const double ce = 128.0 * std::log2(*given.value / *t.value);
        columns.push_back(ce);
        if (std::abs(ce) <= 1.0 + 1e-9) ++f.one_column;
      }
      Bin& bin = f.bins[static_cast<std::size_t>(bin_of(given.confidence))];
      ++bin.given;
      if (within) ++bin.within;
      if (given.confidence >= kConfident) {
        ++f.confident;
        if (within) ++f.confident_within;
      }
    }
    const auto rms = [](const std::vector<double>& v) {
      double sum = 0;
      for (const double x : v) sum += x * x;
      return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
    };
    // The signed errors give the band, so a bias shows as a shifted band; the median and 95th
    // percentile below use the absolute ones.
    f.band_low = percentile(f.errors, 0.025);
    f.band_high = percentile(f.errors, 0.975);
    f.rmse = rms(f.errors);
    f.rmse_columns = rms(columns);
    f.median_abs = percentile(absolute, 0.5);
    f.p95_abs = percentile(absolute, 0.95);
    s.params.push_back(std::move(f));
  }
  return s;
}

// Returns nothing where the divisor is zero, so that "no data" stays apart from a real 0 %. An
// unknown name also gives nothing.
std::optional<double> figure(const Figures& f, std::string_view name) {
  if (name == "availability")
    return f.scalable > 0 ? std::optional(f.availability()) : std::nullopt;
  if (name == "within") return f.scalable > 0 ? std::optional(f.within_share()) : std::nullopt;
  if (name == "one_column")
    return f.scalable > 0 && f.tolerance.frequency ? std::optional(f.one_column_share())
                                                   : std::nullopt;
  if (name == "no_value")
    return f.unscalable > 0 ? std::optional(f.no_value_share()) : std::nullopt;
  if (name == "band_holds") return f.scalable > 0 ? std::optional(f.band_share()) : std::nullopt;
  if (name == "confident_within")
    return f.confident > 0 ? std::optional(f.confident_share()) : std::nullopt;
  if (name == "median_abs") return f.given > 0 ? std::optional(f.median_abs) : std::nullopt;
  if (name == "p95_abs") return f.given > 0 ? std::optional(f.p95_abs) : std::nullopt;
  return std::nullopt;
}

bool lower_is_better(std::string_view name) {
  return name == "median_abs" || name == "p95_abs";
}

std::string tables(const Score& s, const std::string& title) {
  std::string out = title.empty() ? std::string() : title + "\n\n";
  out +=
      "| param | scalable | availability | within tol. | tol. | 95% band | RMSE | RMSE columns | "
      "one column | unscalable | no value | conf >= 0.8 within |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const Figures& f : s.params) {
    // Profile parameters have their own table below, and a parameter without truth rows gets no
    // line here.
    if (f.tolerance.profile || (f.scalable == 0 && f.unscalable == 0)) continue;
    const Tolerance& t = f.tolerance;
    // The strings behind the c_str() calls are temporaries that live until the end of this whole
    // statement, so they must stay inside the call.
    out += vx::format(
        "| %s | %d | %.1f %% | %.1f %% | %g %s | %+.3f .. %+.3f | %.3f %s | %s | %s | %d | %s | "
        "%s |\n",
        t.param, f.scalable, f.availability(), f.within_share(), t.within, t.unit, f.band_low,
        f.band_high, f.rmse, t.unit, t.frequency ? vx::format("%.2f", f.rmse_columns).c_str() : "-",
        t.frequency ? vx::format("%.1f %%", f.one_column_share()).c_str() : "-", f.unscalable,
        f.unscalable > 0 ? vx::format("%.1f %%", f.no_value_share()).c_str() : "-",
        f.confident > 0 ? vx::format("%.1f %% of %d", f.confident_share(), f.confident).c_str()
                        : "-");
  }
  out +=
      "\n| profile | scalable | availability | median abs. error | 95th pct. abs. error | "
      "within tol. | band given | band holds the truth | no value |\n"
      "|---|---|---|---|---|---|---|---|---|\n";
  for (const Figures& f : s.params) {
    if (!f.tolerance.profile) continue;
    out += vx::format(
        "| %s | %d | %.1f %% | %s | %s | %.1f %% | %d | %.1f %% | %s |\n", f.tolerance.param,
        f.scalable, f.availability(), f.given ? vx::format("%.1f km", f.median_abs).c_str() : "-",
        f.given ? vx::format("%.1f km", f.p95_abs).c_str() : "-", f.within_share(), f.banded,
        f.band_share(), f.unscalable > 0 ? vx::format("%.1f %%", f.no_value_share()).c_str() : "-");
  }
  // One column per parameter, in the order of params; the header, the rule and the rows must loop
  // over the same list to line up.
  out += "\n| confidence |";
  for (const Figures& f : s.params) out += std::string(" ") + f.tolerance.param + " |";
  out += "\n|---|";
  for (std::size_t i = 0; i < s.params.size(); ++i) out += "---|";
  out += "\n";
  for (int b = 0; b < kBins; ++b) {
    out += vx::format("| %.1f-%.1f |", 0.2 * b, 0.2 * (b + 1));
    for (const Figures& f : s.params) {
      const Bin& bin = f.bins[static_cast<std::size_t>(b)];
      out += bin.given > 0
                 ? vx::format(" %.1f %% of %d |", Figures::share(bin.within, bin.given), bin.given)
                 : std::string(" - |");
    }
    out += "\n";
  }
  return out;
}

std::optional<std::vector<Threshold>> parse_thresholds(std::string_view text, std::string* why) {
  const std::vector<std::string_view> lines = vx::text_lines(text);
  if (lines.empty() || lines[0] != "model,month,param,figure,threshold,goal") {
    if (why) *why = "not a threshold table (model,month,param,figure,threshold,goal)";
    return std::nullopt;
  }
  std::vector<Threshold> out;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    if (lines[n].empty() || lines[n][0] == '#') continue;
    const std::vector<std::string_view> f = fields_of(lines[n]);
    Threshold t;
    double v = 0;
    // A "-" is accepted and leaves the optional unset, which is how the check later knows to skip
    // that threshold.
    const auto value = [&](std::string_view field, std::optional<double>& into) {
      if (field == "-") return true;
      if (!number(field, v)) return false;
      into = v;
      return true;
    };
    // This runs before the field count is tested, hence the guard on f[3]; a short line looks up
    // an empty name and is refused.
    const bool known = std::find(std::begin(kFigureNames), std::end(kFigureNames),
                                 f.size() > 3 ? f[3] : "") != std::end(kFigureNames);
    if (f.size() != 6 || !value(f[4], t.threshold) || !value(f[5], t.goal) || !known) {
      if (why) *why = vx::format("threshold line %zu is not of the form", n + 1);
      return std::nullopt;
    }
    t.model = std::string(f[0]);
    t.month = std::string(f[1]);
    t.param = std::string(f[2]);
    t.figure = std::string(f[3]);
    out.push_back(std::move(t));
  }
  return out;
}

// An empty result means no miss, which is also the answer when no row matches the model and month.
std::vector<std::string> check_thresholds(const Score& s, const std::vector<Threshold>& all,
                                          const std::string& model, const std::string& month) {
  std::vector<std::string> failures;
  for (const Threshold& t : all) {
    if (t.model != model || t.month != month || !t.threshold) continue;
    const Figures* f = s.find(t.param);
    // A parameter that the score does not hold ends up like a figure without data: no value, and
    // so a failure.
    const std::optional<double> value = f ? figure(*f, t.figure) : std::nullopt;
    const std::string goal = t.goal ? vx::format("%g", *t.goal) : std::string("-");
    if (!value) {
      failures.push_back(vx::format("%s %s: no data (threshold %g, goal %s)", t.param.c_str(),
                                    t.figure.c_str(), *t.threshold, goal.c_str()));
      continue;
    }
    const double reached = value.value_or(0.0), wanted = t.threshold.value_or(0.0);
    // Reaching the threshold exactly is enough. With a threshold of 10, a median_abs of 12 fails
    // while an availability of 12 holds. The comparison uses the unrounded figure, so 89.996
    // against 90 fails though it prints as 90.00.
    const bool holds = lower_is_better(t.figure) ? reached <= wanted : reached >= wanted;
    if (!holds)
      failures.push_back(vx::format("%s %s: %.2f (threshold %g, goal %s)", t.param.c_str(),
                                    t.figure.c_str(), reached, wanted, goal.c_str()));
  }
  return failures;
}

}  // namespace vxscore
