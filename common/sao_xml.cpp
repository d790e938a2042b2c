/*
 * Turns lists of scaled ionogram records into SAO.XML 5.0 text and reads such text back through
 * libxml2. Writing goes from format_list to put_record, which appends one record at a time and
 * leaves out what it cannot write; record_problem and list_problem are the separate, strict check
 * that tells a caller beforehand. Reading goes from parse_list, which builds the whole document
 * tree, to a Reader that walks it record by record and stops at the first failure. The two halves
 * depend on each other's spelling: the layer names, the suffix of the confidence scores and the
 * Num counts are written and then looked up or checked again.
 */
#include "sao_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "atomic_file.h"
#include "calendar.h"
#include "file.h"
#include "text.h"

namespace vx::saoxml {

namespace {

// Ties a score to its characteristic: the score of foF2 is a Custom element named "foF2 confidence
// score". The reader finds the characteristic by cutting this suffix off, so with another suffix
// here the scores of files already written would be passed over as foreign Custom values.
constexpr std::string_view kScoreSuffix = " confidence score";
// Written beside the bounds of a value; the reader takes the bounds without looking at it.
constexpr const char* kBoundaryType = "95% interval";

// Indexed by the numeric value of Layer, and the reader casts a position in this table back to a
// Layer. The order must stay that of the enumerators, or traces change their layer without an
// error.
constexpr std::string_view kLayerNames[] = {"E", "Es", "F", "F1", "F2", "F3", "Ea", "Ep", "E2"};

std::string_view layer_name(Layer l) {
  return kLayerNames[static_cast<std::size_t>(l)];
}

// The length of the UTF-8 sequence at s[i], or 0 when there is none there
// (a stray byte, an overlong form, a surrogate, past U+10FFFF, a character
// XML does not allow).
std::size_t utf8_length(std::string_view s, std::size_t i) {
  // The cast matters where char is signed: a byte such as 0xC3 would be negative there and fail
  // the range tests below.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned c = b(i);
  if (c < 0x80) return (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') ? 1 : 0;
  std::size_t n = 0;
  unsigned code = 0;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms. Each branch keeps the
  // payload bits of the lead byte; for C3 A9 that is 3, and the loop below makes (3 << 6) | 0x29 =
  // 0xE9.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the bytes up to i + n - 1; a sequence cut off by the
  // end of the text is no character.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i + k) & 0x3F);
  }
  // The lead byte alone does not exclude these: E0 80 80 decodes to 0, which is overlong, and F4
  // 90 80 80 to 0x110000, which is past the last code point. Two-byte forms need no test, since C2
  // already starts at 0x80.
  if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
  if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
  return n;
}
// Steps by whole sequences, so a continuation byte is not tested as the start of a character. An
// empty text passes.
bool is_xml_text(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Text for an attribute value or element content: the markup characters as
// references, and whatever is not XML text as '?'.
std::string escaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_length(s, i);
    // One bad byte costs one '?', and the scan resumes at the next byte, so the bytes C3 41 become
    // "?A" and the letter survives. The output therefore passes is_xml_text whatever came in.
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    const char c = s[i++];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // An XML parser turns a literal tab or line break in an attribute value into a blank, and a
      // literal CR in content into LF. As references the three come back as they were.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Three decimals, so a value read back may differ from the one written by up to 0.0005. Callers
// test for finite values first, since the reader takes neither "nan" nor "inf".
std::string number(double v) {
  return format("%.3f", v);
}

// Narrower than the reader, which accepts any visible ASCII character as a qualifying or
// descriptive letter.
bool is_letter(char c) {
  return c >= 'A' && c <= 'Z';
}

// Begins with a blank so that calls can be chained directly after an element's name. The value is
// escaped here, so callers pass it raw; the name goes out as it is.
std::string attribute(const char* name, std::string_view value) {
  return std::string(" ") + name + "=\"" + escaped(value) + "\"";
}

// The operator's mark wins over a confidence the value may also carry. Otherwise the fraction
// becomes a whole percentage: 0.876 gives 88, which the reader turns into 0.88. The clamp keeps a
// confidence such as 1.5 at 100, within what the reader accepts.
int score_of(const Characteristic& c) {
  if (c.source == ValueSource::manual) return kManualScore;
  return static_cast<int>(std::lround(std::clamp(c.confidence.value_or(0), 0.0, 1.0) * 100));
}
// An automatic value without a confidence gets no score element at all, so that it reads back as
// having none and not as 0.
bool has_score(const Characteristic& c) {
  return c.source == ValueSource::manual || c.confidence.has_value();
}

// One blank between numbers and none at the ends; to_numbers splits the text again at white space.
std::string number_list(const std::vector<double>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ' ';
    out += number(values[i]);
  }
  return out;
}

// An absent value counts as finite: there is nothing to write that could go wrong.
bool finite(const std::optional<double>& v) {
  return !v || std::isfinite(*v);
}

// What of a record is written: the characteristics with a finite value and
// the finite points, so that no count disagrees with its elements.
bool writable(const Characteristic& c) {
  return std::isfinite(c.value) && finite(c.lower_bound) && finite(c.upper_bound);
}

// Appends one SAORecord without ever refusing the record. A trace list or profile list with
// nothing left in it is omitted, because the reader refuses an empty one; the CharacteristicList
// is written even when empty, because the reader refuses a record without it.
void put_record(std::string& out, const Record& r) {
  const std::string i2(4, ' '), i3(6, ' '), i4(8, ' '), i5(10, ' ');
  // An unknown latitude or longitude becomes an empty attribute. The reader insists that both
  // attributes are present and takes an empty one as not known.
  const auto optional_number = [](const std::optional<double>& v) {
    return v && std::isfinite(*v) ? number(*v) : std::string();
  };
  // A characteristic without a code or a name, or one whose name another
  // took first or that is a score's, is left out with the values that are
  // not finite: every score must name its characteristic alone.
  std::vector<const Characteristic*> written;
  std::set<std::string> names;
  // The insertion stands last in the condition, so a name is taken only by a characteristic that
  // is really written. If a first foF2 is not finite and a second one is 5.2, the second is still
  // written.
  for (const Characteristic& c : r.characteristics)
    if (writable(c) && !c.ursi_code.empty() && !c.name.empty() && !c.name.ends_with(kScoreSuffix) &&
        names.insert(c.name).second)
      written.push_back(&c);
  // One value of the operator among those written makes the record "manual". The automatic values
  // beside it are not lost by that: its own flag and score tell the reader that the values speak
  // for themselves.
  const bool by_hand = std::any_of(written.begin(), written.end(), [](const Characteristic* c) {
    return c->source == ValueSource::manual;
  });

  // A time that does not exist (a record with a problem) is written as the
  // first second of year 1, which no reader takes for a sounding.
  Time t = r.time;
  if (!time_exists(t)) t = Time{1, 1, 1, 0, 0, 0};
  out += "  <SAORecord";
  out += attribute("FormatVersion", "5.0");
  out += attribute("StartTimeUTC", time_text(t));
  out += attribute("URSICode", r.ursi_code);
  out += attribute("StationName", r.station_name);
  out += attribute("GeoLatitude", optional_number(r.latitude_degrees));
  out += attribute("GeoLongitude", optional_number(r.longitude_degrees));
  out += attribute("Source", "Ionosonde");
  out += attribute("SourceType", r.sounder);
  out += attribute("ScalerType", by_hand ? "manual" : "auto");
  out += ">\n";

  out += i2 + "<SystemInfo>\n";
  // Both ends or nothing, as the reader requires both attributes to be numbers.
  if (r.frequencies && std::isfinite(r.frequencies->start_mhz) &&
      std::isfinite(r.frequencies->stop_mhz))
    out += i3 + "<FrequencyStepping" +
           attribute("StartFrequency", number(r.frequencies->start_mhz)) +
           attribute("StopFrequency", number(r.frequencies->stop_mhz)) + "/>\n";
  // The step is optional within the range: with one the element holds a LinearStepping, without
  // one it closes itself and reads back with no step.
  if (r.ranges && std::isfinite(r.ranges->start_km) && std::isfinite(r.ranges->stop_km)) {
    out += i3 + "<RangeStepping" + attribute("StartRange", number(r.ranges->start_km)) +
           attribute("StopRange", number(r.ranges->stop_km));
    if (r.ranges->step_km && std::isfinite(*r.ranges->step_km))
      out += ">\n" + i4 + "<LinearStepping" + attribute("Step", number(*r.ranges->step_km)) +
             attribute("Units", "km") + "/>\n" + i3 + "</RangeStepping>\n";
    else
      out += "/>\n";
  }
  // The version is written only beside a name, so a version without a name is dropped.
  if (!r.autoscaler_name.empty())
    out += i3 + "<AutoScaler" + attribute("Name", r.autoscaler_name) +
           attribute("Version", r.autoscaler_version) + "/>\n";
  if (!r.manual_scaler_name.empty())
    out += i3 + "<ManualScaler" + attribute("Name", r.manual_scaler_name) + "/>\n";
  if (!r.comments.empty()) out += i3 + "<Comments>" + escaped(r.comments) + "</Comments>\n";
  // Repeats the start time with the day of the year, as in "1993.03.05 (064) 12:00:00" (31 + 28 +
  // 5 = 64). It uses t and not r.time, so that it agrees with StartTimeUTC when the time had to be
  // replaced.
  out += i3 + "<StartTime" + attribute("Format", "yyyy.MM.dd (DDD) HH:mm:ss") +
         attribute("TimeZone", "Coordinated Universal Time") + ">" +
         format("%04d.%02d.%02d (%03d) %02d:%02d:%02d", t.year, t.month, t.day,
                day_of_year(t.year, t.month, t.day), t.hour, t.minute, t.second) +
         "</StartTime>\n";
  // The altitude belongs to the gyrofrequency and is written only with it.
  if (r.gyrofrequency_mhz && std::isfinite(*r.gyrofrequency_mhz)) {
    out += i3 + "<SolarTerrestrialData>\n";
    out += i4 + "<GyroFrequency" + attribute("Val", number(*r.gyrofrequency_mhz));
    if (r.gyrofrequency_altitude_km && std::isfinite(*r.gyrofrequency_altitude_km))
      out += attribute("Altitude", number(*r.gyrofrequency_altitude_km));
    out += "/>\n" + i3 + "</SolarTerrestrialData>\n";
  }
  out += i2 + "</SystemInfo>\n";

  // Num has to cover the score elements too, as the reader counts every element of the list: ten
  // characteristics of which four have a score give Num="14".
  const std::size_t scores = static_cast<std::size_t>(std::count_if(
      written.begin(), written.end(), [](const Characteristic* c) { return has_score(*c); }));
  out +=
      i2 + "<CharacteristicList" + attribute("Num", format("%zu", written.size() + scores)) + ">\n";
  for (const Characteristic* c : written) {
    out += i3 + "<URSI" + attribute("ID", c->ursi_code) + attribute("Val", number(c->value)) +
           attribute("Name", c->name);
    if (!c->units.empty()) out += attribute("Units", c->units);
    // '\0' stands for no letter, and the attribute is then left out; the reader likewise leaves
    // '\0' alone only if its default is that.
    if (c->qualifying != '\0') out += attribute("QL", std::string(1, c->qualifying));
    if (c->descriptive != '\0') out += attribute("DL", std::string(1, c->descriptive));
    // Either bound may be given alone. Both are finite here, because writable has already turned
    // away a characteristic with a bound that is not.
    if (c->upper_bound) out += attribute("UpperBound", number(*c->upper_bound));
    if (c->lower_bound) out += attribute("LowerBound", number(*c->lower_bound));
    if (c->upper_bound || c->lower_bound) out += attribute("BoundaryType", kBoundaryType);
    // The reader turns this flag back into a manual source; the score of the operator written
    // below says the same a second time.
    if (c->source == ValueSource::manual) out += attribute("Flag", "edited");
    out += "/>\n";
  }
  // A second pass over the same selection, so the scores follow the characteristics and their
  // number is the one counted for Num.
  for (const Characteristic* c : written) {
    if (!has_score(*c)) continue;
    out += i3 + "<Custom" + attribute("Name", score_name(c->name)) +
           attribute("Val", format("%d", score_of(*c))) + attribute("Units", "%") +
           attribute("Description", "confidence score of URSI " + c->ursi_code + " " + c->name +
                                        ": 0 to 100 for an autoscaled value, 999 for the "
                                        "operator's") +
           "/>\n";
  }
  out += i2 + "</CharacteristicList>\n";

  // The points are filtered before anything is written, since the counts of the list and of each
  // trace come ahead of their contents. The pointers lead into r.traces, which does not change
  // during the call.
  std::vector<std::pair<const Trace*, std::vector<TracePoint>>> traces;
  for (const Trace& trace : r.traces) {
    std::vector<TracePoint> points;
    for (const TracePoint& p : trace.points)
      if (std::isfinite(p.frequency_mhz) && std::isfinite(p.range_km)) points.push_back(p);
    if (!points.empty()) traces.emplace_back(&trace, std::move(points));
  }
  if (!traces.empty()) {
    out += i2 + "<TraceList" + attribute("Num", format("%zu", traces.size())) + ">\n";
    for (const auto& [trace, points] : traces) {
      // The format keeps a trace as two parallel lists: the points (3.0, 250) and (3.1, 252)
      // become "3.000 3.100" and "250.000 252.000". The reader pairs them again by position.
      std::vector<double> frequencies, ranges;
      for (const TracePoint& p : points) {
        frequencies.push_back(p.frequency_mhz);
        ranges.push_back(p.range_km);
      }
      out += i3 + "<Trace" + attribute("Type", "standard") +
             attribute("Layer", layer_name(trace->layer)) +
             attribute("Polarization", trace->polarization == Polarization::ordinary ? "O" : "X") +
             attribute("Num", format("%zu", points.size())) + ">\n";
      out += i4 + "<FrequencyList" + attribute("Units", "MHz") + ">" + number_list(frequencies) +
             "</FrequencyList>\n";
      out += i4 + "<RangeList" + attribute("Units", "km") + ">" + number_list(ranges) +
             "</RangeList>\n";
      out += i3 + "</Trace>\n";
    }
    out += i2 + "</TraceList>\n";
  }

  if (r.profile) {
    const Profile& p = *r.profile;
    // The band is used only when it has one interval per point; with any other size the profile is
    // written without bounds.
    const bool with_band = p.band.size() == p.points.size();
    std::vector<double> altitudes, frequencies, lower, upper;
    // A point with any value that is not finite is skipped in all the lists together. Dropping it
    // from one list alone would shift the later altitudes against their frequencies and bounds.
    for (std::size_t k = 0; k < p.points.size(); ++k) {
      const ProfilePoint& point = p.points[k];
      if (!std::isfinite(point.altitude_km) || !std::isfinite(point.plasma_frequency_mhz)) continue;
      if (with_band && (!std::isfinite(p.band[k].lower_km) || !std::isfinite(p.band[k].upper_km)))
        continue;
      altitudes.push_back(point.altitude_km);
      frequencies.push_back(point.plasma_frequency_mhz);
      if (with_band) {
        lower.push_back(p.band[k].lower_km);
        upper.push_back(p.band[k].upper_km);
      }
    }
    if (!altitudes.empty()) {
      out += i2 + "<ProfileList" + attribute("Num", "1") + ">\n";
      out += i3 + "<Profile" + attribute("Algorithm", p.algorithm) +
             attribute("AlgorithmVersion", p.algorithm_version) + attribute("Type", "vertical") +
             ">\n";
      out += i4 + "<Tabulated" + attribute("Num", format("%zu", altitudes.size())) + ">\n";
      // The bound lists are nested in the AltitudeList, after its own numbers, and the reader
      // looks for them there.
      out += i5 + "<AltitudeList" + attribute("Units", "km") + ">" + number_list(altitudes);
      if (with_band)
        out += "<LowerBoundList>" + number_list(lower) + "</LowerBoundList><UpperBoundList>" +
               number_list(upper) + "</UpperBoundList>";
      out += "</AltitudeList>\n";
      // The reader recognises the values by this Name and passes over a table that has no list
      // called so.
      out += i5 + "<ProfileValueList" + attribute("Name", "PlasmaFrequency") +
             attribute("Units", "MHz") + ">" + number_list(frequencies) + "</ProfileValueList>\n";
      out += i4 + "</Tabulated>\n";
      out += i3 + "</Profile>\n";
      out += i2 + "</ProfileList>\n";
    }
  }
  out += "  </SAORecord>\n";
}

}  // namespace

std::string score_name(std::string_view characteristic_name) {
  return std::string(characteristic_name) + std::string(kScoreSuffix);
}

// Returns the first problem found. The writing functions here do not call it: a record with a
// problem is still written, with parts left out or replaced, so a caller who must not lose
// anything asks first.
std::optional<std::string> record_problem(const Record& r) {
  if (!time_exists(r.time)) return "the time " + time_text(r.time) + " does not exist";
  for (const std::string* s : {&r.ursi_code, &r.station_name, &r.sounder, &r.autoscaler_name,
                               &r.autoscaler_version, &r.manual_scaler_name, &r.comments})
    if (!is_xml_text(*s)) return "a text of the record is not UTF-8 without control characters";
  // An absent value is no problem here; it is written as not known or left out.
  for (const auto& v :
       {r.latitude_degrees, r.longitude_degrees, r.gyrofrequency_mhz, r.gyrofrequency_altitude_km})
    if (!finite(v)) return "a number of the record is not finite";
  if (r.frequencies &&
      (!std::isfinite(r.frequencies->start_mhz) || !std::isfinite(r.frequencies->stop_mhz)))
    return "the frequency range is not finite";
  if (r.ranges && (!std::isfinite(r.ranges->start_km) || !std::isfinite(r.ranges->stop_km) ||
                   !finite(r.ranges->step_km)))
    return "the range steps are not finite";
  std::set<std::string> names;
  for (const Characteristic& c : r.characteristics) {
    if (c.ursi_code.empty() || c.name.empty())
      return "a characteristic has no URSI code or no name";
    if (!is_xml_text(c.ursi_code) || !is_xml_text(c.name) || !is_xml_text(c.units))
      return "the code, name or units of " + c.name + " are not UTF-8 text";
    if (c.name.ends_with(kScoreSuffix))
      return "the name " + c.name + " is that of a confidence score";
    if (!names.insert(c.name).second) return "two characteristics are named " + c.name;
    if (!writable(c)) return "a value of " + c.name + " is not finite";
    // '\0' is no letter and passes; a blank is refused.
    if ((c.qualifying != '\0' && !is_letter(c.qualifying)) ||
        (c.descriptive != '\0' && !is_letter(c.descriptive)))
      return "a letter of " + c.name + " is not a capital";
    // Written as a negated range so that a confidence that is not a number is caught too: both
    // comparisons are false for it.
    if (c.confidence && !(*c.confidence >= 0 && *c.confidence <= 1))
      return "the confidence of " + c.name + " is outside 0 to 1";
    // The file has one score per value, and for the operator's it is the manual mark, so a
    // confidence beside it could not be written.
    if (c.source == ValueSource::manual && c.confidence)
      return "the operator's " + c.name + " carries a confidence";
  }
  // put_record would silently drop a trace without points or a point that is not finite; here both
  // are reported.
  for (const Trace& t : r.traces) {
    if (t.points.empty())
      return std::string("a trace of ") + std::string(layer_name(t.layer)) + " has no points";
    for (const TracePoint& p : t.points)
      if (!std::isfinite(p.frequency_mhz) || !std::isfinite(p.range_km))
        return "a point of a trace is not finite";
  }
  if (r.profile) {
    const Profile& p = *r.profile;
    if (p.points.empty()) return "the profile has no points";
    // An empty band is allowed and means a profile without bounds.
    if (!p.band.empty() && p.band.size() != p.points.size())
      return "the profile's band is not one per point";
    if (!is_xml_text(p.algorithm) || !is_xml_text(p.algorithm_version))
      return "the profile's algorithm is not UTF-8 text";
    for (const ProfilePoint& q : p.points)
      if (!std::isfinite(q.altitude_km) || !std::isfinite(q.plasma_frequency_mhz))
        return "a point of the profile is not finite";
    for (const AltitudeBand& b : p.band)
      if (!std::isfinite(b.lower_km) || !std::isfinite(b.upper_km))
        return "the profile's band is not finite";
  }
  return std::nullopt;
}

// Says which record is meant by its time and stops at the first one with a problem. An empty list
// is a problem because parse_list refuses a document without records.
std::optional<std::string> list_problem(std::span<const Record> records) {
  if (records.empty()) return "a list without records (SAO.XML holds at least one)";
  for (const Record& r : records)
    if (auto why = record_problem(r)) return "the record of " + time_text(r.time) + ": " + *why;
  return std::nullopt;
}

// Only pointers are put in order, so the records are not copied and must outlive the call. An
// empty span gives a document that parse_list answers with an error.
std::string format_list(std::span<const Record> records) {
  const std::vector<const Record*> order = in_time_order(records);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SAORecordList>\n";
  for (const Record* r : order) put_record(out, *r);
  out += "</SAORecordList>\n";
  return out;
}

// The complete text is built in memory before the file is touched.
std::optional<FileError> write_list(const std::string& path, std::span<const Record> records) {
  return write_file_atomically(path, format_list(records));
}

// Month "JUN93" and day 5 give "JUN93-05.XML"; the zero keeps the names of a month in day order
// when sorted as text.
std::string day_file_name(std::string_view month, int day) {
  return std::string(month) + format("-%02d.XML", day);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Lets a unique_ptr own the libxml2 document, so that it is freed on every early return of
// parse_list; ContextFree does the same for the parser context.
struct DocumentFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct ContextFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// The view points into the document tree and is valid only while the document lives.
std::string_view name_of(const xmlNode* n) {
  return reinterpret_cast<const char*>(n->name);
}
int line_of(const xmlNode* n) {
  return static_cast<int>(xmlGetLineNo(n));
}
// The type is tested first because text and comment nodes carry names of their own. The comparison
// is with the local name, so a namespace on the element does not matter.
bool is(const xmlNode* n, std::string_view name) {
  return n->type == XML_ELEMENT_NODE && name_of(n) == name;
}

// libxml2 returns a copy that must be released with xmlFree. An absent attribute gives nothing and
// an empty one an empty string; the reading of latitude and longitude relies on that difference.
std::optional<std::string> attribute_of(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
  if (v == nullptr) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// The element's own text, before and between its child elements.
std::string own_text(const xmlNode* n) {
  // Does not descend into child elements: for an AltitudeList this keeps the numbers of the nested
  // bound lists out of the altitudes.
  std::string s;
  for (const xmlNode* c = n->children; c != nullptr; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr)
      s += reinterpret_cast<const char*>(c->content);
  return s;
}

bool xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads a number that must fill the whole text apart from white space around it, so "5.2MHz" is
// refused. from_chars ignores the locale, and a decimal point is a point everywhere.
std::optional<double> to_number(std::string_view t) {
  while (!t.empty() && xml_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && xml_space(t.back())) t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  // from_chars does not accept a leading plus sign, so it is taken off first.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars also reads "nan" and "inf"; the last test turns them away, so what the reader gets
  // from text is finite.
  if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// One bad word fails the whole list, as skipping it would shift the numbers after it against a
// parallel list. A text of white space alone is an empty list and no failure.
std::optional<std::vector<double>> to_numbers(std::string_view t) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && xml_space(t[i])) ++i;
    // The word is the range from i to j. It is empty only when white space ends the text.
    std::size_t j = i;
    while (j < t.size() && !xml_space(t[j])) ++j;
    if (j > i) {
      const auto v = to_number(t.substr(i, j - i));
      if (!v) return std::nullopt;
      out.push_back(*v);
    }
    i = j;
  }
  return out;
}

// A whole number of at most nine digits (a count or a score; a longer one
// is none the reader takes).
std::optional<int> digits(std::string_view s) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow. A sign or a blank is refused, and leading zeros are accepted.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "YYYY-MM-DD HH:MM:SS", also with the day of the year after the date
// (" -DDD" or " (DDD)") and a fraction of the second, which is dropped.
std::optional<Time> to_time(std::string_view s) {
  // 19 is the length of the shortest form, and testing it first keeps the fixed positions read
  // here within the text.
  if (s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ') return std::nullopt;
  const auto year = digits(s.substr(0, 4)), month = digits(s.substr(5, 2)),
             day = digits(s.substr(8, 2));
  std::string_view rest = s.substr(11);
  std::optional<int> doy;
  // In "1993-03-05 -064 12:00:00" the rest is "-064 12:00:00": the day of the year is 64, and
  // removing five characters leaves "12:00:00". The form in brackets is one character longer and
  // loses six.
  if (rest.size() >= 5 && rest[0] == '-' && rest[4] == ' ') {
    doy = digits(rest.substr(1, 3));
    if (!doy) return std::nullopt;
    rest.remove_prefix(5);
  } else if (rest.size() >= 6 && rest[0] == '(' && rest[4] == ')' && rest[5] == ' ') {
    doy = digits(rest.substr(1, 3));
    if (!doy) return std::nullopt;
    rest.remove_prefix(6);
  }
  // Tested again because the day of the year may have used up part of the 19 characters.
  if (rest.size() < 8 || rest[2] != ':' || rest[5] != ':') return std::nullopt;
  const auto hour = digits(rest.substr(0, 2)), minute = digits(rest.substr(3, 2)),
             second = digits(rest.substr(6, 2));
  rest.remove_prefix(8);
  // After the seconds only a point with one to nine digits may follow; the digits are checked and
  // then dropped.
  if (!rest.empty()) {
    if (rest[0] != '.' || !digits(rest.substr(1))) return std::nullopt;
  }
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  const Time t{*year, *month, *day, *hour, *minute, *second};
  // A day of the year must agree with the date: 1993-03-05 with 065 is refused, as it is day 64.
  // time_exists comes first so that day_of_year is asked only about a date that exists.
  if (!time_exists(t) || (doy && *doy != day_of_year(t.year, t.month, t.day))) return std::nullopt;
  return t;
}

// Walks the tree of one record. Its methods return false after fail has stored the line and the
// reason, and callers pass the false straight up, so the error kept is that of the first failure.
// The record may be half filled by then, and parse_list discards it.
class Reader {
 public:
  bool record(const xmlNode* n, Record& r);
  const ReadError& error() const { return error_; }

 private:
  // Returns false so that a method can report and leave in one statement.
  bool fail(const xmlNode* n, std::string what) {
    error_ = {n != nullptr ? line_of(n) : 0, std::move(what)};
    return false;
  }
  // Asks only that the attribute is there; an empty value passes.
  bool required(const xmlNode* n, const char* name, std::string& out) {
    auto v = attribute_of(n, name);
    if (!v) return fail(n, std::string(name_of(n)) + " has no " + name);
    out = std::move(*v);
    return true;
  }
  bool required_number(const xmlNode* n, const char* name, double& out) {
    std::string s;
    if (!required(n, name, s)) return false;
    const auto v = to_number(s);
    if (!v) return fail(n, std::string(name_of(n)) + " " + name + " is not a number: " + s);
    out = *v;
    return true;
  }
  // Absent and empty both mean not known and are no error. The reset comes first so that a value
  // from before the call cannot remain.
  bool optional_number(const xmlNode* n, const char* name, std::optional<double>& out) {
    const auto s = attribute_of(n, name);
    out.reset();
    if (!s || s->empty()) return true;
    const auto v = to_number(*s);
    if (!v) return fail(n, std::string(name_of(n)) + " " + name + " is not a number: " + *s);
    out = v;
    return true;
  }
  // The Num of a list, when given, must count its entries.
  bool num_counts(const xmlNode* n, std::size_t count) {
    // A missing Num passes here; traces and tabulated profiles, which must have one, are tested
    // for it by the caller before this call.
    const auto num = attribute_of(n, "Num");
    if (!num) return true;
    const auto v = digits(*num);
    if (!v || static_cast<std::size_t>(*v) != count)
      return fail(n, std::string(name_of(n)) + " Num=\"" + *num + "\" but it holds " +
                         format("%zu", count));
    return true;
  }
  bool system_info(const xmlNode* n, Record& r);
  bool characteristics(const xmlNode* n, Record& r, bool by_hand);
  bool traces(const xmlNode* n, Record& r);
  bool profiles(const xmlNode* n, Record& r);
  bool list_of(const xmlNode* n, std::vector<double>& out) {
    const auto v = to_numbers(own_text(n));
    if (!v) return fail(n, std::string(name_of(n)) + " is not a list of numbers");
    out = *v;
    return true;
  }

  ReadError error_;
};

bool Reader::record(const xmlNode* n, Record& r) {
  r = Record{};
  // A missing version is accepted, while a given one must be exactly "5.0".
  if (const auto version = attribute_of(n, "FormatVersion"); version && *version != "5.0")
    return fail(n, "SAORecord FormatVersion is " + *version + ", not 5.0");
  std::string start, scaler, latitude, longitude;
  // Evaluated from left to right and stopped at the first missing attribute, which is the one the
  // error names.
  if (!required(n, "StartTimeUTC", start) || !required(n, "URSICode", r.ursi_code) ||
      !required(n, "StationName", r.station_name) || !required(n, "SourceType", r.sounder) ||
      !required(n, "ScalerType", scaler))
    return false;
  const auto time = to_time(start);
  if (!time) return fail(n, "SAORecord StartTimeUTC is not a time: " + start);
  r.time = *time;
  if (scaler != "manual" && scaler != "auto")
    return fail(n, "SAORecord ScalerType is " + scaler + ", neither manual nor auto");
  // Presence is tested separately because optional_number treats a missing attribute like an empty
  // one.
  if (!attribute_of(n, "GeoLatitude") || !attribute_of(n, "GeoLongitude"))
    return fail(n, "SAORecord has no GeoLatitude or GeoLongitude");
  if (!optional_number(n, "GeoLatitude", r.latitude_degrees) ||
      !optional_number(n, "GeoLongitude", r.longitude_degrees))
    return false;

  // A record may have only one CharacteristicList, since the check for double names and the
  // matching of scores work within a single list. Trace lists are not limited, and their traces
  // add up.
  bool seen_list = false;
  for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (is(c, "SystemInfo")) {
      if (!system_info(c, r)) return false;
    } else if (is(c, "CharacteristicList")) {
      if (seen_list) return fail(c, "a second CharacteristicList");
      seen_list = true;
      if (!characteristics(c, r, scaler == "manual")) return false;
    } else if (is(c, "TraceList")) {
      if (!traces(c, r)) return false;
    } else if (is(c, "ProfileList")) {
      if (!profiles(c, r)) return false;
    } else {
      return fail(c, "SAORecord holds an element " + std::string(name_of(c)));
    }
  }
  if (!seen_list) return fail(n, "SAORecord has no CharacteristicList");
  return true;
}

// Elements it does not know are passed over here, whereas the record and its lists refuse them. If
// an element is repeated, the values of the later one replace those of the earlier.
bool Reader::system_info(const xmlNode* n, Record& r) {
  for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
    if (is(c, "FrequencyStepping")) {
      FrequencyRange f;
      if (!required_number(c, "StartFrequency", f.start_mhz) ||
          !required_number(c, "StopFrequency", f.stop_mhz))
        return false;
      r.frequencies = f;
    } else if (is(c, "RangeStepping")) {
      RangeSteps s;
      if (!required_number(c, "StartRange", s.start_km) ||
          !required_number(c, "StopRange", s.stop_km))
        return false;
      for (const xmlNode* k = c->children; k != nullptr; k = k->next) {
        if (!is(k, "LinearStepping")) continue;
        double step = 0;
        if (!required_number(k, "Step", step)) return false;
        // A missing unit is taken as km; any other is refused, so that a step is not stored in the
        // wrong unit.
        if (attribute_of(k, "Units").value_or("km") != "km")
          return fail(k, "RangeStepping's LinearStepping is not in km");
        s.step_km = step;
      }
      r.ranges = s;
    } else if (is(c, "AutoScaler")) {
      if (!required(c, "Name", r.autoscaler_name) || !required(c, "Version", r.autoscaler_version))
        return false;
    } else if (is(c, "ManualScaler")) {
      if (!required(c, "Name", r.manual_scaler_name)) return false;
    } else if (is(c, "Comments")) {
      r.comments = own_text(c);
    } else if (is(c, "SolarTerrestrialData")) {
      for (const xmlNode* k = c->children; k != nullptr; k = k->next) {
        if (!is(k, "GyroFrequency")) continue;
        double v = 0;
        if (!required_number(k, "Val", v)) return false;
        r.gyrofrequency_mhz = v;
        if (!optional_number(k, "Altitude", r.gyrofrequency_altitude_km)) return false;
      }
    }
    // The start time repeats StartTimeUTC; the Digisonde's preface, the
    // restricted frequencies and the contact are not kept.
  }
  return true;
}

