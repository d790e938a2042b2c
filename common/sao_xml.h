// SAO.XML 5: the XML records of scaled ionograms that the global ionosonde
// network's data base ingests from any sounder, one SAORecord per ionogram in
// a SAORecordList (a day: MONTH-DD.XML, records in time order).
//
// Each record gives its station and time, the sounder and the scalers, the
// characteristics with their URSI codes, values, units, URSI letters and
// confidence scores, the ionogram's traces and the true-height profile. The
// writer is written by hand (one element per line, two blanks of indent per
// level, UTF-8); common/sao_xml.dtd declares the elements as the published
// SAO.XML 5 element list does, and the tests validate every file against it.
//
// The format has no attribute for a confidence score: each score is a Custom
// element of the CharacteristicList, named after its characteristic
// ("foF2 confidence score"), 0 to 100 for an autoscaled value and 999 for a
// value the operator scaled, which also carries Flag="edited". A record's
// ScalerType is "manual" when any value written is the operator's, "auto"
// otherwise.
//
// The reader (libxml2) takes what the writer writes and any SAO.XML 5 file
// of the same elements; it keeps the parts of a record listed here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar.h"
#include "exit_status.h"

namespace vx::saoxml {

// Universal Time.
using Time = UtcTime;

// Who gave a value: the autoscaler, or the operator (whose value wins).
enum class ValueSource { automatic, manual };

// The confidence score of a manual value.
inline constexpr int kManualScore = 999;

struct Characteristic {
  std::string ursi_code;  // the URSI code, "00" for foF2
  std::string name;       // "foF2", "M(D)", "h`F"
  std::string units;      // "MHz", "km"; empty for a factor (no Units attribute)
  double value = 0;
  char qualifying = '\0';  // URSI qualifying letter, '\0' for none
  char descriptive = '\0';
  ValueSource source = ValueSource::automatic;
  // 0..1, an automatic value's confidence (written as a whole score of 100);
  // none for a manual value, or when the autoscaler gave none.
  std::optional<double> confidence;
  // The value's 95 % interval, when one was found.
  std::optional<double> lower_bound, upper_bound;
  bool operator==(const Characteristic&) const = default;
};

// The layers and waves a trace may belong to, as the format names them.
enum class Layer { E, Es, F, F1, F2, F3, Ea, Ep, E2 };
enum class Polarization { ordinary, extraordinary };

struct TracePoint {
  double frequency_mhz = 0;
  double range_km = 0;  // virtual height
  bool operator==(const TracePoint&) const = default;
};
struct Trace {
  Layer layer = Layer::F2;
  Polarization polarization = Polarization::ordinary;
  std::vector<TracePoint> points;
  bool operator==(const Trace&) const = default;
};

// A tabulated vertical profile: plasma frequency by altitude, and, when the
// fit gave one, the 95 % band of the altitude at each point.
struct ProfilePoint {
  double altitude_km = 0;
  double plasma_frequency_mhz = 0;
  bool operator==(const ProfilePoint&) const = default;
};
struct AltitudeBand {
  double lower_km = 0, upper_km = 0;
  bool operator==(const AltitudeBand&) const = default;
};
struct Profile {
  std::string algorithm;          // the fit's name
  std::string algorithm_version;  // and version
  std::vector<ProfilePoint> points;
  std::vector<AltitudeBand> band;  // empty, or one per point
  bool operator==(const Profile&) const = default;
};

struct FrequencyRange {
  double start_mhz = 0, stop_mhz = 0;
  bool operator==(const FrequencyRange&) const = default;
};
struct RangeSteps {
  double start_km = 0, stop_km = 0;
  std::optional<double> step_km;  // equal steps of this height
  bool operator==(const RangeSteps&) const = default;
};

struct Record {
  Time time;
  std::string ursi_code;                    // URSICode; may be empty
  std::string station_name;                 // StationName
  std::optional<double> latitude_degrees;   // GeoLatitude, north; empty attribute when none
  std::optional<double> longitude_degrees;  // GeoLongitude, east 0..360
  std::string sounder;                      // SourceType, e.g. "IPS-42"

  // SystemInfo.
  std::optional<FrequencyRange> frequencies;  // FrequencyStepping
  std::optional<RangeSteps> ranges;           // RangeStepping
  std::string autoscaler_name;                // AutoScaler Name; empty: no AutoScaler element
  std::string autoscaler_version;             // and Version
  std::string manual_scaler_name;             // ManualScaler Name; empty: none
  std::string comments;                       // Comments; empty: none
  std::optional<double> gyrofrequency_mhz;    // SolarTerrestrialData GyroFrequency
  std::optional<double> gyrofrequency_altitude_km;

  std::vector<Characteristic> characteristics;
  std::vector<Trace> traces;
  std::optional<Profile> profile;

  bool operator==(const Record&) const = default;
};

// The name of a characteristic's confidence score: "foF2 confidence score".
std::string score_name(std::string_view characteristic_name);

// Why the record cannot be written as it is, or nothing: a time that does
// not exist, a value that is not finite, a letter that is not a printable
// ASCII character, a confidence outside 0..1, a band that is not one per
// profile point, an empty URSI code or name, two characteristics of one name,
// text that is not UTF-8, a trace or a profile without points.
std::optional<std::string> record_problem(const Record& r);
// The first record of a list with a problem, said with its time; or a list
// without records, which SAO.XML does not allow.
std::optional<std::string> list_problem(std::span<const Record> records);

// The whole document: the XML declaration, then the SAORecordList with the
// records in time order (records of the same time keep their order). The
// records must have no problem; if one has, what the format cannot hold (a
// value that is not finite, a characteristic without code or name or of a
// name already taken, a trace without points) is left out and text that is
// not XML's is written '?': the document stays one the reader takes.
std::string format_list(std::span<const Record> records);
std::optional<FileError> write_list(const std::string& path, std::span<const Record> records);

// "JUN93-05.XML" for month "JUN93" and day 5.
std::string day_file_name(std::string_view month, int day);

struct ReadError {
  int line = 0;  // from 1; 0 when the document as a whole is wrong
  std::string what;
  bool operator==(const ReadError&) const = default;
};
struct ListRead {
  std::vector<Record> records;     // every record before the error
  std::optional<ReadError> error;  // none: the whole document was read
};
ListRead parse_list(std::string_view text);
std::optional<FileError> read_list(const std::string& path, ListRead& out);

}  // namespace vx::saoxml
