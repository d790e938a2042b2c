// varnox --auto: the autoscaler's proposals as the scaling's cursors.
//
// End to end on synthetic days (vxsynth): the rows that Down alone writes
// hold vxauto's values for the same ionograms, within the cursors'
// quantisation, with its letters in the qualifier pairs; a parameter the
// autoscaler could not scale has no cursor, so its row has no figure for it
// (the letter that says why stays in the layer's pair and on the status line). F9 proposes again.
// Without --auto nothing changes: no cursor on a new picture, no row without an F-key, F9 ignored.
// And in process: the proposal's layers and pairs, and the transmission curve's start for a
// proposed M(3000).
#include "proposals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "autoscale.h"
#include "scaling.h"
#include "support/png_read.h"
#include "varnox_support.h"

namespace vxtest {
namespace {

namespace as = vx::autoscale;

// One row of vxauto's CSV (file,inum,day,hour,minute,param,value,ql,dl,conf).
struct AutoValue {
  int hour = 0, minute = 0;
  std::optional<double> value;
  std::string ql, dl;
};
// inum -> param -> value.
using AutoDay = std::map<int, std::map<std::string, AutoValue>>;

std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> f;
  std::string cell;
  std::istringstream cells(line);
  while (std::getline(cells, cell, by)) f.push_back(cell);
  if (!line.empty() && line.back() == by) f.emplace_back();
  return f;
}

AutoDay read_auto_csv(const std::string& csv) {
  AutoDay day;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "file,inum,day,hour,minute,param,value,ql,dl,conf");
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line, ',');
    if (f.size() != 10) {
      ADD_FAILURE() << "CSV row of " << f.size() << " fields: " << line;
      continue;
    }
    AutoValue v;
    v.hour = std::atoi(f[3].c_str());
    v.minute = std::atoi(f[4].c_str());
    if (!f[6].empty()) v.value = std::atof(f[6].c_str());
    v.ql = f[7];
    v.dl = f[8];
    day[std::atoi(f[1].c_str())][f[5]] = v;
  }
  return day;
}

// One column of a row: a value of 6 characters and a pair of 2.
struct Cell {
  double value = 0;
  std::string pair;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// One row of VARNOX.DAT: day, time, and a cell per column its header block
// heads (foE, foF, fmin, fEs, h1, H2, M3000).
struct ResultRow {
  int day = 0;
  std::string time;
  std::map<std::string, Cell> cells;
  const Cell& at(const std::string& column) const {
    static const Cell none{};
    const auto it = cells.find(column);
    if (it == cells.end()) ADD_FAILURE() << "no " << column << " in the row at " << time;
    return it == cells.end() ? none : it->second;
  }
  bool has(const std::string& column) const { return cells.count(column) != 0; }
};

struct ResultsTable {
  int header_blocks = 0;
  std::string headings;
  std::vector<ResultRow> rows;
};

ResultsTable read_results(const std::string& text) {
  ResultsTable t;
  for (const std::string& line : split(text, '\n')) {
    std::string l = line;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.rfind("VARNOX.DATA", 0) == 0) ++t.header_blocks;
    if (l.rfind("Day  Hr:Min", 0) == 0) t.headings = l;
    if (l.size() < 10 || l.rfind("Day", 0) == 0 || l.find(':') != 7) continue;
    ResultRow r;
    r.day = std::atoi(l.substr(0, 3).c_str());
    r.time = l.substr(5, 5);
    std::istringstream headings(t.headings);
    std::vector<std::string> columns;
    for (std::string word; headings >> word;) columns.push_back(word);
    for (std::size_t k = 2; k < columns.size(); ++k) {
      const std::size_t at = 13 + 8 * (k - 2);
      if (at + 6 > l.size()) {
        ADD_FAILURE() << "short row: " << l;
        break;
      }
      Cell c;
      c.value = std::atof(l.substr(at, 6).c_str());
      c.pair = at + 8 <= l.size() ? l.substr(at + 6, 2) : l.substr(at + 6);
      c.pair.resize(2, ' ');
      r.cells[columns[k]] = c;
    }
    t.rows.push_back(r);
  }
  return t;
}

