/*
 * Writes records as the numbered groups of a data file and reads them back. A record opens with
 * two lines holding 80 places, which give the number of elements in each group and the version;
 * the groups follow in rising order, and an empty one has no line. Nothing else marks where a
 * group or record ends, so the counts and the lines must agree. Writing replaces, cuts or leaves
 * out what does not fit instead of failing, so day_problem() belongs before write_day(). Reading
 * goes from read_day() through parse_day() to one RecordReader per record.
 */
#include "sao.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "atomic_file.h"
#include "calendar.h"
#include "file.h"
#include "text.h"

namespace vx::sao {

namespace {

// A name's place is the number of its characteristic and its place in Record::scaled, so the order
// must be that of the enum. One name too few would still compile and leave an empty name at the
// end.
constexpr std::string_view kNames[kCharacteristics] = {
    "foF2",   "foF1",    "M(D)",       "MUF(D)", "fmin",   "foEs",    "fminF", "fminE",
    "foE",    "fxI",     "h'F",        "h'F2",   "h'E",    "h'Es",    "zmE",   "yE",
    "QF",     "QE",      "downF",      "downE",  "downEs", "FF",      "FE",    "D",
    "fMUF",   "h'MUF",   "delta foF2", "foEp",   "f(h'F)", "f(h'F2)", "foF1p", "hmF2",
    "hmF1",   "zhalfNm", "foF2p",      "fminEs", "yF2",    "yF1",     "TEC",   "scale height F2",
    "B0",     "B1",      "D1",         "foEa",   "h'Ea",   "foP",     "h'P",   "fbEs",
    "type Es"};

// The lines of a group: elements of `width` characters, `per_line` to a line.
struct GroupFormat {
  // In each entry width times per_line stays within 120 characters, for instance 8 x 15 = 120 and
  // 7 x 16 = 112. The writer uses per_line only; the reader cuts its fields by both.
  int width;
  int per_line;
};
// Groups 1 to 60 of versions 4.0 to 4.3.
constexpr GroupFormat kGroupFormats[60] = {
    {7, 16},  {120, 1}, {1, 120}, {8, 15},  {2, 60}, {7, 16},  // 1-6
    {8, 15},  {8, 15},  {3, 40},  {1, 120}, {8, 15},           // 7-11 ordinary F2 trace
    {8, 15},  {8, 15},  {3, 40},  {1, 120}, {8, 15},           // 12-16 ordinary F1
    {8, 15},  {8, 15},  {3, 40},  {1, 120}, {8, 15},           // 17-21 ordinary E
    {8, 15},  {3, 40},  {1, 120}, {8, 15},                     // 22-25 extraordinary F2
    {8, 15},  {3, 40},  {1, 120}, {8, 15},                     // 26-29 extraordinary F1
    {8, 15},  {3, 40},  {1, 120}, {8, 15},                     // 30-33 extraordinary E
    {3, 40},  {3, 40},  {3, 40},                               // 34-36 median amplitudes
    {11, 10}, {11, 10}, {11, 10}, {20, 6},                     // 37-40 true-height fits
    {1, 120}, {11, 10},                                        // 41 edit flags, 42 valley
    {8, 15},  {3, 40},  {1, 120}, {8, 15},                     // 43-46 sporadic E
    {8, 15},  {3, 40},  {1, 120}, {8, 15},                     // 47-50 auroral E
    {8, 15},  {8, 15},  {8, 15},                               // 51-53 the profile
    {1, 120}, {1, 120}, {1, 120},                              // 54-56 letters, flags
    {11, 10}, {8, 15},  {8, 15},  {8, 15},                     // 57-60 auroral E profile
};
// Groups are numbered from 1, so the format table and the index are both addressed with group - 1.
constexpr int kGroups = 60;
constexpr int kLineLength = 120;
constexpr int kVersion = 5;  // 4.3 in the index's last count
constexpr int kConstants = 5;
constexpr int kPrefaceLength = 77;
constexpr int kMostPoints = 999;  // a count has three digits

// The groups of each layer's virtual heights and frequencies.
constexpr int kTraceHeightGroup[kLayers] = {7, 12, 17, 43};
// For each layer the height group comes before the frequency group, and no other layer's groups
// lie between them. The reader relies on this: it holds one layer's heights until the frequencies
// of the same layer arrive.
constexpr int kTraceFrequencyGroup[kLayers] = {11, 16, 21, 46};
constexpr int kConstantsGroup = 1, kDescriptionGroup = 2, kPrefaceGroup = 3, kScaledGroup = 4;
constexpr int kEditFlagsGroup = 41, kHeightsGroup = 51, kPlasmaGroup = 52, kDensityGroup = 53;
constexpr int kQualifyingGroup = 54, kDescriptiveGroup = 55;

// Electrons per cubic centimetre of plasma frequency 1 MHz:
// 4 pi^2 epsilon0 m_e / e^2 (1e6 Hz)^2, in cm^-3.
constexpr double kDensityPerMHzSquared = 1.2404e4;

constexpr const char* kLineEnd = "\r\n";

// A number in `width` characters with `decimals` places, or nothing when it
// does not fit.
std::optional<std::string> fixed(double v, int width, int decimals) {
  if (!std::isfinite(v)) return std::nullopt;
  // The width is only a minimum for the format, so a number too long for it comes out longer and
  // is caught by its size: 12345.678 takes nine characters and is refused in a field of eight.
  std::string s = format("%*.*f", width, decimals, v);
  if (static_cast<int>(s.size()) != width) return std::nullopt;
  return s;
}

// A characteristic's value (F8.3): it must not read as 9999, which is none.
std::optional<std::string> f8_3(double v) {
  auto s = fixed(v, 8, 3);
  // The text is compared as well as the number, because 9998.9996 is below the limit but rounds to
  // "9999.000" and would be read back as no value.
  if (!s || *s == "9999.000" || v > kNoValue) return std::nullopt;
  return s;
}
// A point of a trace or of the profile (F8.3): any number of the field.
std::optional<std::string> point8_3(double v) {
  // 9999.000 is allowed in a point, since the reader does not turn the numbers of points into
  // missing values.
  return fixed(v, 8, 3);
}
const std::string kNoValue8 = "9999.000";

// A geophysical constant (F7.3).
std::optional<std::string> f7_3(double v) {
  // Three decimals in seven characters leave the range -99.999 to 999.999. That is also why the
  // mark for a missing constant has only two decimals.
  return fixed(v, 7, 3);
}
// 9999 in the seven characters of a constant.
const std::string kNoValue7 = "9999.00";

// An electron density in E8.3E1: 0.ddd, E, the sign and one digit of the
// exponent, e.g. 0.124E+6.
std::optional<std::string> e8_3(double v) {
  if (!std::isfinite(v) || v < 0) return std::nullopt;
  if (v == 0) return std::string("0.000E+0");
  // Chosen so that the mantissa lies between 0.100 and 0.999. For 111636, the density at 3 MHz,
  // log10 is about 5.05 and the exponent 6; 111.636 rounds to 112, which gives 0.112E+6.
  int exponent = static_cast<int>(std::floor(std::log10(v))) + 1;
  long mantissa = std::lround(v / std::pow(10.0, exponent) * 1000.0);
  if (mantissa >= 1000) {  // rounded up to 1.000
    // 999600 scales to 999.6 and rounds to 1000, one digit too many, so it is written as 0.100E+7.
    mantissa = 100;
    ++exponent;
  } else if (mantissa < 100) {  // log10 landed just below a power of ten
    mantissa = std::lround(v / std::pow(10.0, exponent - 1) * 1000.0);
    --exponent;
    if (mantissa >= 1000) {
      mantissa = 100;
      ++exponent;
    }
  }
  // The field has room for one digit of exponent. A plasma frequency of 300 MHz gives about 1.1
  // thousand million, exponent 10, and is refused.
  if (exponent < -9 || exponent > 9) return std::nullopt;
  return format("0.%03ldE%c%d", mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
}

// The electron density of a plasma frequency as the profile's line gives it
// (three decimals), so that the two groups agree for every reader.
double density_of(double plasma_frequency_mhz) {
  // The frequency is rounded by writing it and reading it again. 0.0144 becomes 0.014 and gives
  // 0.243E+1, where the unrounded number would give 0.257E+1 and contradict the frequency in the
  // file.
  const std::string written = format("%.3f", plasma_frequency_mhz);
  double f = plasma_frequency_mhz;
  std::from_chars(written.data(), written.data() + written.size(), f);
  return kDensityPerMHzSquared * f * f;
}

bool is_letter_or_blank(char c) {
  return c == ' ' || (c >= 'A' && c <= 'Z');
}
bool is_printable(char c) {
  return c >= 0x20 && c <= 0x7E;
}
bool in_range(int v, int most) {
  return v >= 0 && v <= most;
}
bool is_range_code(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// The elements joined into lines of `per_line`.
void put_group(std::string& out, const std::vector<std::string>& elements, int per_line) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    out += elements[i];
    // The second test ends a last line that is not full: 49 elements at 15 to a line give lines of
    // 15, 15, 15 and 4. As one condition covers both cases, a full last line does not get a second
    // line end.
    if ((i + 1) % static_cast<std::size_t>(per_line) == 0 || i + 1 == elements.size())
      out += kLineEnd;
  }
}
void put_group(std::string& out, int group, const std::vector<std::string>& elements) {
  // An empty group must not leave even an empty line, because the reader passes over a group with
  // count 0 without taking a line.
  if (!elements.empty()) put_group(out, elements, kGroupFormats[group - 1].per_line);
}

// A setting in exactly `n` digits (one beyond them is held at their ends).
std::string digits_of(int v, int n) {
  int most = 1;
  // For n = 3 this gives 1000, so 7 is written 007, 1200 becomes 999 and -5 becomes 000. The
  // constant length keeps the fields after it in place.
  for (int i = 0; i < n; ++i) most *= 10;
  return format("%0*d", n, std::clamp(v, 0, most - 1));
}

// The 77 characters of the preface: the time stamp, then the settings.
std::string preface(const Record& r) {
  Time t = r.time;
  // day_of_year() and the fixed digits below need a real date, so a time that does not exist is
  // written as the first moment of year 1. record_problem() reports such a time.
  if (!time_exists(t)) t = Time{1, 1, 1, 0, 0, 0};
  const Sounder& s = r.sounder;
  // "FF" and the time make 19 characters, and the pieces below bring them to 77. The reader finds
  // each setting by its position, so a changed width here also needs new substr() offsets in
  // RecordReader::read() and a new kPrefaceLength.
  std::string p =
      format("FF%04d%03d%02d%02d%02d%02d%02d", t.year, day_of_year(t.year, t.month, t.day), t.month,
             t.day, t.hour, t.minute, t.second);
  p += digits_of(s.receiver_station, 3) + digits_of(s.transmitter_station, 3);
  // Settings that are not taken from the record are filled with zeros here and below; the reader
  // does not look at them.
  p += "00";  // schedule and program
  p += digits_of(s.start_frequency_khz, 5) + digits_of(s.frequency_step_khz, 4) +
       digits_of(s.stop_frequency_khz, 5);
  p += "0000";     // fine frequency step
  p += "0000000";  // multiplexing, fine steps, phase code, antennas, FFT, radio silence
  p += digits_of(s.pulse_rate_hz, 3) + digits_of(s.start_range_km, 4);
  p += is_range_code(s.range_step_code) ? s.range_step_code : '0';
  p += digits_of(s.range_count, 4);
  p += "0000";    // scan delay
  p += "000000";  // gain, frequency search, mode, autoscaling, data format, printer
  p += "000";     // threshold, extra attenuation
  return p;
}

std::string value8(const std::optional<double>& v) {
  if (!v) return kNoValue8;
  // A value that does not fit is written as missing. record_problem() applies the same f8_3() and
  // names the characteristic instead.
  return f8_3(*v).value_or(kNoValue8);
}
std::string point8(double v) {
  return point8_3(v).value_or(kNoValue8);
}

// The points of the profile the format holds, at most 999: a point whose
// height or plasma frequency does not fit, or whose plasma frequency has no
// electron density, is left out.
std::vector<ProfilePoint> written_profile(const Record& r) {
  std::vector<ProfilePoint> points;
  for (const ProfilePoint& p : r.profile) {
    // Counts the points kept, not those looked at: if one of the first 999 is left out, the 1000th
    // can still be written.
    if (points.size() == static_cast<std::size_t>(kMostPoints)) break;
    if (point8_3(p.height_km) && point8_3(p.plasma_frequency_mhz) && p.plasma_frequency_mhz >= 0 &&
        e8_3(density_of(p.plasma_frequency_mhz)))
      points.push_back(p);
  }
  return points;
}

}  // namespace

std::string_view characteristic_name(Characteristic c) {
  const int i = static_cast<int>(c);
  // A number outside the table gives "?" instead of reading past its end.
  return i >= 0 && i < kCharacteristics ? kNames[i] : std::string_view("?");
}

std::array<int, kIndexCounts> data_index(const Record& r) {
  std::array<int, kIndexCounts> index{};
  // Holds each count at 999, the same limit that format_record() sets on the points of a trace, so
  // a longer trace still has matching counts and lines.
  const auto set = [&index](int group, std::size_t count) {
    index[static_cast<std::size_t>(group - 1)] =
        static_cast<int>(std::min<std::size_t>(count, kMostPoints));
  };
  set(kConstantsGroup, kConstants);
  set(kDescriptionGroup, r.description.empty() ? 0 : 1);
  set(kPrefaceGroup, kPrefaceLength);
  set(kScaledGroup, kCharacteristics);
  for (int l = 0; l < kLayers; ++l) {
    set(kTraceHeightGroup[l], r.traces[static_cast<std::size_t>(l)].size());
    set(kTraceFrequencyGroup[l], r.traces[static_cast<std::size_t>(l)].size());
  }
  set(kEditFlagsGroup, kCharacteristics);
  // Counted after the filter, not from r.profile.size(). If one of 200 points is left out, the
  // index says 199 and format_record() writes 199.
  const std::size_t points = written_profile(r).size();
  set(kHeightsGroup, points);
  set(kPlasmaGroup, points);
  set(kDensityGroup, points);
  set(kQualifyingGroup, kCharacteristics);
  set(kDescriptiveGroup, kCharacteristics);
  // The last of the 80 places holds the version and not a count, so it must be set apart from the
  // groups.
  index[kIndexCounts - 1] = kVersion;
  return index;
}

// Returns the first problem found, or nothing when format_record() has nothing to replace, cut or
// leave out. The limits are those of the field functions used for writing, so a change to a field
// there needs the same change here.
std::optional<std::string> record_problem(const Record& r) {
  const std::optional<double>* constants[kConstants] = {
      &r.constants.gyrofrequency_mhz, &r.constants.dip_angle_degrees, &r.constants.latitude_degrees,
      &r.constants.longitude_degrees, &r.constants.sunspot_number};
  static constexpr const char* kConstantNames[kConstants] = {
      "the gyrofrequency", "the dip angle", "the latitude", "the longitude", "the sunspot number"};
  for (int i = 0; i < kConstants; ++i)
    if (*constants[i] && !f7_3(**constants[i]))
      return std::string(kConstantNames[i]) + " does not fit its field (-99.999 to 999.999)";
  if (r.description.size() > kLineLength) return "the description is longer than 120 characters";
  if (!std::all_of(r.description.begin(), r.description.end(), is_printable))
    return "the description is not printable ASCII";
  // The reader strips blanks from the end, so such a description would not come back as it was.
  if (!r.description.empty() && r.description.back() == ' ')
    return "the description ends in a blank";
  if (!time_exists(r.time)) return "the time " + time_text(r.time) + " does not exist";
  const Sounder& s = r.sounder;
  if (!in_range(s.receiver_station, 999) || !in_range(s.transmitter_station, 999))
    return "a station number is not 0 to 999";
  if (!in_range(s.start_frequency_khz, 99999) || !in_range(s.stop_frequency_khz, 99999) ||
      !in_range(s.frequency_step_khz, 9999))
    return "a frequency setting does not fit its digits";
  if (!in_range(s.pulse_rate_hz, 999) || !in_range(s.start_range_km, 9999) ||
      !in_range(s.range_count, 9999) || !is_range_code(s.range_step_code))
    return "a range setting does not fit its digits";
  for (int i = 0; i < kCharacteristics; ++i) {
    const Scaled& v = r.scaled[static_cast<std::size_t>(i)];
    const std::string name(kNames[i]);
    if (v.value && !f8_3(*v.value)) return name + " does not fit its field (-999.999 to 9998.999)";
    if (!is_letter_or_blank(v.qualifying) || !is_letter_or_blank(v.descriptive))
      return "a letter of " + name + " is neither a capital nor a blank";
  }
  static constexpr const char* kLayerNames[kLayers] = {"F2", "F1", "E", "Es"};
  for (int l = 0; l < kLayers; ++l) {
    const auto& trace = r.traces[static_cast<std::size_t>(l)];
    if (trace.size() > kMostPoints)
      return std::string("the ") + kLayerNames[l] + " trace has more than 999 points";
    for (const TracePoint& p : trace)
      if (!point8_3(p.frequency_mhz) || !point8_3(p.virtual_height_km))
        return std::string("a point of the ") + kLayerNames[l] + " trace does not fit its field";
  }
  if (r.profile.size() > kMostPoints) return "the profile has more than 999 points";
  // The same tests by which written_profile() silently drops a point; here they give a message.
  for (const ProfilePoint& p : r.profile)
    if (!point8_3(p.height_km) || !point8_3(p.plasma_frequency_mhz) || p.plasma_frequency_mhz < 0 ||
        !e8_3(density_of(p.plasma_frequency_mhz)))
      return "a point of the profile does not fit its field";
  return std::nullopt;
}

std::optional<std::string> day_problem(std::span<const Record> records) {
  // Stops at the first record with a problem and puts its time in front, so the message tells
  // which record of the day it was.
  for (const Record& r : records)
    if (auto why = record_problem(r)) return "the record of " + time_text(r.time) + ": " + *why;
  return std::nullopt;
}

std::string format_record(const Record& r) {
  std::string out;
  const std::array<int, kIndexCounts> index = data_index(r);
  // Two lines of 40 counts with three characters each fill 120 characters exactly. The first line
  // covers groups 1 to 40, the second groups 41 to 79 and the version.
  for (int line = 0; line < 2; ++line) {
    for (int i = 0; i < 40; ++i)
      out += format("%3d", index[static_cast<std::size_t>(line * 40 + i)]);
    out += kLineEnd;
  }

  // Each group's elements, then the groups in the order of their numbers.
  std::array<std::vector<std::string>, kGroups + 1> groups;
  const std::optional<double> constants[kConstants] = {
      r.constants.gyrofrequency_mhz, r.constants.dip_angle_degrees, r.constants.latitude_degrees,
      r.constants.longitude_degrees, r.constants.sunspot_number};
  // Every constant takes a place even when it is missing, because the index promises five and the
  // reader tells them apart by order alone.
  for (const auto& c : constants)
    groups[kConstantsGroup].push_back(c ? f7_3(*c).value_or(kNoValue7) : kNoValue7);

  if (!r.description.empty()) {
    // The cut comes first, then the characters are replaced and the blanks stripped, so blanks
    // laid bare at the end by the cut go as well.
    std::string d = r.description.substr(0, kLineLength);
    for (char& c : d)
      if (!is_printable(c)) c = '?';
    while (!d.empty() && d.back() == ' ') d.pop_back();
    // data_index() has already promised a line for any description that is not empty. One made of
    // blanks only therefore becomes "?" instead of vanishing, which would shift every group after
    // it.
    groups[kDescriptionGroup].push_back(d.empty() ? std::string("?") : d);
  }

  groups[kPrefaceGroup].push_back(preface(r));

  // All characteristics are written, missing or not, so the four groups filled here stay in step
  // with each other and with kNames.
  for (const Scaled& v : r.scaled) {
    groups[kScaledGroup].push_back(value8(v.value));
    groups[kEditFlagsGroup].push_back(v.edited ? "1" : "0");
    // The letter lines keep their trailing blanks: each letter stands at its
    // characteristic's place.
    groups[kQualifyingGroup].emplace_back(1, is_letter_or_blank(v.qualifying) ? v.qualifying : ' ');
    groups[kDescriptiveGroup].emplace_back(1,
                                           is_letter_or_blank(v.descriptive) ? v.descriptive : ' ');
  }

  for (int l = 0; l < kLayers; ++l) {
    const auto& trace = r.traces[static_cast<std::size_t>(l)];
    // The same limit as in data_index(), so the number of points written is the number counted.
    const std::size_t n = std::min<std::size_t>(trace.size(), kMostPoints);
    for (std::size_t i = 0; i < n; ++i) {
      groups[static_cast<std::size_t>(kTraceHeightGroup[l])].push_back(
          point8(trace[i].virtual_height_km));
      groups[static_cast<std::size_t>(kTraceFrequencyGroup[l])].push_back(
          point8(trace[i].frequency_mhz));
    }
  }

  for (const ProfilePoint& p : written_profile(r)) {
    groups[kHeightsGroup].push_back(point8(p.height_km));
    groups[kPlasmaGroup].push_back(point8(p.plasma_frequency_mhz));
    // The fallback is not reached here, because written_profile() has kept only points whose
    // density fits the field.
    groups[kDensityGroup].push_back(e8_3(density_of(p.plasma_frequency_mhz)).value_or(kNoValue8));
  }

  // The preface is one element of 77 characters, not 77 elements of one.
  for (int g = 1; g <= kGroups; ++g) {
    const auto& elements = groups[static_cast<std::size_t>(g)];
    // Such a group has count 0 in the index, which already tells the reader that no line follows.
    if (elements.empty()) continue;
    if (g == kPrefaceGroup || g == kDescriptionGroup)
      out += elements.front() + kLineEnd;
    else
      put_group(out, g, elements);
  }
  return out;
}

std::string format_day(std::span<const Record> records) {
  const std::vector<const Record*> order = in_time_order(records);
  std::string out;
  // Records follow each other without a separator; the index at the head of each tells where it
  // ends.
  for (const Record* r : order) out += format_record(*r);
  return out;
}

std::optional<FileError> write_day(const std::string& path, std::span<const Record> records) {
  // The records are not checked here. One that does not fit is written with its replacements, and
  // only a failure of the file itself is returned.
  return write_file_atomically(path, format_day(records));
}

std::string day_file_name(std::string_view month, int day) {
  // Day 7 gives "-07.SAO" after the month, which is taken as it stands.
  return std::string(month) + format("-%02d.SAO", day);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

struct Line {
  // A view into the text given to parse_day(), which must outlive the lines.
  std::string_view text;
  int number;  // from 1
};

std::vector<Line> numbered_lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  // Each line that text_lines() gives is counted, blank ones too, so an error can name its place
  // in the text.
  for (const std::string_view line : text_lines(text)) lines.push_back({line, number++});
  return lines;
}

bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A count of the index: blanks, then digits to the field's end.
std::optional<int> index_count(std::string_view field) {
  // A field of blanks only, or an empty one, counts as 0, so "  5" gives 5 and "   " gives 0. "5
  // " is refused, because no blank may follow a digit. The callers pass at most three characters,
  // so n stays below 1000.
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  int n = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return std::nullopt;
    n = n * 10 + (field[i] - '0');
  }
  return n;
}

