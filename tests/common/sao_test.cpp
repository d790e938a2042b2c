// SAO 4.3 day files: a small day byte for byte, the lines of every group
// against the data index, the round trip, the records the format cannot hold,
// and the reader's answers to damaged files.
#include "sao.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

using vx::sao::Characteristic;
using vx::sao::Layer;
using vx::sao::Record;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// Every line gets the ending, the last one too, so the texts of two records can be joined with
// nothing between them.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// 12:00 of 5 June 1993 (day 156): the operator's values over the
// autoscaler's, the autoscaler's MUF, hmF2, yF2 and zmE, a 16-point F2 trace,
// a 2-point E trace and a 3-point profile.
Record noon() {
  Record r;
  r.constants.gyrofrequency_mhz = 1.336;
  r.constants.latitude_degrees = 62.5;
  r.constants.longitude_degrees = 245.3;
  r.description = "NORVIK BAY NV449, IPS-42 ionosonde, VARNOX 1.0.0";
  r.time = {1993, 6, 5, 12, 0, 0};
  r.sounder.receiver_station = 1;
  r.sounder.transmitter_station = 1;
  r.sounder.start_frequency_khz = 1000;
  r.sounder.stop_frequency_khz = 22630;
  r.sounder.range_count = 448;
  // The members are value, qualifying letter, descriptive letter and whether the operator edited
  // it.
  r[Characteristic::foF2] = {8.72, 'U', 'F', true};
  // A letter without a value: the number is written as 9999.000 in group 4, yet the G still has to
  // appear among the descriptive letters.
  r[Characteristic::foF1] = {std::nullopt, ' ', 'G', false};
  r[Characteristic::M_D] = {3.31, ' ', ' ', true};
  r[Characteristic::MUF_D] = {28.863, ' ', ' ', false};
  r[Characteristic::fmin] = {1.92, ' ', ' ', true};
  r[Characteristic::foE] = {3.26, ' ', ' ', true};
  r[Characteristic::hF] = {217.9, ' ', ' ', true};
  r[Characteristic::hE] = {107.1, ' ', ' ', true};
  r[Characteristic::zmE] = {110.0, ' ', ' ', false};
  r[Characteristic::D] = {3000.0, ' ', ' ', false};
  r[Characteristic::hmF2] = {281.5, ' ', ' ', false};
  r[Characteristic::yF2] = {92.3, ' ', ' ', false};
  // Sixteen points are one more than a line holds, so heights and frequencies each spill onto a
  // second line. They run from 4.0 MHz at 220 km to 7.75 MHz at 295 km.
  for (int i = 0; i < 16; ++i) r.trace(Layer::F2).push_back({4.0 + 0.25 * i, 220.0 + 5.0 * i});
  r.trace(Layer::E) = {{2.0, 110.0}, {2.5, 112.5}};
  r.profile = {{100.0, 2.0}, {200.0, 5.0}, {281.5, 8.72}};
  return r;
}

// 11:45: the autoscaler alone, foF2 and fmin, no description, no traces.
Record quarter_to() {
  // With no description, trace or profile, this record has only the groups that are always there
  // and takes eleven lines. The damage cases count on that number.
  Record r;
  r.constants.gyrofrequency_mhz = 1.336;
  r.time = {1993, 6, 5, 11, 45, 0};
  r.sounder.receiver_station = 1;
  r.sounder.transmitter_station = 1;
  r.sounder.start_frequency_khz = 1000;
  r.sounder.stop_frequency_khz = 22630;
  r.sounder.range_count = 448;
  // Only the value is set; letters and edit flag stay at their defaults and are written as blanks
  // and zeros.
  r[Characteristic::foF2].value = 8.5;
  r[Characteristic::fmin].value = 1.9;
  return r;
}

// The preface of 5 June 1993 at HHMMSS: the time stamp, the station, the
// frequencies 1000 to 22630 kHz in no equal steps, 448 ranges from 0 km.
std::string preface(const std::string& hhmmss) {
  // The pieces add up to 77 characters, the count that the index gives for group 3. Day 156 is the
  // 151 days to the end of May 1993 and five more.
  return std::string("FF") + "1993" + "156" + "06" + "05" + hhmmss +  // time stamp
         "001" + "001" +                                              // receiver, transmitter
         "00" +                                                       // schedule, program
         "01000" + "0000" + "22630" + "0000" +                        // frequencies
         "0000000" +                                                  // Digisonde switches
         "000" + "0000" + "0" + "0448" +                              // pulses, ranges
         "0000" + "000000" + "000";                                   // delay, switches
}

