// Scores vxauto's CSV against a truth CSV: per parameter, the availability
// (share of scalable ionograms given a value), the share within tolerance, the
// 95 % error band, the RMSE (in MHz or km, and in frequency columns), and the
// share of unscalable ionograms given no value.
//
//   autoscale_score TRUTH.csv VXAUTO.csv [TITLE]
//
// The truth is in long form, file,inum,day,hour,minute,param,value,dl,scalable,
// as vxsynth and autoscale_model write it; a truth in any other form is refused.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// getline yields no field after a final comma, so the check at the end restores it: "a,b," gives
// three fields, the last empty. Without it a row ending in an empty column would come up one short
// in the field counts below.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) out.push_back(field);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

struct Truth {
  bool has_value = false;
  double value = 0;
  bool scalable = false;
};
using Key = std::string;  // file,inum,param

// An unreadable file and a refused heading both give an empty map, which main reports as nothing
// to compare. Rows without exactly nine fields are skipped, and a repeated key keeps its last row.
std::map<Key, Truth> read_truth(const std::string& path) {
  std::map<Key, Truth> truth;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return truth;
  const std::vector<std::string> head = split(line);
  if (head.size() != 9 || head[5] != "param" || head[8] != "scalable") {
    std::fprintf(stderr, "autoscale_score: %s is not a truth in long form\n", path.c_str());
    return truth;
  }
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line);
    if (f.size() != 9) continue;
    Truth t;
    t.has_value = !f[6].empty();
    if (t.has_value) t.value = std::stod(f[6]);
    t.scalable = f[8] == "1";
    truth[f[0] + "," + f[1] + "," + f[5]] = t;
  }
  return truth;
}

struct Scaled {
  bool has_value = false;
  double value = 0;
};
// Builds the same key from fields 0, 1 and 5, so the two files match only where file name and
// ionogram number are spelled alike. The heading is skipped unchecked.
std::map<Key, Scaled> read_scaled(const std::string& path) {
  std::map<Key, Scaled> out;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line);
    if (f.size() < 10) continue;
    Scaled s;
    s.has_value = !f[6].empty();
    if (s.has_value) s.value = std::stod(f[6]);
    out[f[0] + "," + f[1] + "," + f[5]] = s;
  }
  return out;
}

struct Goal {
  const char* param;
  double tolerance;
  bool frequency;  // errors also in columns (else km or factor)
  const char* unit;
};
constexpr Goal kGoals[] = {
    {"foF2", 0.5, true, "MHz"}, {"foE", 0.1, true, "MHz"},  {"fmin", 0.2, true, "MHz"},
    {"foF1", 0.2, true, "MHz"}, {"foEs", 0.5, true, "MHz"}, {"hE", 10, false, "km"},
    {"hF", 10, false, "km"},    {"M3000", 0.1, false, ""},
};

// Interpolates linearly between the two sorted neighbours of position q * (n - 1). For {1, 2, 3,
// 4} and q = 0.975 the position is 2.925, giving 3 * 0.075 + 4 * 0.925 = 3.925. v is a copy, so
// the caller's order stays.
double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const auto i = static_cast<std::size_t>(pos);
  const double frac = pos - static_cast<double>(i);
  return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: autoscale_score TRUTH.csv VXAUTO.csv [TITLE]\n");
    return 2;
  }
  const auto truth = read_truth(argv[1]);
  const auto scaled = read_scaled(argv[2]);
  if (truth.empty() || scaled.empty()) {
    std::fprintf(stderr, "autoscale_score: nothing to compare\n");
    return 2;
  }
  std::printf("%s\n", argc > 3 ? argv[3] : "");
  std::printf(
      "| param | scalable | availability | within tol. | tol. | 95%% band | RMSE | "
      "RMSE columns | one column | unscalable | no value |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Goal& g : kGoals) {
    int scalable = 0, given = 0, within = 0, one_column = 0, unscalable = 0, withheld = 0;
    std::vector<double> errors, column_errors;
    for (const auto& [key, t] : truth) {
      const std::string param = key.substr(key.rfind(',') + 1);
      if (param != g.param) continue;
      const auto it = scaled.find(key);
      // An ionogram missing from the scaled file counts as one given no value.
      const Scaled s = it == scaled.end() ? Scaled{} : it->second;
      if (!t.scalable) {
        ++unscalable;
        if (!s.has_value) ++withheld;
        continue;
      }
      ++scalable;
      if (!s.has_value) continue;
      ++given;
      // Signed, so the band shows bias: positive means scaled too high.
      const double e = s.value - t.value;
      errors.push_back(e);
      if (std::abs(e) <= g.tolerance) ++within;
      if (g.frequency && t.value > 0 && s.value > 0) {
        // 128 columns make an octave, so the error in columns follows the ratio, not the
        // difference: 5.1 for a true 5.0 gives 128 * log2(1.02), about 3.7 columns, though it is
        // well within 0.5 MHz.
        const double ce = 128.0 * std::log2(s.value / t.value);
        column_errors.push_back(ce);
        if (std::abs(ce) <= 1.0) ++one_column;
      }
    }
    if (scalable == 0 && unscalable == 0) continue;
    auto pct = [](int a, int b) { return b > 0 ? 100.0 * a / b : 0.0; };
    // Squares are summed about zero, not about the mean, so a constant offset counts in full.
    auto rms = [](const std::vector<double>& v) {
      double s = 0;
      for (double x : v) s += x * x;
      return v.empty() ? 0.0 : std::sqrt(s / static_cast<double>(v.size()));
    };
    // substr cuts rather than rounds: 12.345678 becomes 12.34.
    std::string cols = g.frequency ? std::to_string(rms(column_errors)).substr(0, 5) : "-";
    std::string onec =
        g.frequency ? std::to_string(pct(one_column, scalable)).substr(0, 5) + " %" : "-";
    // Availability, tolerance and one-column shares all divide by the scalable count, so a
    // withheld value lowers each of them, while the band and RMSE cover just the values given.
    std::printf(
        "| %s | %d | %.1f %% | %.1f %% | %g %s | %+.3f .. %+.3f | %.3f %s | %s | %s | "
        "%d | %s |\n",
        g.param, scalable, pct(given, scalable), pct(within, scalable), g.tolerance, g.unit,
        percentile(errors, 0.025), percentile(errors, 0.975), rms(errors), g.unit, cols.c_str(),
        onec.c_str(), unscalable,
        unscalable > 0 ? (std::to_string(pct(withheld, unscalable)).substr(0, 5) + " %").c_str()
                       : "-");
  }
  return 0;
}
