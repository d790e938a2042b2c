#include "exchange_records.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "cli.h"
#include "file.h"
#include "names.h"
#include "profile.h"
#include "results_table.h"
#include "stations.h"
#include "vxauto.h"

namespace vxauto {

namespace as = vx::autoscale;
namespace sao = vx::sao;
namespace saoxml = vx::saoxml;
namespace table = vx::results_table;

namespace {

// The sounder as the records describe it: the IPS-42's sweep from 1 MHz to
// the picture's right edge, 128 steps to the octave (no equal step), and its
// heights from 0 to 800 km in 448 rows.
constexpr int kStartKhz = 1000;
constexpr int kStopKhz = 22630;
constexpr double kStartMhz = 1.0;
constexpr double kStopMhz = 22.63;
constexpr double kDistanceKm = 3000.0;  // of M(D) and MUF(D)
constexpr double kGyroAltitudeKm = 120.0;
constexpr const char* kSounder = "IPS-42";
constexpr const char* kAutoscalerName = "VARNOX vxauto";
constexpr const char* kManualScalerName = "VARNOX varnox";

// The fitted profile as the records tabulate it: a point every 2 km from its
// base to 50 km above the F2 peak, as vxauto --profiles gives it.
constexpr double kProfileStepKm = 2.0;
constexpr double kProfileAboveKm = 50.0;
constexpr const char* kProfileAlgorithm = "VARNOX parabolic layers fitted to the ordinary trace";

// A characteristic of the records, and where its value comes from. One
// without an URSI code is written in the SAO record alone (SAO.XML has the
// profile it comes from).
struct Entry {
  sao::Characteristic sao;
  const char* ursi_code;  // SAO.XML's ID; nullptr: none
  const char* xml_name;   // SAO.XML's Name
  const char* units;      // "" for a factor
  std::optional<as::Parameter> automatic;
  std::optional<table::Column> manual;  // the results table's column
};

constexpr Entry kEntries[] = {
    {sao::Characteristic::foF2, "00", "foF2", "MHz", as::Parameter::foF2, table::Column::foF},
    {sao::Characteristic::foF1, "10", "foF1", "MHz", as::Parameter::foF1, std::nullopt},
    {sao::Characteristic::M_D, "03", "M(D)", "", as::Parameter::M3000, table::Column::M3000},
    {sao::Characteristic::fmin, "42", "fmin", "MHz", as::Parameter::fmin, table::Column::fmin},
    {sao::Characteristic::foEs, "30", "foEs", "MHz", as::Parameter::foEs, table::Column::fEs},
    {sao::Characteristic::foE, "20", "foE", "MHz", as::Parameter::foE, table::Column::foE},
    {sao::Characteristic::hF, "16", "h`F", "km", as::Parameter::hF, table::Column::H2},
    {sao::Characteristic::hE, "24", "h`E", "km", as::Parameter::hE, table::Column::h1},
    {sao::Characteristic::hEs, "34", "h`Es", "km", as::Parameter::hEs, std::nullopt},
    {sao::Characteristic::zmE, "90", "hmE", "km", as::Parameter::hmE, std::nullopt},
    {sao::Characteristic::hmF2, nullptr, "hmF2", "km", as::Parameter::hmF2, std::nullopt},
    {sao::Characteristic::yF2, nullptr, "ymF2", "km", as::Parameter::ymF2, std::nullopt},
};

// A value with whose it is.
struct Chosen {
  std::optional<double> value;
  char qualifying = ' ', descriptive = ' ';
  bool manual = false;
  std::optional<double> confidence;
  std::optional<double> low, high;  // the fit's 95 % interval
};

char blank_for_none(char letter) {
  return letter == '\0' ? ' ' : letter;
}
char none_for_blank(char letter) {
  return letter == ' ' ? '\0' : letter;
}

// What the operator's row decides of the entry, by the one rule of the
// results table (results_table.h): on an ionogram the operator saved, a
// characteristic of a column the row leaves off has no value, and h'Es goes
// with fEs.
table::RowDecision row_decision(const Entry& e, const OperatorIonogram& manual) {
  table::CarriedColumns carried{};
  for (std::size_t i = 0; i < table::kColumnCount; ++i) carried[i] = manual[i].has_value();
  return table::row_decision({e.manual, e.sao == sao::Characteristic::hEs}, carried);
}

Chosen choose(const Entry& e, const as::Scaling& scaling, const OperatorIonogram* manual) {
  Chosen c;
  if (manual) {
    switch (row_decision(e, *manual)) {
      case table::RowDecision::row_value: {
        const OperatorValue& v = *(*manual)[static_cast<std::size_t>(*e.manual)];
        c.value = v.value;
        c.qualifying = v.qualifying;
        c.descriptive = v.descriptive;
        c.manual = true;
        return c;
      }
      case table::RowDecision::no_value:
        c.manual = true;  // the operator's: no value
        return c;
      case table::RowDecision::not_the_rows:
        break;
    }
  }
  if (e.automatic) {
    const as::Value& v = scaling[*e.automatic];
    c.value = v.value;
    c.qualifying = blank_for_none(as::qualifier_letter(v.ql));
    c.descriptive = blank_for_none(as::descriptor_letter(v.dl));
    c.confidence = v.confidence;
    if (v.value && v.low && v.high) {
      c.low = v.low;
      c.high = v.high;
    }
  }
  return c;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The year of the ionograms: the file header's, when it is the year of the
// day file's name (JUN93: 1993, 2093...), else the name's own.
int record_year(const Day& day) {
  const vx::PathParts parts = vx::fnsplit(day.name);
  const int named = vx::getmonth(parts.name).year;
  if (day.header_year > 0 && ((day.header_year - named) % 100 + 100) % 100 == 0)
    return day.header_year;
  return named;
}

std::optional<sao::Layer> sao_layer(as::TraceKind kind) {
  switch (kind) {
    case as::TraceKind::ordinary_F2:
      return sao::Layer::F2;
    case as::TraceKind::ordinary_F1:
      return sao::Layer::F1;
    case as::TraceKind::ordinary_E:
      return sao::Layer::E;
    case as::TraceKind::sporadic_E:
      return sao::Layer::Es;
    case as::TraceKind::extraordinary:
      break;
  }
  return std::nullopt;  // SAO's extraordinary groups are not written
}

saoxml::Trace xml_trace(const as::Trace& t) {
  saoxml::Trace out;
  switch (t.kind) {
    case as::TraceKind::ordinary_F2:
      out.layer = saoxml::Layer::F2;
      break;
    case as::TraceKind::ordinary_F1:
      out.layer = saoxml::Layer::F1;
      break;
    case as::TraceKind::ordinary_E:
      out.layer = saoxml::Layer::E;
      break;
    case as::TraceKind::sporadic_E:
      out.layer = saoxml::Layer::Es;
      break;
    case as::TraceKind::extraordinary:
      // The extraordinary copy of the F trace, about fH/2 to its right.
      out.layer = saoxml::Layer::F2;
      out.polarization = saoxml::Polarization::extraordinary;
      break;
  }
  for (const as::TraceCell& cell : t.cells)
    out.points.push_back({as::column_frequency(cell.column), as::row_height(cell.row)});
  return out;
}

// The ionogram's time in Universal Time.
sao::Time universal_time(int year, int month, int day, int hour, int minute,
                         const RecorderClock& clock) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute - clock.minutes_ahead();
  const std::time_t seconds = ::timegm(&t);
  std::tm u{};
  ::gmtime_r(&seconds, &u);
  return {u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec};
}

}  // namespace

int RecorderClock::minutes_ahead() const {
  const int east = ((meridian_degrees % 360) + 540) % 360 - 180;
  return east * 4;
}

IonogramRecords ionogram_records(const Day& day, const DayIonogram& ion, const as::Scaling& scaling,
                                 const OperatorIonogram* manual, const RecorderClock& clock) {
  IonogramRecords r;
  const vx::Site site = vx::getsite(day.site, vx::SiteVariant::varnox);
  const std::string station = trimmed(site.name);
  const double gyro = station_gyro(day.site);
  const vx::PathParts parts = vx::fnsplit(day.name);
  const int month = vx::getmonth(parts.name).month;
  const int year = record_year(day);
  const std::string version(vx::suite_version());

  sao::Record& s = r.sao;
  s.constants.gyrofrequency_mhz = gyro;
  s.description = station + " (station " + std::to_string(day.site) + "), " + kSounder +
                  " ionosonde, scaled with VARNOX " + version;
  if (s.description.size() > 120) s.description.resize(120);
  s.time = universal_time(year, month, ion.day, ion.hour, ion.minute, clock);
  s.sounder.receiver_station = std::clamp(day.site, 0, 999);
  s.sounder.transmitter_station = s.sounder.receiver_station;
  s.sounder.start_frequency_khz = kStartKhz;
  s.sounder.stop_frequency_khz = kStopKhz;
  s.sounder.range_count = as::kRows;

  saoxml::Record& x = r.xml;
  x.time = s.time;
  x.station_name = station;
  x.sounder = kSounder;
  x.frequencies = saoxml::FrequencyRange{kStartMhz, kStopMhz};
  x.ranges = saoxml::RangeSteps{0.0, as::kHighestKm, 1.0 / as::kRowsPerKm};
  x.autoscaler_name = kAutoscalerName;
  x.autoscaler_version = version;
  x.gyrofrequency_mhz = gyro;
  x.gyrofrequency_altitude_km = kGyroAltitudeKm;

  bool any_manual = false;
  auto put = [&](sao::Characteristic c, const char* code, const char* name, const char* units,
                 const Chosen& v) {
    // The edit flag is the operator's too where the row left the value off
    // (9999 then): the operator decided it has none.
    s[c] = {v.value, v.qualifying, v.descriptive, v.manual};
    any_manual = any_manual || v.manual;
    if (!v.value || code == nullptr) return;
    saoxml::Characteristic k;
    k.ursi_code = code;
    k.name = name;
    k.units = units;
    k.value = *v.value;
    k.qualifying = none_for_blank(v.qualifying);
    k.descriptive = none_for_blank(v.descriptive);
    k.source = v.manual ? saoxml::ValueSource::manual : saoxml::ValueSource::automatic;
    if (!v.manual) k.confidence = v.confidence;
    k.lower_bound = v.low;
    k.upper_bound = v.high;
    x.characteristics.push_back(std::move(k));
  };
  Chosen foF2, m3000;
  for (const Entry& e : kEntries) {
    const Chosen v = choose(e, scaling, manual);
    put(e.sao, e.ursi_code, e.xml_name, e.units, v);
    if (e.sao == sao::Characteristic::foF2) foF2 = v;
    if (e.sao == sao::Characteristic::M_D) m3000 = v;
  }
  // MUF(3000)F2 = foF2 M(3000)F2, whoever scaled them; the operator's when
  // either is.
  if (foF2.value && m3000.value) {
    Chosen muf;
    // Of the two values as the records write them (three decimals), so that
    // the record agrees with itself.
    const auto written = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    muf.value = written(written(*foF2.value) * written(*m3000.value));
    muf.manual = foF2.manual || m3000.manual;
    if (!muf.manual && foF2.confidence && m3000.confidence)
      muf.confidence = std::min(*foF2.confidence, *m3000.confidence);
    put(sao::Characteristic::MUF_D, "07", "MUF(D)", "MHz", muf);
  }
  if (m3000.value) s[sao::Characteristic::D].value = kDistanceKm;
  if (any_manual) x.manual_scaler_name = kManualScalerName;

  // The true-height profile, where one was fitted.
  if (scaling.has_profile) {
    saoxml::Profile profile;
    profile.algorithm = kProfileAlgorithm;
    profile.algorithm_version = version;
    for (const as::ProfileRow& row :
         as::tabulate(scaling.profile, scaling.profile_band, kProfileStepKm, kProfileAboveKm)) {
      s.profile.push_back({row.km, row.mhz});
      profile.points.push_back({row.km, row.mhz});
    }
    if (!profile.points.empty()) x.profile = std::move(profile);
  }

  for (const as::Trace& t : scaling.traces) {
    if (t.cells.empty()) continue;
    if (const std::optional<sao::Layer> layer = sao_layer(t.kind)) {
      std::vector<sao::TracePoint>& points = s.trace(*layer);
      for (const as::TraceCell& cell : t.cells)
        points.push_back({as::column_frequency(cell.column), as::row_height(cell.row)});
    }
    x.traces.push_back(xml_trace(t));
  }
  return r;
}

std::vector<IonogramRecords> day_records(const Day& day, const std::vector<as::Scaling>& scalings,
                                         const OperatorValues& operator_values,
                                         const RecorderClock& clock) {
  std::vector<IonogramRecords> out;
  for (std::size_t i = 0; i < day.ionograms.size() && i < scalings.size(); ++i) {
    const DayIonogram& ion = day.ionograms[i];
    // The station as varnox names it in the results table's header blocks.
    const int station = vx::getsite(day.site, vx::SiteVariant::varnox).site_number;
    const auto found = operator_values.ionograms.find({station, ion.day, ion.hour, ion.minute});
    out.push_back(ionogram_records(
        day, ion, scalings[i], found == operator_values.ionograms.end() ? nullptr : &found->second,
        clock));
  }
  return out;
}

ExchangeFiles write_exchange_records(const std::string& folder, const std::string& month, int day,
                                     const Day& day_read, const std::vector<as::Scaling>& scalings,
                                     const OperatorValues& operator_values,
                                     const RecorderClock& clock) {
  ExchangeFiles out;
  const std::vector<IonogramRecords> records =
      day_records(day_read, scalings, operator_values, clock);
  if (records.empty()) return out;
  std::vector<sao::Record> sao_records;
  std::vector<saoxml::Record> xml_records;
  for (const IonogramRecords& r : records) {
    sao_records.push_back(r.sao);
    xml_records.push_back(r.xml);
  }
  const std::string place = folder.empty() ? "" : folder + "/";
  const std::string sao_name = sao::day_file_name(month, day);
  const std::string xml_name = saoxml::day_file_name(month, day);
  if (std::optional<std::string> why = sao::day_problem(sao_records))
    out.report.push_back(place + sao_name + ": " + *why);
  if (std::optional<vx::FileError> e = sao::write_day(place + sao_name, sao_records)) {
    out.report.push_back(e->message());
    out.failed = true;
  } else {
    out.written.push_back(sao_name);
  }
  if (std::optional<std::string> why = saoxml::list_problem(xml_records))
    out.report.push_back(place + xml_name + ": " + *why);
  if (std::optional<vx::FileError> e = saoxml::write_list(place + xml_name, xml_records)) {
    out.report.push_back(e->message());
    out.failed = true;
  } else {
    out.written.push_back(xml_name);
  }
  return out;
}

namespace {

// The rows of one month of a results table, read line by line. Only what
// cannot be read in a block of the month is reported.
class OperatorRows {
 public:
  OperatorRows(const std::string& path, int month, int year, OperatorValues& out)
      : path_(path), out_(out), reader_(month, year, kAnyDay) {}