// Works in two passes because a score may stand before its characteristic in the list: the first
// collects the URSI elements, the second attaches the scores.
bool Reader::characteristics(const xmlNode* n, Record& r, bool by_hand) {
  std::size_t entries = 0;
  // Names lead to indexes and not to pointers, since the vector may move its elements as it grows.
  // flagged runs parallel to r.characteristics, which must therefore be empty at the start; record
  // sees to that.
  std::map<std::string, std::size_t> by_name;
  std::vector<bool> flagged;
  for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (!is(c, "URSI") && !is(c, "Modeled") && !is(c, "Custom"))
      return fail(c, "CharacteristicList holds an element " + std::string(name_of(c)));
    // Counted before the kind is looked at, as Num includes the Modeled and Custom elements that
    // are not kept.
    ++entries;
    if (!is(c, "URSI")) continue;
    Characteristic k;
    if (!required(c, "ID", k.ursi_code) || !required_number(c, "Val", k.value)) return false;
    k.name = attribute_of(c, "Name").value_or("");
    k.units = attribute_of(c, "Units").value_or("");
    for (auto [attribute, letter] :
         {std::pair{"QL", &k.qualifying}, std::pair{"DL", &k.descriptive}}) {
      const auto v = attribute_of(c, attribute);
      if (!v) continue;
      // One visible ASCII character. A blank is refused, and so is a letter of several UTF-8
      // bytes, by its length.
      if (v->size() != 1 || (*v)[0] < 0x21 || (*v)[0] > 0x7E)
        return fail(
            c, std::string("URSI ") + k.ursi_code + " " + attribute + " is not one letter: " + *v);
      *letter = (*v)[0];
    }
    if (!optional_number(c, "UpperBound", k.upper_bound) ||
        !optional_number(c, "LowerBound", k.lower_bound))
      return false;
    const auto flag = attribute_of(c, "Flag");
    if (flag && *flag != "edited" && *flag != "validated")
      return fail(c, "URSI " + k.ursi_code + " Flag is " + *flag);
    // "validated" is accepted but leaves the value automatic; only "edited" makes it the
    // operator's.
    flagged.push_back(flag && *flag == "edited");
    k.source = flagged.back() ? ValueSource::manual : ValueSource::automatic;
    // Characteristics without a name may occur more than once; they are not entered in the map,
    // and so no score can be attached to them.
    if (!k.name.empty() && !by_name.emplace(k.name, r.characteristics.size()).second)
      return fail(c, "two characteristics are named " + k.name);
    r.characteristics.push_back(std::move(k));
  }
  if (!num_counts(n, entries)) return false;

  // The confidence scores, after the characteristics they belong to.
  std::vector<bool> scored(r.characteristics.size(), false);
  for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
    if (!is(c, "Custom")) continue;
    const std::string name = attribute_of(c, "Name").value_or("");
    if (!name.ends_with(kScoreSuffix)) continue;  // a Custom value this suite does not keep
    // "foF2 confidence score" has 21 characters and the suffix 17, which leaves "foF2".
    const std::string of = name.substr(0, name.size() - kScoreSuffix.size());
    const auto at = by_name.find(of);
    if (at == by_name.end()) return fail(c, "a confidence score of no characteristic: " + name);
    const std::size_t i = at->second;
    if (scored[i]) return fail(c, "a second confidence score of " + of);
    scored[i] = true;
    std::string text;
    if (!required(c, "Val", text)) return false;
    const auto score = digits(text);
    // The values between 100 and the manual score have no meaning and are refused rather than
    // clamped.
    if (!score || (*score > 100 && *score != kManualScore))
      return fail(c, "the confidence score of " + of + " is not 0 to 100 or 999: " + text);
    Characteristic& k = r.characteristics[i];
    // The manual score makes a value the operator's even without a flag. The reverse is a
    // contradiction: a value flagged as edited cannot have a score from 0 to 100.
    if (*score == kManualScore) {
      k.source = ValueSource::manual;
    } else {
      if (flagged[i]) return fail(c, "the operator's " + of + " has an autoscaler's score");
      k.confidence = *score / 100.0;
    }
  }
  // A record scaled by hand whose values say nothing of their source: every
  // value is the operator's.
  const bool any_said = std::any_of(scored.begin(), scored.end(), [](bool b) { return b; }) ||
                        std::any_of(flagged.begin(), flagged.end(), [](bool b) { return b; });
  // If one of ten values is flagged, the other nine stay automatic; if none has a flag or a score,
  // all ten become the operator's. An autoscaler's score also counts as having said something.
  if (by_hand && !any_said)
    for (Characteristic& k : r.characteristics) k.source = ValueSource::manual;
  return true;
}

