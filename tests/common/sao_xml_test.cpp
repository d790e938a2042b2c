// SAO.XML 5 lists: a small day byte for byte, valid against the document type
// (xmllint), the round trip of every field, the records the writer refuses,
// and the reader's answers to damaged and to other writers' documents.
#include "sao_xml.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tempdir.h"

namespace {

using vx::saoxml::Characteristic;
using vx::saoxml::Layer;
using vx::saoxml::Polarization;
using vx::saoxml::Record;
using vx::saoxml::ValueSource;

Characteristic manual(const char* id, const char* name, const char* units, double value,
                      char ql = '\0', char dl = '\0') {
  Characteristic c;
  c.ursi_code = id;
  c.name = name;
  c.units = units;
  c.value = value;
  c.qualifying = ql;
  c.descriptive = dl;
  c.source = ValueSource::manual;
  return c;
}
Characteristic automatic(const char* id, const char* name, const char* units, double value,
                         std::optional<double> confidence) {
  Characteristic c;
  c.ursi_code = id;
  c.name = name;
  c.units = units;
  c.value = value;
  c.confidence = confidence;
  return c;
}

Record station_record() {
  Record r;
  r.ursi_code = "NV449";
  r.station_name = "NORVIK BAY";
  r.latitude_degrees = 62.5;
  r.longitude_degrees = 245.3;
  r.sounder = "IPS-42";
  r.frequencies = vx::saoxml::FrequencyRange{1.0, 22.63};
  r.ranges = vx::saoxml::RangeSteps{0.0, 800.0, 1.786};
  r.autoscaler_name = "vxauto";
  r.autoscaler_version = "1.0.0";
  r.gyrofrequency_mhz = 1.45;
  r.gyrofrequency_altitude_km = 120.0;
  return r;
}

// 12:00 on 5 June 1993: the operator's foF2 and M(D), the autoscaler's MUF(D)
// and hmE (with its interval), an F2 and an E trace, a profile with its band.
Record noon() {
  Record r = station_record();
  r.time = {1993, 6, 5, 12, 0, 0};
  r.manual_scaler_name = "varnox";
  r.characteristics = {manual("00", "foF2", "MHz", 8.72, 'U', 'F'), manual("03", "M(D)", "", 3.31),
                       automatic("07", "MUF(D)", "MHz", 28.863, 0.93),
                       automatic("90", "hmE", "km", 110.0, 0.6)};
  r.characteristics[3].lower_bound = 105.0;
  r.characteristics[3].upper_bound = 115.0;
  r.traces = {{Layer::F2, Polarization::ordinary, {{4.0, 220.0}, {6.0, 245.0}, {8.5, 330.0}}},
              {Layer::E, Polarization::ordinary, {{2.0, 110.0}, {2.5, 112.5}}}};
  r.profile = vx::saoxml::Profile{"vxauto parabolic layers",
                                  "1.0.0",
                                  {{100.0, 2.0}, {200.0, 5.0}, {281.5, 8.72}},
                                  {{98.0, 102.0}, {195.0, 205.0}, {270.0, 293.0}}};
  return r;
}

// 11:45: the autoscaler alone, foF2 with its confidence and fmin without.
Record quarter_to() {
  Record r = station_record();
  r.time = {1993, 6, 5, 11, 45, 0};
  r.characteristics = {automatic("00", "foF2", "MHz", 8.5, 0.87),
                       automatic("42", "fmin", "MHz", 1.9, std::nullopt)};
  return r;
}

const char* const kScoreText = ": 0 to 100 for an autoscaled value, 999 for the operator's\"/>\n";

TEST(SaoXml, ASmallDayByteForByte) {
  const std::string record_open =
      " URSICode=\"NV449\" StationName=\"NORVIK BAY\" GeoLatitude=\"62.500\""
      " GeoLongitude=\"245.300\" Source=\"Ionosonde\" SourceType=\"IPS-42\"";
  const std::string system_head =
      "    <SystemInfo>\n"
      "      <FrequencyStepping StartFrequency=\"1.000\" StopFrequency=\"22.630\"/>\n"
      "      <RangeStepping StartRange=\"0.000\" StopRange=\"800.000\">\n"
      "        <LinearStepping Step=\"1.786\" Units=\"km\"/>\n"
      "      </RangeStepping>\n"
      "      <AutoScaler Name=\"vxauto\" Version=\"1.0.0\"/>\n";
  const std::string sun =
      "      <SolarTerrestrialData>\n"
      "        <GyroFrequency Val=\"1.450\" Altitude=\"120.000\"/>\n"
      "      </SolarTerrestrialData>\n"
      "    </SystemInfo>\n";
  const std::string expected =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SAORecordList>\n") +
      // 11:45 first.
      "  <SAORecord FormatVersion=\"5.0\" StartTimeUTC=\"1993-06-05 11:45:00\"" + record_open +
      " ScalerType=\"auto\">\n" + system_head +
      "      <StartTime Format=\"yyyy.MM.dd (DDD) HH:mm:ss\" TimeZone=\"Coordinated Universal "
      "Time\">1993.06.05 (156) 11:45:00</StartTime>\n" +
      sun +
      "    <CharacteristicList Num=\"3\">\n"
      "      <URSI ID=\"00\" Val=\"8.500\" Name=\"foF2\" Units=\"MHz\"/>\n"
      "      <URSI ID=\"42\" Val=\"1.900\" Name=\"fmin\" Units=\"MHz\"/>\n"
      "      <Custom Name=\"foF2 confidence score\" Val=\"87\" Units=\"%\" "
      "Description=\"confidence "
      "score of URSI 00 foF2" +
      kScoreText +
      "    </CharacteristicList>\n"
      "  </SAORecord>\n"
      // 12:00.
      "  <SAORecord FormatVersion=\"5.0\" StartTimeUTC=\"1993-06-05 12:00:00\"" +
      record_open + " ScalerType=\"manual\">\n" + system_head +
      "      <ManualScaler Name=\"varnox\"/>\n"
      "      <StartTime Format=\"yyyy.MM.dd (DDD) HH:mm:ss\" TimeZone=\"Coordinated Universal "
      "Time\">1993.06.05 (156) 12:00:00</StartTime>\n" +
      sun +
      "    <CharacteristicList Num=\"8\">\n"
      "      <URSI ID=\"00\" Val=\"8.720\" Name=\"foF2\" Units=\"MHz\" QL=\"U\" DL=\"F\" "
      "Flag=\"edited\"/>\n"
      "      <URSI ID=\"03\" Val=\"3.310\" Name=\"M(D)\" Flag=\"edited\"/>\n"
      "      <URSI ID=\"07\" Val=\"28.863\" Name=\"MUF(D)\" Units=\"MHz\"/>\n"
      "      <URSI ID=\"90\" Val=\"110.000\" Name=\"hmE\" Units=\"km\" UpperBound=\"115.000\" "
      "LowerBound=\"105.000\" BoundaryType=\"95% interval\"/>\n"
      "      <Custom Name=\"foF2 confidence score\" Val=\"999\" Units=\"%\" "
      "Description=\"confidence score of URSI 00 foF2" +
      kScoreText +
      "      <Custom Name=\"M(D) confidence score\" Val=\"999\" Units=\"%\" "
      "Description=\"confidence score of URSI 03 M(D)" +
      kScoreText +
      "      <Custom Name=\"MUF(D) confidence score\" Val=\"93\" Units=\"%\" "
      "Description=\"confidence score of URSI 07 MUF(D)" +
      kScoreText +
      "      <Custom Name=\"hmE confidence score\" Val=\"60\" Units=\"%\" "
      "Description=\"confidence score of URSI 90 hmE" +
      kScoreText +
      "    </CharacteristicList>\n"
      "    <TraceList Num=\"2\">\n"
      "      <Trace Type=\"standard\" Layer=\"F2\" Polarization=\"O\" Num=\"3\">\n"
      "        <FrequencyList Units=\"MHz\">4.000 6.000 8.500</FrequencyList>\n"
      "        <RangeList Units=\"km\">220.000 245.000 330.000</RangeList>\n"
      "      </Trace>\n"
      "      <Trace Type=\"standard\" Layer=\"E\" Polarization=\"O\" Num=\"2\">\n"
      "        <FrequencyList Units=\"MHz\">2.000 2.500</FrequencyList>\n"
      "        <RangeList Units=\"km\">110.000 112.500</RangeList>\n"
      "      </Trace>\n"
      "    </TraceList>\n"
      "    <ProfileList Num=\"1\">\n"
      "      <Profile Algorithm=\"vxauto parabolic layers\" AlgorithmVersion=\"1.0.0\" "
      "Type=\"vertical\">\n"
      "        <Tabulated Num=\"3\">\n"
      "          <AltitudeList Units=\"km\">100.000 200.000 281.500<LowerBoundList>98.000 195.000 "
      "270.000</LowerBoundList><UpperBoundList>102.000 205.000 293.000</UpperBoundList>"
      "</AltitudeList>\n"
      "          <ProfileValueList Name=\"PlasmaFrequency\" Units=\"MHz\">2.000 5.000 8.720"
      "</ProfileValueList>\n"
      "        </Tabulated>\n"
      "      </Profile>\n"
      "    </ProfileList>\n"
      "  </SAORecord>\n"
      "</SAORecordList>\n";
  const std::vector<Record> day = {noon(), quarter_to()};
  EXPECT_EQ(vx::saoxml::format_list(day), expected);
}

// xmllint's verdict on a file against the suite's document type.
int validity(const std::string& path, std::string* said = nullptr) {
  int status = -1;
  const std::string out =
      vxtest::shell_output("xmllint --noout --dtdvalid '" + std::string(VX_SOURCE_DIR) +
                               "/common/sao_xml.dtd' '" + path + "' 2>&1",
                           &status);
  if (said != nullptr) *said = out;
  return status;
}

// Every element and attribute the writer can write, in one day.
std::vector<Record> rich_day() {
  Record edges = noon();
  edges.time = {2000, 2, 29, 23, 59, 59};
  edges.ursi_code = "";
  edges.station_name = "Troms\xc3\xb8 <\"&'> \t\n\r";
  edges.latitude_degrees.reset();
  edges.longitude_degrees.reset();
  edges.sounder = "IPS-42 & co";
  edges.comments = "first line\nsecond <line> & \"quoted\"\r";
  edges.ranges = vx::saoxml::RangeSteps{80.0, 1360.0, std::nullopt};
  edges.frequencies.reset();
  edges.gyrofrequency_altitude_km.reset();
  edges.characteristics.push_back(automatic("10", "foF1", "MHz", 4.125, 0.0));
  edges.characteristics.push_back(automatic("20", "foE", "MHz", 3.005, 1.0));
  edges.characteristics.push_back(automatic("16", "h`F", "km", -0.5, 0.37));
  edges.characteristics.back().upper_bound = 12.0;
  edges.traces.push_back({Layer::Es, Polarization::extraordinary, {{3.1, 105.0}}});
  edges.profile->band.clear();
  Record bare;
  bare.time = {1993, 6, 6, 0, 0, 0};
  bare.station_name = "X";
  return {quarter_to(), noon(), bare, edges};  // in time order
}

TEST(SaoXml, TheDayIsWellFormedAndValid) {
  vxtest::TempDir dir;
  const std::vector<Record> day = rich_day();
  ASSERT_EQ(vx::saoxml::list_problem(day), std::nullopt);
  const std::string path = dir / vx::saoxml::day_file_name("JUN93", 5);
  EXPECT_EQ(path, dir / "JUN93-05.XML");
  ASSERT_EQ(vx::saoxml::write_list(path, day), std::nullopt);
  std::string said;
  EXPECT_EQ(validity(path, &said), 0) << said;
  EXPECT_EQ(said, "");

  // The check can fail: a record without its ScalerType, or a score before
  // its characteristic, is refused.
  std::string text = vx::saoxml::format_list(day);
  vxtest::write_text(dir / "no-scaler.xml",
                     std::string(text).replace(text.find(" ScalerType=\"auto\""), 18, ""));
  EXPECT_NE(validity(dir / "no-scaler.xml", &said), 0);
  EXPECT_NE(said.find("ScalerType"), std::string::npos) << said;
  const std::size_t custom = text.find("      <Custom");
  const std::size_t line_end = text.find('\n', custom) + 1;
  const std::string score = text.substr(custom, line_end - custom);
  text.erase(custom, score.size());
  text.insert(text.find("      <URSI"), score);
  vxtest::write_text(dir / "out-of-order.xml", text);
  EXPECT_NE(validity(dir / "out-of-order.xml", &said), 0) << said;
}

TEST(SaoXml, EveryFieldReadsBackEqual) {
  const std::vector<Record> day = rich_day();
  const vx::saoxml::ListRead back = vx::saoxml::parse_list(vx::saoxml::format_list(day));
  ASSERT_EQ(back.error, std::nullopt) << back.error->line << ": " << back.error->what;
  ASSERT_EQ(back.records.size(), day.size());
  for (std::size_t i = 0; i < day.size(); ++i) EXPECT_EQ(back.records[i], day[i]) << i;
  // The interval given on one side only comes back on that side.
  EXPECT_EQ(back.records[3].characteristics.back().upper_bound, 12.0);
  EXPECT_EQ(back.records[3].characteristics.back().lower_bound, std::nullopt);
}

TEST(SaoXml, TheFileIsWrittenWholeAndReadBack) {
  vxtest::TempDir dir;
  const std::vector<Record> day = {noon()};
  const std::string path = dir / "JUN93-05.XML";
  ASSERT_EQ(vx::saoxml::write_list(path, day), std::nullopt);
  vx::saoxml::ListRead back;
  ASSERT_EQ(vx::saoxml::read_list(path, back), std::nullopt);
  EXPECT_EQ(back.error, std::nullopt);
  EXPECT_EQ(back.records, day);
  const auto missing = vx::saoxml::read_list(dir / "JUN93-06.XML", back);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->system_error, ENOENT);
  const auto unwritable = vx::saoxml::write_list(dir / "none/JUN93-05.XML", day);
  ASSERT_TRUE(unwritable.has_value());
  EXPECT_EQ(unwritable->system_error, ENOENT);
}