// The parameter each layer's cursor shows, and the column that holds it.
struct ParameterColumn {
  const char* parameter;
  const char* column;
};
constexpr std::array<ParameterColumn, 7> kColumns = {{{"foE", "foE"},
                                                      {"foF2", "foF"},
                                                      {"fmin", "fmin"},
                                                      {"foEs", "fEs"},
                                                      {"hE", "h1"},
                                                      {"hF", "H2"},
                                                      {"M3000", "M3000"}}};

std::string pair_of(const AutoValue& v) {
  return (v.ql.empty() ? " " : v.ql) + (v.dl.empty() ? " " : v.dl);
}

std::string time_of(const AutoValue& v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", v.hour, v.minute);
  return text;
}

struct Day {
  std::string name;
  std::vector<std::string> synth_options;
};

// A synthetic day of four ionograms, and vxauto's CSV of it.
AutoDay make_day(const TempDir& dir, const Day& day) {
  RunSpec synth;
  synth.program = "vxsynth";
  synth.args = {"--dir", dir.path(), "--count", "4"};
  synth.args.insert(synth.args.end(), day.synth_options.begin(), day.synth_options.end());
  synth.args.push_back("JUN93.05");
  const RunResult made = run(synth);
  EXPECT_EQ(made.status, 0) << made.out << made.err;
  const RunResult scaled = run(program_run("vxauto", dir.path(), {"JUN93.05", "--csv", "a.csv"}));
  EXPECT_EQ(scaled.status, 0) << scaled.out << scaled.err;
  return read_auto_csv(read_text(dir / "a.csv"));
}

void PrintTo(const Day& day, std::ostream* os) {
  *os << day.name;
}

class DownAcceptsTheProposal : public ::testing::TestWithParam<Day> {};

