// The Standard Archiving Output (SAO, version 4.3): the ASCII record of one
// scaled ionogram that the editors and Python packages of the field read, and
// the day file of such records (MONTH-DD.SAO, records in time order).
//
// A record is a sequence of groups of fixed-width elements, each group on as
// many lines of at most 120 characters as it needs, every line ended by CR LF.
// The record opens with its data file index: two lines of 40 three-digit
// counts, count g being the number of elements of group g (0: the group is
// absent), count 80 the format's version (5 for 4.3). The groups this suite
// fills:
//
//   1      geophysical constants (F7.3): gyrofrequency (MHz), dip angle,
//          latitude, longitude east (degrees), sunspot number; 9999 (written
//          9999.00 to fit the field) for one that is not known
//   2      the description (A120): station, sounder, the program and version
//   3      the time stamp and sounder settings (120A1), the preface "FF":
//          year, day of year, month, day, hour, minute, second (UT), then the
//          station number, the frequency range and step, the range settings
//   4      the 49 scaled characteristics (F8.3) in the order of Characteristic,
//          9999 for none
//   7, 11  the ordinary F2 trace: virtual heights (km), frequencies (MHz)
//   12, 16 the ordinary F1 trace, 17, 21 the ordinary E trace, 43, 46 the
//          sporadic E trace, each the same way
//   41     edit flags of the 49 characteristics (I1): 1 set by the operator
//   51-53  the true-height profile: heights (km), plasma frequencies (MHz),
//          electron densities (E8.3E1, per cubic centimetre)
//   54, 55 the URSI qualifying and descriptive letters of the 49
//          characteristics (A1), blank for none
//
// Every record has 5 constants and 49 edit flags, and its preface within
// its first lines: the field's readers find the records of a day file by
// those two counts of the index and the "FF" line after them.
//
// The reader takes any record of versions 4.0 to 4.3: it finds each group's
// lines from the data index and keeps the groups above.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar.h"
#include "exit_status.h"

namespace vx::sao {

// Group 4, in the order of the format. A name is the characteristic's usual
// symbol: M(D) and MUF(D) are M(3000)F2 and MUF(3000)F2 when D (the distance
// itself, km) is 3000; zmE is hmE, the height of the E layer's peak.
enum class Characteristic : int {
  foF2,
  foF1,
  M_D,
  MUF_D,
  fmin,
  foEs,
  fminF,
  fminE,
  foE,
  fxI,
  hF,   // h'F
  hF2,  // h'F2
  hE,   // h'E
  hEs,  // h'Es
  zmE,
  yE,
  QF,
  QE,
  downF,
  downE,
  downEs,
  FF,
  FE,
  D,
  fMUF,
  hMUF,  // h'(MUF)
  delta_foF2,
  foEp,
  f_hF,   // f(h'F)
  f_hF2,  // f(h'F2)
  foF1p,
  hmF2,
  hmF1,
  zhalfNm,
  foF2p,
  fminEs,
  yF2,
  yF1,
  TEC,
  scale_height_F2,
  B0,
  B1,
  D1,
  foEa,
  hEa,  // h'Ea
  foP,
  hP,  // h'P
  fbEs,
  type_Es,
};
inline constexpr int kCharacteristics = 49;
// "foF2", "M(D)", "h'F", ... as docs/formats.md lists them.
std::string_view characteristic_name(Characteristic c);

// The value written where a characteristic has none.
inline constexpr double kNoValue = 9999.0;

struct Scaled {
  std::optional<double> value;  // MHz, km, the factor; none: 9999
  char qualifying = ' ';        // URSI qualifying letter, or blank
  char descriptive = ' ';       // URSI descriptive letter, or blank
  bool edited = false;          // the operator set the value, or left it off (edit flag 1)

