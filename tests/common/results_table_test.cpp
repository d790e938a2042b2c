// The results table's layout: what the writer makes, byte for byte, and what
// the reader makes of it again, every value under the heading that names it.
#include "results_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace table = vx::results_table;
using table::Column;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    // The last piece has no break behind it; passing npos as the count takes the rest of the text.
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The day of scaling and the month of the data are different dates, so a writer or reader that
// mixed them up would fail. The name has two blanks inside it, which must survive the round trip.
table::HeaderBlock norvik_june(std::vector<Column> columns) {
  table::HeaderBlock b;
  b.station_number = 1;
  b.station_name = "NORVIK BAY  N.R.";
  b.scaled_day = 7;
  b.scaled_month = 3;
  b.scaled_year = 1996;
  b.data_month = 6;
  b.data_year = 1993;
  b.gyrofrequency = 1.45f;
  b.columns = std::move(columns);
  return b;
}

// The order here is the order of the headings in the expected block text; the expected row lists
// its values in the same order.
const std::vector<Column> kAll = {Column::foE, Column::foF, Column::fmin, Column::fEs,
                                  Column::h1,  Column::H2,  Column::M3000};

TEST(ResultsTableWriter, HeaderBlockRowAndNoteByteForByte) {
  const std::string block = table::header_block_text(norvik_june(kAll));
  EXPECT_EQ(block,
            "\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: 7-MARCH-1996."
            "\n       DATA for  JUNE  1993.   FH(120km)= 1.450"
            "\nDay  Hr:Min     foE     foF    fmin     fEs     h1      H2    M3000 ");
  // After the day and time every column takes eight characters: six for the number, set to the
  // right, and two for its letters. Heights get one decimal and the others two, so 101.786 becomes
  // " 101.8" and 3.25 becomes "  3.25".
  const std::string row = table::row_text(5, 12, 0,
                                          {{Column::foE, 3.25, "  "},
                                           {Column::foF, 7.85, "  "},
                                           {Column::fmin, 1.60, "  "},
                                           {Column::fEs, 4.20, "  "},
                                           {Column::h1, 101.786, "  "},
                                           {Column::H2, 250.0, "  "},
                                           {Column::M3000, 3.12, "  "}});
  EXPECT_EQ(row, "\n  5  12:00     3.25    7.85    1.60    4.20   101.8   250.0    3.12  ");
  EXPECT_EQ(table::gyrofrequency_note(1.5),
            "\n" + std::string(31, ' ') + "FH(120km) changed to 1.500.");
  // No cursor: headings without columns, a row of the day and time alone.
  EXPECT_EQ(lines_of(table::header_block_text(norvik_june({}))).back(), "Day  Hr:Min ");
  // What is left is the fixed front of a row, thirteen characters with its three closing blanks;
  // the first number field would start right behind it.
  EXPECT_EQ(table::row_text(30, 23, 45, {}), "\n 30  23:45   ");
  // A month number without a name is written as its number.
  table::HeaderBlock thirteen = norvik_june({Column::foF});
  thirteen.data_month = 13;
  EXPECT_EQ(lines_of(table::header_block_text(thirteen))[2],
            "       DATA for  13  1993.   FH(120km)= 1.450");
}

// What was handed to the writer for one row, kept so that the reader's answer can be compared with
// it.
struct Written {
  int day, hour, minute;
  std::vector<table::RowValue> values;
};

