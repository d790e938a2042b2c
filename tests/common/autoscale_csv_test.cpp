// The autoscaler's CSV: rows written and read back, the value formats, and the
// reader's answer to every kind of malformed line.
#include "autoscale_csv.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds a row whose file, ionogram number and time are fixed, so that a test names only what it
// is about. A letter of '\0' stands for none and is written as an empty field, as is an empty
// value or confidence.
vx::AutoscaleRow row(std::string param, std::optional<double> value, char ql = '\0', char dl = '\0',
                     std::optional<double> conf = 0.5) {
  vx::AutoscaleRow r;
  r.file = "JUN93.05";
  r.inum = 17;
  r.day = 5;
  r.hour = 12;
  r.minute = 15;
  r.param = std::move(param);
  r.value = value;
  r.ql = ql;
  r.dl = dl;
  r.conf = conf;
  return r;
}

TEST(AutoscaleCsvFormat, RowsWrittenAreReadBackEqual) {
  // Values that the formats hold exactly, every parameter, letters or none,
  // no value with a letter, and no confidence.
  const std::vector<vx::AutoscaleRow> rows = {
      row("foE", 3.26, 'U', '\0', 0.71),
      row("foF1", std::nullopt, '\0', 'L', 0.4),
      row("foF2", 8.725, 'D', 'E', 1.0),
      row("fmin", 1.384, '\0', '\0', 0.9),
      row("foEs", 2.954, '\0', 'A', 0.0),
      row("hE", 105.5, 'E', '\0', 0.33),
      row("hF", 231.4),
      row("M3000", 3.07, '\0', 'S', std::nullopt),
  };
  std::string text = vx::autoscale_csv_header_line();
  for (const vx::AutoscaleRow& r : rows) vx::append_autoscale_row(text, r);
  const vx::AutoscaleCsv back = vx::read_autoscale_csv(text);
  EXPECT_TRUE(back.problems.empty());
  // The comparison of doubles is exact. It works because 3.26 is written as 3.260 and reads back
  // as the same number; 8.7204 would come back as 8.72.
  EXPECT_EQ(back.rows, rows);
}

// The formats stored CSVs hold: frequencies to the kHz, heights to 0.1 km, the
// factor and the confidence to two decimals, empty fields for what is not there.
TEST(AutoscaleCsvFormat, ValueFormatsByteForByte) {
  std::string text;
  // The values have more digits than the format keeps: 8.7204 becomes 8.720, 231.46 becomes 231.5,
  // 3.0749 becomes 3.07 and the confidence 0.934 becomes 0.93. A confidence of 0 is written as
  // 0.00, not as an empty field.
  vx::append_autoscale_row(text, row("foF2", 8.7204, '\0', '\0', 0.934));
  vx::append_autoscale_row(text, row("hF", 231.46, 'U', '\0', 1.0));
  vx::append_autoscale_row(text, row("M3000", 3.0749, '\0', 'D', 0.0));
  vx::append_autoscale_row(text, row("foE", std::nullopt, '\0', 'B', 0.0));
  EXPECT_EQ(text,
            "JUN93.05,17,5,12,15,foF2,8.720,,,0.93\n"
            "JUN93.05,17,5,12,15,hF,231.5,U,,1.00\n"
            "JUN93.05,17,5,12,15,M3000,3.07,,D,0.00\n"
            "JUN93.05,17,5,12,15,foE,,,B,0.00\n");
  EXPECT_EQ(vx::autoscale_csv_header_line(), "file,inum,day,hour,minute,param,value,ql,dl,conf\n");
}

TEST(AutoscaleCsvFormat, AParameterTheCsvDoesNotKnowIsNeverWritten) {
  std::string text;
  EXPECT_THROW(vx::append_autoscale_row(text, row("foX", 3.0)), std::invalid_argument);
  // The row is refused before any of its fields is appended, so the text is not left with half a
  // line.
  EXPECT_EQ(text, "");
}

struct MalformedCase {
  const char* line;
  // The expected report, or nullptr where the line is to pass without one.
  const char* problem;
};