struct ProblemCase {
  const char* name;
  void (*spoil)(Record&);
  const char* problem;
};
const ProblemCase kProblems[] = {
    {"NoSuchTime", [](Record& r) { r.time = {1993, 6, 31, 0, 0, 0}; },
     "the time 1993-06-31 00:00:00 does not exist"},
    {"NotUtf8", [](Record& r) { r.station_name = "Troms\xf8"; },
     "a text of the record is not UTF-8 without control characters"},
    {"ControlCharacter", [](Record& r) { r.comments = "bell \x07"; },
     "a text of the record is not UTF-8 without control characters"},
    {"LatitudeNotFinite", [](Record& r) { r.latitude_degrees = NAN; },
     "a number of the record is not finite"},
    {"NoCode", [](Record& r) { r.characteristics[0].ursi_code.clear(); },
     "a characteristic has no URSI code or no name"},
    {"NameOfAScore", [](Record& r) { r.characteristics[1].name = "foF2 confidence score"; },
     "the name foF2 confidence score is that of a confidence score"},
    {"TwoOfOneName", [](Record& r) { r.characteristics[1].name = "foF2"; },
     "two characteristics are named foF2"},
    {"ValueNotFinite", [](Record& r) { r.characteristics[2].value = INFINITY; },
     "a value of MUF(D) is not finite"},
    {"SmallLetter", [](Record& r) { r.characteristics[0].qualifying = 'u'; },
     "a letter of foF2 is not a capital"},
    {"ConfidenceAboveOne", [](Record& r) { r.characteristics[2].confidence = 1.5; },
     "the confidence of MUF(D) is outside 0 to 1"},
    {"OperatorWithConfidence", [](Record& r) { r.characteristics[0].confidence = 0.5; },
     "the operator's foF2 carries a confidence"},
    {"EmptyTrace", [](Record& r) { r.traces[1].points.clear(); }, "a trace of E has no points"},
    {"EmptyProfile", [](Record& r) { r.profile->points.clear(); }, "the profile has no points"},
    {"BandNotOnePerPoint", [](Record& r) { r.profile->band.pop_back(); },
     "the profile's band is not one per point"},
};

