/*
 * Checks station values given as text and stores them in a StationInfo, whose fields stay empty
 * until a value is accepted. Station files and command-line options both go through
 * set_station_value, so a value meets the same limits from either source, and a later accepted
 * value for a key replaces the earlier one. The station name has a fallback path: station_name
 * takes the given name first, then the one held by the month, which take_station_from_day_file can
 * fill from a day file's header.
 */
#include "station.h"

#include <charconv>
#include <cmath>

#include "dayfile.h"
#include "file.h"
#include "readers.h"
#include "stations.h"
#include "text.h"

namespace vxtab {
namespace {

using vx::trim_blanks;

// The keys whose values go into the products as text.
bool is_text_key(std::string_view key) {
  return key == "name" || key == "code" || key == "sounder";
}

bool is_station_key(std::string_view key) {
  for (const std::string_view known : kStationKeys)
    if (key == known) return true;
  return false;
}

std::string station_key_list() {
  std::string list;
  for (const std::string_view known : kStationKeys)
    list += (list.empty() ? "" : ", ") + std::string(known);
  return list;
}

// The whole text must be the number: parsing that stops early counts as a failure, so "52.5N"
// gives nothing. An int read of "15.5" fails the same way, as it stops at the point. from_chars
// ignores the locale and takes no leading plus sign.
template <typename T>
std::optional<T> number_of(std::string_view s) {
  T v{};
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

bool set_station_value(StationInfo& station, std::string_view key, std::string_view value,
                       std::string& why) {
  value = trim_blanks(value);
  if (value.empty()) {
    why = "no value for " + std::string(key);
    return false;
  }
  // Runs before the length checks and the assignment, so a refused text leaves the station's
  // earlier value in place.
  if (is_text_key(key))
    if (const auto control = control_character_in(value)) {
      why = "the " + std::string(key) + " holds " + *control;
      return false;
    }
  if (key == "name" || key == "sounder") {
    // size() counts bytes, so a letter that takes two bytes in UTF-8 uses two of the 30.
    if (value.size() > 30) {
      why = std::string(key) + " longer than 30 characters";
      return false;
    }
    (key == "name" ? station.name : station.sounder) = std::string(value);
    return true;
  }
  if (key == "code") {
    if (value.size() > 5) {
      why = "station code longer than 5 characters";
      return false;
    }
    station.code = std::string(value);
    return true;
  }
  if (key == "latitude" || key == "longitude") {
    const std::optional<double> d = number_of<double>(value);
    const double limit = key == "latitude" ? 90.0 : 360.0;
    // from_chars also reads "nan" and "inf". A NaN compares false with both limits, so only the
    // isfinite test refuses it. Longitudes are kept as written: -75 and 285 are both accepted and
    // neither is converted.
    if (!d || !std::isfinite(*d) || *d < -limit || *d > limit) {
      why = "not a " + std::string(key) + " in degrees: " + std::string(value);
      return false;
    }
    (key == "latitude" ? station.latitude : station.longitude) = *d;
    return true;
  }
  if (key == "meridian") {
    const std::optional<int> m = number_of<int>(value);
    if (!m || *m < -360 || *m > 360) {
      why = "not a meridian in degrees east: " + std::string(value);
      return false;
    }
    station.meridian = *m;
    return true;
  }
  why = "unknown key " + std::string(key);
  return false;
}

std::optional<Problem> read_station_file(std::string_view text, const std::string& file_name,
                                         StationInfo& station, std::vector<Problem>& problems) {
  int number = 0;
  for (const std::string_view raw : vx::text_lines(text)) {
    // Counted before blank lines and comments are passed over, so a reported number is the line's
    // place in the file.
    ++number;
    const std::string_view line = trim_blanks(raw);
    if (line.empty() || line.front() == '#') continue;
    // The first equals sign divides the line, so "name = A=B" gives the key "name" and the value "
    // A=B", which set_station_value trims.
    const std::size_t equals = line.find('=');
    std::string why;
    if (equals == std::string_view::npos) {
      why = "not a key = value line";
    } else {
      const std::string_view key = trim_blanks(line.substr(0, equals));
      const std::string_view value = line.substr(equals + 1);
      // A key of a newer station file may be unknown here: it is left out
      // with a word. A known key with a value it cannot have (a latitude of
      // 95, a name holding a control character) makes the file wrong, as the
      // same option is on the command line.
      if (!is_station_key(key))
        why = "unknown key '" + std::string(key) + "' left out (the keys are " +
              station_key_list() + ")";
      else if (!set_station_value(station, key, value, why))
        return Problem{file_name, number, why};
    }
    // Lines that were only left out arrive here with a reason; a stored value leaves it empty.
    if (!why.empty()) problems.push_back({file_name, number, why});
  }
  return std::nullopt;
}

std::optional<int> station_number_of(std::string_view text) {
  const std::optional<int> n = number_of<int>(text);
  if (!n || *n < 0 || *n > 999) return std::nullopt;
  return n;
}

std::string station_name(const StationInfo& station, const StationMonth& month) {
  if (station.name) return *station.name;
  if (!month.station_name.empty()) return month.station_name;
  return "unknown";
}

void take_station_from_day_file(StationMonth& month) {
  // A name already in the month is kept, and the file is not opened.
  if (!month.station_name.empty() || month.autoscaled_day_file.empty()) return;
  vx::File file = vx::File::open_read(month.autoscaled_day_file);
  vx::Record header{};
  // A header shorter than a full record is not decoded, and the month stays as it was.
  if (!file.is_open() || file.read(header.data(), header.size()) != header.size()) return;
  const vx::fhead fh = vx::decode_fhead(header);
  const vx::Site site = vx::getsite(fh.fsite, vx::SiteVariant::varnox);
  // A number already in the month is kept; the header's fills only an empty one.
  if (!month.station_number) month.station_number = site.site_number;
  // A site number the table does not know names no station.
  if (site.row != 0) month.station_name = std::string(vx::trim_blanks(site.name));
}

std::optional<std::string> control_character_in(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes from 128 up would be negative and pass for control characters.
    // The cast keeps them above 31, so UTF-8 letters are accepted.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) continue;
    switch (byte) {
      case '\n':
        return "a line break";
      case '\r':
        return "a carriage return";
      case '\t':
        return "a tab";
      case 0:
        return "a NUL byte";
      case 27:
        return "an escape";
      default:
        return vx::format("the control character %d", byte);
    }
  }
  return std::nullopt;
}

}  // namespace vxtab
