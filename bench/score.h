// Scoring the autoscaler against a synthetic month's truth: per parameter,
// the availability (share of scalable ionograms given a value), the share
// within tolerance, the 95 % band of the error, the RMSE, the share of
// unscalable ionograms given no value, for the profile's heights the median
// and 95th percentile of the absolute error and the share of ionograms whose
// 95 % band holds the truth, and the confidence rule: of the values given
// with confidence 0.8 or more, the share within tolerance, with a table of
// confidence bins against that share. The benchmark (autoscale_score) and
// the accuracy test use it; the accuracy test's thresholds are read and
// checked here too.
//
// The truth is in long form, file,inum,day,hour,minute,param,value,dl,scalable
// (as vxsynth, autoscale_model and ah_model write it); the scaled values are
// vxauto's CSV (read by common/autoscale_csv), file,inum,day,hour,minute,
// param,value,ql,dl,conf. A 95 % band of a profile value comes as two more
// params of the same ionogram: hmF2lo and hmF2hi, ymF2lo and ymF2hi, hmElo
// and hmEhi.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxscore {

// A row's place: file, ionogram number and parameter.
struct Key {
  std::string file;
  int inum = 0;
  std::string param;
  auto operator<=>(const Key&) const = default;
};

struct TruthRow {
  std::optional<double> value;
  bool scalable = false;
  char letter = 0;
};
struct ScaledRow {
  std::optional<double> value;
  double confidence = 0;
};
using TruthTable = std::map<Key, TruthRow>;
using ScaledTable = std::map<Key, ScaledRow>;

// Text in, table out; nothing (and the reason in *why) when the text is not
// of the form (a wrong header, a line of the wrong field count, a value that
// is no number).
std::optional<TruthTable> parse_truth(std::string_view text, std::string* why);
std::optional<ScaledTable> parse_scaled(std::string_view text, std::string* why);
// The same from files.
std::optional<TruthTable> read_truth(const std::string& path, std::string* why);
std::optional<ScaledTable> read_scaled(const std::string& path, std::string* why);

// What a parameter is scored against.
struct Tolerance {
  const char* param;
  double within;   // MHz, km or the factor
  bool frequency;  // also scored in picture columns (1/128 octave)
  bool profile;    // a profile value: absolute errors and its 95 % band
  const char* unit;
};
inline constexpr std::array<Tolerance, 11> kTolerances = {{
    {"foF2", 0.5, true, false, "MHz"},
    {"foE", 0.1, true, false, "MHz"},
    {"fmin", 0.2, true, false, "MHz"},
    {"foF1", 0.2, true, false, "MHz"},
    {"foEs", 0.5, true, false, "MHz"},
    {"hE", 10, false, false, "km"},
    {"hF", 10, false, false, "km"},
    {"hEs", 10, false, false, "km"},
    {"M3000", 0.1, false, false, ""},
    {"hmF2", 10, false, true, "km"},
    {"ymF2", 10, false, true, "km"},
}};
// hmE is scored as the other profile values are.
inline constexpr Tolerance kHmE = {"hmE", 10, false, true, "km"};

// The confidence bins: 0-0.2, 0.2-0.4, 0.4-0.6, 0.6-0.8, 0.8-1.0.
inline constexpr int kBins = 5;
// A value given with this confidence or more is a confident one.
inline constexpr double kConfident = 0.8;

struct Bin {
  int given = 0, within = 0;
};

struct Figures {
  Tolerance tolerance{};
  int scalable = 0, given = 0, within = 0, one_column = 0;
  int unscalable = 0, withheld = 0;
  std::vector<double> errors;          // scaled minus true, over the values given where scalable
  double band_low = 0, band_high = 0;  // 2.5th and 97.5th percentiles of the error
  double rmse = 0, rmse_columns = 0;
  double median_abs = 0, p95_abs = 0;  // of |error|
  int banded = 0, band_holds = 0;  // ionograms given a 95 % band; those where it holds the truth
  int confident = 0, confident_within = 0;
  std::array<Bin, kBins> bins{};

  // The shares, in per cent (0 where there is nothing to share).
  double availability() const { return share(given, scalable); }
  double within_share() const { return share(within, scalable); }
  double one_column_share() const { return share(one_column, scalable); }
  double no_value_share() const { return share(withheld, unscalable); }
  double band_share() const { return share(band_holds, scalable); }
  double confident_share() const { return share(confident_within, confident); }
  static double share(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0; }
};

struct Score {
  std::vector<Figures> params;  // in the order of kTolerances, then hmE
  const Figures* find(std::string_view param) const;
};
Score score(const TruthTable& truth, const ScaledTable& scaled);

// The figures a threshold can be set on, by name: availability, within,
// one_column, no_value, band_holds, confident_within (shares in per cent,
// higher is better), median_abs and p95_abs (km or MHz, lower is better).
// Nothing when the figure has no data (no value given, no unscalable
// ionogram, no confident value).
std::optional<double> figure(const Figures& f, std::string_view name);
bool lower_is_better(std::string_view name);

// Markdown tables: the figures of every parameter, the profile values, and
// the confidence bins.
std::string tables(const Score& s, const std::string& title);

// The confidence plot: per parameter, the share within tolerance of each
// confidence bin, over all the scores given (a model's normal and busy
// month), as a PNG drawn with cairo. False when it cannot be written.
bool plot_confidence(const std::vector<const Score*>& scores, const std::string& title,
                     const std::string& png_path, std::string* why);

// ---------------------------------------------------------------------------
// The accuracy test's thresholds: one table, model x month x figure, each
// with the goal beside it. CSV: model,month,param,figure,threshold,goal; a
// threshold or goal of "-" is not checked (a figure the autoscaler does not
// give yet).
struct Threshold {
  std::string model, month, param, figure;
  std::optional<double> threshold, goal;
};
std::optional<std::vector<Threshold>> parse_thresholds(std::string_view text, std::string* why);

// The thresholds of one model and month that the score does not reach, as
// lines "param figure: value (threshold T, goal G)". A threshold whose figure
// has no data fails too, unless it is "-".
std::vector<std::string> check_thresholds(const Score& s, const std::vector<Threshold>& all,
                                          const std::string& model, const std::string& month);

}  // namespace vxscore
