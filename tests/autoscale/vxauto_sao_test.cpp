// vxauto --sao: a day's SAO 4.3 and SAO.XML 5 records read back with the
// suite's readers, every value as the CSV of the same run gives it, each
// value's source said (the SAO edit flags, the SAO.XML scores); an ionogram
// with an operator's row the operator's as in vxtab, a layer the row leaves
// off without a value (the last row of an ionogram, of the day files'
// station and month); times in Universal Time
// from the recorder's meridian; the XML valid against its document type; the
// archive's records the same as a month's; and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "autoscale_csv.h"
#include "results_table.h"
#include "sao.h"
#include "sao_xml.h"
#include "support/process.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using vx::sao::Characteristic;

vxtest::RunResult run_in(const std::string& dir, std::vector<std::string> args) {
  return vxtest::run(vxtest::program_run("vxauto", dir, std::move(args)));
}

// Eight ionograms of 5 June 1993 from 10:00, every 15 minutes, station 1.
void make_day(const std::string& dir, const std::string& name = "JUN93.05") {
  const vxtest::RunResult r = vxtest::run(vxtest::program_run(
      "vxsynth", dir, {"--dir", dir, "--count", "8", "--start", "10:00", name}));
  ASSERT_EQ(r.status, 0) << r.err;
}