// Blocks of every set of columns the tests care about, rows with letters and
// the extreme values the fields hold; all read back.
TEST(ResultsTableRoundTrip, EveryValueIsReadUnderItsHeading) {
  // One block is written for each set, all into one text. Neighbouring sets differ, so a reader
  // that kept the headings of the block before would put values under the wrong column. The empty
  // set makes rows of day and time only.
  const std::vector<std::vector<Column>> sets = {
      kAll,
      {Column::foE, Column::foF},
      {Column::foF, Column::fmin},  // foE exchanged for fmin: other headings
      {Column::foF, Column::fEs},
      {Column::h1, Column::H2},
      {Column::M3000},
      {},
  };
  std::string text;
  std::vector<std::pair<std::size_t, Written>> rows;  // the set each row is under
  // Runs on through all rows and blocks and never goes back, so a value read from the wrong column
  // or row does not match. The first row starts with foE 1.38 (0.61 + 0.77) and foF 2.15.
  double value = 0.61;
  int minute = 0;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    table::HeaderBlock b = norvik_june(sets[s]);
    // Station and month change with the block too, so that stale block data shows up in the checks
    // below.
    b.station_number = static_cast<int>(s) + 1;
    b.data_month = static_cast<int>(s) % 12 + 1;
    text += table::header_block_text(b);
    for (int r = 0; r < 3; ++r) {
      Written w{static_cast<int>(s) + 1, r * 7, minute, {}};
      // The remainder keeps the minute legal while it changes from row to row: 0, 13, 26, 39, 52,
      // 5 and so on.
      minute = (minute + 13) % 60;
      for (const Column c : sets[s]) {
        // The first letter of a pair is the qualifying one, the second the descriptive one. The
        // three rows of a block carry no letters, then both, then the descriptive letter alone.
        const char* pairs[] = {"  ", "UF", " A", "E "};
        value += table::is_height(c) ? 37.3 : 0.77;
        w.values.push_back({c, table::is_height(c) ? 80 + value : value, pairs[r % 4]});
      }
      text += table::row_text(w.day, w.hour, w.minute, w.values);
      rows.emplace_back(s, std::move(w));
    }
    // The note stands between the rows of one block and the next, so the reader has to pass over
    // it without a problem.
    text += table::gyrofrequency_note(1.3 + 0.1 * static_cast<double>(s));
  }

  // One reader takes all lines in order, because a row can only be understood through the headings
  // read before it.
  table::Reader reader;
  std::size_t next_row = 0;
  std::size_t blocks = 0;
  for (const std::string& line : lines_of(text)) {
    const table::LineRead read = reader.line(line);
    // This holds for every line, also the empty first one and the notes, not only for rows.
    ASSERT_EQ(read.problem, "") << line;
    if (read.kind == table::LineKind::headings) ++blocks;
    if (read.kind != table::LineKind::row) continue;
    // Must come before the lookup below, which would otherwise run past the end if the reader saw
    // more rows than were written.
    ASSERT_LT(next_row, rows.size());
    const auto& [set, w] = rows[next_row++];
    EXPECT_EQ(reader.block().station_number, static_cast<int>(set) + 1);
    EXPECT_EQ(reader.block().month, static_cast<int>(set) % 12 + 1);
    EXPECT_EQ(reader.block().year, 1993);
    EXPECT_EQ(reader.block().station_name, "NORVIK BAY  N.R.");
    // The optional has to hold a list even for the empty set: headings read with no columns are
    // not the same as headings not read.
    EXPECT_EQ(*reader.block().columns, sets[set]);
    EXPECT_EQ(read.day, w.day);
    EXPECT_EQ(read.hour, w.hour);
    EXPECT_EQ(read.minute, w.minute);
    // Reading a row takes two steps: line() gives its kind, day and time, and values() then cuts
    // the same line by the headings now in force.
    const table::RowValues values = reader.values(line);
    ASSERT_EQ(values.problem, table::RowProblem::none) << line;
    ASSERT_EQ(values.values.size(), w.values.size()) << line;
    for (std::size_t k = 0; k < w.values.size(); ++k) {
      const table::ReadValue& got = values.values[k];
      const table::RowValue& want = w.values[k];
      EXPECT_EQ(got.column, want.column) << line;
      // Half of the last decimal written, the most that rounding can move a value: 0.05 for
      // heights with one decimal, 0.005 for the rest.
      const double step = table::is_height(want.column) ? 0.05 : 0.005;
      EXPECT_NEAR(got.value, want.value, step) << line;
      EXPECT_EQ(got.qualifying, want.qualifiers[0]) << line;
      EXPECT_EQ(got.descriptive, want.qualifiers[1]) << line;
    }
  }
  // Without these two counts, rows or blocks that the reader failed to recognise would go
  // unnoticed, since the loop skips other lines.
  EXPECT_EQ(next_row, rows.size());
  EXPECT_EQ(blocks, sets.size());
}

