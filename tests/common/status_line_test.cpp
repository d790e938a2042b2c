// The status line's layout: every field in full where there is room, and the
// steps that make it fit where there is not (narrow separators, compact forms
// least important first, fields left out least important first, never those
// always shown), and the window's title.
#include "status_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ranks as a program might give them: the date least important, the time
// most; the current cursor, the save flag and the event always shown.
vx::StatusLine scaling_noon() {
  vx::StatusLine s;
  s.fields = {{"JUN93.05", "", 20, 0},
              {"05/06/93", "", 10, 0},
              {"12:00", "", 60, 0},
              {"#5", "", 40, 0},
              {"foF2 5.30", "F 5.30", 50, 1},
              {">h'F 250<", ">H 250<", vx::kAlwaysShown, 1},
              {"foE", "E", 50, 1},
              {"save", "", vx::kAlwaysShown, 2}};
  s.title = "JUN93.05 - 05/06/93 12:00";
  return s;
}

vx::StatusLine with_event(std::string event) {
  vx::StatusLine s = scaling_noon();
  s.fields.push_back({std::move(event), "", vx::kAlwaysShown, 3});
  return s;
}

struct LayoutCase {
  const char* name;
  vx::StatusLine status;
  int width;
  std::string want;  // without the blanks that pad it to the width
};

// Named by the line it should give, not dumped as bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class StatusLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StatusLayout, OneLineOfTheWidth) {
  const LayoutCase& c = GetParam();
  const std::string line = vx::status_text(c.status, c.width);
  std::string want = c.want;
  want.resize(static_cast<std::size_t>(std::max(c.width, 0)), ' ');
  EXPECT_EQ(line, want);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLayout,
    ::testing::Values(
        // Room for all: every field in full, groups parted by " | ".
        LayoutCase{"AllInFull", with_event("saved 5 12:00"), 200,
                   "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 >h'F 250< foE | save | saved 5 12:00"},
        LayoutCase{"JustRoom", with_event("saved 5 12:00"), 75,
                   "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 >h'F 250< foE | save | saved 5 12:00"},
        // One short: the separators narrow first.
        LayoutCase{"NarrowSeparators", with_event("saved 5 12:00"), 74,
                   "JUN93.05 05/06/93 12:00 #5|foF2 5.30 >h'F 250< foE|save|saved 5 12:00"},
        // Then the compact forms, the lowest rank first (the date has none,
        // the other cursors are next and take theirs, with the current one).
        LayoutCase{"CompactCursors", with_event("saved 5 12:00"), 68,
                   "JUN93.05 05/06/93 12:00 #5|F 5.30 >h'F 250< E|save|saved 5 12:00"},
        LayoutCase{"CurrentCompactToo", with_event("saved 5 12:00"), 62,
                   "JUN93.05 05/06/93 12:00 #5|F 5.30 >H 250< E|save|saved 5 12:00"},
        // Then fields go, the lowest rank first: the date, the file, the
        // number, the other cursors (the last first), the time.
        LayoutCase{"NoDate", with_event("saved 5 12:00"), 54,
                   "JUN93.05 12:00 #5|F 5.30 >H 250< E|save|saved 5 12:00"},
        LayoutCase{"NoFile", with_event("saved 5 12:00"), 45,
                   "12:00 #5|F 5.30 >H 250< E|save|saved 5 12:00"},
        LayoutCase{"NoNumber", with_event("saved 5 12:00"), 42,
                   "12:00|F 5.30 >H 250< E|save|saved 5 12:00"},
        LayoutCase{"LastCursorFirst", with_event("saved 5 12:00"), 40,
                   "12:00|F 5.30 >H 250<|save|saved 5 12:00"},
        LayoutCase{"NoOtherCursor", with_event("saved 5 12:00"), 33,
                   "12:00|>H 250<|save|saved 5 12:00"},
        // What is always shown stays, cut at the width only when it alone is
        // too long.
        LayoutCase{"AlwaysShown", with_event("saved 5 12:00"), 27, ">H 250<|save|saved 5 12:00"},
        LayoutCase{"Cut", with_event("saved 5 12:00"), 12, ">H 250<|save"},
        LayoutCase{"WithoutEvent", scaling_noon(), 64,
                   "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 >h'F 250< foE | save"},
        LayoutCase{"Empty", vx::StatusLine{}, 4, ""}, LayoutCase{"NoWidth", scaling_noon(), 0, ""}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

TEST(StatusLayout, AFieldWithNoTextIsNoField) {
  vx::StatusLine s;
  s.fields = {{"JUN93.05", "", 20, 0}, {"", "", 20, 0}, {"save", "", vx::kAlwaysShown, 2}};
  EXPECT_EQ(vx::status_text(s, 20), "JUN93.05 | save     ");
}

TEST(WindowTitle, ProgramAndTheStatusLinesTitle) {
  EXPECT_EQ(vx::window_title("varnox", scaling_noon()), "varnox - JUN93.05 - 05/06/93 12:00");
  EXPECT_EQ(vx::window_title("varnox", vx::StatusLine{}), "varnox");
}

}  // namespace