TEST(AutoscaleCsvFormat, MalformedLinesAreReportedWithTheirNumber) {
  // Every line has one thing wrong, so its report is clear. Number fields take plain decimal
  // digits: 0x1 and a ten-digit minute are unreadable, while -1 can be read but is impossible. A
  // value in exponent form, 3e2, is refused although the C library would read it as 300. Parameter
  // names and letters depend on case.
  const std::vector<MalformedCase> cases = {
      {"JUN93.05,1,5,12,0,foE,3.26,,", "row with 9 fields instead of 10"},
      {"JUN93.05,1,5,12,0,foE,3.26,,,0.5,x", "row with 11 fields instead of 10"},
      {"", nullptr},  // a blank line is passed over
      {"XYZ93.05,1,5,12,0,foE,3.26,,,0.5",
       "row with an unreadable day file name, ionogram number, day or time"},
      {"JUN93.05,one,5,12,0,foE,3.26,,,0.5",
       "row with an unreadable day file name, ionogram number, day or time"},
      {"JUN93.05,1,5,12,,foE,3.26,,,0.5",
       "row with an unreadable day file name, ionogram number, day or time"},
      {"JUN93.05,1,5,12,0x1,foE,3.26,,,0.5",
       "row with an unreadable day file name, ionogram number, day or time"},
      {"JUN93.05,1,5,12,1234567890,foE,3.26,,,0.5",
       "row with an unreadable day file name, ionogram number, day or time"},
      {"JUN93.05,1,32,12,0,foE,3.26,,,0.5", "row with an impossible day or time"},
      {"JUN93.05,1,0,12,0,foE,3.26,,,0.5", "row with an impossible day or time"},
      {"JUN93.05,1,5,24,0,foE,3.26,,,0.5", "row with an impossible day or time"},
      {"JUN93.05,1,5,0,189,foE,3.26,,,0.5", "row with an impossible day or time"},
      {"JUN93.05,-1,5,12,0,foE,3.26,,,0.5", "row with an impossible day or time"},
      {"JUN93.05,1,5,12,0,fXX,3.26,,,0.5", "row with an unknown parameter 'fXX'"},
      {"JUN93.05,1,5,12,0,foe,3.26,,,0.5", "row with an unknown parameter 'foe'"},
      {"JUN93.05,1,5,12,0,foE,3.2.6,,,0.5", "row with an unreadable or impossible foE value"},
      {"JUN93.05,1,5,12,0,hF,-231.4,,,0.5", "row with an unreadable or impossible hF value"},
      {"JUN93.05,1,5,12,0,foE,3e2,,,0.5", "row with an unreadable or impossible foE value"},
      {"JUN93.05,1,5,12,0,foE,.,,,0.5", "row with an unreadable or impossible foE value"},
      {"JUN93.05,1,5,12,0,foE,3.26,u,,0.5", "row with letters that are not one letter A to Z"},
      {"JUN93.05,1,5,12,0,foE,3.26,,AB,0.5", "row with letters that are not one letter A to Z"},
      {"JUN93.05,1,5,12,0,foE,3.26,,,1.5", "row with a confidence outside 0 to 1"},
      {"JUN93.05,1,5,12,0,foE,3.26,,,high", "row with a confidence outside 0 to 1"},
  };
  std::string text = vx::autoscale_csv_header_line();
  std::vector<vx::AutoscaleCsvProblem> expected;
  int line = 1;
  for (const MalformedCase& c : cases) {
    text += std::string(c.line) + "\n";
    ++line;
    if (c.problem != nullptr) expected.push_back({line, c.problem});
  }
  // A good row among them, with CR LF, is still taken.
  text += "JUN93.05,2,5,12,5,hF,231.4,,,0.88\r\n";
  const vx::AutoscaleCsv csv = vx::read_autoscale_csv(text);
  EXPECT_EQ(csv.problems, expected);
  ASSERT_EQ(csv.rows.size(), 1u);
  // The fields of the good row show that the bad rows before it did not disturb the reader, and
  // that the CR is not taken as part of the confidence.
  EXPECT_EQ(csv.rows[0].param, "hF");
  EXPECT_EQ(csv.rows[0].value, 231.4);
  EXPECT_EQ(csv.rows[0].conf, 0.88);
}