// The order of the lines matters, as one reader goes through them all. The first five are refused
// with no block open, then a station line opens one, and the later lines depend on it.
TEST(ResultsTableReader, LinesThatAreNotTheTablesAreToldApart) {
  table::Reader reader;
  EXPECT_EQ(reader.line("  5  12:00     3.25  ").problem, "row without column headings above it");
  EXPECT_EQ(reader.line("some words").problem, "not a line of the results table");
  EXPECT_EQ(reader.line("       DATA for  JUNE  1993.   FH(120km)= 1.450").problem,
            "data line outside a header block");
  EXPECT_EQ(reader.line("VARNOX.DATA for  Station  4 NAME").problem, "station line without '='");
  // Still outside a block: the station line just refused for its missing '=' has not opened one.
  EXPECT_EQ(reader.line("Day  Hr:Min     foE ").problem, "column headings outside a header block");
  EXPECT_EQ(reader.line("VARNOX.DATA for  Station 12 =  A B  Scaled on: 1-JAN -1996.").kind,
            table::LineKind::station);
  EXPECT_EQ(reader.block().station_number, 12);
  // The blanks that pad the name on both sides are dropped, while the one inside it stays.
  EXPECT_EQ(reader.block().station_name, "A B");
  EXPECT_EQ(reader.line("       DATA for  JAN   1994.   FH(120km)= 1.450").problem, "");
  EXPECT_EQ(reader.line("Day  Hr:Min     foE     fXY ").problem, "unknown column heading 'fXY'");
  // An unknown heading leaves the block without columns, not with the part that was understood.
  // The block itself stays open, so the good headings line that follows is accepted.
  EXPECT_FALSE(reader.block().columns.has_value());
  EXPECT_EQ(reader.line("Day  Hr:Min     foE ").problem, "");
  EXPECT_EQ(reader.line("   ").kind, table::LineKind::blank);
  EXPECT_EQ(reader.line("                               FH(120km) changed to 1.500.").kind,
            table::LineKind::note);
  // The values of a row under one column: cut, too long, unreadable.
  EXPECT_EQ(reader.values("  5  12:00     3").problem, table::RowProblem::cut_short);
  // There is one heading, foE, so nothing may stand behind its number and letters.
  EXPECT_EQ(reader.values("  5  12:00     3.25      1.1").problem, table::RowProblem::too_long);
  EXPECT_EQ(reader.values("  5  12:00     3,25  ").problem, table::RowProblem::unreadable_value);
  // Bad letters do not cost the number: the value is still handed over, with letters_read false to
  // mark it.
  const table::RowValues letters = reader.values("  5  12:00     3.25a ");
  EXPECT_EQ(letters.problem, table::RowProblem::unreadable_letters);
  ASSERT_EQ(letters.values.size(), 1u);
  EXPECT_FALSE(letters.values[0].letters_read);
  // The last pair may have lost its blanks.
  const table::RowValues trimmed = reader.values("  5  12:00     3.25");
  EXPECT_EQ(trimmed.problem, table::RowProblem::none);
  ASSERT_EQ(trimmed.values.size(), 1u);
  EXPECT_EQ(trimmed.values[0].text, "3.25");
}