std::optional<double> number(std::string_view field) {
  const std::string_view t = trim(field);
  if (t.empty()) return std::nullopt;
  double v = 0;
  // The whole trimmed field must be used up, so "1.5x" is refused. Exponents such as 0.124E+6 are
  // read, but from_chars accepts no plus sign in front of a number.
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> digits(std::string_view field) {
  // Blanks are refused here, unlike in index_count(). An empty field would give 0, but the fields
  // cut from the preface have their full width.
  int n = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Reads one record and moves the caller's position past it. The position is shared by reference
// with parse_day(), which is how the next reader knows where to begin. After a failure it may
// stand anywhere within the record, so reading cannot go on from there.
class RecordReader {
 public:
  RecordReader(const std::vector<Line>& lines, std::size_t& next) : lines_(lines), next_(next) {}

  // Reads the record at the next line; false with error() on failure.
  bool read(Record& r);
  const ReadError& error() const { return error_; }

 private:
  // Returns false so that a caller can record the error and leave in one statement.
  bool fail(int line, std::string what) {
    error_ = {line, std::move(what)};
    return false;
  }
  // Past the last line this gives the number after it, or 1 for an empty text, so an early end of
  // the file can be reported too.
  int current_line() const {
    return next_ < lines_.size() ? lines_[next_].number
                                 : (lines_.empty() ? 1 : lines_.back().number + 1);
  }
  // The `count` elements of `group`, each its field's text.
  bool elements(int group, int count, std::vector<std::string_view>& out);
  bool numbers(int group, int count, std::vector<double>& out);

  const std::vector<Line>& lines_;
  std::size_t& next_;
  ReadError error_;
};

bool RecordReader::elements(int group, int count, std::vector<std::string_view>& out) {
  out.clear();
  // The count decides how many lines are taken: 49 elements of group 4 take four lines, the last
  // with 4 elements and at most 32 characters.
  const GroupFormat f = kGroupFormats[group - 1];
  int left = count;
  while (left > 0) {
    if (next_ >= lines_.size())
      return fail(current_line(), format("the file ends within group %d", group));
    const Line& line = lines_[next_];
    const int on_line = std::min(left, f.per_line);
    const std::size_t length = static_cast<std::size_t>(on_line * f.width);
    // A line that is too long shows that counts and lines no longer match. It is refused before
    // next_ moves, while a shorter line is let through.
    if (line.text.size() > length)
      return fail(line.number,
                  format("a line of group %d is longer than its %d elements", group, on_line));
    // A line may have lost its trailing blanks; its elements keep their places.
    for (int i = 0; i < on_line; ++i) {
      const std::size_t at = static_cast<std::size_t>(i * f.width);
      // An element cut by the line's end comes out shorter, and one wholly beyond it empty. The
      // callers decide what an empty one means: a blank for letters and flags, an error for
      // numbers.
      out.push_back(at < line.text.size() ? line.text.substr(at, static_cast<std::size_t>(f.width))
                                          : std::string_view());
    }
    left -= on_line;
    ++next_;
  }
  return true;
}

bool RecordReader::numbers(int group, int count, std::vector<double>& out) {
  // Remembered because elements() moves past the whole group before a number is looked at. The
  // line of a bad element is worked out from it: with 15 to a line, element 18 has i = 17 and lies
  // one line below the first.
  const int first_line = current_line();
  std::vector<std::string_view> fields;
  if (!elements(group, count, fields)) return false;
  out.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto v = number(fields[i]);
    if (!v)
      return fail(first_line + static_cast<int>(i) / kGroupFormats[group - 1].per_line,
                  format("element %zu of group %d is not a number", i + 1, group));
    out.push_back(*v);
  }
  return true;
}

std::optional<double> value_or_none(double v) {
  // An exact comparison is enough, as 9999 is a whole number that a double holds exactly, whether
  // it was written 9999.000 or 9999.00.
  if (v == kNoValue) return std::nullopt;
  return v;
}

bool RecordReader::read(Record& r) {
  // Starting from an empty record leaves the members of every group that is absent at their
  // defaults.
  r = Record{};
  const int first = current_line();
  if (next_ + 2 > lines_.size()) return fail(first, "the file ends within a data file index");
  std::array<int, kIndexCounts> index{};
  for (int l = 0; l < 2; ++l) {
    const Line& line = lines_[next_ + static_cast<std::size_t>(l)];
    if (line.text.size() > kLineLength)
      return fail(line.number, "a line of the data file index is longer than 120 characters");
    for (int i = 0; i < 40; ++i) {
      const std::size_t at = static_cast<std::size_t>(i * 3);
      // Counts lost at the end of a shortened line come out empty and are taken as 0.
      const std::string_view field = at < line.text.size() ? line.text.substr(at, 3) : "";
      const auto n = index_count(field);
      if (!n) return fail(line.number, "the data file index is not 80 counts of three digits");
      index[static_cast<std::size_t>(l * 40 + i)] = *n;
    }
  }
  next_ += 2;
  const auto count = [&index](int group) { return index[static_cast<std::size_t>(group - 1)]; };
  const int version = index[kIndexCounts - 1];
  // The table of group formats holds for these versions only, so this is settled before it is used
  // to cut up any line.
  if (version < 2 || version > kVersion)
    return fail(first + 1, format("format version %d is not one of 4.0 to 4.3 (2 to 5)", version));
  // Groups 61 to 79. With no format for them the number of their lines is unknown, and the groups
  // and records after them could not be found.
  for (int g = kGroups + 1; g < kIndexCounts; ++g)
    if (count(g) != 0) return fail(first, format("group %d has no format in version 4", g));
  if (count(kConstantsGroup) > 16) return fail(first, "more than 16 geophysical constants");
  // The loops below index r.scaled by these counts, so this check keeps them within the array.
  for (int g : {kScaledGroup, kEditFlagsGroup, kQualifyingGroup, kDescriptiveGroup})
    if (count(g) > kCharacteristics)
      return fail(first, format("group %d has more than 49 characteristics", g));
  // A point is built from heights[i] and frequencies[i]; with unequal counts the longer list would
  // read past the end of the other.
  for (int l = 0; l < kLayers; ++l)
    if (count(kTraceHeightGroup[l]) != count(kTraceFrequencyGroup[l]))
      return fail(first, format("group %d has %d heights but group %d %d frequencies",
                                kTraceHeightGroup[l], count(kTraceHeightGroup[l]),
                                kTraceFrequencyGroup[l], count(kTraceFrequencyGroup[l])));
  // The densities may be absent altogether, since the profile is built without them.
  if (count(kHeightsGroup) != count(kPlasmaGroup) ||
      (count(kDensityGroup) != 0 && count(kDensityGroup) != count(kHeightsGroup)))
    return fail(first, "the profile's heights, plasma frequencies and densities differ in number");
  if (count(kPrefaceGroup) < kPrefaceLength)
    return fail(first,
                "the time stamp and sounder settings are not the 77 characters of an FF "
                "preface");

  std::vector<double> values;
  std::vector<std::string_view> fields;
  // Kept outside the loop because the two halves of a trace or of the profile are read in
  // different passes: the heights wait here until their frequencies come.
  std::vector<double> heights, frequencies;
  for (int g = 1; g <= kGroups; ++g) {
    const int n = count(g);
    if (n == 0) continue;
    // Taken before the group is read, since next_ has moved on by the time the contents are
    // checked. Messages that use it name the group's first line.
    const int line = current_line();
    if (g == kConstantsGroup) {
      if (!numbers(g, n, values)) return false;
      std::optional<double>* slots[kConstants] = {
          &r.constants.gyrofrequency_mhz, &r.constants.dip_angle_degrees,
          &r.constants.latitude_degrees, &r.constants.longitude_degrees,
          &r.constants.sunspot_number};
      // Up to 16 constants may be present, but only the first five are kept. If there are fewer,
      // the others stay without a value.
      for (int i = 0; i < kConstants && i < n; ++i)
        *slots[i] = value_or_none(values[static_cast<std::size_t>(i)]);
    } else if (g == kDescriptionGroup) {
      if (!elements(g, n, fields)) return false;
      // The first element exists because groups with count 0 were skipped above. Further
      // description lines are read so as to pass them, but not kept.
      std::string_view d = fields[0];
      if (!std::all_of(d.begin(), d.end(), is_printable))
        return fail(line, "the description is not printable ASCII");
      while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
      r.description = std::string(d);
    } else if (g == kPrefaceGroup) {
      if (!elements(g, n, fields)) return false;
      std::string p;
      // One character per element, with a blank for any lost at the end of the line. So p has n
      // characters, at least 77, and the fixed positions below lie within it.
      for (std::string_view c : fields) p += c.empty() ? ' ' : c[0];
      if (p.compare(0, 2, "FF") != 0)
        return fail(line, "the time stamp and sounder settings are not an FF preface");
      const std::string_view s(p);
      // Offsets as preface() lays them out: the year starts at 2, the day of the year at 6, the
      // month at 9, and the time ends at 18.
      const auto year = digits(s.substr(2, 4)), doy = digits(s.substr(6, 3)),
                 month = digits(s.substr(9, 2)), day = digits(s.substr(11, 2)),
                 hour = digits(s.substr(13, 2)), minute = digits(s.substr(15, 2)),
                 second = digits(s.substr(17, 2));
      if (!year || !doy || !month || !day || !hour || !minute || !second)
        return fail(line, "the time stamp is not all digits");
      r.time = {*year, *month, *day, *hour, *minute, *second};
      if (!time_exists(r.time))
        return fail(line, "the time " + time_text(r.time) + " does not exist");
      // The date is given twice, and both must agree: 1 March is day 61 in 1996 but day 60 in
      // 1995. A mistake in one of them shows up here.
      if (*doy != day_of_year(r.time.year, r.time.month, r.time.day))
        return fail(line,
                    format("day %d of the year is not %04d-%02d-%02d", *doy, *year, *month, *day));
      // The gaps between these offsets, 25 to 26 and 41 to 51, hold settings that are not kept, as
      // does everything from 64 on.
      const auto rx = digits(s.substr(19, 3)), tx = digits(s.substr(22, 3)),
                 start = digits(s.substr(27, 5)), step = digits(s.substr(32, 4)),
                 stop = digits(s.substr(36, 5)), rate = digits(s.substr(52, 3)),
                 start_range = digits(s.substr(55, 4)), ranges = digits(s.substr(60, 4));
      if (!rx || !tx || !start || !step || !stop || !rate || !start_range || !ranges ||
          !is_range_code(s[59]))
        return fail(line, "a sounder setting of the preface is not all digits");
      r.sounder = {*rx, *tx, *start, *step, *stop, *rate, *start_range, s[59], *ranges};
    } else if (g == kScaledGroup) {
      if (!numbers(g, n, values)) return false;
      for (int i = 0; i < n; ++i)
        r.scaled[static_cast<std::size_t>(i)].value =
            value_or_none(values[static_cast<std::size_t>(i)]);
    } else if (g == kEditFlagsGroup) {
      if (!elements(g, n, fields)) return false;
      for (int i = 0; i < n; ++i) {
        const std::string_view f = fields[static_cast<std::size_t>(i)];
        const char c = f.empty() ? ' ' : f[0];
        if (c != ' ' && (c < '0' || c > '9'))
          return fail(line, format("edit flag %d is not a digit", i + 1));
        // Any digit except 0 counts as edited, so a flag of 3 is written as 1 when the record is
        // saved again.
        r.scaled[static_cast<std::size_t>(i)].edited = c != ' ' && c != '0';
      }
    } else if (g == kQualifyingGroup || g == kDescriptiveGroup) {
      if (!elements(g, n, fields)) return false;
      for (int i = 0; i < n; ++i) {
        const std::string_view f = fields[static_cast<std::size_t>(i)];
        // Any printable character is taken, which is wider than what may be written:
        // record_problem() refuses a small letter or a digit, and format_record() turns it into a
        // blank.
        const char c = f.empty() ? ' ' : f[0];
        if (!is_printable(c)) return fail(line, format("letter %d is not printable", i + 1));
        Scaled& v = r.scaled[static_cast<std::size_t>(i)];
        (g == kQualifyingGroup ? v.qualifying : v.descriptive) = c;
      }
    } else if (g == kHeightsGroup) {
      if (!numbers(g, n, heights)) return false;
    } else if (g == kPlasmaGroup) {
      if (!numbers(g, n, frequencies)) return false;
      r.profile.resize(static_cast<std::size_t>(n));
      // heights was filled by the group just before, and the counts were found equal at the start,
      // so heights[i] exists for every point.
      for (std::size_t i = 0; i < r.profile.size(); ++i) {
        // A plasma frequency is that of an electron density, which is never
        // negative and has at most nine digits per cubic centimetre.
        if (frequencies[i] < 0 || !e8_3(density_of(frequencies[i])))
          return fail(
              line, format("plasma frequency %zu of the profile is no electron density's", i + 1));
        r.profile[i] = {heights[i], frequencies[i]};
      }
    } else if (g == kDensityGroup) {
      // Read only to pass its lines and to check that they hold numbers. The densities are not
      // stored; density_of() gives them again from the plasma frequencies.
      if (!numbers(g, n, values)) return false;
    } else {
      bool is_trace = false;
      for (int l = 0; l < kLayers; ++l) {
        if (g == kTraceHeightGroup[l]) {
          if (!numbers(g, n, heights)) return false;
          is_trace = true;
        } else if (g == kTraceFrequencyGroup[l]) {
          if (!numbers(g, n, frequencies)) return false;
          auto& trace = r.traces[static_cast<std::size_t>(l)];
          trace.resize(static_cast<std::size_t>(n));
          // The file gives heights first, but a point takes its frequency first. For a profile
          // point the order is the other way round.
          for (std::size_t i = 0; i < trace.size(); ++i) trace[i] = {frequencies[i], heights[i]};
          is_trace = true;
        }
      }
      // A group this suite does not keep: its lines are passed over.
      if (!is_trace && !elements(g, n, fields)) return false;
    }
  }
  return true;
}

}  // namespace

DayRead parse_day(std::string_view text) {
  DayRead out;
  const std::vector<Line> lines = numbered_lines(text);
  // Blank lines after the last record end the file.
  std::size_t end = lines.size();
  while (end > 0 && blank(lines[end - 1].text)) --end;
  std::size_t next = 0;
  // The loop stops at the last line that is not blank, but the reader is given all the lines. A
  // record may end in blank letter lines, and these must still be there for its last groups. Each
  // record takes at least its two index lines, so the loop moves on.
  while (next < end) {
    RecordReader reader(lines, next);
    Record r;
    if (!reader.read(r)) {
      // The records read before the error stay in the result, so a caller must look at the error
      // to know whether the day is complete.
      out.error = reader.error();
      break;
    }
    out.records.push_back(std::move(r));
  }
  return out;
}

std::optional<FileError> read_day(const std::string& path, DayRead& out) {
  std::string text;
  // Only a failure to read the file is returned, and out is then left as it was. A fault in the
  // contents is reported in out.error, so a caller has both to check.
  if (std::optional<FileError> e = read_whole_file(path, text)) return e;
  out = parse_day(text);
  return std::nullopt;
}

}  // namespace vx::sao
