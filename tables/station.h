// What the products say about the station: name, URSI station code,
// geographic latitude and longitude, the meridian of the time used, and the
// sounder. They come from options, from a station file of `key = value` lines,
// or (the name only) from the results table's header blocks; a value that is
// not known is written as unknown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "month_values.h"

namespace vxtab {

struct StationInfo {
  std::optional<std::string> name;
  std::optional<std::string> code;  // URSI station code, e.g. "NV449"
  std::optional<double> latitude;   // degrees north
  std::optional<double> longitude;  // degrees east
  std::optional<int> meridian;      // degrees east of the time used (0: UT)
  std::optional<std::string> sounder;
};

// The keys of a station file and of the options: name, code, latitude,
// longitude, meridian, sounder.
inline constexpr std::string_view kStationKeys[] = {"name",      "code",     "latitude",
                                                    "longitude", "meridian", "sounder"};

// Sets one key; false with `why` filled when the key or its value is refused.
bool set_station_value(StationInfo& station, std::string_view key, std::string_view value,
                       std::string& why);

// A station file: `key = value` lines; blank lines and lines starting with #
// are comments. A line that is not `key = value`, or of a key not known here,
// is reported in `problems` with its line number and left out; a known key
// with a value refused (a latitude of 95, a name holding a control character)
// is returned instead, and the program refuses the file.
std::optional<Problem> read_station_file(std::string_view text, const std::string& file_name,
                                         StationInfo& station, std::vector<Problem>& problems);

// A station number as --station-number gives it: 0 to 999, or none.
std::optional<int> station_number_of(std::string_view text);

// The name for the products: the given one, else the results table's, else "unknown".
std::string station_name(const StationInfo& station, const StationMonth& month);

// Where no results table named the month's station: the station number in the
// file header of a day file the autoscaler scaled, and its name in the station
// table. Nothing changes when that day file cannot be read.
void take_station_from_day_file(StationMonth& month);

// The first control character of a text (a byte below 32, or DEL), in words
// ("a tab", "a line break"), or nothing. A station's name, code or sounder
// holding one would break the lines of the fixed-format products.
std::optional<std::string> control_character_in(std::string_view text);

}  // namespace vxtab
