// From the recorder to the products: vxsynth makes two days of a month with
// an ionogram at every full hour, the operator accepts three of varnox's
// proposals (moving the foF cursor on the first), vxauto scales the month,
// and vxtab makes every product from both. The bulletin and the IIWG record
// are checked byte for byte against what this test works out itself from
// vxauto's CSV and the rows of VARNOX.DAT: the hourly entries, the operator's
// value winning over the autoscaler's, the counts, medians, quartiles and
// deciles with their letters. The tidy CSV is read back, and the pictures
// are checked to exist and hold a drawing. A second run has the operator
// switch off the Es layer the autoscaler proposed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "file.h"
#include "support/keyscript.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "text.h"

namespace vxtest {
namespace {

constexpr int kDaysRecorded = 2;
constexpr int kDaysInJune = 30;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> f;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) f.push_back(cell);
  if (!line.empty() && line.back() == ',') f.emplace_back();
  return f;
}

// The characteristics in the order of their URSI codes, with the names they
// go by in each file.
struct Characteristic {
  const char* name;      // in the products
  const char* code;      // URSI
  const char* unit;      // of the tabulated whole numbers
  double per_value;      // tabulated units per MHz, km or factor
  const char* csv_name;  // vxauto's and the tidy CSV's
  const char* heading;   // VARNOX.DAT's column heading ("" when it has none)
};
constexpr std::array<Characteristic, 9> kCharacteristics = {{
    {"foF2", "00", "0.1 MHz", 10, "foF2", "foF"},
    {"M(3000)F2", "03", "0.01", 100, "M3000", "M3000"},
    {"foF1", "10", "0.01 MHz", 100, "foF1", ""},
    {"h'F", "16", "km", 1, "hF", "H2"},
    {"foE", "20", "0.01 MHz", 100, "foE", "foE"},
    {"h'E", "24", "km", 1, "hE", "h1"},
    {"foEs", "30", "0.1 MHz", 10, "foEs", "fEs"},
    {"h'Es", "34", "km", 1, "hEs", ""},
    {"fmin", "42", "0.1 MHz", 10, "fmin", "fmin"},
}};

// One scaled value as a source wrote it.
struct Scaled {
  std::optional<double> value;
  std::string text;  // the value as written
  char ql = ' ', dl = ' ';
  bool by_operator = false;
  std::string conf;
};

// (day, hour, minute) -> characteristic index -> value.
using Values = std::map<std::array<int, 3>, std::map<std::size_t, Scaled>>;

char letter(const std::string& s) {
  return s.empty() ? ' ' : s[0];
}

Values read_autoscaler(const std::string& csv) {
  Values values;
  const std::vector<std::string> lines = lines_of(csv);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = fields_of(lines[i]);
    if (f.size() != 10) {
      ADD_FAILURE() << "vxauto row: " << lines[i];
      continue;
    }
    for (std::size_t c = 0; c < kCharacteristics.size(); ++c) {
      if (f[5] != kCharacteristics[c].csv_name) continue;
      Scaled s;
      if (!f[6].empty()) s.value = std::stod(f[6]);
      s.text = f[6];
      s.ql = letter(f[7]);
      s.dl = letter(f[8]);
      s.conf = f[9];
      values[{std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])}][c] = s;
    }
  }
  return values;
}

// The rows of VARNOX.DAT under its column headings: a value of 6 characters
// and a pair of 2 per column, after the day and time.
Values read_operator(const std::string& table) {
  Values values;
  std::vector<std::size_t> columns;
  for (std::string line : lines_of(table)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("Day  Hr:Min")) {
      columns.clear();
      std::istringstream words(line.substr(11));
      for (std::string w; words >> w;)
        for (std::size_t c = 0; c < kCharacteristics.size(); ++c)
          if (w == kCharacteristics[c].heading) columns.push_back(c);
      continue;
    }
    if (line.size() < 13 || line.find(':') != 7 || line.starts_with("Day")) continue;
    const std::array<int, 3> when = {std::stoi(line.substr(0, 3)), std::stoi(line.substr(5, 2)),
                                     std::stoi(line.substr(8, 2))};
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const std::size_t at = 13 + 8 * k;
      std::string cell = line.substr(at, 8);
      cell.resize(8, ' ');
      Scaled s;
      s.text = cell.substr(0, 6);
      s.text.erase(0, s.text.find_first_not_of(' '));
      s.value = std::stod(s.text);
      s.ql = cell[6];
      s.dl = cell[7];
      s.by_operator = true;
      values[when][columns[k]] = s;
    }
  }
  return values;
}