// A results table as varnox writes it: DOS text, each piece behind its line
// break.
std::string dos(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string block(int station, int month, int year,
                  const std::vector<vx::results_table::Column>& columns) {
  vx::results_table::HeaderBlock b;
  b.station_number = station;
  b.station_name = "NORVIK BAY  N.R.";
  b.scaled_day = 7;
  b.scaled_month = 3;
  b.scaled_year = 1996;
  b.data_month = month;
  b.data_year = year;
  b.gyrofrequency = 1.45;
  b.columns = columns;
  return vx::results_table::header_block_text(b);
}

using vx::results_table::Column;
using vx::results_table::RowValue;

// The operator's rows: 10:15 of the fifth twice (the later row wins), a row
// of another station at 10:30 and one of July at 10:45.
std::string operator_table() {
  std::string t = block(1, 6, 1993, {Column::foF, Column::M3000});
  t += vx::results_table::row_text(5, 10, 15, {{Column::foF, 1.11, "  "}, {Column::M3000, 2.0}});
  t += vx::results_table::row_text(5, 10, 15,
                                   {{Column::foF, 9.99, "UF"}, {Column::M3000, 3.10, "  "}});
  t += block(2, 6, 1993, {Column::foF});
  t += vx::results_table::row_text(5, 10, 30, {{Column::foF, 7.77}});
  t += block(1, 7, 1993, {Column::foF});
  t += vx::results_table::row_text(5, 10, 45, {{Column::foF, 6.66}});
  return dos(t);
}

// The CSV's parameters and the characteristics of the records that hold them.
// (hmF2 and ymF2 have no URSI code: SAO.XML gives the profile they come from.)
struct Param {
  const char* csv;
  Characteristic sao;
  const char* xml;   // nullptr: not a characteristic of SAO.XML
  double tolerance;  // the CSV's rounding
};
const Param kParams[] = {
    {"foE", Characteristic::foE, "foE", 0.0006},    {"foF1", Characteristic::foF1, "foF1", 0.0006},
    {"foF2", Characteristic::foF2, "foF2", 0.0006}, {"fmin", Characteristic::fmin, "fmin", 0.0006},
    {"foEs", Characteristic::foEs, "foEs", 0.0006}, {"hE", Characteristic::hE, "h`E", 0.051},
    {"hF", Characteristic::hF, "h`F", 0.051},       {"M3000", Characteristic::M_D, "M(D)", 0.0051},
    {"hEs", Characteristic::hEs, "h`Es", 0.051},    {"hmE", Characteristic::zmE, "hmE", 0.051},
    {"hmF2", Characteristic::hmF2, nullptr, 0.051}, {"ymF2", Characteristic::yF2, nullptr, 0.051},
};

const vx::saoxml::Characteristic* named(const vx::saoxml::Record& r, const std::string& name) {
  for (const vx::saoxml::Characteristic& c : r.characteristics)
    if (c.name == name) return &c;
  return nullptr;
}

char blank(char c) {
  return c == '\0' ? ' ' : c;
}

struct DayFiles {
  vx::sao::DayRead sao;
  vx::saoxml::ListRead xml;
  vx::AutoscaleCsv csv;
};

DayFiles read_back(const std::string& sao_dir, const std::string& csv) {
  DayFiles d;
  EXPECT_FALSE(vx::sao::read_day(sao_dir + "/JUN93-05.SAO", d.sao));
  EXPECT_FALSE(d.sao.error) << d.sao.error->what;
  EXPECT_FALSE(vx::saoxml::read_list(sao_dir + "/JUN93-05.XML", d.xml));
  EXPECT_FALSE(d.xml.error) << d.xml.error->what;
  d.csv = vx::read_autoscale_csv(vxtest::read_text(csv));
  return d;
}

// The autoscaler's value of every parameter of ionogram `i` (from 0) in both
// records, as the CSV gives it, with its letters and confidence.
void expect_automatic(const DayFiles& d, std::size_t i) {
  const vx::sao::Record& s = d.sao.records.at(i);
  const vx::saoxml::Record& x = d.xml.records.at(i);
  for (const Param& p : kParams) {
    SCOPED_TRACE(p.csv);
    auto row_of = [&](const std::string& param) -> const vx::AutoscaleRow* {
      for (const vx::AutoscaleRow& r : d.csv.rows)
        if (r.inum == static_cast<int>(i) + 1 && r.param == param) return &r;
      return nullptr;
    };
    const vx::AutoscaleRow* row = row_of(p.csv);
    ASSERT_NE(row, nullptr);
    const vx::sao::Scaled& v = s[p.sao];
    ASSERT_EQ(v.value.has_value(), row->value.has_value());
    EXPECT_EQ(v.qualifying, blank(row->ql));
    EXPECT_EQ(v.descriptive, blank(row->dl));
    EXPECT_FALSE(v.edited);
    if (v.value) {
      EXPECT_NEAR(*v.value, *row->value, p.tolerance);
    }
    if (p.xml == nullptr) continue;
    const vx::saoxml::Characteristic* c = named(x, p.xml);
    ASSERT_EQ(c != nullptr, row->value.has_value());
    if (!row->value) continue;
    EXPECT_NEAR(c->value, *row->value, p.tolerance);
    // The fit's 95 % interval, where the CSV gives one.
    const vx::AutoscaleRow* low = row_of(std::string(p.csv) + "lo");
    const vx::AutoscaleRow* high = row_of(std::string(p.csv) + "hi");
    if (low && high && low->value && high->value) {
      ASSERT_TRUE(c->lower_bound && c->upper_bound);
      EXPECT_NEAR(*c->lower_bound, *low->value, p.tolerance);
      EXPECT_NEAR(*c->upper_bound, *high->value, p.tolerance);
    } else {
      EXPECT_FALSE(c->lower_bound || c->upper_bound);
    }
    EXPECT_EQ(c->source, vx::saoxml::ValueSource::automatic);
    EXPECT_EQ(c->qualifying, row->ql);
    EXPECT_EQ(c->descriptive, row->dl);
    ASSERT_TRUE(c->confidence.has_value());
    EXPECT_NEAR(*c->confidence, *row->conf, 0.0101);
  }
}

TEST(VxautoSao, TheAutoscalersValuesTracesAndSettingsOfEveryIonogram) {
  vxtest::TempDir dir;
  make_day(dir.path());
  const vxtest::RunResult r =
      run_in(dir.path(), {"JUN93.05", "--csv", "day.csv", "--sao", "records"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const DayFiles d = read_back(dir / "records", dir / "day.csv");
  ASSERT_EQ(d.sao.records.size(), 8u);
  ASSERT_EQ(d.xml.records.size(), 8u);
  int with_f2 = 0;  // ionograms with foF2 and M(3000)F2
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    expect_automatic(d, i);
    const vx::sao::Record& s = d.sao.records[i];
    const vx::saoxml::Record& x = d.xml.records[i];
    const int minute = 15 * static_cast<int>(i);
    EXPECT_EQ(s.time, (vx::sao::Time{1993, 6, 5, 10 + minute / 60, minute % 60, 0}));
    EXPECT_EQ(x.time, (vx::saoxml::Time{1993, 6, 5, 10 + minute / 60, minute % 60, 0}));
    EXPECT_EQ(s.sounder.receiver_station, 1);
    EXPECT_EQ(s.sounder.start_frequency_khz, 1000);
    EXPECT_EQ(s.sounder.stop_frequency_khz, 22630);
    EXPECT_EQ(s.sounder.range_count, 448);
    EXPECT_NEAR(*s.constants.gyrofrequency_mhz, 1.45, 1e-6);
    EXPECT_EQ(s.description, "NORVIK BAY  N.R. (station 1), IPS-42 ionosonde, scaled with VARNOX " +
                                 std::string(VX_EXPECTED_VERSION));
    EXPECT_EQ(x.station_name, "NORVIK BAY  N.R.");
    EXPECT_EQ(x.sounder, "IPS-42");
    EXPECT_EQ(x.autoscaler_name, "VARNOX vxauto");
    EXPECT_EQ(x.autoscaler_version, VX_EXPECTED_VERSION);
    EXPECT_EQ(x.manual_scaler_name, "");
    // MUF(3000)F2 is foF2 M(3000)F2, at 3000 km.
    if (!s[Characteristic::foF2].value || !s[Characteristic::M_D].value) {
      EXPECT_FALSE(s[Characteristic::MUF_D].value);
      continue;
    }
    ++with_f2;
    EXPECT_NEAR(*s[Characteristic::MUF_D].value,
                *s[Characteristic::foF2].value * *s[Characteristic::M_D].value, 0.0006);
    EXPECT_EQ(s[Characteristic::D].value, 3000.0);
    // The ordinary F2 trace, the same in both records.
    const std::vector<vx::sao::TracePoint>& f2 = s.trace(vx::sao::Layer::F2);
    ASSERT_GT(f2.size(), 5u);
    const vx::saoxml::Trace* xf2 = nullptr;
    for (const vx::saoxml::Trace& t : x.traces)
      if (t.layer == vx::saoxml::Layer::F2 && t.polarization == vx::saoxml::Polarization::ordinary)
        xf2 = &t;
    ASSERT_NE(xf2, nullptr);
    ASSERT_EQ(xf2->points.size(), f2.size());
    for (std::size_t k = 0; k < f2.size(); ++k) {
      EXPECT_NEAR(xf2->points[k].frequency_mhz, f2[k].frequency_mhz, 0.0006);
      EXPECT_NEAR(xf2->points[k].range_km, f2[k].virtual_height_km, 0.0006);
      EXPECT_GE(f2[k].frequency_mhz, 1.0);
      EXPECT_LE(f2[k].virtual_height_km, 800.0);
    }
  }
  EXPECT_GE(with_f2, 4);
  // The fitted profile, the same in both records: its peak is foF2 at hmF2.
  int profiles = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const vx::sao::Record& s = d.sao.records[i];
    const vx::saoxml::Record& x = d.xml.records[i];
    ASSERT_EQ(x.profile.has_value(), !s.profile.empty());
    if (s.profile.empty()) continue;
    ++profiles;
    ASSERT_EQ(x.profile->points.size(), s.profile.size());
    const vx::sao::ProfilePoint* peak = &s.profile.front();
    for (std::size_t k = 0; k < s.profile.size(); ++k) {
      EXPECT_NEAR(x.profile->points[k].altitude_km, s.profile[k].height_km, 0.0006);
      EXPECT_NEAR(x.profile->points[k].plasma_frequency_mhz, s.profile[k].plasma_frequency_mhz,
                  0.0006);
      if (k > 0) {
        EXPECT_NEAR(s.profile[k].height_km - s.profile[k - 1].height_km, 2.0, 0.002);
      }
      if (s.profile[k].plasma_frequency_mhz > peak->plasma_frequency_mhz) peak = &s.profile[k];
    }
    ASSERT_TRUE(s[Characteristic::foF2].value && s[Characteristic::hmF2].value);
    EXPECT_NEAR(peak->plasma_frequency_mhz, *s[Characteristic::foF2].value, 0.05);
    EXPECT_NEAR(peak->height_km, *s[Characteristic::hmF2].value, 2.0);
  }
  EXPECT_GE(profiles, 4);
  // The XML is valid against the document type.
  int status = -1;
  const std::string said =
      vxtest::shell_output("xmllint --noout --dtdvalid '" + std::string(VX_SOURCE_DIR) +
                               "/common/sao_xml.dtd' '" + (dir / "records/JUN93-05.XML") + "' 2>&1",
                           &status);
  EXPECT_EQ(status, 0) << said;
}

TEST(VxautoSao, TheOperatorsValuesWinAndSaySo) {
  vxtest::TempDir dir;
  make_day(dir.path());
  vxtest::write_text(dir / "VARNOX.DAT", operator_table());
  const std::string table_before = vxtest::read_text(dir / "VARNOX.DAT");
  // The results table beside the day files is taken without being named.
  const vxtest::RunResult r =
      run_in(dir.path(), {"JUN93.05", "--csv", "day.csv", "--sao", "records"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vxtest::read_text(dir / "VARNOX.DAT"), table_before);
  const DayFiles d = read_back(dir / "records", dir / "day.csv");
  ASSERT_EQ(d.sao.records.size(), 8u);

  // 10:15: the later row's foF2 and M(3000), and the MUF made of them.
  const vx::sao::Record& s = d.sao.records[1];
  EXPECT_EQ(s[Characteristic::foF2], (vx::sao::Scaled{9.99, 'U', 'F', true}));
  EXPECT_EQ(s[Characteristic::M_D], (vx::sao::Scaled{3.1, ' ', ' ', true}));
  EXPECT_EQ(s[Characteristic::MUF_D], (vx::sao::Scaled{30.969, ' ', ' ', true}));
  const vx::saoxml::Record& x = d.xml.records[1];
  EXPECT_EQ(x.manual_scaler_name, "VARNOX varnox");
  for (const char* name : {"foF2", "M(D)", "MUF(D)"}) {
    SCOPED_TRACE(name);
    const vx::saoxml::Characteristic* c = named(x, name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->source, vx::saoxml::ValueSource::manual);
    EXPECT_FALSE(c->confidence.has_value());
  }
  EXPECT_EQ(named(x, "foF2")->value, 9.99);
  EXPECT_EQ(named(x, "foF2")->qualifying, 'U');
  EXPECT_EQ(named(x, "foF2")->descriptive, 'F');
  // The row decides every characteristic varnox has a cursor for: foE, which
  // it leaves off, has none (the operator's: edit flag 1, no URSI element);
  // foF1, which varnox cannot scale, is the autoscaler's.
  EXPECT_EQ(s[Characteristic::foE], (vx::sao::Scaled{std::nullopt, ' ', ' ', true}));
  EXPECT_EQ(named(x, "foE"), nullptr);
  EXPECT_FALSE(s[Characteristic::foF1].edited);
  if (const vx::saoxml::Characteristic* foF1 = named(x, "foF1")) {
    EXPECT_EQ(foF1->source, vx::saoxml::ValueSource::automatic);
  }
  // The row of another station and the one of July are not this day's.
  for (std::size_t i : {0u, 2u, 3u, 4u, 5u, 6u, 7u}) {
    SCOPED_TRACE(i);
    expect_automatic(d, i);
  }
  // The records are the same when the table is named.
  ASSERT_EQ(run_in(dir.path(),
                   {"JUN93.05", "--csv", "day2.csv", "--sao", "named", "--results", "VARNOX.DAT"})
                .status,
            0);
  EXPECT_EQ(vxtest::read_text(dir / "named/JUN93-05.SAO"),
            vxtest::read_text(dir / "records/JUN93-05.SAO"));
  EXPECT_EQ(vxtest::read_text(dir / "named/JUN93-05.XML"),
            vxtest::read_text(dir / "records/JUN93-05.XML"));
}

// Where the autoscaler found sporadic E at 11:00 and 11:15 and the operator
// saved a row for 11:00 without fEs (the Es layer switched off), the records
// of 11:00 have no foEs and no h'Es: the operator's, none; its Es trace
// stays. 11:15, without a row, keeps the autoscaler's. A row with fEs keeps
// the autoscaler's h'Es beside the operator's foEs.
TEST(VxautoSao, ALayerTheOperatorSwitchedOffHasNoValue) {
  vxtest::TempDir dir;
  make_day(dir.path());
  const std::string without_es =
      block(1, 6, 1993, {Column::foE, Column::foF, Column::M3000}) +
      vx::results_table::row_text(
          5, 11, 0, {{Column::foE, 3.30}, {Column::foF, 8.10}, {Column::M3000, 3.05}});
  const std::string with_es =
      block(1, 6, 1993, {Column::foF, Column::fEs}) +
      vx::results_table::row_text(5, 11, 15, {{Column::foF, 8.20}, {Column::fEs, 3.40}});
  vxtest::write_text(dir / "without-es.dat", dos(without_es));
  vxtest::write_text(dir / "with-es.dat", dos(with_es));
  const vxtest::RunResult r = run_in(dir.path(), {"JUN93.05", "--csv", "day.csv", "--sao",
                                                  "records", "--results", "without-es.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  const DayFiles d = read_back(dir / "records", dir / "day.csv");
  ASSERT_EQ(d.sao.records.size(), 8u);
  // The autoscaler found sporadic E on both ionograms (its CSV says so).
  for (int inum : {5, 6}) {
    int found = 0;
    for (const vx::AutoscaleRow& row : d.csv.rows)
      if (row.inum == inum && (row.param == "foEs" || row.param == "hEs") && row.value) ++found;
    ASSERT_EQ(found, 2) << inum;
  }
  const vx::sao::Record& s = d.sao.records[4];
  const vx::saoxml::Record& x = d.xml.records[4];
  EXPECT_EQ(s.time, (vx::sao::Time{1993, 6, 5, 11, 0, 0}));
  EXPECT_EQ(s[Characteristic::foE], (vx::sao::Scaled{3.3, ' ', ' ', true}));
  for (Characteristic c : {Characteristic::foEs, Characteristic::hEs, Characteristic::fmin,
                           Characteristic::hF, Characteristic::hE}) {
    SCOPED_TRACE(std::string(vx::sao::characteristic_name(c)));
    EXPECT_EQ(s[c], (vx::sao::Scaled{std::nullopt, ' ', ' ', true}));
  }
  for (const char* name : {"foEs", "h`Es", "fmin", "h`F", "h`E"}) {
    EXPECT_EQ(named(x, name), nullptr) << name;
  }
  EXPECT_EQ(x.manual_scaler_name, "VARNOX varnox");
  EXPECT_FALSE(s.trace(vx::sao::Layer::Es).empty());
  bool xml_es_trace = false;
  for (const vx::saoxml::Trace& t : x.traces) xml_es_trace |= t.layer == vx::saoxml::Layer::Es;
  EXPECT_TRUE(xml_es_trace);
  // 11:15 has no row: the autoscaler's.
  expect_automatic(d, 5);
  // The XML stays valid against the document type.
  int status = -1;
  const std::string said =
      vxtest::shell_output("xmllint --noout --dtdvalid '" + std::string(VX_SOURCE_DIR) +
                               "/common/sao_xml.dtd' '" + (dir / "records/JUN93-05.XML") + "' 2>&1",
                           &status);
  EXPECT_EQ(status, 0) << said;

  // A row with fEs: the operator's foEs, the autoscaler's h'Es beside it.
  ASSERT_EQ(run_in(dir.path(), {"JUN93.05", "--sao", "with", "--results", "with-es.dat"}).status,
            0);
  const DayFiles w = read_back(dir / "with", dir / "day.csv");
  ASSERT_EQ(w.sao.records.size(), 8u);
  const vx::sao::Record& es = w.sao.records[5];
  EXPECT_EQ(es[Characteristic::foEs], (vx::sao::Scaled{3.4, ' ', ' ', true}));
  EXPECT_EQ(es[Characteristic::hEs].value, d.sao.records[5][Characteristic::hEs].value);
  ASSERT_TRUE(es[Characteristic::hEs].value.has_value());
  EXPECT_FALSE(es[Characteristic::hEs].edited);
  ASSERT_NE(named(w.xml.records[5], "h`Es"), nullptr);
  EXPECT_EQ(named(w.xml.records[5], "h`Es")->source, vx::saoxml::ValueSource::automatic);
  EXPECT_EQ(named(w.xml.records[5], "foEs")->source, vx::saoxml::ValueSource::manual);
}

// A clock of meridian 105 E runs seven hours ahead of Universal Time: 10:00
// on the fifth is 03:00 UT; one of 150 W ten hours behind, into the next day
// at 14:00.
TEST(VxautoSao, TimesInUniversalTimeFromTheRecordersMeridian) {
  struct Case {
    const char* meridian;
    vx::sao::Time first;
  };
  const Case cases[] = {{"105", {1993, 6, 5, 3, 0, 0}},
                        {"-150", {1993, 6, 5, 20, 0, 0}},
                        {"210", {1993, 6, 5, 20, 0, 0}},
                        {"0", {1993, 6, 5, 10, 0, 0}}};
  vxtest::TempDir dir;
  const vxtest::RunResult synth = vxtest::run(
      vxtest::program_run("vxsynth", dir.path(),
                          {"--dir", dir.path(), "--count", "1", "--start", "23:45", "JUN93.30"}));
  ASSERT_EQ(synth.status, 0) << synth.err;
  make_day(dir.path());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.meridian);
    const vxtest::RunResult r = run_in(
        dir.path(), {"JUN93", "--csv", "m.csv", "--sao", "records", "--meridian", k.meridian});
    ASSERT_EQ(r.status, 0) << r.err;
    vx::sao::DayRead day5, day30;
    ASSERT_FALSE(vx::sao::read_day(dir / "records/JUN93-05.SAO", day5));
    ASSERT_FALSE(vx::sao::read_day(dir / "records/JUN93-30.SAO", day30));
    ASSERT_EQ(day5.records.size(), 8u);
    EXPECT_EQ(day5.records[0].time, k.first);
    vx::saoxml::ListRead xml5;
    ASSERT_FALSE(vx::saoxml::read_list(dir / "records/JUN93-05.XML", xml5));
    EXPECT_EQ(xml5.records[0].time.hour, k.first.hour);
    // 23:45 on the 30th of June.
    ASSERT_EQ(day30.records.size(), 1u);
    const int ahead =
        std::string(k.meridian) == "105" ? 7 : (std::string(k.meridian) == "0" ? 0 : -10);
    const int minutes = 23 * 60 + 45 - ahead * 60;
    const vx::sao::Time expected =
        minutes >= 24 * 60 ? vx::sao::Time{1993, 7, 1, (minutes - 1440) / 60, minutes % 60, 0}
                           : vx::sao::Time{1993, 6, 30, minutes / 60, minutes % 60, 0};
    EXPECT_EQ(day30.records[0].time, expected);
  }
}

// The archive's records of a month are those `vxauto MONTH --sao` writes in
// the month's folder, with its results table.
TEST(VxautoSao, TheArchivesRecordsAreTheMonthsRecords) {
  vxtest::TempDir dir;
  const std::string folder = dir / "root/1993";
  fs::create_directories(folder);
  make_day(folder);
  make_day(folder, "JUN93.06");
  vxtest::write_text(folder + "/VARNOX.DAT", operator_table());
  ASSERT_EQ(run_in(dir.path(), {"--archive", "root", "--out", "out", "--sao", "--meridian", "105"})
                .status,
            0);
  ASSERT_EQ(
      run_in(folder, {"JUN93", "--csv", dir / "m.csv", "--sao", dir / "month", "--meridian", "105"})
          .status,
      0);
  for (const char* name : {"JUN93-05.SAO", "JUN93-05.XML", "JUN93-06.SAO", "JUN93-06.XML"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(vxtest::read_text(dir / ("out/1993/" + std::string(name))),
              vxtest::read_text(dir / ("month/" + std::string(name))));
  }
  EXPECT_EQ(vxtest::read_text(dir / "out/1993/JUN93.csv"), vxtest::read_text(dir / "m.csv"));
  // The results table is an input of the month: changed, the month is made again.
  const std::string manifest = vxtest::read_text(dir / "out/1993/JUN93.vxauto.manifest");
  EXPECT_NE(manifest.find("\noptions --sao --meridian 105\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(" VARNOX.DAT\n"), std::string::npos) << manifest;
  vxtest::write_text(folder + "/VARNOX.DAT", operator_table() + "\r\n");
  const vxtest::RunResult again =
      run_in(dir.path(), {"--archive", "root", "--out", "out", "--sao", "--meridian", "105"});
  EXPECT_NE(again.out.find(": 1 scaled, 0 skipped"), std::string::npos) << again.out;
}

struct FailureCase {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const vxtest::TempDir&)> setup;
  int status;
  std::string err;
  bool records_written;
};

TEST(VxautoSao, FailuresAreSaidAndNoRecordGivesTheAutoscalerForTheOperator) {
  const std::vector<FailureCase> cases = {
      {"a folder that is a file",
       {"JUN93.05", "--sao", "taken"},
       [](const vxtest::TempDir& d) { vxtest::write_text(d / "taken", "x"); },
       2,
       "vxauto: cannot create taken: Not a directory\n",
       false},
      {"a results table that cannot be read",
       {"JUN93.05", "--sao", "records", "--results", "VARNOX.DAT"},
       [](const vxtest::TempDir& d) { fs::create_directory(d / "VARNOX.DAT"); },
       2,
       "vxauto: cannot read VARNOX.DAT: Is a directory\n",
       false},
      {"a results table not there",
       {"JUN93.05", "--sao", "records", "--results", "none.dat"},
       [](const vxtest::TempDir&) {},
       2,
       "vxauto: cannot open none.dat: No such file or directory\n",
       false},
      {"a row that cannot be read",
       {"JUN93.05", "--sao", "records"},
       [](const vxtest::TempDir& d) {
         vxtest::write_text(d / "VARNOX.DAT",
                            dos(block(1, 6, 1993, {Column::foF}) + "\n  5  10:15   9.9x  "));
       },
       0,
       "vxauto: VARNOX.DAT line 5: the row cannot be read whole; it is not taken\n",
       true},
      {"--results without --sao",
       {"JUN93.05", "--results", "VARNOX.DAT"},
       [](const vxtest::TempDir&) {},
       2,
       "vxauto: --results is read for the SAO records: give --sao DIR\nTry 'vxauto --help'.\n",
       false},
      {"--meridian without --sao",
       {"JUN93.05", "--meridian", "15"},
       [](const vxtest::TempDir&) {},
       2,
       "vxauto: --meridian is for the SAO records: give --sao DIR\nTry 'vxauto --help'.\n",
       false},
      {"a meridian that is none",
       {"JUN93.05", "--sao", "records", "--meridian", "7.5"},
       [](const vxtest::TempDir&) {},
       2,
       "vxauto: --meridian needs a meridian in whole degrees east, -360 to 360: 7.5\nTry "
       "'vxauto --help'.\n",
       false},
  };
  for (const FailureCase& k : cases) {
    SCOPED_TRACE(k.what);
    vxtest::TempDir dir;
    make_day(dir.path());
    k.setup(dir);
    const vxtest::RunResult r = run_in(dir.path(), k.args);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.err, k.err);
    EXPECT_EQ(fs::exists(dir / "records/JUN93-05.SAO"), k.records_written);
    EXPECT_EQ(fs::exists(dir / "records/JUN93-05.XML"), k.records_written);
  }
}

}  // namespace