TEST_P(DownAcceptsTheProposal, RowsHoldTheAutoscalersValuesAndLetters) {
  TempDir dir;
  const AutoDay autoscaled = make_day(dir, GetParam());
  ASSERT_EQ(autoscaled.size(), 4u);

  const RunResult r =
      run_varnox(dir, {"--auto", "JUN93.05"}, "<Return> <Down> <Down> <Down> <Esc> q n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // An ionogram with nothing scaled (a fade-out) has no cursor on: leaving it
  // writes no row, and vxtab takes its letters from the autoscaler's table.
  std::vector<int> with_values;
  for (int inum = 1; inum <= 3; ++inum) {
    const auto& values = autoscaled.at(inum);
    if (std::any_of(values.begin(), values.end(),
                    [](const auto& p) { return p.first != "foF1" && p.second.value; }))
      with_values.push_back(inum);
  }
  const ResultsTable table =
      read_results(with_values.empty() && !std::filesystem::exists(dir / "VARNOX.DAT")
                       ? std::string()
                       : read_text(dir / "VARNOX.DAT"));
  ASSERT_EQ(table.rows.size(), with_values.size());

  // The M(3000) curve is placed by whole columns: half a column either way,
  // and the two decimals each value is written with.
  const double half_column = std::exp(0.5 / 184.665) - 1.0;
  for (std::size_t k = 0; k < with_values.size(); ++k) {
    const int inum = with_values[k];
    const ResultRow& row = table.rows[k];
    const auto& values = autoscaled.at(inum);
    SCOPED_TRACE("ionogram " + std::to_string(inum));
    EXPECT_EQ(row.day, 5);
    EXPECT_EQ(row.time, time_of(values.at("foF2")));
    for (const ParameterColumn& p : kColumns) {
      const AutoValue& a = values.at(p.parameter);
      const std::string column = p.column;
      SCOPED_TRACE(p.parameter);
      if (!a.value) {
        // Not scaled: no cursor, no figure; the autoscaler says why.
        EXPECT_FALSE(a.dl.empty());
        EXPECT_FALSE(row.has(column));
        continue;
      }
      const Cell& cell = row.at(column);
      EXPECT_EQ(cell.pair, pair_of(a));
      if (column == "M3000")
        EXPECT_NEAR(cell.value, *a.value, *a.value * half_column + 0.01);
      else if (column == "h1" || column == "H2")
        EXPECT_NEAR(cell.value, *a.value, 0.051);  // km, one decimal
      else
        EXPECT_NEAR(cell.value, *a.value, 0.0051);  // MHz, two decimals against three
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SyntheticDays, DownAcceptsTheProposal,
                         ::testing::Values(Day{"daytime", {"--start", "10:00", "--clean"}},
                                           Day{"night", {"--start", "00:00", "--clean"}},
                                           Day{"blanketing_es",
                                               {"--start", "11:00", "--blanketing-es"}},
                                           Day{"blackout", {"--start", "12:00", "--blackout"}},
                                           Day{"spread_f", {"--start", "01:00", "--spread-f"}}),
                         [](const auto& p) { return p.param.name; });

// The letters the hard days must show, so that the table above is known to
// hold the unscaled cases it is meant to.
TEST(DownAcceptsTheProposal, HardDaysLeaveParametersUnscaledWithTheirLetters) {
  struct Case {
    Day day;
    const char* parameter;
    const char* letter;
  };
  const std::vector<Case> cases = {
      {{"night", {"--start", "00:00", "--clean"}}, "foE", "G"},
      {{"blanketing_es", {"--start", "11:00", "--blanketing-es"}}, "foF2", "A"},
      {{"blackout", {"--start", "12:00", "--blackout"}}, "foF2", "B"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const AutoDay autoscaled = make_day(dir, c.day);
    ASSERT_EQ(autoscaled.size(), 4u) << c.day.name;
    const AutoValue& v = autoscaled.at(1).at(c.parameter);
    EXPECT_FALSE(v.value) << c.day.name;
    EXPECT_EQ(v.dl, c.letter) << c.day.name;
  }
}

// Down on the last ionogram writes its row and keeps it on show; Down again
// writes no identical row, and F12 then saves it again with the proposal's
// letters kept.
TEST(DownAcceptsTheProposal, TheLastIonogramSavedTwiceKeepsItsLetters) {
  TempDir dir;
  const AutoDay autoscaled = make_day(dir, {"night", {"--start", "00:00", "--clean"}});
  ASSERT_FALSE(autoscaled.at(4).at("foE").value);
  const RunResult r =
      run_varnox(dir, {"--auto", "JUN93.05"}, "<Return> <End> <Down> <Down> <F12> <Esc> q n");
  ASSERT_EQ(r.status, 0) << r.out;
  const ResultsTable t = read_results(read_text(dir / "VARNOX.DAT"));
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[1].time, time_of(autoscaled.at(4).at("foE")));
  EXPECT_FALSE(t.rows[1].has("foE")) << "night: no E layer, no figure";
  ASSERT_TRUE(t.rows[1].has("foF"));
  EXPECT_EQ(t.rows[1].at("foF").pair, pair_of(autoscaled.at(4).at("foF2")));
  EXPECT_EQ(t.rows[2].time, t.rows[1].time);
  EXPECT_EQ(t.rows[2].cells, t.rows[1].cells);
}

// The last row of a table that should hold `rows`.
ResultRow last_row(const TempDir& dir, std::size_t rows = 1) {
  const ResultsTable t = read_results(read_text(dir / "VARNOX.DAT"));
  EXPECT_EQ(t.rows.size(), rows);
  return t.rows.empty() ? ResultRow{} : t.rows.back();
}

TEST(ProposeAgain, F9PutsAMovedCursorBackOnTheProposal) {
  TempDir dir;
  const AutoDay autoscaled = make_day(dir, {"daytime", {"--start", "10:00", "--clean"}});
  const double foF2 = autoscaled.at(1).at("foF2").value.value_or(0);
  ASSERT_GT(foF2, 0.0);

  // Moved sixteen columns right and saved: the moved value is written.
  const RunResult moved = run_varnox(dir, {"--auto", "JUN93.05"},
                                     "<Return> <F2> <Ctrl+Right> <Ctrl+Right> <Down> <Esc> q n");
  ASSERT_EQ(moved.status, 0) << moved.out;
  const double sixteen_right = 1.044274 * 1.044274;
  EXPECT_NEAR(last_row(dir).at("foF").value, foF2 * sixteen_right, 0.0051);

  // The same moves, then F9: the proposal again.
  std::filesystem::remove(dir / "VARNOX.DAT");
  const RunResult again = run_varnox(
      dir, {"--auto", "JUN93.05"}, "<Return> <F2> <Ctrl+Right> <Ctrl+Right> <F9> <Down> <Esc> q n");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NEAR(last_row(dir).at("foF").value, foF2, 0.0051);
}

TEST(ProposeAgain, F9SavesNothingAndRedrawsTheProposedPicture) {
  TempDir dir;
  make_day(dir, {"daytime", {"--start", "10:00", "--clean"}});
  const std::string first = dir / "first", after = dir / "after";
  std::filesystem::create_directory(first);
  std::filesystem::create_directory(after);
  // The proposal with H2 the current layer, as F6 leaves it.
  const RunResult looked = run_varnox(dir, {"--auto", "JUN93.05"}, "<Return> <F6> <Esc> q n",
                                      {{"VARNOX_SNAPSHOT", first}});
  ASSERT_EQ(looked.status, 0) << looked.out;
  const RunResult r = run_varnox(dir, {"--auto", "JUN93.05"},
                                 "<Return> <F2> <Ctrl+Right> <F6> <Ctrl+Left> <F9> <Esc> q n",
                                 {{"VARNOX_SNAPSHOT", after}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "VARNOX.DAT"));
  const vx::Raster proposed = snapshot(first, count_snapshots(first));
  const int n = count_snapshots(after);
  ASSERT_GE(n, 4);
  EXPECT_NE(first_difference(snapshot(after, n - 2), proposed), "") << "the moves show";
  EXPECT_EQ(first_difference(snapshot(after, n), proposed), "") << "F9 shows the proposal";
}

TEST(ProposeAgain, F9ProposesForTheEchoesAsNowDrawn) {
  TempDir dir;
  make_day(dir, {"daytime", {"--start", "10:00", "--clean"}});
  // Ctrl+O moves the echoes two columns right (its redraw, like a
  // navigation key, saves the row); the cursors stay until F9.
  struct Run {
    const char* script;
    std::size_t rows;
  };
  std::vector<double> foF;
  for (const Run& run : {Run{"<Return> <Down> <Esc> q n", 1},
                         Run{"<Return> <Ctrl+O> 200 <Return> <Down> <Esc> q n", 2},
                         Run{"<Return> <Ctrl+O> 200 <Return> <F9> <Down> <Esc> q n", 2}}) {
    std::filesystem::remove(dir / "VARNOX.DAT");
    const RunResult r = run_varnox(dir, {"--auto", "JUN93.05"}, run.script);
    ASSERT_EQ(r.status, 0) << r.out;
    foF.push_back(last_row(dir, run.rows).at("foF").value);
  }
  ASSERT_GT(foF[0], 0.0);
  EXPECT_EQ(foF[1], foF[0]);
  const double columns = 184.665 * std::log(foF[2] / foF[0]);
  EXPECT_NEAR(columns, 2.0, 1.0) << foF[0] << " then " << foF[2];
}

// Pixels of one colour inside the plot (below the title, above the axis).
int plot_pixels(const vx::Raster& r, int colour) {
  int n = 0;
  for (int y = 31; y < 478; ++y)
    for (int x = 41; x < 616; ++x) n += r.at(x, y) == colour ? 1 : 0;
  return n;
}

TEST(WithoutAuto, ANewPictureHasNoCursorAndDownWritesNothing) {
  TempDir dir;
  make_day(dir, {"daytime", {"--start", "10:00", "--clean"}});
  const std::string plain = dir / "plain", proposed = dir / "proposed";
  std::filesystem::create_directory(plain);
  std::filesystem::create_directory(proposed);
  const RunResult r =
      run_varnox(dir, {"JUN93.05"}, "<Return> <Down> <Esc> q n", {{"VARNOX_SNAPSHOT", plain}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "VARNOX.DAT"));
  const RunResult a = run_varnox(dir, {"--auto", "JUN93.05"}, "<Return> <Down> <Esc> q n",
                                 {{"VARNOX_SNAPSHOT", proposed}});
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(read_results(read_text(dir / "VARNOX.DAT")).rows.size(), 1u);
  // The foF cursor's red: none without --auto, a line with it.
  const int red = varnox::kLayerColours[varnox::layer::foF];
  EXPECT_EQ(plot_pixels(snapshot(plain, 1), red), 0);
  EXPECT_GT(plot_pixels(snapshot(proposed, 1), red), 100);
}

TEST(WithoutAuto, F9IsIgnored) {
  TempDir dir;
  make_day(dir, {"daytime", {"--start", "10:00", "--clean"}});
  std::vector<std::string> outputs, tables;
  for (const char* script :
       {"<Return> <F2> <Right> <F9> <Down> <Esc> q n", "<Return> <F2> <Right> <Down> <Esc> q n"}) {
    std::filesystem::remove(dir / "VARNOX.DAT");
    const RunResult r = run_varnox(dir, {"JUN93.05"}, script);
    ASSERT_EQ(r.status, 0) << r.out;
    outputs.push_back(r.out);
    tables.push_back(read_text(dir / "VARNOX.DAT"));
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_EQ(read_results(tables[0]).rows.size(), 1u);
}

// F8 under --auto draws the fitted ordinary trace (white) and its predicted
// extraordinary trace (yellow) over the picture, and F8 again takes them off,
// leaving the picture as it was; nothing is written. Without --auto F8 changes
// nothing.
TEST(FittedTraces, F8ShowsThemAndF8AgainTakesThemOff) {
  TempDir dir;
  make_day(dir, {"daytime", {"--start", "10:00", "--clean"}});
  const std::string shots = dir / "shots", plain = dir / "plain";
  std::filesystem::create_directory(shots);
  std::filesystem::create_directory(plain);
  const RunResult r = run_varnox(dir, {"--auto", "JUN93.05"}, "<Return> <F8> <F8> <Esc> q n",
                                 {{"VARNOX_SNAPSHOT", shots}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "VARNOX.DAT"));
  const int n = count_snapshots(shots);
  ASSERT_GE(n, 3);
  const vx::Raster before = snapshot(shots, n - 2), with = snapshot(shots, n - 1),
                   after = snapshot(shots, n);
  int changed = 0;
  for (int y = 31; y < 478; ++y)
    for (int x = 41; x < 616; ++x) changed += before.at(x, y) != with.at(x, y) ? 1 : 0;
  EXPECT_GT(changed, 200) << "the two traces show";
  EXPECT_EQ(first_difference(after, before), "") << "F8 again leaves the picture as it was";

  const RunResult p =
      run_varnox(dir, {"JUN93.05"}, "<Return> <F8> <Esc> q n", {{"VARNOX_SNAPSHOT", plain}});
  ASSERT_EQ(p.status, 0) << p.out;
  const int m = count_snapshots(plain);
  ASSERT_GE(m, 2);
  EXPECT_EQ(first_difference(snapshot(plain, m), snapshot(plain, m - 1)), "");
}

TEST(AutoOption, IsTakenWhereverItStandsAndAnOffsetStillFollowsTheName) {
  TempDir dir;
  make_day(dir, {"daytime", {"--start", "10:00", "--clean"}});
  struct Case {
    std::vector<std::string> args;
    const char* dialogue;  // the echo offset dialogue shows the offset argument
  };
  const std::vector<Case> cases = {
      {{"--auto", "JUN93.05", "200"}, "Bitofset=200 "},
      {{"JUN93.05", "--auto", "200"}, "Bitofset=200 "},
      {{"JUN93.05", "200", "--auto"}, "Bitofset=200 "},
      {{"--auto", "JUN93.05"}, "Bitofset=0 "},
  };
  std::vector<std::string> tables;
  for (const Case& c : cases) {
    std::filesystem::remove(dir / "VARNOX.DAT");
    const RunResult r = run_varnox(dir, c.args, "<Return> <Ctrl+O> 0 <Return> <Down> <Esc> q n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.dialogue), std::string::npos) << c.args[0] << " " << c.args[1];
    tables.push_back(read_text(dir / "VARNOX.DAT"));
    // Ctrl+O's redraw and Down each write the proposal's row.
    EXPECT_EQ(read_results(tables.back()).rows.size(), 2u) << "--auto taken";
  }
  for (std::size_t i = 1; i < tables.size(); ++i) EXPECT_EQ(tables[i], tables[0]);
}

TEST(AutoOption, OtherLongOptionsAreStillRefused) {
  TempDir dir;
  const RunResult r = run_varnox(dir, {"--autoscale", "JUN93.05"}, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("varnox: unknown option '--autoscale'"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// The README's picture of a proposal is made by the programs themselves: its
// script still runs, the picture carries the cursors, and Down alone wrote
// the row of the proposed layers.
TEST(ProposalPicture, ScriptMakesItWithVxsynthAndVarnoxAuto) {
  TempDir out;
  const std::string script = std::string(VX_SOURCE_DIR) + "/docs/make-proposal-picture.sh";
  const std::string cmd = "bash '" + script + "' '" VX_BIN_DIR "' '" + out.path() + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  vxtest::RgbImage img;
  vx::Raster r;
  ASSERT_TRUE(vxtest::read_png(out / "proposal-example.png", img));
  ASSERT_TRUE(vxtest::to_raster(img, r));
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  // foE green, foF and the marker red, fmin blue, H2 cyan, the curve magenta.
  for (int colour : {2, 4, 1, 3, 13}) EXPECT_FALSE(pixels_of(r, colour).empty()) << colour;
  const ResultsTable t = read_results(read_text(out / "proposal-example.dat"));
  ASSERT_EQ(t.rows.size(), 1u);
  for (const char* column : {"foE", "foF", "fmin", "H2", "M3000"})
    EXPECT_TRUE(t.rows[0].has(column)) << column;
  EXPECT_EQ(t.rows[0].time, "11:00");
  EXPECT_TRUE(file_exists(std::string(VX_SOURCE_DIR) + "/docs/proposal-example.png"));
}

// In process: what a proposal gives each layer.

as::Value value(std::optional<double> v, as::Qualifier ql = as::Qualifier::none,
                as::Descriptor dl = as::Descriptor::none) {
  as::Value out;
  out.value = v;
  out.ql = ql;
  out.dl = dl;
  out.confidence = 0.5;
  return out;
}

TEST(ProposalFrom, LayersTakeValuesAndPairs) {
  as::Scaling s;
  s[as::Parameter::foE] = value(std::nullopt, as::Qualifier::none, as::Descriptor::blanketed);
  s[as::Parameter::foF1] = value(4.2);
  s[as::Parameter::foF2] = value(22.5, as::Qualifier::greater_than, as::Descriptor::above_range);
  s[as::Parameter::fmin] = value(1.0, as::Qualifier::less_than, as::Descriptor::below_range);
  s[as::Parameter::foEs] = value(std::nullopt);  // no letter given at all
  s[as::Parameter::hE] = value(std::nullopt, as::Qualifier::none, as::Descriptor::weak_or_absent);
  s[as::Parameter::hF] = value(251.8, as::Qualifier::uncertain);
  s[as::Parameter::M3000] = value(std::nullopt, as::Qualifier::none, as::Descriptor::spread);

  const varnox::Proposal p = varnox::proposal_from(s);
  struct Want {
    int layer;
    bool measured;
    float value;
    const char* pair;
  };
  const std::vector<Want> wants = {
      {varnox::layer::foE, false, 0.0f, " A"},   {varnox::layer::foF, true, 22.5f, "DD"},
      {varnox::layer::fmin, true, 1.0f, "EE"},   {varnox::layer::fEs, false, 0.0f, " G"},
      {varnox::layer::h1, false, 0.0f, " G"},    {varnox::layer::H2, true, 251.8f, "U "},
      {varnox::layer::M3000, false, 0.0f, " F"},
  };
  for (const Want& w : wants) {
    const varnox::LayerProposal& l = p[static_cast<std::size_t>(w.layer)];
    EXPECT_EQ(l.measured, w.measured) << "layer " << w.layer;
    EXPECT_EQ(l.pair, w.pair) << "layer " << w.layer;
    if (w.measured) {
      EXPECT_EQ(l.value, w.value) << "layer " << w.layer;
    }
  }
}

// h1 is h'E of the normal E layer only: without an E trace it stays off with
// the letter that says why, whatever sporadic E shows; h'Es goes to the status
// line.
TEST(ProposalFrom, H1IsTheNormalELayersHeightOnly) {
  as::Scaling s;
  s[as::Parameter::hE] = value(std::nullopt, as::Qualifier::none, as::Descriptor::blanketed);
  s[as::Parameter::foEs] = value(4.5);
  s[as::Parameter::hEs] = value(105.4);
  s.traces.push_back({as::TraceKind::sporadic_E, {{100, 60}, {101, 59}, {102, 61}}});
  const varnox::Proposal p = varnox::proposal_from(s);
  EXPECT_FALSE(p[varnox::layer::h1].measured);
  EXPECT_EQ(p[varnox::layer::h1].pair, " A");
  ASSERT_TRUE(p.hEs.has_value());
  EXPECT_FLOAT_EQ(*p.hEs, 105.4f);

  // With an E trace its own h'E, and h'Es still apart.
  s[as::Parameter::hE] = value(98.0);
  const varnox::Proposal q = varnox::proposal_from(s);
  EXPECT_TRUE(q[varnox::layer::h1].measured);
  EXPECT_EQ(q[varnox::layer::h1].value, 98.0f);
  EXPECT_FLOAT_EQ(*q.hEs, 105.4f);
}

// The transmission curve's start: M = exp((start + 280 - foF column) / 184.665)
// to the nearest column. The starts below are worked out by hand.
TEST(CurveStart, ReadsTheProposedFactorAgainstTheFoFLine) {
  struct Case {
    double m3000;
    int foF_column;
    int start;  // foF column - 280 + round(184.665 ln M)
  };
  const std::vector<Case> cases = {
      {3.0, 300, 223},  // 184.665 ln 3 = 202.87
      {2.5, 250, 139},  // 169.21
      {4.0, 200, 176},  // 256.00
      {2.0, 425, 273},  // 128.00
      {3.3, 400, 340},  // 220.48
  };
  for (const Case& c : cases) {
    const int start = varnox::curve_start_for(c.m3000, c.foF_column);
    EXPECT_EQ(start, c.start) << "M " << c.m3000 << " foF column " << c.foF_column;
    const double read = std::exp((start + 280 - c.foF_column) / 184.665);
    EXPECT_LE(std::abs(std::log(read / c.m3000)), 0.5 / 184.665) << "M " << c.m3000;
  }
}

}  // namespace
}  // namespace vxtest