// The operator's value wins for an ionogram and characteristic it has, and
// an operator's row decides every characteristic varnox has a column for:
// one the row does not carry has no value. h'Es goes with foEs; foF1 stays
// the autoscaler's.
Values merged(const Values& by_autoscaler, const Values& by_operator) {
  Values m = by_autoscaler;
  for (const auto& [when, row] : by_operator) {
    auto& values = m[when];
    for (std::size_t c = 0; c < kCharacteristics.size(); ++c)
      if (*kCharacteristics[c].heading != '\0' && row.count(c) == 0) values.erase(c);
    for (const auto& [c, s] : row) values[c] = s;
    const std::size_t fo_es = 6, h_es = 7;
    if (values.count(fo_es) == 0 || !values.at(fo_es).value) values.erase(h_es);
  }
  return m;
}

// One entry of the tables: the value in tabulated units, or letters alone.
struct Entry {
  std::optional<int> units;
  char ql = ' ', dl = ' ';
  bool any = false;  // anything at all (a value or a letter)
};

std::string text_of(const Entry& e) {
  if (e.units) return vx::format("%3d%c%c", *e.units, e.ql, e.dl);
  if (e.any) return vx::format("   %c%c", e.ql, e.dl);
  return "     ";
}

// The hourly entry: every recorded ionogram is at a full hour; a day without
// a day file has no ionogram at all (C).
Entry hourly(const Values& values, std::size_t c, int day, int hour) {
  const auto at = values.find({day, hour, 0});
  if (at == values.end()) return {.units = std::nullopt, .ql = ' ', .dl = 'C', .any = true};
  const auto v = at->second.find(c);
  if (v == at->second.end()) return {};
  Entry e;
  e.ql = v->second.ql;
  e.dl = v->second.dl;
  e.any = v->second.value || e.ql != ' ' || e.dl != ' ';
  if (v->second.value)
    e.units =
        static_cast<int>(std::lround(*v->second.value * kCharacteristics[c].per_value + 1e-9));
  return e;
}

// The statistics of one hour over the days: count, and the entries at
// ranks (1 the lowest) with the letters carried by more than half.
struct HourStatistics {
  int count = 0;
  Entry median, upper_quartile, lower_quartile, upper_decile, lower_decile;
};

HourStatistics statistics(const std::vector<Entry>& entries) {
  std::vector<Entry> counted;
  for (const Entry& e : entries)
    if (e.units) counted.push_back(e);
  HourStatistics h;
  h.count = static_cast<int>(counted.size());
  if (counted.empty()) return h;
  std::vector<int> sorted;
  for (const Entry& e : counted) sorted.push_back(*e.units);
  std::sort(sorted.begin(), sorted.end());
  const int n = h.count;
  auto majority = [&](char Entry::*which) {
    std::map<char, int> seen;
    for (const Entry& e : counted)
      if (e.*which != ' ') ++seen[e.*which];
    for (const auto& [c, k] : seen)
      if (2 * k > n) return c;
    return ' ';
  };
  const char ql = majority(&Entry::ql), dl = majority(&Entry::dl);
  auto at_rank = [&](int rank) {
    return Entry{
        .units = sorted[static_cast<std::size_t>(rank - 1)], .ql = ql, .dl = dl, .any = true};
  };
  const int middle = n % 2 == 1 ? sorted[static_cast<std::size_t>(n / 2)]
                                : (sorted[static_cast<std::size_t>(n / 2 - 1)] +
                                   sorted[static_cast<std::size_t>(n / 2)]) /
                                      2;
  h.median = {.units = middle, .ql = ql, .dl = dl, .any = true};
  auto ceil_rank = [&](int numerator, int denominator) {
    return (numerator * n + denominator - 1) / denominator;
  };
  h.upper_quartile = at_rank(ceil_rank(3, 4));
  h.lower_quartile = at_rank(ceil_rank(1, 4));
  h.upper_decile = at_rank(ceil_rank(9, 10));
  h.lower_decile = at_rank(ceil_rank(1, 10));
  return h;
}