TEST(AutoscaleCsvFormat, AForeignFirstLineMakesNoRows) {
  // The second text has a well-formed row under the wrong header, and it must not be taken either.
  // The byte order mark is a string of its own because a hexadecimal escape runs on as long as
  // hexadecimal digits follow, and the f of "file" is one.
  for (const char* text : {"", "file,day,value\nJUN93.05,1,5,12,0,foE,3.26,,,0.71\n",
                           "\xEF\xBB\xBF"
                           "file,inum,day,hour,minute,param,value,ql,dl,conf\n",
                           "file,inum,day,hour,minute,param,value,ql,dl,conf,\n"}) {
    SCOPED_TRACE(text);
    const vx::AutoscaleCsv csv = vx::read_autoscale_csv(text);
    EXPECT_TRUE(csv.rows.empty());
    EXPECT_EQ(csv.problems, (std::vector<vx::AutoscaleCsvProblem>{
                                {1, "not the autoscaler's CSV header; the file is not read"}}));
  }
  EXPECT_TRUE(vx::is_autoscale_csv_header("file,inum,day,hour,minute,param,value,ql,dl,conf"));
  // This check wants the exact line, so a caller has to take off the CR of a CR LF ending first.
  EXPECT_FALSE(vx::is_autoscale_csv_header("file,inum,day,hour,minute,param,value,ql,dl,conf\r"));
}

// Limits of a month: rows of another month are told apart before their day is
// judged, days past the month's end are impossible, and a value the reader
// cannot hold is refused under the parameter's title.
TEST(AutoscaleCsvFormat, LimitsOfAMonth) {
  // value_fits turns down anything from 100 up. param_title puts the name in angle brackets, so a
  // report that used the plain name would be noticed.
  vx::AutoscaleRowLimits june{
      .month = 6,
      .year = 1993,
      .days_in_month = 30,
      .value_fits = [](const vx::AutoscaleParam&, double v) { return v < 100; },
      .param_title = [](const vx::AutoscaleParam& p) { return "<" + std::string(p.name) + ">"; }};
  vx::AutoscaleCsvReader reader(june);
  // July has a 31st and June has not, so judging the day first would call this row a problem. The
  // next row has the right month in the wrong year and is passed over too.
  EXPECT_EQ(reader.read("JUL93.31,1,31,12,0,foE,3.26,,,0.5").verdict, vx::RowVerdict::other_month);
  EXPECT_EQ(reader.read("JUN92.05,1,5,12,0,foE,3.26,,,0.5").verdict, vx::RowVerdict::other_month);
  const vx::AutoscaleRowRead day31 = reader.read("JUN93.31,1,31,12,0,foE,3.26,,,0.5");
  EXPECT_EQ(day31.verdict, vx::RowVerdict::problem);
  EXPECT_EQ(day31.problem, "row with an impossible day or time");
  EXPECT_EQ(reader.read("JUN93.05,1,5,12,0,hF,231.4,,,0.5").problem,
            "row with an unreadable or impossible <hF> value");
  // A day file name with a leading n is taken and kept as it stands. The value and confidence are
  // also handed back as text, so the trailing zeros of 3.260 and 0.50 are not lost.
  const vx::AutoscaleRowRead taken = reader.read("nJUN93.05,1,5,12,0,foE,3.260,,,0.50");
  EXPECT_EQ(taken.verdict, vx::RowVerdict::taken);
  EXPECT_EQ(taken.value_text, "3.260");
  EXPECT_EQ(taken.conf_text, "0.50");
  EXPECT_EQ(taken.row.file, "nJUN93.05");
}

TEST(AutoscaleCsvFormat, EveryParameterHasOneNameAndAFormat) {
  for (std::size_t i = 0; i < vx::kAutoscaleParams.size(); ++i) {
    const vx::AutoscaleParam& p = vx::kAutoscaleParams[i];
    // Compares addresses: the lookup must return the table's own entry, not merely one with an
    // equal name.
    EXPECT_EQ(vx::autoscale_param(p.name), &p);
    for (std::size_t j = i + 1; j < vx::kAutoscaleParams.size(); ++j)
      EXPECT_NE(p.name, vx::kAutoscaleParams[j].name);
  }
  EXPECT_EQ(vx::autoscale_param("foe"), nullptr);
}

}  // namespace