// The mark for no value in the eight-character fields. The constants have seven characters and so
// use 9999.00 instead.
const std::string kNone = "9999.000";

TEST(Sao, ASmallDayByteForByte) {
  // Given with noon first, so the expected text also shows that format_day sorts by time. The 49
  // characteristics take lines of 15, 15, 15 and 4 values, and groups with a count of zero leave
  // no line at all.
  const std::vector<Record> day = {noon(), quarter_to()};
  // 11:45 comes first.
  const std::string expected_quarter_to = crlf({
      "  5  0 77 49" + repeat("  0", 36),
      " 49" + repeat("  0", 12) + " 49 49" + repeat("  0", 24) + "  5",
      "  1.3369999.009999.009999.009999.00",
      preface("114500"),
      "   8.5009999.0009999.0009999.000   1.900" + repeat(kNone, 10),
      repeat(kNone, 15),
      repeat(kNone, 15),
      repeat(kNone, 4),
      repeat("0", 49),
      repeat(" ", 49),
      repeat(" ", 49),
  });
  // Written out as literal text, not formatted from the numbers, so the test does not lean on the
  // same formatting as the code it checks.
  std::string f2_heights, f2_frequencies;
  const char* heights[16] = {" 220.000", " 225.000", " 230.000", " 235.000", " 240.000", " 245.000",
                             " 250.000", " 255.000", " 260.000", " 265.000", " 270.000", " 275.000",
                             " 280.000", " 285.000", " 290.000", " 295.000"};
  const char* frequencies[16] = {"   4.000", "   4.250", "   4.500", "   4.750",
                                 "   5.000", "   5.250", "   5.500", "   5.750",
                                 "   6.000", "   6.250", "   6.500", "   6.750",
                                 "   7.000", "   7.250", "   7.500", "   7.750"};
  // The first fifteen points fill one line; the sixteenth is placed on a line of its own in the
  // expected text.
  for (int i = 0; i < 15; ++i) {
    f2_heights += heights[i];
    f2_frequencies += frequencies[i];
  }
  const std::string expected_noon = crlf({
      // Groups 1-4, 7 and 11 (F2), 17 and 21 (E).
      "  5  1 77 49  0  0 16  0  0  0 16  0  0  0  0  0  2  0  0  0  2" + repeat("  0", 19),
      // 41 edit flags, 51-53 the profile, 54-55 the letters, 80 the version.
      " 49" + repeat("  0", 9) + "  3  3  3 49 49" + repeat("  0", 24) + "  5",
      "  1.3369999.00 62.500245.3009999.00",
      "NORVIK BAY NV449, IPS-42 ionosonde, VARNOX 1.0.0",
      preface("120000"),
      // foF2 foF1 M(D) MUF(D) fmin foEs fminF fminE foE fxI h'F h'F2 h'E h'Es zmE
      "   8.7209999.000   3.310  28.863   1.920" + repeat(kNone, 3) + "   3.260" + kNone +
          " 217.900" + kNone + " 107.100" + kNone + " 110.000",
      // yE ... FE, D = 3000, fMUF ... foF1p
      repeat(kNone, 8) + "3000.000" + repeat(kNone, 6),
      // hmF2, hmF1 ... fminEs, yF2, yF1 ... D1
      kNone + " 281.500" + repeat(kNone, 4) + "  92.300" + repeat(kNone, 8),
      repeat(kNone, 4),
      f2_heights,
      heights[15],
      f2_frequencies,
      frequencies[15],
      " 110.000 112.500",
      "   2.000   2.500",
      "101010001010100" + repeat("0", 34),
      " 100.000 200.000 281.500",
      "   2.000   5.000   8.720",
      // 1.2404e4 f^2 per cm3: 49616, 310100, 943180.
      "0.496E+50.310E+60.943E+6",
      "U" + repeat(" ", 48),
      "FG" + repeat(" ", 47),
  });
  // The two records follow each other directly, with no separator and no header for the file.
  EXPECT_EQ(vx::sao::format_day(day), expected_quarter_to + expected_noon);
}