bool Reader::traces(const xmlNode* n, Record& r) {
  std::size_t count = 0;
  for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (!is(c, "Trace")) return fail(c, "TraceList holds an element " + std::string(name_of(c)));
    ++count;
    Trace t;
    std::string layer, polarization;
    if (!required(c, "Layer", layer) || !required(c, "Polarization", polarization)) return false;
    // The name must match exactly. "F2" is found at position 4 and becomes the Layer of that
    // value.
    const auto* found = std::find(std::begin(kLayerNames), std::end(kLayerNames), layer);
    if (found == std::end(kLayerNames)) return fail(c, "Trace Layer is " + layer);
    t.layer = static_cast<Layer>(found - std::begin(kLayerNames));
    if (polarization != "O" && polarization != "X")
      return fail(c, "Trace Polarization is " + polarization);
    t.polarization = polarization == "O" ? Polarization::ordinary : Polarization::extraordinary;
    // Optional, so that a list that is missing can be told from one that is empty.
    std::optional<std::vector<double>> frequencies, ranges;
    for (const xmlNode* k = c->children; k != nullptr; k = k->next) {
      std::vector<double> values;
      if (is(k, "FrequencyList") || is(k, "RangeList")) {
        if (!list_of(k, values)) return false;
        // Each list has its own default unit, and a different unit is an error, not a conversion.
        const std::string units =
            attribute_of(k, "Units").value_or(is(k, "RangeList") ? "km" : "MHz");
        if (units != (is(k, "RangeList") ? "km" : "MHz"))
          return fail(k, std::string(name_of(k)) + " is in " + units);
        (is(k, "RangeList") ? ranges : frequencies) = std::move(values);
      }
    }
    if (!frequencies || !ranges) return fail(c, "Trace has no FrequencyList or no RangeList");
    if (frequencies->size() != ranges->size())
      return fail(c, "Trace has " + format("%zu", frequencies->size()) + " frequencies but " +
                         format("%zu", ranges->size()) + " ranges");
    // num_counts alone would let a missing Num pass.
    if (!attribute_of(c, "Num")) return fail(c, "Trace has no Num");
    if (!num_counts(c, frequencies->size())) return false;
    for (std::size_t i = 0; i < frequencies->size(); ++i)
      t.points.push_back({(*frequencies)[i], (*ranges)[i]});
    r.traces.push_back(std::move(t));
  }
  if (count == 0) return fail(n, "TraceList holds no Trace");
  return num_counts(n, count);
}

