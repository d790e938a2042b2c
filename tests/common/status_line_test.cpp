// The status line's layout and the window's title.
#include "status_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The shared sample: current counts from 0, so 1 marks h'F, and foE has no value yet, so it is
// shown by its label alone.
vx::StatusLine scaling_noon() {
  vx::StatusLine s;
  s.file = "JUN93.05";
  s.when = "05/06/93 12:00";
  s.number = 5;
  s.cursors = {{"foF2", "5.30"}, {"h'F", "250"}, {"foE", ""}};
  s.current = 1;
  s.save = true;
  return s;
}

struct LayoutCase {
  const char* name;
  vx::StatusLine status;
  int width;
  std::string want;
};

// Changes only the event of the sample, which the line shows last, after the save mark.
vx::StatusLine with_event(std::string event) {
  vx::StatusLine s = scaling_noon();
  s.event = std::move(event);
  return s;
}

vx::StatusLine unsaved() {
  vx::StatusLine s = scaling_noon();
  s.save = false;
  // With -1 no cursor is current, so h'F loses its > and < marks.
  s.current = -1;
  return s;
}

// Named by the line it should give, not dumped as bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class StatusLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StatusLayout, OneLineOfTheWidth) {
  const LayoutCase& c = GetParam();
  const std::string line = vx::status_text(c.status, c.width);
  EXPECT_EQ(line, c.want);
  // The text is padded with blanks or cut to exactly the width; a negative width would count as 0.
  EXPECT_EQ(static_cast<int>(line.size()), std::max(c.width, 0));
}

// The sample takes 59 characters, so width 64 adds five blanks. Without the marks foE ends at 50,
// so width 49 leaves "fo". A default status line gives blanks only, with no # or separator.
INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLayout,
    ::testing::Values(
        LayoutCase{"CurrentCursorMarked", scaling_noon(), 64,
                   "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 >h'F 250< foE | save     "},
        LayoutCase{"Saved", with_event("saved 5 12:00"), 80,
                   "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 >h'F 250< foE | save | saved 5 12:00"
                   "     "},
        LayoutCase{"LastOfTheDay", with_event("last ionogram of the day"), 87,
                   "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 >h'F 250< foE | save | last ionogram "
                   "of the day "},
        LayoutCase{"NoSaveNoCurrent", unsaved(), 49,
                   "JUN93.05 05/06/93 12:00 #5 | foF2 5.30 h'F 250 fo"},
        LayoutCase{"Cut", scaling_noon(), 12, "JUN93.05 05/"},
        LayoutCase{"Empty", vx::StatusLine{}, 4, "    "},
        LayoutCase{"NoWidth", scaling_noon(), 0, ""}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// Parts that are empty drop out together with their " - ", and the cursors, number and save mark
// of the sample do not appear in the title.
TEST(WindowTitle, ProgramFileAndTime) {
  EXPECT_EQ(vx::window_title("varnox", scaling_noon()), "varnox - JUN93.05 - 05/06/93 12:00");
  EXPECT_EQ(vx::window_title("varnox", vx::StatusLine{}), "varnox");
  vx::StatusLine only_file;
  only_file.file = "JUN93.05";
  EXPECT_EQ(vx::window_title("vxmend", only_file), "vxmend - JUN93.05");
}

}  // namespace
