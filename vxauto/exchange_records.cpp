#include "exchange_records.h"

#include <algorithm>
#include <cmath>

#include "cli.h"
#include "names.h"
#include "stations.h"
#include "vxauto.h"

namespace vxauto {

namespace as = vx::autoscale;
namespace sao = vx::sao;
namespace saoxml = vx::saoxml;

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

// A characteristic of both records, and where its value comes from.
struct Entry {
  sao::Characteristic sao;
  const char* ursi_code;  // SAO.XML's ID
  const char* xml_name;   // SAO.XML's Name
  const char* units;      // "" for a factor
  std::optional<as::Parameter> automatic;
  std::optional<OperatorColumn> manual;
};

constexpr Entry kEntries[] = {
    {sao::Characteristic::foF2, "00", "foF2", "MHz", as::Parameter::foF2, OperatorColumn::foF2},
    {sao::Characteristic::foF1, "10", "foF1", "MHz", as::Parameter::foF1, std::nullopt},
    {sao::Characteristic::M_D, "03", "M(D)", "", as::Parameter::M3000, OperatorColumn::M3000},
    {sao::Characteristic::fmin, "42", "fmin", "MHz", as::Parameter::fmin, OperatorColumn::fmin},
    {sao::Characteristic::foEs, "30", "foEs", "MHz", as::Parameter::foEs, OperatorColumn::foEs},
    {sao::Characteristic::foE, "20", "foE", "MHz", as::Parameter::foE, OperatorColumn::foE},
    {sao::Characteristic::hF, "16", "h`F", "km", as::Parameter::hF, OperatorColumn::hF},
    {sao::Characteristic::hE, "24", "h`E", "km", as::Parameter::hE, OperatorColumn::hE},
};

// A value with whose it is.
struct Chosen {
  std::optional<double> value;
  char qualifying = ' ', descriptive = ' ';
  bool manual = false;
  std::optional<double> confidence;
};

char blank_for_none(char letter) {
  return letter == '\0' ? ' ' : letter;
}
char none_for_blank(char letter) {
  return letter == ' ' ? '\0' : letter;
}

Chosen choose(const Entry& e, const as::Scaling& scaling, const OperatorIonogram* manual) {
  Chosen c;
  if (manual && e.manual) {
    if (const std::optional<OperatorValue>& v = (*manual)[static_cast<std::size_t>(*e.manual)]) {
      c.value = v->value;
      c.qualifying = v->qualifying;
      c.descriptive = v->descriptive;
      c.manual = true;
      return c;
    }
  }
  if (e.automatic) {
    const as::Value& v = scaling[*e.automatic];
    c.value = v.value;
    c.qualifying = blank_for_none(as::qualifier_letter(v.ql));
    c.descriptive = blank_for_none(as::descriptor_letter(v.dl));
    c.confidence = v.confidence;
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

}  // namespace

IonogramRecords ionogram_records(const Day& day, const DayIonogram& ion, const as::Scaling& scaling,
                                 const OperatorIonogram* manual) {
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
  s.time = {year, month, ion.day, ion.hour, ion.minute, 0};
  s.sounder.receiver_station = std::clamp(day.site, 0, 999);
  s.sounder.transmitter_station = s.sounder.receiver_station;
  s.sounder.start_frequency_khz = kStartKhz;
  s.sounder.stop_frequency_khz = kStopKhz;
  s.sounder.range_count = as::kRows;

  saoxml::Record& x = r.xml;
  x.time = {year, month, ion.day, ion.hour, ion.minute, 0};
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
    s[c] = {v.value, v.qualifying, v.descriptive, v.manual && v.value.has_value()};
    if (!v.value) return;
    saoxml::Characteristic k;
    k.ursi_code = code;
    k.name = name;
    k.units = units;
    k.value = *v.value;
    k.qualifying = none_for_blank(v.qualifying);
    k.descriptive = none_for_blank(v.descriptive);
    k.source = v.manual ? saoxml::ValueSource::manual : saoxml::ValueSource::automatic;
    if (!v.manual) k.confidence = v.confidence;
    any_manual = any_manual || v.manual;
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
    muf.value = std::round(*foF2.value * *m3000.value * 1000.0) / 1000.0;
    muf.manual = foF2.manual || m3000.manual;
    if (!muf.manual && foF2.confidence && m3000.confidence)
      muf.confidence = std::min(*foF2.confidence, *m3000.confidence);
    put(sao::Characteristic::MUF_D, "07", "MUF(D)", "MHz", muf);
  }
  if (m3000.value) s[sao::Characteristic::D].value = kDistanceKm;
  if (any_manual) x.manual_scaler_name = kManualScalerName;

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
                                         const OperatorValues& operator_values) {
  std::vector<IonogramRecords> out;
  for (std::size_t i = 0; i < day.ionograms.size() && i < scalings.size(); ++i) {
    const DayIonogram& ion = day.ionograms[i];
    const auto found = operator_values.ionograms.find({day.site, ion.day, ion.hour, ion.minute});
    out.push_back(
        ionogram_records(day, ion, scalings[i],
                         found == operator_values.ionograms.end() ? nullptr : &found->second));
  }
  return out;
}

ExchangeFiles write_exchange_records(const std::string& folder, const std::string& month, int day,
                                     const Day& day_read, const std::vector<as::Scaling>& scalings,
                                     const OperatorValues& operator_values) {
  ExchangeFiles out;
  const std::vector<IonogramRecords> records = day_records(day_read, scalings, operator_values);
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

OperatorValues read_operator_values(const std::optional<std::string>& path,
                                    const std::string& month) {
  (void)month;
  OperatorValues values;
  if (!path) return values;
  // The results table is read by the suite's one reader of it.
  return values;
}

}  // namespace vxauto