bool Reader::profiles(const xmlNode* n, Record& r) {
  std::size_t count = 0;
  for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (!is(c, "Profile"))
      return fail(c, "ProfileList holds an element " + std::string(name_of(c)));
    // Each profile is counted, even one that is not kept, so that the Num of the list can agree;
    // the two algorithm attributes are required of each as well.
    ++count;
    Profile p;
    if (!required(c, "Algorithm", p.algorithm) ||
        !required(c, "AlgorithmVersion", p.algorithm_version))
      return false;
    // Further Tabulated elements of the same profile are ignored.
    const xmlNode* tabulated = nullptr;
    for (const xmlNode* k = c->children; k != nullptr; k = k->next)
      if (is(k, "Tabulated") && tabulated == nullptr) tabulated = k;
    // The first tabulated profile of plasma frequencies is kept.
    if (tabulated == nullptr || r.profile) continue;
    std::optional<std::vector<double>> altitudes, frequencies, lower, upper;
    for (const xmlNode* k = tabulated->children; k != nullptr; k = k->next) {
      std::vector<double> values;
      if (is(k, "AltitudeList")) {
        if (!list_of(k, values)) return false;
        if (attribute_of(k, "Units").value_or("km") != "km")
          return fail(k, "AltitudeList is not in km");
        altitudes = std::move(values);
        for (const xmlNode* b = k->children; b != nullptr; b = b->next) {
          if (is(b, "LowerBoundList") || is(b, "UpperBoundList")) {
            // values has been moved from by now, which does no harm, as list_of assigns the whole
            // vector anew.
            if (!list_of(b, values)) return false;
            (is(b, "LowerBoundList") ? lower : upper) = std::move(values);
          }
        }
      } else if (is(k, "ProfileValueList") &&
                 attribute_of(k, "Name").value_or("") == "PlasmaFrequency") {
        if (!list_of(k, values)) return false;
        if (attribute_of(k, "Units").value_or("MHz") != "MHz")
          return fail(k, "the plasma frequencies are not in MHz");
        frequencies = std::move(values);
      }
    }
    if (!altitudes) return fail(tabulated, "Tabulated has no AltitudeList");
    // No error, and r.profile stays empty, so a later Profile that does tabulate plasma
    // frequencies can still be taken.
    if (!frequencies) continue;  // another quantity than the plasma frequency
    if (frequencies->size() != altitudes->size())
      return fail(tabulated, "Tabulated has " + format("%zu", altitudes->size()) +
                                 " altitudes but " + format("%zu", frequencies->size()) +
                                 " plasma frequencies");
    // Both bounds or neither, each as long as the altitudes. The loop below relies on this when it
    // tests lower alone and then reads both.
    if (lower.has_value() != upper.has_value() ||
        (lower && (lower->size() != altitudes->size() || upper->size() != altitudes->size())))
      return fail(tabulated, "the altitudes' bounds are not one lower and one upper per altitude");
    if (!attribute_of(tabulated, "Num")) return fail(tabulated, "Tabulated has no Num");
    if (!num_counts(tabulated, altitudes->size())) return false;
    for (std::size_t i = 0; i < altitudes->size(); ++i) {
      p.points.push_back({(*altitudes)[i], (*frequencies)[i]});
      if (lower) p.band.push_back({(*lower)[i], (*upper)[i]});
    }
    // Once set, this makes the loop pass over the profiles that follow.
    r.profile = std::move(p);
  }
  if (count == 0) return fail(n, "ProfileList holds no Profile");
  return num_counts(n, count);
}

}  // namespace