class SaoXmlProblem : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(SaoXmlProblem, IsNamedAndTheListIsStillXml) {
  Record r = noon();
  GetParam().spoil(r);
  EXPECT_EQ(vx::saoxml::record_problem(r), GetParam().problem);
  const std::vector<Record> day = {r};
  EXPECT_NE(vx::saoxml::list_problem(day), std::nullopt);
  // Written anyway, what the format cannot hold is left out or replaced, and
  // the document stays one the reader takes.
  const vx::saoxml::ListRead back = vx::saoxml::parse_list(vx::saoxml::format_list(day));
  EXPECT_EQ(back.records.size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(SaoXml, SaoXmlProblem, ::testing::ValuesIn(kProblems),
                         [](const ::testing::TestParamInfo<ProblemCase>& c) {
                           return std::string(c.param.name);
                         });

// What the writer leaves out does not make the record the operator's: the
// scaler type follows the values written.
TEST(SaoXml, AValueLeftOutLeavesTheScalerTypeToTheOthers) {
  Record r = quarter_to();
  r.characteristics.push_back(manual("00", "", "MHz", 8.0));
  const std::vector<Record> day = {r};
  const std::string text = vx::saoxml::format_list(day);
  EXPECT_NE(text.find("ScalerType=\"auto\""), std::string::npos);
  EXPECT_EQ(text.find("Flag="), std::string::npos);
  const vx::saoxml::ListRead back = vx::saoxml::parse_list(text);
  ASSERT_EQ(back.error, std::nullopt);
  EXPECT_EQ(back.records[0], quarter_to());
}

TEST(SaoXml, AListWithoutRecordsIsRefused) {
  EXPECT_EQ(vx::saoxml::list_problem({}), "a list without records (SAO.XML holds at least one)");
  EXPECT_EQ(vx::saoxml::parse_list(vx::saoxml::format_list({})).error,
            (vx::saoxml::ReadError{2, "SAORecordList holds no SAORecord"}));
  EXPECT_EQ(vx::saoxml::parse_list("<?xml version=\"1.0\"?>\n<SAORecords/>\n").error,
            (vx::saoxml::ReadError{2, "the document is no SAORecordList"}));
}

// The reader's answers to damaged documents: the line and what is wrong.
struct DamageCase {
  const char* name;
  const char* from;  // text of the small day's document replaced...
  const char* to;    // ...by this
  int line;
  const char* what;
};
const DamageCase kDamage[] = {
    {"NotXml", "</SAORecordList>", "</SAORecordLis>", 63,
     "not well-formed XML: Opening and ending tag mismatch: SAORecordList line 2 and "
     "SAORecordLis"},
    {"NoStartTime", " StartTimeUTC=\"1993-06-05 11:45:00\"", "", 3,
     "SAORecord has no StartTimeUTC"},
    {"StartTimeNotATime", "1993-06-05 11:45:00", "1993-06-05 11:45", 3,
     "SAORecord StartTimeUTC is not a time: 1993-06-05 11:45"},
    {"ScalerNeitherWay", "ScalerType=\"auto\"", "ScalerType=\"both\"", 3,
     "SAORecord ScalerType is both, neither manual nor auto"},
    {"OtherVersion", "FormatVersion=\"5.0\"", "FormatVersion=\"4.3\"", 3,
     "SAORecord FormatVersion is 4.3, not 5.0"},
    {"ValueNotANumber", "Val=\"8.500\"", "Val=\"8,5\"", 16, "URSI Val is not a number: 8,5"},
    {"NumCountsWrong", "<CharacteristicList Num=\"3\">", "<CharacteristicList Num=\"2\">", 15,
     "CharacteristicList Num=\"2\" but it holds 3"},
    {"NumOfTenDigits", "<CharacteristicList Num=\"3\">", "<CharacteristicList Num=\"9355555555\">",
     15, "CharacteristicList Num=\"9355555555\" but it holds 3"},
    {"LetterTooLong", "QL=\"U\"", "QL=\"UU\"", 35, "URSI 00 QL is not one letter: UU"},
    {"ScoreOfNothing", "Name=\"foF2 confidence score\" Val=\"87\"",
     "Name=\"foE confidence score\" Val=\"87\"", 18,
     "a confidence score of no characteristic: foE confidence score"},
    {"ScoreOutOfRange", "Val=\"87\"", "Val=\"101\"", 18,
     "the confidence score of foF2 is not 0 to 100 or 999: 101"},
    {"EditedButAutoscored", "Val=\"93\" Units", "Val=\"999\" Units", 0, nullptr},
    {"TraceListsDiffer", "4.000 6.000 8.500", "4.000 6.000", 45,
     "Trace has 2 frequencies but 3 ranges"},
    {"TraceNumWrong", "Polarization=\"O\" Num=\"3\"", "Polarization=\"O\" Num=\"4\"", 45,
     "Trace Num=\"4\" but it holds 3"},
    {"TraceLayerUnknown", "Layer=\"F2\"", "Layer=\"G\"", 45, "Trace Layer is G"},
    {"RangesNotNumbers", "110.000 112.500", "110.000 x", 51, "RangeList is not a list of numbers"},
    {"BandShort", "<UpperBoundList>102.000 205.000 293.000", "<UpperBoundList>102.000 205.000", 56,
     "the altitudes' bounds are not one lower and one upper per altitude"},
    {"UnknownElement", "    <TraceList", "    <Traces/>\n    <TraceList", 44,
     "SAORecord holds an element Traces"},
};

class SaoXmlDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SaoXmlDamage, EndsTheReadingAtItsLine) {
  const std::vector<Record> day = {quarter_to(), noon()};
  std::string text = vx::saoxml::format_list(day);
  const std::size_t at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos) << GetParam().from;
  text.replace(at, std::string(GetParam().from).size(), GetParam().to);
  const vx::saoxml::ListRead back = vx::saoxml::parse_list(text);
  if (GetParam().what == nullptr) {
    // A score of 999 makes the value the operator's: read, not refused.
    ASSERT_EQ(back.error, std::nullopt);
    EXPECT_EQ(back.records[1].characteristics[2].source, ValueSource::manual);
    EXPECT_EQ(back.records[1].characteristics[2].confidence, std::nullopt);
    return;
  }
  ASSERT_TRUE(back.error.has_value());
  EXPECT_EQ(*back.error, (vx::saoxml::ReadError{GetParam().line, GetParam().what}));
  // A document that is not XML gives no record; else the records before the
  // damaged one are kept.
  const bool not_xml = std::string(GetParam().what).starts_with("not well-formed");
  EXPECT_EQ(back.records.size(), !not_xml && GetParam().line > 20 ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(SaoXml, SaoXmlDamage, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& c) {
                           return std::string(c.param.name);
                         });

// A record as a Digisonde's autoscaler writes one: attributes on lines of
// their own, the time with its day of the year, letters "/", the preface and
// the sun's data, a modelled value, no confidence scores.
const char* const kOtherWriter = R"(<?xml version="1.0"?>
<SAORecordList>
<SAORecord
FormatVersion="5.0"
StartTimeUTC="2024-04-08 -099 20:50:00.000"
URSICode="XX000"
StationName="Somewhere"
GeoLatitude="-29.69"
GeoLongitude="307.81"
Source="Ionosonde"
SourceType="DPS-4D"
ScalerType="auto">
<SystemInfo UMLStationID="999">
<FrequencyStepping StartFrequency="2.0" StopFrequency="20.0">
<LinearStepping Step="0.025" Units="MHz" />
</FrequencyStepping>
<AutoScaler Name="Artist5" Version="500200" ArtistFlags="2 2 0"/>
<Comments>Confidence: 95%</Comments>
<SolarTerrestrialData>
<GyroFrequency Val="0.56" Model="IGRF" Altitude="300"/>
<DipAngle Val="-41.19" Model="IGRF" Altitude="300"/>
</SolarTerrestrialData>
<DigisondePreface Format="FF">FF2024099...</DigisondePreface>
</SystemInfo>
<CharacteristicList Num="3" >
<URSI ID="00" Val="10.200" Name="foF2" Units="MHz" QL="/" DL="/" />
<URSI ID="16" Val="207.500" Name="h`F" Units="km" QL="/" DL="/" />
<Modeled Name="foF2" Val="9.9" Units="MHz" ModelName="IRI"/>
</CharacteristicList>
</SAORecord>
</SAORecordList>
)";