// The width and number to a line of each group's elements, as the format
// gives them, to check the written lines against.
struct Width {
  // The number to a line times the width stays within 120 characters: 15 of 8 make 120, 16 of 7
  // make 112.
  int group, width, per_line;
};
// Only groups that the records here use are listed. A record that brings another group stops the
// test below until its format is added.
constexpr Width kWidths[] = {{1, 7, 16},   {2, 120, 1},  {3, 1, 120}, {4, 8, 15},  {7, 8, 15},
                             {11, 8, 15},  {12, 8, 15},  {16, 8, 15}, {17, 8, 15}, {21, 8, 15},
                             {41, 1, 120}, {43, 8, 15},  {46, 8, 15}, {51, 8, 15}, {52, 8, 15},
                             {53, 8, 15},  {54, 1, 120}, {55, 1, 120}};

// A record with every group it can have, and a trace long enough for many lines.
Record full() {
  // Starts from noon, so the traces and profile added here join those already there.
  Record r = noon();
  for (int i = 0; i < vx::sao::kCharacteristics; ++i) {
    auto& s = r.scaled[static_cast<std::size_t>(i)];
    s.value = 1.0 + i;
    s.qualifying = i % 3 == 0 ? 'D' : ' ';
    // The remainder keeps the letter between A and Z, as other characters are refused; the 27th
    // characteristic starts again at A.
    s.descriptive = static_cast<char>('A' + i % 26);
    s.edited = i % 2 == 0;
  }
  // Values of three decimals, as the fields hold them.
  for (int i = 0; i < 40; ++i) r.trace(Layer::F1).push_back({(300 + i) / 100.0, 180.0 + i});
  // The smallest trace there is, a single point.
  r.trace(Layer::Es) = {{2.2, 105.0}};
  // With noon's three points this makes 34, so lines of 15, 15 and 4. The frequencies fall from
  // 9.0 to 6.0. Dividing whole numbers gives the double nearest to each decimal, which is also
  // what reading the text gives, so the round trip can compare for equality; adding up steps of
  // 0.1 would drift.
  for (int i = 0; i < 31; ++i) r.profile.push_back({300.0 + i, (90 - i) / 10.0});
  return r;
}

// Walks the text with nothing but the index to go by, as a foreign reader would: each group's
// count gives the number of its lines and their lengths, and the walk must end exactly at the last
// line.
TEST(Sao, EveryGroupHasTheLinesItsCountGives) {
  for (const Record& r : {noon(), quarter_to(), full()}) {
    const std::string text = vx::sao::format_record(r);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
      lines.push_back(text.substr(at, end - at));
      // Steps over both characters of the line ending.
      at = end + 2;
    }
    // The index is read from these two lines, so their presence is checked first.
    ASSERT_GE(lines.size(), 2u);
    std::vector<int> index;
    // Two lines of forty counts with three characters each make the eighty entries.
    for (int l = 0; l < 2; ++l) {
      ASSERT_EQ(lines[static_cast<std::size_t>(l)].size(), 120u);
      for (int i = 0; i < 40; ++i)
        index.push_back(std::stoi(lines[static_cast<std::size_t>(l)].substr(i * 3, 3)));
    }
    // The last entry is the format version and not a count, which is why the walk below stops at
    // group 79.
    EXPECT_EQ(index[79], 5) << "version 4.3";
    std::size_t line = 2;
    for (int g = 1; g <= 79; ++g) {
      const int count = index[static_cast<std::size_t>(g - 1)];
      // An absent group has no line, not even an empty one.
      if (count == 0) continue;
      const Width* w = nullptr;
      for (const Width& k : kWidths)
        if (k.group == g) w = &k;
      ASSERT_NE(w, nullptr) << "group " << g << " is not one the suite writes";
      // Takes a full line's worth off until nothing is left. For the 49 characteristics the
      // remainder goes 49, 34, 19, 4, which is four lines, the last with four values.
      for (int left = count; left > 0; left -= w->per_line, ++line) {
        ASSERT_LT(line, lines.size()) << "group " << g;
        const int on_line = std::min(left, w->per_line);
        // The description alone is as long as its text.
        if (g == 2)
          EXPECT_EQ(lines[line], r.description);
        else
          EXPECT_EQ(lines[line].size(), static_cast<std::size_t>(on_line * w->width))
              << "group " << g << ", line " << line + 1;
      }
    }
    // Catches lines that the index does not announce.
    EXPECT_EQ(line, lines.size()) << "no line beyond the groups";
    // The index computed by itself has to agree with the one found in the text, entry by entry.
    const auto ours = vx::sao::data_index(r);
    EXPECT_EQ(std::vector<int>(ours.begin(), ours.end()), index);
  }
}