  void line(std::string_view text) {
    ++number_;
    switch (reader_.line(text)) {
      case table::MonthLine::unreadable:
        if (reader_.block_of_the_month()) report(reader_.read().problem);
        return;
      case table::MonthLine::impossible_time:
        return report("row with an impossible day or time");
      case table::MonthLine::unreadable_row:
        return report("the row cannot be read whole; it is not taken");
      case table::MonthLine::row:
        break;
      case table::MonthLine::blank:
      case table::MonthLine::structure:
      case table::MonthLine::other_month:
        return;
    }
    OperatorIonogram values;
    for (const table::ReadValue& v : reader_.values().values)
      values[static_cast<std::size_t>(v.column)] =
          OperatorValue{v.value, v.qualifying, v.descriptive};
    // The last save of an ionogram wins whole: its row replaces the earlier one.
    const table::LineRead& read = reader_.read();
    out_.ionograms[{reader_.block().station_number, read.day, read.hour, read.minute}] = values;
  }

 private:
  void report(const std::string& what) {
    out_.report.push_back(path_ + " line " + std::to_string(number_) + ": " + what);
  }

  // The day files of a month are named to day 31 whatever its length, and a
  // row of any of them is taken.
  static constexpr int kAnyDay = 31;

  const std::string& path_;
  OperatorValues& out_;
  table::MonthReader reader_;
  int number_ = 0;
};

}  // namespace

OperatorValues read_operator_values(const std::optional<std::string>& path,
                                    const std::string& month) {
  OperatorValues values;
  if (!path) return values;
  const vx::MonthYear my = vx::getmonth(month);
  vx::File file = vx::File::open_read(*path);
  if (!file.is_open()) {
    values.error = vx::FileError{vx::FileAction::open, *path, file.error()};
    return values;
  }
  OperatorRows rows(*path, my.month, my.year, values);
  vx::LineReader lines(file);
  for (std::string_view line; lines.next(line);) rows.line(line);
  if (lines.error() != 0) values.error = vx::FileError{vx::FileAction::read, *path, lines.error()};
  return values;
}

}  // namespace vxauto