struct Month {
  // [characteristic][day - 1][hour]
  std::vector<std::vector<std::vector<Entry>>> entries;
  // [characteristic][hour]
  std::vector<std::vector<HourStatistics>> hours;
  bool operator_values = false, autoscaler_values = false;
};

Month month_of(const Values& values) {
  Month m;
  for (std::size_t c = 0; c < kCharacteristics.size(); ++c) {
    m.entries.emplace_back();
    m.hours.emplace_back();
    for (int d = 1; d <= kDaysInJune; ++d) {
      m.entries[c].emplace_back();
      for (int h = 0; h < 24; ++h) m.entries[c].back().push_back(hourly(values, c, d, h));
    }
    for (int h = 0; h < 24; ++h) {
      std::vector<Entry> column;
      for (int d = 0; d < kDaysInJune; ++d)
        column.push_back(m.entries[c][static_cast<std::size_t>(d)][static_cast<std::size_t>(h)]);
      m.hours[c].push_back(statistics(column));
    }
  }
  for (const auto& [when, row] : values)
    for (const auto& [c, s] : row) {
      if (!s.value && s.ql == ' ' && s.dl == ' ') continue;
      if (when[2] != 0) continue;
      (s.by_operator ? m.operator_values : m.autoscaler_values) = true;
    }
  return m;
}

std::string scaling_words(const Month& m, const char* between) {
  if (m.operator_values && m.autoscaler_values) return std::string("Automatic") + between + "Mixed";
  if (m.operator_values) return std::string("Manual") + between + "Edited";
  return std::string("Automatic") + between + "Non-edited";
}

std::string expected_bulletin(const Month& m) {
  std::string out;
  for (std::size_t c = 0; c < kCharacteristics.size(); ++c) {
    const Characteristic& ch = kCharacteristics[c];
    if (c > 0) out += "\n\n";
    out += vx::format(
        "JUNE 1993  station NORVIK BAY  N.R.  code NV449  %s  URSI code %s  unit %s  time "
        "meridian 105E\n",
        ch.name, ch.code, ch.unit);
    out += "scaling " + scaling_words(m, ", ") + "\n";
    for (int half = 0; half < 2; ++half) {
      const int first = 12 * half;
      out += "\nDAY";
      for (int h = first; h < first + 12; ++h) out += vx::format("  %02d  ", h);
      out += "  DAY\n";
      for (int d = 1; d <= kDaysInJune; ++d) {
        out += vx::format("%3d", d);
        for (int h = first; h < first + 12; ++h)
          out +=
              " " +
              text_of(m.entries[c][static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(h)]);
        out += vx::format("  %3d\n", d);
      }
      const auto& hours = m.hours[c];
      auto row = [&](const char* label, auto entry_text) {
        out += label;
        for (int h = first; h < first + 12; ++h)
          out += " " + entry_text(hours[static_cast<std::size_t>(h)]);
        out += std::string("  ") + label + "\n";
      };
      row("CNT", [](const HourStatistics& s) { return vx::format("%3d  ", s.count); });
      row("MED", [](const HourStatistics& s) { return text_of(s.median); });
      row(" UQ", [](const HourStatistics& s) { return text_of(s.upper_quartile); });
      row(" LQ", [](const HourStatistics& s) { return text_of(s.lower_quartile); });
    }
  }
  return out;
}