// Compares whole records for equality, so every value has to survive its trip through fixed
// decimals. The fourth record puts fields at the limits of what they can hold.
TEST(Sao, EveryFieldReadsBackEqual) {
  std::vector<Record> day = {full(), noon(), quarter_to()};
  Record edges = noon();
  edges.time = {1993, 6, 5, 23, 59, 59};
  edges.description = std::string(120, 'x');
  // -89.999 and 999.999 each fill the seven characters of a constant; one more digit would not
  // fit.
  edges.constants = {0.0, -89.999, -90.0, 359.999, 999.999};
  edges.sounder = {999, 998, 99999, 9999, 12345, 999, 9999, 'A', 9999};
  // The lowest value that eight characters hold with three decimals.
  edges[Characteristic::foF2].value = -999.999;
  // One thousandth below 9999.000, which would be read as no value.
  edges[Characteristic::hmF2].value = 9998.999;
  // Zero is a value and must not come back as none.
  edges[Characteristic::foE].value = 0.0;
  edges.profile = {{0.5, 0.001}, {800.0, 22.63}};
  // The largest count that the three digits of the index can give.
  edges.trace(Layer::F2).assign(999, {1.0, 100.0});
  // 9999 is no value among the characteristics alone: a trace's point may be it.
  edges.trace(Layer::Es) = {{9999.0, 9999.999}, {-999.999, 0.0}};
  day.push_back(edges);
  // Makes sure that each record can be held by the format, so a difference found below comes from
  // writing or reading and not from an unfit record.
  for (const Record& r : day) ASSERT_EQ(vx::sao::record_problem(r), std::nullopt);

  const vx::sao::DayRead back = vx::sao::parse_day(vx::sao::format_day(day));
  // The message is only put together when the check fails, and then the error is there to be
  // dereferenced.
  ASSERT_EQ(back.error, std::nullopt) << back.error->line << ": " << back.error->what;
  ASSERT_EQ(back.records.size(), 4u);
  // Time order: 11:45, 12:00 (the full record, then noon's own), 23:59:59.
  EXPECT_EQ(back.records[0], quarter_to());
  // Two records share 12:00:00. They stay in the order given, full() before noon(), so the sorting
  // may not swap equal times.
  EXPECT_EQ(back.records[1], full());
  EXPECT_EQ(back.records[2], noon());
  EXPECT_EQ(back.records[3], edges);
}

TEST(Sao, TheDayFileIsWrittenWholeAndReadBack) {
  vxtest::TempDir dir;
  const std::vector<Record> day = {noon()};
  const std::string path = dir / vx::sao::day_file_name("JUN93", 5);
  // The day is padded to two digits: 5 gives "-05".
  EXPECT_EQ(path, dir / "JUN93-05.SAO");
  ASSERT_EQ(vx::sao::write_day(path, day), std::nullopt);
  EXPECT_EQ(vxtest::read_text(path), vx::sao::format_day(day));
  // Two kinds of failure are kept apart: read_day returns a file error, while damaged contents are
  // reported in the error member of what was read.
  vx::sao::DayRead back;
  ASSERT_EQ(vx::sao::read_day(path, back), std::nullopt);
  EXPECT_EQ(back.error, std::nullopt);
  EXPECT_EQ(back.records, day);

  // A missing file comes back as a failure to open with the system's own error number, not as an
  // empty day.
  const auto missing = vx::sao::read_day(dir / "JUN93-06.SAO", back);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->action, vx::FileAction::open);
  EXPECT_EQ(missing->system_error, ENOENT);
  // The folder is not created on the way; its absence is reported to the caller.
  const auto unwritable = vx::sao::write_day(dir / "no-such-folder/JUN93-05.SAO", day);
  ASSERT_TRUE(unwritable.has_value());
  EXPECT_EQ(unwritable->system_error, ENOENT);
}