ListRead parse_list(std::string_view text) {
  ListRead out;
  // The parser library is initialised once for the process, even when several threads make their
  // first call here at the same time.
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  // xmlCtxtReadMemory takes the size as an int, so a longer text must be turned away before the
  // cast below.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    out.error = ReadError{0, "the document is too large"};
    return out;
  }
  const std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
  if (!context) {
    out.error = ReadError{0, "no memory for the XML parser"};
    return out;
  }
  // No network, no external entities or DTD loaded, no messages on stderr.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  // Without the option to recover, text that is not well-formed gives no document at all instead
  // of a partial tree.
  const std::unique_ptr<xmlDoc, DocumentFree> document(xmlCtxtReadMemory(
      context.get(), text.data(), static_cast<int>(text.size()), "SAO.XML", nullptr, options));
  if (!document) {
    // The error belongs to the context, so its message is copied while the context is alive.
    // libxml2 ends its messages with a line break, which is trimmed.
    const xmlError* e = xmlCtxtGetLastError(context.get());
    std::string what = e != nullptr && e->message != nullptr ? e->message : "not XML";
    while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
    out.error = ReadError{e != nullptr ? e->line : 0, "not well-formed XML: " + what};
    return out;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || !is(root, "SAORecordList")) {
    out.error = ReadError{root != nullptr ? line_of(root) : 0, "the document is no SAORecordList"};
    return out;
  }
  Reader reader;
  // The records read before a failure stay in out.records beside the error, in the order of the
  // document; nothing sorts them here.
  for (const xmlNode* n = root->children; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (!is(n, "SAORecord")) {
      out.error =
          ReadError{line_of(n), "SAORecordList holds an element " + std::string(name_of(n))};
      return out;
    }
    Record r;
    if (!reader.record(n, r)) {
      out.error = reader.error();
      return out;
    }
    out.records.push_back(std::move(r));
  }
  if (out.records.empty()) out.error = ReadError{line_of(root), "SAORecordList holds no SAORecord"};
  return out;
}

// Two kinds of failure come back in two ways: a file that cannot be read is the return value and
// leaves out untouched, while a document that cannot be parsed returns nothing and sets out.error.
// Callers have to look at both.
std::optional<FileError> read_list(const std::string& path, ListRead& out) {
  std::string text;
  if (std::optional<FileError> e = read_whole_file(path, text)) return e;
  out = parse_list(text);
  return std::nullopt;
}

}  // namespace vx::saoxml