  bool operator==(const Scaled&) const = default;
};

// The ordinary traces the record carries, each in its own groups.
enum class Layer { F2, F1, E, Es };
inline constexpr int kLayers = 4;

struct TracePoint {
  double frequency_mhz = 0;
  double virtual_height_km = 0;
  bool operator==(const TracePoint&) const = default;
};

// A point of the true-height profile; the electron density written beside it
// is the plasma frequency's (1.24e4 per cm3 times f squared, f in MHz).
struct ProfilePoint {
  double height_km = 0;
  double plasma_frequency_mhz = 0;
  bool operator==(const ProfilePoint&) const = default;
};

struct Constants {
  std::optional<double> gyrofrequency_mhz;
  std::optional<double> dip_angle_degrees;
  std::optional<double> latitude_degrees;   // north
  std::optional<double> longitude_degrees;  // east, 0 to 360
  std::optional<double> sunspot_number;
  bool operator==(const Constants&) const = default;
};

// Universal Time.
using Time = UtcTime;

// The sounder settings of the preface that any sounder has; the Digisonde's
// own switches after them are written 0.
struct Sounder {
  int receiver_station = 0;     // 0..999: the station number of the day files
  int transmitter_station = 0;  // 0..999: the same for vertical sounding
  int start_frequency_khz = 0;  // 0..99999
  int frequency_step_khz = 0;   // 0..9999; 0: the sweep is not in equal steps
  int stop_frequency_khz = 0;   // 0..99999
  int pulse_rate_hz = 0;        // 0..999; 0: not known
  int start_range_km = 0;       // 0..9999
  char range_step_code = '0';   // the Digisonde's code: 2 (2.5 km), 5, A (10 km); 0 none
  int range_count = 0;          // 0..9999
  bool operator==(const Sounder&) const = default;
};

struct Record {
  Constants constants;
  std::string description;  // printable ASCII, at most 120 characters; empty: no group 2
  Time time;
  Sounder sounder;
  std::array<Scaled, kCharacteristics> scaled{};
  std::array<std::vector<TracePoint>, kLayers> traces{};  // by Layer
  std::vector<ProfilePoint> profile;

  Scaled& operator[](Characteristic c) { return scaled[static_cast<std::size_t>(c)]; }
  const Scaled& operator[](Characteristic c) const { return scaled[static_cast<std::size_t>(c)]; }
  std::vector<TracePoint>& trace(Layer l) { return traces[static_cast<std::size_t>(l)]; }
  const std::vector<TracePoint>& trace(Layer l) const {
    return traces[static_cast<std::size_t>(l)];
  }
  bool operator==(const Record&) const = default;
};

// The data file index: the 80 counts of the record's groups as the writer
// writes them (index 0 is group 1; index 79 the version, 5).
inline constexpr int kIndexCounts = 80;
std::array<int, kIndexCounts> data_index(const Record& r);

// Why the format cannot hold the record as it is, or nothing: a value that
// does not fit its field (a characteristic's F8.3: -999.999 to 9998.999, as
// 9999 is none; a point's: to 9999.999; a constant's F7.3: -99.999 to
// 999.999), one that is not finite, a plasma frequency without an electron
// density (negative, or above 283 MHz), a letter that is neither a capital nor a
// blank, a description too long or not printable ASCII, a time that does not
// exist, a setting outside its digits, more than 999 points of a trace or the
// profile.
std::optional<std::string> record_problem(const Record& r);
// The first record of a day with a problem, said with its time.
std::optional<std::string> day_problem(std::span<const Record> records);

// One record's lines, CR LF ended. The record must have no problem; if it has
// one, what a field cannot hold is written as no value (9999, a blank, '?'
// for a character) and a profile point it cannot hold is left out: nothing
// falls across a field.
std::string format_record(const Record& r);
// A day file: the records in time order (records of the same time keep their
// order).
std::string format_day(std::span<const Record> records);
// Writes the day file whole or not at all (AtomicFile).
std::optional<FileError> write_day(const std::string& path, std::span<const Record> records);

// "JUN93-05.SAO" for month "JUN93" and day 5.
std::string day_file_name(std::string_view month, int day);

// Reading. A day file is read record by record; the first record that cannot
// be read ends the reading, with the line (from 1) and what is wrong there.
struct ReadError {
  int line = 0;
  std::string what;
  bool operator==(const ReadError&) const = default;
};
struct DayRead {
  std::vector<Record> records;     // every record before the error
  std::optional<ReadError> error;  // none: the whole text was read
};
DayRead parse_day(std::string_view text);
// Reads the file (a failure of the system is the FileError) and parses it.
std::optional<FileError> read_day(const std::string& path, DayRead& out);

}  // namespace vx::sao