TEST(SaoXml, AnotherWritersRecordIsRead) {
  const vx::saoxml::ListRead back = vx::saoxml::parse_list(kOtherWriter);
  ASSERT_EQ(back.error, std::nullopt) << back.error->line << ": " << back.error->what;
  ASSERT_EQ(back.records.size(), 1u);
  const Record& r = back.records[0];
  EXPECT_EQ(r.time, (vx::saoxml::Time{2024, 4, 8, 20, 50, 0}));
  EXPECT_EQ(r.latitude_degrees, -29.69);
  EXPECT_EQ(r.frequencies, (vx::saoxml::FrequencyRange{2.0, 20.0}));
  EXPECT_EQ(r.autoscaler_name, "Artist5");
  EXPECT_EQ(r.comments, "Confidence: 95%");
  EXPECT_EQ(r.gyrofrequency_mhz, 0.56);
  EXPECT_EQ(r.gyrofrequency_altitude_km, 300.0);
  ASSERT_EQ(r.characteristics.size(), 2u);
  EXPECT_EQ(r.characteristics[1].name, "h`F");
  EXPECT_EQ(r.characteristics[1].value, 207.5);
  EXPECT_EQ(r.characteristics[1].qualifying, '/');
  EXPECT_EQ(r.characteristics[1].source, ValueSource::automatic);
  EXPECT_EQ(r.characteristics[1].confidence, std::nullopt);

  // Scaled by hand, without flags or scores: every value is the operator's.
  std::string by_hand = kOtherWriter;
  by_hand.replace(by_hand.find("ScalerType=\"auto\""), 17, "ScalerType=\"manual\"");
  const vx::saoxml::ListRead manual_back = vx::saoxml::parse_list(by_hand);
  ASSERT_EQ(manual_back.error, std::nullopt);
  for (const Characteristic& c : manual_back.records[0].characteristics)
    EXPECT_EQ(c.source, ValueSource::manual) << c.name;
}

TEST(SaoXml, EntitiesAndTheNetworkAreNotFollowed) {
  // An external entity is neither loaded nor expanded into a value.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE SAORecordList [<!ENTITY secret SYSTEM "
      "\"file:///etc/passwd\">]>\n" +
      std::string(kOtherWriter).substr(std::string(kOtherWriter).find("<SAORecordList>"));
  std::string spoiled = text;
  spoiled.replace(spoiled.find("Confidence: 95%"), 15, "&secret;");
  const vx::saoxml::ListRead back = vx::saoxml::parse_list(spoiled);
  ASSERT_EQ(back.error, std::nullopt) << back.error->what;
  EXPECT_EQ(back.records[0].comments, "");
}

}  // namespace
