// The results table when a step goes nowhere: Down (or End, PageDown) on the
// last ionogram of the day, Up on the first, leaves the picture as it was,
// and leaving it again with nothing changed writes no second, identical row.
// A row saved with F12 and then the same by leaving stays (the operator asked
// for both), and a cursor moved on the picture that was left on show makes a
// new row. Runs of the built program, headless, with key scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "varnox_support.h"

namespace vxtest {
namespace {

// The rows of the table (its lines that begin with a day), in order.
std::vector<std::string> rows_of(const std::string& table) {
  std::vector<std::string> rows;
  std::size_t at = 0;
  while ((at = table.find("\r\n", at)) != std::string::npos) {
    at += 2;
    const std::size_t end = table.find("\r\n", at);
    const std::string line = table.substr(at, end == std::string::npos ? end : end - at);
    if (line.size() > 3 && line[0] == ' ' && line[2] >= '0' && line[2] <= '9') rows.push_back(line);
  }
  return rows;
}

struct RepeatCase {
  const char* what;
  int ionograms;
  std::string script;  // from the first prompt on; the picture, the file and the program left
  std::vector<std::string> rows;
};

const std::string kRow1 = "  5  12:00     8.00  ";  // ionogram 1 of the noon day
const std::string kRow3 = "  5  12:30     8.00  ";  // its last, ionogram 3
const std::string kRow3Moved = "  5  12:30     8.04  ";

TEST(RepeatedRow, AStepThatGoesNowhereWritesNoIdenticalRowAgain) {
  for (const RepeatCase& c : {
           RepeatCase{"Down held on the last",
                      3,
                      std::string("<Return> <F2> <End> ") +
                          "<Down> <Down> <Down> <Down> <Down> <Down> <Down> <Down> "
                          "<Down> <Down> <Down> <Down> <Down> <Down> <Down> <Down>",
                      {kRow1, kRow3}},
           RepeatCase{"End and PageDown on the last",
                      3,
                      "<Return> <F2> <End> <End> <PageDown>",
                      {kRow1, kRow3}},
           RepeatCase{"Up held on the first", 3, "<Return> <F2> <Up> <Up> <Up>", {kRow1}},
           RepeatCase{"one ionogram in the day", 1, "<Return> <F2> <Down> <Down> <Up>", {kRow1}},
           // F12 and then the same values by the step: both stay; the steps
           // after write no more.
           RepeatCase{"F12 then Down on a fresh picture",
                      3,
                      "<Return> <F2> <End> <F12> <Down> <Down>",
                      {kRow1, kRow3, kRow3}},
           RepeatCase{"F12 on the picture left on show",
                      3,
                      "<Return> <F2> <End> <Down> <F12> <Down> <Down>",
                      {kRow1, kRow3, kRow3, kRow3}},
           // A changed value is a new row, and then no more.
           RepeatCase{"a cursor moved after coming back",
                      3,
                      "<Return> <F2> <End> <Down> <Right> <Down> <Down>",
                      {kRow1, kRow3, kRow3Moved}},
           // Drawn afresh (Return) and left: a row as on any fresh picture.
           RepeatCase{"drawn again and left",
                      3,
                      "<Return> <F2> <End> <Down> <Return> <Down>",
                      {kRow1, kRow3, kRow3}},
           // Ionograms that follow one another each give their row.
           RepeatCase{"stepping through the day",
                      3,
                      "<Return> <F2> <Down> <Down> <Down>",
                      {kRow1, "  5  12:15     8.00  ", kRow3}},
       }) {
    TempDir dir;
    write_file(dir / "JUN93.05", noon_day(c.ionograms));
    const RunResult r = run_varnox(dir, {"JUN93.05"}, c.script + " <Esc> q n");
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.out;
    EXPECT_EQ(rows_of(read_text(dir / "VARNOX.DAT")), c.rows) << c.what;
  }
}

}  // namespace
}  // namespace vxtest