// Items written so many to a line, each line ending in a newline.
std::string lines_of_items(const std::vector<std::string>& items, std::size_t per_line) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += items[i];
    if ((i + 1) % per_line == 0 || i + 1 == items.size()) out += "\n";
  }
  return out;
}

std::string expected_iiwg(const Month& m) {
  std::string out = vx::format("%-30s%-5s%4d%5s%5s%-10s%-10s%-30s\n", "NORVIK BAY  N.R.", "NV449",
                               105, "", "", "Automatic",
                               m.operator_values && m.autoscaler_values ? "Mixed"
                               : m.operator_values                      ? "Edited"
                                                                        : "Non-edited",
                               "unknown");
  std::vector<std::string> numbers = {vx::format("%4d", 1993), vx::format("%4d", 6),
                                      vx::format("%4d", kDaysInJune),
                                      vx::format("%4d", static_cast<int>(kCharacteristics.size())),
                                      vx::format("%4d", 24 * kDaysInJune)};
  for (int d = 0; d < kDaysInJune; ++d) numbers.push_back(vx::format("%4d", 24));
  out += lines_of_items(numbers, 30);
  std::vector<std::string> names, units, codes, times;
  for (const Characteristic& c : kCharacteristics) {
    names.push_back(vx::format("%-10s", c.name));
    units.push_back(vx::format("%-10s", c.unit));
    codes.push_back(c.code);
  }
  out += lines_of_items(names, 12) + lines_of_items(units, 12) + lines_of_items(codes, 60);
  for (int d = 0; d < kDaysInJune; ++d)
    for (int h = 0; h < 24; ++h) times.push_back(vx::format("%02d0000", h));
  out += lines_of_items(times, 20);
  for (std::size_t c = 0; c < kCharacteristics.size(); ++c) {
    for (int d = 0; d < kDaysInJune; ++d) {
      std::vector<std::string> day;
      for (const Entry& e : m.entries[c][static_cast<std::size_t>(d)]) day.push_back(text_of(e));
      out += lines_of_items(day, 24);
    }
    auto line = [&](auto item) {
      std::vector<std::string> items;
      for (const HourStatistics& s : m.hours[c]) items.push_back(item(s));
      out += lines_of_items(items, 24);
    };
    line([](const HourStatistics& s) { return text_of(s.median); });
    line([](const HourStatistics& s) {
      if (s.count == 0) return vx::format("%2d   ", 0);
      return vx::format("%2d%3d", s.count, *s.upper_quartile.units - *s.lower_quartile.units);
    });
    line([](const HourStatistics& s) { return text_of(s.upper_quartile); });
    line([](const HourStatistics& s) { return text_of(s.lower_quartile); });
    line([](const HourStatistics& s) { return text_of(s.upper_decile); });
    line([](const HourStatistics& s) { return text_of(s.lower_decile); });
  }
  return out;
}

// The first line where two texts differ, for a readable failure.
std::string first_difference(const std::string& got, const std::string& want) {
  const std::vector<std::string> g = lines_of(got), w = lines_of(want);
  for (std::size_t i = 0; i < std::max(g.size(), w.size()); ++i) {
    const std::string a = i < g.size() ? g[i] : "<none>", b = i < w.size() ? w[i] : "<none>";
    if (a != b) return "line " + std::to_string(i + 1) + ":\n got  [" + a + "]\n want [" + b + "]";
  }
  return got == want ? "" : "the same lines, but the texts differ (line ends?)";
}