// The rows of one month: only those under a block of the month count, with a
// day of the month and a time of the day, and only when read whole.
TEST(ResultsTableMonthReader, WhatEachLineIsToTheMonth) {
  using table::MonthLine;
  table::HeaderBlock july = norvik_june({Column::foF});
  july.data_month = 7;
  // Rows and blocks start with their line break instead of ending in one, so the bare strings
  // bring their own. The text makes fifteen lines, matched one to one with the list below. The row
  // of 12:15 lacks its fmin.
  const std::string text =
      table::header_block_text(norvik_june({Column::foF, Column::fmin})) +
      table::row_text(5, 12, 0, {{Column::foF, 7.85, "U "}, {Column::fmin, 1.6, "  "}}) +
      table::row_text(31, 12, 0, {{Column::foF, 7.85, "  "}, {Column::fmin, 1.6, "  "}}) +
      table::row_text(5, 24, 0, {{Column::foF, 7.85, "  "}, {Column::fmin, 1.6, "  "}}) +
      "\n  5  12:15     7.85" + "\n\nsome words" + table::header_block_text(july) +
      table::row_text(5, 12, 0, {{Column::foF, 6.5, "  "}}) + "\nsome words";
  const std::vector<MonthLine> expected = {
      MonthLine::blank,            // the block's line break in front
      MonthLine::structure,        // station
      MonthLine::structure,        // data
      MonthLine::structure,        // headings
      MonthLine::row,              //
      MonthLine::impossible_time,  // day 31 of June
      MonthLine::impossible_time,  // 24:00
      MonthLine::unreadable_row,   // cut short
      MonthLine::blank,            //
      MonthLine::unreadable,       // in a block of the month
      MonthLine::structure,        // July's block
      MonthLine::structure,        //
      MonthLine::structure,        //
      MonthLine::other_month,      //
      MonthLine::unreadable,       // in July's block
  };
  // The last argument is the highest day accepted: with 30, the row of day 31 is an impossible
  // time.
  table::MonthReader reader(6, 1993, 30);
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(reader.line(lines[i]), expected[i]);
    // The accessors speak of the line read last, so they are checked here, directly after the row
    // of day 5 and before the next line replaces it.
    if (i == 4) {
      ASSERT_EQ(reader.values().values.size(), 2u);
      EXPECT_EQ(reader.values().values[0].column, Column::foF);
      EXPECT_EQ(reader.values().values[0].qualifying, 'U');
      EXPECT_EQ(reader.read().day, 5);
      EXPECT_EQ(reader.block().station_number, 1);
    }
    if (i == 9) {
      EXPECT_TRUE(reader.block_of_the_month());
    }
    if (i == 14) {
      EXPECT_FALSE(reader.block_of_the_month());
    }
  }
  // A reader that takes any day a day file of the month is named by.
  table::MonthReader any_day(6, 1993, 31);
  for (std::size_t i = 0; i <= 5; ++i) any_day.line(lines[i]);
  EXPECT_EQ(any_day.line(lines[5]), MonthLine::row);
}

// A saved row decides its columns (the value where carried, none where
// not), h'Es by fEs, and nothing else.
TEST(ResultsTableRowDecision, TheColumnsAndTheHeightOfSporadicE) {
  using table::RowDecision;
  // One flag for each column, indexed by the column's number; the braces set all of them to false.
  table::CarriedColumns only_foF{};
  only_foF[static_cast<std::size_t>(Column::foF)] = true;
  const table::CarriedColumns nothing{};
  table::CarriedColumns with_fEs = only_foF;
  with_fEs[static_cast<std::size_t>(Column::fEs)] = true;
  struct Case {
    const char* what;
    table::RowSubject subject;
    // A reference, so the arrays above have to live as long as the cases do.
    const table::CarriedColumns& carried;
    RowDecision decision;
  };
  // A subject is a column, or none, and a flag for h'Es. A column follows its own flag. The height
  // h'Es has no column and goes by fEs: with fEs left off the row says there is no value, with fEs
  // carried the row cannot tell. Anything else without a column is not the row's to decide.
  const Case cases[] = {
      {"a column carried", {Column::foF, false}, only_foF, RowDecision::row_value},
      {"a column left off", {Column::foE, false}, only_foF, RowDecision::no_value},
      {"fEs left off", {Column::fEs, false}, only_foF, RowDecision::no_value},
      {"h'Es without fEs", {std::nullopt, true}, only_foF, RowDecision::no_value},
      {"h'Es with fEs", {std::nullopt, true}, with_fEs, RowDecision::not_the_rows},
      {"fEs carried", {Column::fEs, false}, with_fEs, RowDecision::row_value},
      {"no column (foF1)", {std::nullopt, false}, only_foF, RowDecision::not_the_rows},
      {"no column, nothing carried", {std::nullopt, false}, nothing, RowDecision::not_the_rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(table::row_decision(c.subject, c.carried), c.decision);
  }
}

}  // namespace