// One way to spoil noon() and the exact message it must lead to. The change is a plain function
// pointer, so the lambdas cannot capture anything.
struct ProblemCase {
  const char* name;
  void (*spoil)(Record&);
  const char* problem;
};
// The values lie just past a limit where there is one. A constant has seven characters, and
// 1000.000 and -100.000 both need eight. 9999.0 would fit its field but means no value, so it is
// refused as well.
const ProblemCase kProblems[] = {
    {"ConstantTooWide", [](Record& r) { r.constants.sunspot_number = 1000.0; },
     "the sunspot number does not fit its field (-99.999 to 999.999)"},
    {"ConstantTooNegative", [](Record& r) { r.constants.dip_angle_degrees = -100.0; },
     "the dip angle does not fit its field (-99.999 to 999.999)"},
    {"DescriptionTooLong", [](Record& r) { r.description = std::string(121, 'x'); },
     "the description is longer than 120 characters"},
    {"DescriptionNotAscii", [](Record& r) { r.description = "Troms\xc3\xb8"; },
     "the description is not printable ASCII"},
    {"DescriptionEndsInABlank", [](Record& r) { r.description = "NORVIK "; },
     "the description ends in a blank"},
    {"NoSuchDay", [](Record& r) { r.time = {1993, 2, 29, 0, 0, 0}; },
     "the time 1993-02-29 00:00:00 does not exist"},
    {"StationBeyondThreeDigits", [](Record& r) { r.sounder.receiver_station = 1000; },
     "a station number is not 0 to 999"},
    {"FrequencyBeyondFiveDigits", [](Record& r) { r.sounder.stop_frequency_khz = 100000; },
     "a frequency setting does not fit its digits"},
    {"RangeCodeNotAlphanumeric", [](Record& r) { r.sounder.range_step_code = '.'; },
     "a range setting does not fit its digits"},
    {"ValueReadsAsNone", [](Record& r) { r[Characteristic::hmF2].value = 9999.0; },
     "hmF2 does not fit its field (-999.999 to 9998.999)"},
    {"ValueNotFinite", [](Record& r) { r[Characteristic::foE].value = NAN; },
     "foE does not fit its field (-999.999 to 9998.999)"},
    {"SmallLetter", [](Record& r) { r[Characteristic::foF2].qualifying = 'u'; },
     "a letter of foF2 is neither a capital nor a blank"},
    {"TraceTooLong",
     [](Record& r) {
       // One point more than a three-digit count can express.
       r.trace(Layer::E).assign(1000, {2.0, 110.0});
     },
     "the E trace has more than 999 points"},
    {"TracePointTooWide",
     [](Record& r) {
       // 12000.000 takes nine characters where the field has eight.
       r.trace(Layer::Es) = {{2.0, 12000.0}};
     },
     "a point of the Es trace does not fit its field"},
    {"NegativePlasmaFrequency",
     [](Record& r) {
       // The density goes with the square of the frequency, so -1.0 would give the same density as
       // 1.0; the sign has to be refused beforehand.
       r.profile = {{100.0, -1.0}};
     },
     "a point of the profile does not fit its field"},
    {"DensityBeyondOneExponentDigit",
     [](Record& r) {
       // 1.2404e4 times 300 squared is about 1.116e9, or 0.112E+10, and the field has room for
       // only one digit of exponent.
       r.profile = {{100.0, 300.0}};
     },
     "a point of the profile does not fit its field"},
};

// Empty on purpose: it ties the parameter type to a suite name of its own.
class SaoProblem : public ::testing::TestWithParam<ProblemCase> {};

// Checks each spoiled record three ways: the message for the record, the same message with the
// time in front for the day, and that the text still has the shape its index promises, so one bad
// field cannot shift the rest.
TEST_P(SaoProblem, IsNamedAndNothingCrossesAField) {
  Record r = noon();
  GetParam().spoil(r);
  EXPECT_EQ(vx::sao::record_problem(r), GetParam().problem);
  // The first record is in order, so day_problem has to go on to the second and name it by its
  // time.
  const std::vector<Record> day = {quarter_to(), r};
  EXPECT_EQ(vx::sao::day_problem(day),
            "the record of " +
                std::string(r.time.month == 2 ? "1993-02-29 00:00:00" : "1993-06-05 12:00:00") +
                ": " + GetParam().problem);
  // Written anyway, the record still has the lines its index gives: it reads
  // back, with what did not fit as no value.
  const vx::sao::DayRead back = vx::sao::parse_day(vx::sao::format_record(r));
  EXPECT_EQ(back.error, std::nullopt) << back.error->line << ": " << back.error->what;
  EXPECT_EQ(back.records.size(), 1u);
}
// The case names become part of the test names, so they are made of letters only and each is used
// once.
INSTANTIATE_TEST_SUITE_P(Sao, SaoProblem, ::testing::ValuesIn(kProblems),
                         [](const ::testing::TestParamInfo<ProblemCase>& c) {
                           return std::string(c.param.name);
                         });