TEST(VxtabEndToEnd, OperatorAndAutoscalerIntoEveryProduct) {
  TempDir dir;
  RunSpec synth;
  synth.program = "vxsynth";
  synth.args = {"--dir",      dir.path(), "--days", std::to_string(kDaysRecorded),
                "--interval", "60",       "JUN93"};
  const RunResult made_days = run(synth);
  ASSERT_EQ(made_days.status, 0) << made_days.out << made_days.err;

  // The operator: ionogram 11 (10:00) of the first day with varnox's
  // proposals, foF moved two columns right, and 11:00 and 12:00 accepted as
  // proposed; each saved by the Down that leaves it.
  RunSpec varnox;
  varnox.program = "varnox";
  varnox.args = {"--auto", "JUN93.01"};
  varnox.input = keys("11<Return> <F2> <Right> <Right> <Down> <Down> <Down> <Esc> q n");
  varnox.cwd = dir.path();
  varnox.limit_seconds = 30;
  const RunResult scaled = run(varnox);
  ASSERT_EQ(scaled.status, 0) << scaled.out << scaled.err;

  // The autoscaler: the month.
  const RunResult autoscaled = run(program_run("vxauto", dir.path(), {"JUN93"}));
  ASSERT_EQ(autoscaled.status, 0) << autoscaled.err;

  const Values by_autoscaler = read_autoscaler(read_text(dir / "vxauto.csv"));
  const Values by_operator = read_operator(read_text(dir / "VARNOX.DAT"));
  ASSERT_EQ(by_autoscaler.size(), 24u * kDaysRecorded);
  ASSERT_EQ(by_operator.size(), 3u);
  // Each scaled ionogram's row holds the layers the autoscaler proposed a
  // value for (no cursor, no figure, for the others; h1 may mark sporadic E).
  std::size_t operator_values = 0;
  for (int hour : {10, 11, 12}) {
    ASSERT_EQ(by_operator.count({1, hour, 0}), 1u) << hour;
    const auto& row = by_operator.at({1, hour, 0});
    const auto& proposed = by_autoscaler.at({1, hour, 0});
    EXPECT_GE(row.size(), 4u) << hour;
    for (const auto& [c, operator_value] : row) {
      if (kCharacteristics[c].csv_name == std::string("hE")) continue;
      EXPECT_TRUE(proposed.at(c).value) << kCharacteristics[c].csv_name << " at " << hour;
    }
    operator_values += row.size();
  }
  // The moved foF differs from the autoscaler's; the accepted one does not.
  const double moved = *by_operator.at({1, 10, 0}).at(0).value;
  const double proposed = *by_autoscaler.at({1, 10, 0}).at(0).value;
  EXPECT_NEAR(moved, proposed * 1.00543 * 1.00543, 0.0051);
  EXPECT_NEAR(*by_operator.at({1, 11, 0}).at(0).value, *by_autoscaler.at({1, 11, 0}).at(0).value,
              0.0051);

  RunSpec vxtab;
  vxtab.program = "vxtab";
  vxtab.args = {"JUN93", "--code", "NV449", "--meridian", "105", "--out", "out"};
  vxtab.cwd = dir.path();
  ASSERT_EQ(::system(("mkdir " + dir / "out").c_str()), 0);
  const RunResult made = run(vxtab);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");

  const Values values = merged(by_autoscaler, by_operator);
  const Month month = month_of(values);
  ASSERT_TRUE(month.operator_values && month.autoscaler_values);

  const std::string bulletin = read_text(dir / "out/JUN93.bulletin.txt");
  const std::string want_bulletin = expected_bulletin(month);
  EXPECT_EQ(first_difference(bulletin, want_bulletin), "");
  EXPECT_TRUE(bulletin == want_bulletin) << "byte for byte";

  const std::string iiwg = read_text(dir / "out/JUN93.iiwg");
  const std::string want_iiwg = expected_iiwg(month);
  EXPECT_EQ(first_difference(iiwg, want_iiwg), "");
  EXPECT_TRUE(iiwg == want_iiwg) << "byte for byte";

  // The tidy CSV read back: every ionogram and characteristic, with the
  // merged value, its letters and its source.
  const std::vector<std::string> rows = lines_of(read_text(dir / "out/JUN93.values.csv"));
  std::size_t want_rows = 1;
  for (const auto& [when, row] : values) want_rows += row.size();
  ASSERT_EQ(rows.size(), want_rows);
  EXPECT_EQ(rows[0], "station,date,time,param,value,ql,dl,source,conf");
  std::size_t next = 1;
  int by_operator_rows = 0;
  for (const auto& [when, row] : values) {
    for (const auto& [c, s] : row) {
      ASSERT_LT(next, rows.size());
      auto letters = [](char l) { return l == ' ' ? std::string() : std::string(1, l); };
      const std::string want =
          vx::format("NV449,1993-06-%02d,%02d:%02d,", when[0], when[1], when[2]) +
          kCharacteristics[c].csv_name + "," + s.text + "," + letters(s.ql) + "," + letters(s.dl) +
          "," + (s.by_operator ? "operator," : "autoscaler," + s.conf);
      EXPECT_EQ(rows[next], want);
      by_operator_rows += s.by_operator ? 1 : 0;
      ++next;
    }
  }
  EXPECT_EQ(static_cast<std::size_t>(by_operator_rows), operator_values);

  // The pictures of the recorded days and of the month hold a drawing; a
  // day without an ionogram has none.
  for (const char* name : {"out/JUN93-01.png", "out/JUN93-01.svg", "out/JUN93-02.png",
                           "out/JUN93-02.svg", "out/JUN93.png", "out/JUN93.svg"})
    EXPECT_GT(read_file(dir / name).size(), 10000u) << name;
  EXPECT_FALSE(file_exists(dir / "out/JUN93-03.png"));
  // The day's picture names its day.
  EXPECT_NE(read_text(dir / "out/JUN93-01.svg").find("<svg"), std::string::npos);
}