// The reader's answer to damaged text: the line and what is wrong there.
struct DamageCase {
  const char* name;
  std::string (*spoil)(std::string);
  int line;
  const char* what;
};

// The text of the small day with line `n` (from 1) replaced.
std::string with_line(std::string text, int n, const std::string& line) {
  // Skips n - 1 line endings to reach the start of line n. The text must have that many lines, as
  // the search result is not checked.
  std::size_t at = 0;
  for (int i = 1; i < n; ++i) at = text.find("\r\n", at) + 2;
  const std::size_t end = text.find("\r\n", at);
  // The replacement comes without a line ending, since the old CR LF is left in place.
  return text.replace(at, end - at, line);
}
std::string small_day() {
  const std::vector<Record> day = {quarter_to(), noon()};
  return vx::sao::format_day(day);
}

// The cases follow the parts of a record: index, values, preface, flags, then the groups that only
// noon has. A replaced line keeps its proper length unless the length is what the case is about,
// so that just one thing is wrong each time.
const DamageCase kDamage[] = {
    {"IndexNotDigits",
     [](std::string t) { return with_line(t, 1, "  5  0 7x 49" + repeat("  0", 36)); }, 1,
     "the data file index is not 80 counts of three digits"},
    {"IndexTooLong", [](std::string t) { return with_line(t, 2, repeat("  0", 41)); }, 2,
     "a line of the data file index is longer than 120 characters"},
    {"VersionThree",
     [](std::string t) {
       // The last entry is 1 where the writer puts 5, the rest of the line being unchanged.
       return with_line(t, 2, " 49" + repeat("  0", 12) + " 49 49" + repeat("  0", 24) + "  1");
     },
     2, "format version 1 is not one of 4.0 to 4.3 (2 to 5)"},
    {"ValueNotANumber",
     [](std::string t) {
       // The fifth value on the line is fmin, so the message counts elements within the group,
       // from 1.
       return with_line(t, 5, "   8.5009999.0009999.0009999.000   1.9x0" + repeat(kNone, 10));
     },
     5, "element 5 of group 4 is not a number"},
    {"ValueLineTooLong", [](std::string t) { return with_line(t, 6, repeat(kNone, 15) + " "); }, 6,
     "a line of group 4 is longer than its 15 elements"},
    {"NotAnFfPreface",
     [](std::string t) { return with_line(t, 4, "FE" + preface("114500").substr(2)); }, 4,
     "the time stamp and sounder settings are not an FF preface"},
    {"DayOfYearWrong",
     [](std::string t) { return with_line(t, 4, "FF1993157" + preface("114500").substr(9)); }, 4,
     "day 157 of the year is not 1993-06-05"},
    {"NoSuchTime", [](std::string t) { return with_line(t, 4, preface("246000")); }, 4,
     "the time 1993-06-05 24:60:00 does not exist"},
    {"EditFlagNotADigit", [](std::string t) { return with_line(t, 9, "x" + repeat("0", 48)); }, 9,
     "edit flag 1 is not a digit"},
    {"CutShort",
     [](std::string t) { return t.substr(0, t.find("\r\n", t.find(" 110.000 112.500"))); }, 26,
     "the file ends within group 21"},
    {"TraceCountsDisagree",
     [](std::string t) {
       // Group 7 keeps its 16 heights while group 11 drops to 15. The answer names the index line,
       // since the two counts already disagree there.
       return with_line(
           t, 12,
           "  5  1 77 49  0  0 16  0  0  0 15  0  0  0  0  0  2  0  0  0  2" + repeat("  0", 19));
     },
     12, "group 7 has 16 heights but group 11 15 frequencies"},
    {"PlasmaFrequencyNegative",
     [](std::string t) { return with_line(t, 29, "   2.000  -5.000   8.720"); }, 29,
     "plasma frequency 2 of the profile is no electron density's"},
    {"UnknownGroup",
     [](std::string t) {
       return with_line(t, 2, " 49" + repeat("  0", 12) + " 49 49" + repeat("  0", 23) + "  1  5");
     },
     1, "group 79 has no format in version 4"},
};

class SaoDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SaoDamage, EndsTheReadingAtItsLine) {
  // The other record in the file is intact, so the error can only come from the damaged line.
  const vx::sao::DayRead back = vx::sao::parse_day(GetParam().spoil(small_day()));
  ASSERT_TRUE(back.error.has_value());
  EXPECT_EQ(*back.error, (vx::sao::ReadError{GetParam().line, GetParam().what}));
  // The records before the damaged one are kept.
  EXPECT_EQ(back.records.size(), GetParam().line > 11 ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(Sao, SaoDamage, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& c) {
                           return std::string(c.param.name);
                         });

// Changes the text the way an editor or a transfer might and expects the same two records as from
// the untouched one.
TEST(Sao, LineEndsAndLostBlanksAreForgiven) {
  std::string text = small_day();
  // LF alone, trailing blanks lost from the letter lines, blank lines at the end.
  std::string lf;
  for (char c : text)
    if (c != '\r') lf += c;
  // Rebuilt line by line from the text that has already lost its carriage returns.
  std::string trimmed;
  std::size_t at = 0;
  while (at < lf.size()) {
    const std::size_t end = lf.find('\n', at);
    std::string line = lf.substr(at, end - at);
    // Only the lines of groups 54 and 55 consist of nothing but blanks, U, F and G; all others
    // contain digits or other letters. The two letter lines of 11:45 are all blank and shrink to
    // empty lines, which the reader must still count as lines of their groups.
    const bool letters = line.find_first_not_of(" UFG") == std::string::npos;
    if (letters)
      while (!line.empty() && line.back() == ' ') line.pop_back();
    trimmed += line + "\n";
    at = end + 1;
  }
  // Empty and blank lines after the last record are no start of another one.
  trimmed += "\n   \n";
  const vx::sao::DayRead back = vx::sao::parse_day(trimmed);
  ASSERT_EQ(back.error, std::nullopt) << back.error->line << ": " << back.error->what;
  EXPECT_EQ(back.records, (std::vector<Record>{quarter_to(), noon()}));
  // An empty text is a day without records, not a damaged file.
  EXPECT_TRUE(vx::sao::parse_day("").records.empty());
  EXPECT_EQ(vx::sao::parse_day("").error, std::nullopt);
}

// Group 53 gives the electron density of the plasma frequency as group 52
// writes it: 0.8205 MHz is written 0.821, whose density is 8361 per cm3
// (0.8205 MHz itself would give 8351, 0.835E+4).
TEST(Sao, TheDensityIsThatOfThePlasmaFrequencyWritten) {
  Record r = quarter_to();
  r.profile = {{100.0, 0.8205}};
  const std::string text = vx::sao::format_record(r);
  // The line ends are part of the search: they pin the frequency to a line of its own with the
  // density on the line right after it.
  EXPECT_NE(text.find("\r\n   0.821\r\n0.836E+4\r\n"), std::string::npos) << text;
}

// The names are those of the printed characteristics, not the identifiers: hF is "h'F" and type_Es
// is "type Es".
TEST(Sao, CharacteristicsHaveTheirNamesInTheirOrder) {
  EXPECT_EQ(vx::sao::characteristic_name(Characteristic::foF2), "foF2");
  EXPECT_EQ(vx::sao::characteristic_name(Characteristic::hF), "h'F");
  EXPECT_EQ(vx::sao::characteristic_name(Characteristic::zmE), "zmE");
  EXPECT_EQ(vx::sao::characteristic_name(Characteristic::D), "D");
  EXPECT_EQ(vx::sao::characteristic_name(Characteristic::hmF2), "hmF2");
  EXPECT_EQ(vx::sao::characteristic_name(Characteristic::yF2), "yF2");
  EXPECT_EQ(vx::sao::characteristic_name(Characteristic::type_Es), "type Es");
  // The last characteristic has to be one below the count, as loops up to kCharacteristics use
  // these numbers as indexes. A characteristic added behind type_Es would break this.
  EXPECT_EQ(static_cast<int>(Characteristic::type_Es), vx::sao::kCharacteristics - 1);
}

}  // namespace