// The operator looks at an ionogram on which the autoscaler proposed sporadic
// E, switches the Es layer off (F4 picks its cursor, F4 again switches it
// off) and saves: the products hold no foEs and no h'Es for that ionogram.
TEST(VxtabEndToEnd, TheEsLayerTheOperatorSwitchedOffStaysOff) {
  TempDir dir;
  RunSpec synth;
  synth.program = "vxsynth";
  synth.args = {"--dir", dir.path(), "--days", "1", "--interval", "60", "JUN93"};
  ASSERT_EQ(run(synth).status, 0);
  ASSERT_EQ(run(program_run("vxauto", dir.path(), {"JUN93"})).status, 0);

  // The first ionogram with a foEs proposed, by its number in the day file.
  std::string number, time;
  for (const std::string& line : lines_of(read_text(dir / "vxauto.csv"))) {
    const std::vector<std::string> f = fields_of(line);
    if (f.size() == 10 && f[5] == "foEs" && !f[6].empty()) {
      number = f[1];
      time = vx::format("%02d:%02d", std::stoi(f[3]), std::stoi(f[4]));
      break;
    }
  }
  ASSERT_FALSE(number.empty()) << "no foEs proposed on the synthetic day";

  RunSpec varnox;
  varnox.program = "varnox";
  varnox.args = {"--auto", "JUN93.01"};
  varnox.input = keys(number + "<Return> <F4> <F4> <Down> <Esc> q n");
  varnox.cwd = dir.path();
  varnox.limit_seconds = 30;
  const RunResult scaled = run(varnox);
  ASSERT_EQ(scaled.status, 0) << scaled.out << scaled.err;
  const std::string table = read_text(dir / "VARNOX.DAT");
  ASSERT_NE(table.find("  1  " + time + "   "), std::string::npos) << table;
  EXPECT_EQ(table.find("fEs"), std::string::npos) << table;

  RunSpec vxtab;
  vxtab.program = "vxtab";
  vxtab.args = {"JUN93", "--code", "NV449", "--no-plots"};
  vxtab.cwd = dir.path();
  const RunResult made = run(vxtab);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string values = read_text(dir / "JUN93.values.csv");
  const std::string at = "NV449,1993-06-01," + time + ",";
  ASSERT_NE(values.find(at + "foF2,"), std::string::npos) << values;
  EXPECT_EQ(values.find(at + "foEs,"), std::string::npos) << values;
  EXPECT_EQ(values.find(at + "hEs,"), std::string::npos) << values;
}

}  // namespace
}  // namespace vxtest
