// The scaling's live readout and its mouse, run in-process on a record of the
// test's own with a display that keeps what it is given: the status line and
// the window's title after each key, the mouse taken while scaling, and the
// clicks that place a cursor or make a layer current (placing exactly where
// the arrow keys would).
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "graphics.h"
#include "mouse.h"
#include "os.h"
#include "platform/headless.h"
#include "platform/program.h"
#include "scaling.h"
#include "status.h"
#include "status_line.h"
#include "support/in_directory.h"
#include "text.h"
#include "varnox.h"
#include "varnox_support.h"
#include "window_frame.h"

namespace vxtest {
namespace {

// Keys from a script, as headless; keeps every status line and title, the
// mouse's state, and gives the clicks in turn as the Click keys come.
class RecordingDisplay : public vx::HeadlessBackend {
 public:
  RecordingDisplay(std::string keys, std::vector<vx::ScreenPoint> clicks,
                   std::vector<vx::StatusLine>& statuses, std::vector<std::string>& titles,
                   std::vector<bool>& mouse)
      : HeadlessBackend(std::move(keys)),
        clicks_(std::move(clicks)),
        statuses_(statuses),
        titles_(titles),
        mouse_(mouse) {}

  std::optional<vx::KeyPress> wait_key(const vx::Screen& screen) override {
    auto k = HeadlessBackend::wait_key(screen);
    if (k && k->ch == 0 && k->scan == vx::key::Click && next_click_ < clicks_.size())
      last_ = clicks_[next_click_++];
    return k;
  }
  void set_status(const vx::StatusLine& s) override { statuses_.push_back(s); }
  void set_title(const std::string& t) override { titles_.push_back(t); }
  void take_mouse(bool on) override { mouse_.push_back(on); }
  std::optional<vx::ScreenPoint> last_click() const override { return last_; }

 private:
  std::vector<vx::ScreenPoint> clicks_;
  std::size_t next_click_ = 0;
  std::optional<vx::ScreenPoint> last_;
  std::vector<vx::StatusLine>& statuses_;
  std::vector<std::string>& titles_;
  std::vector<bool>& mouse_;
};

// Ionogram 5 of 96 of a station-1 day file in a folder (5 June 1993, 12:00),
// the picture fresh, scaled with these keys and clicks.
struct Readout {
  TempDir dir;
  InDirectory cwd{dir.path()};
  std::vector<vx::StatusLine> statuses;
  std::vector<std::string> titles;
  std::vector<bool> mouse;
  std::string out;
  std::unique_ptr<vx::Console> saved;
  varnox::Varnox v;

  explicit Readout(const std::string& script, std::vector<vx::ScreenPoint> clicks = {})
      : saved(vx::release_console()) {
    auto c = std::make_unique<vx::Console>(std::make_unique<RecordingDisplay>(
        keys(script), std::move(clicks), statuses, titles, mouse));
    c->capture_output(&out);
    vx::install_console(std::move(c));
    v.day_file = "data/JUN93.05";
    v.station_name = "NORVIK BAY  N.R.";
    v.station_row = 1;
    v.site_number = 1;
    v.year = 1993;
    v.loaded_month = 6;
    v.loaded_day = 5;
    v.loaded_hour = 12;
    v.loaded_minute = 0;
    v.located = {5, 0};
    v.count_at_restart = 96;
    varnox::start_graphics();
    v.screen = varnox::Screen::picture;
    v.drawn = true;
  }
  ~Readout() { vx::install_console(std::move(saved)); }

  std::optional<varnox::ScalingEnd> scale() {
    try {
      return varnox::scale(v);
    } catch (const vx::ProgramExit&) {
      return std::nullopt;
    }
  }
  std::string last_status() const {
    return statuses.empty() ? "(none)" : vx::status_text(statuses.back(), 100);
  }
  const varnox::Scaling& s() const { return v.scaling; }
};

// The name of the layer the status line marks as current (between > and <).
std::string current_of(const vx::StatusLine& s) {
  for (const vx::StatusField& f : s.fields)
    if (f.full.starts_with(">")) return f.full.substr(1, f.full.find(' ') - 1);
  return "";
}

std::string padded(std::string text) {
  text.resize(100, ' ');
  return text;
}

// --- The status line ---------------------------------------------------------

struct StatusCase {
  const char* keys;    // the status line is the one shown before the last key
  const char* status;  // as the terminal shows it (100 columns)
};

TEST(StatusLine, WhatTheScalingShowsBeforeEachKey) {
  for (const StatusCase c : {
           StatusCase{"<Down>", "JUN93.05 05/06/93 12:00 #5"},
           StatusCase{"<F2> <Down>", "JUN93.05 05/06/93 12:00 #5 | >foF 8.00< | save"},
           StatusCase{"<F2> <Right> <Down>", "JUN93.05 05/06/93 12:00 #5 | >foF 8.04< | save"},
           StatusCase{"<F2> <Ctrl+Left> <Down>", "JUN93.05 05/06/93 12:00 #5 | >foF 7.66< | save"},
           // Space makes the next active layer current; the values in layer order.
           StatusCase{"<F2> <F1> <Space> <Down>",
                      "JUN93.05 05/06/93 12:00 #5 | foE 2.83 >foF 8.00< | save"},
           StatusCase{"<F5> <Right> <Down>", "JUN93.05 05/06/93 12:00 #5 | >h1 101.8< | save"},
           StatusCase{"<F6> <Down>", "JUN93.05 05/06/93 12:00 #5 | >H2 200.0< | save"},
           // M(3000) as read off against foF, as the row will hold it.
           StatusCase{"<F2> <F7> <Down>",
                      "JUN93.05 05/06/93 12:00 #5 | foF 8.00 >M3000 3.65< | save"},
           // Qualifying letters go with the value.
           StatusCase{"<F2> u <Space> <Down>", "JUN93.05 05/06/93 12:00 #5 | >foF 8.00U< | save"},
           StatusCase{"<F2> u k <Down>", "JUN93.05 05/06/93 12:00 #5 | >foF 8.00UK< | save"},
           // F10 clears the save flag; a cursor switched off leaves the line.
           StatusCase{"<F2> <F10> <Down>", "JUN93.05 05/06/93 12:00 #5 | >foF 8.00<"},
           StatusCase{"<F2> <F1> <F1> <Down>", "JUN93.05 05/06/93 12:00 #5 | >foF 8.00< | save"},
           // A row saved is told until the next key.
           StatusCase{"<F2> <F12> <Down>",
                      "JUN93.05 05/06/93 12:00 #5 | >foF 8.00< | save | saved 5 12:00"},
           StatusCase{"<F2> <F12> <Right> <Down>",
                      "JUN93.05 05/06/93 12:00 #5 | >foF 8.04< | save"},
       }) {
    Readout t(c.keys);
    EXPECT_EQ(t.scale(), (varnox::ScalingEnd{.scan = vx::key::Down})) << c.keys;
    EXPECT_EQ(t.last_status(), padded(c.status)) << c.keys;
  }
}

// A save the table refuses stays in view on the status line, key after key,
// until a save it takes.
TEST(StatusLine, ASaveNotWrittenStaysInViewUntilOneIs) {
  int writes = 0;
  vx::os::Ops ops = vx::os::system_ops();
  ops.write = [&writes](int fd, const void* buf, std::size_t n) -> ssize_t {
    if (++writes == 1) {  // the disk is full at the first save only
      errno = ENOSPC;
      return -1;
    }
    return vx::os::system_ops().write(fd, buf, n);
  };
  const vx::os::ScopedOps scoped(ops);
  Readout t("<F2> <F12> <Right> <F12> <Right> <Down>");
  ASSERT_TRUE(t.scale());
  ASSERT_EQ(t.statuses.size(), 6u);
  const std::string start = "JUN93.05 05/06/93 12:00 #5 | ";
  const std::string not_saved = " | NOT SAVED: VARNOX.DAT: No space left on device";
  EXPECT_EQ(vx::status_text(t.statuses[2], 100), padded(start + ">foF 8.00< | save" + not_saved));
  EXPECT_EQ(vx::status_text(t.statuses[3], 100), padded(start + ">foF 8.04< | save" + not_saved));
  // Short of room the reason stays in view, without the file's name.
  EXPECT_NE(vx::status_text(t.statuses[3], 60).find("NOT SAVED: No space left on device"),
            std::string::npos)
      << vx::status_text(t.statuses[3], 60);
  // The second save is taken: told as usual, and the warning is gone.
  EXPECT_EQ(vx::status_text(t.statuses[4], 100),
            padded(start + ">foF 8.04< | save | saved 5 12:00"));
  EXPECT_EQ(vx::status_text(t.statuses[5], 100), padded(start + ">foF 8.09< | save"));
}

TEST(StatusLine, OneForEachKeyReadAndTheTitleWithIt) {
  Readout t("<F2> <Right> <Down>");
  ASSERT_TRUE(t.scale());
  ASSERT_EQ(t.statuses.size(), 3u);
  EXPECT_EQ(vx::status_text(t.statuses[0], 40), padded("JUN93.05 05/06/93 12:00 #5").substr(0, 40));
  EXPECT_EQ(vx::status_text(t.statuses[1], 100),
            padded("JUN93.05 05/06/93 12:00 #5 | >foF 8.00< | save"));
  EXPECT_EQ(vx::status_text(t.statuses[2], 100),
            padded("JUN93.05 05/06/93 12:00 #5 | >foF 8.04< | save"));
  // Given once: it does not change while the ionogram is on show.
  EXPECT_EQ(t.titles, std::vector<std::string>{"varnox - JUN93.05 - 05/06/93 12:00"});
  // The next ionogram's scaling gives the title of its own.
  t.v.loaded_minute = 15;
  t.v.located = {6, 0};
  EXPECT_FALSE(t.scale());  // the keys have run out
  EXPECT_EQ(t.titles, (std::vector<std::string>{"varnox - JUN93.05 - 05/06/93 12:00",
                                                "varnox - JUN93.05 - 05/06/93 12:15"}));
}

TEST(StatusLine, YearsAfter1999AndTheNumberOfTheDay) {
  Readout t("<Down>");
  t.v.year = 2004;
  t.v.loaded_day = 31;
  t.v.loaded_month = 12;
  t.v.loaded_hour = 23;
  t.v.loaded_minute = 45;
  t.v.located = {96, 0};
  ASSERT_TRUE(t.scale());
  EXPECT_EQ(t.last_status(), padded("JUN93.05 31/12/04 23:45 #96"));
  EXPECT_EQ(t.titles.back(), "varnox - JUN93.05 - 31/12/04 23:45");
}

TEST(StatusLine, TheMouseIsTakenWhileScalingOnly) {
  Readout t("<F2> <Down>");
  ASSERT_TRUE(t.scale());
  EXPECT_EQ(t.mouse, (std::vector<bool>{true, false}));
  Readout ended("<F2>");  // the keys run out inside the scaling
  EXPECT_FALSE(ended.scale());
  EXPECT_EQ(ended.mouse, (std::vector<bool>{true, false}));
}

// A step that comes back to the picture on show (the last ionogram of the
// day, Down) went nowhere: the next scaling says so, with the row saved on
// the way out.
struct NowhereCase {
  int number;
  bool saving;
  const char* event;
};

TEST(StatusLine, AStepThatWentNowhere) {
  for (const NowhereCase c : {
           NowhereCase{96, false, "last ionogram of the day"},
           NowhereCase{96, true, "saved 5 12:00, last ionogram of the day"},
           NowhereCase{1, false, "first ionogram of the day"},
       }) {
    Readout t(c.saving ? "<F2> <Down> <Down>" : "<Down> <Down>");
    t.v.located = {c.number, 0};
    ASSERT_TRUE(t.scale());
    t.v.drawn = false;  // the display left the same picture on show
    ASSERT_TRUE(t.scale());
    const std::string line = vx::status_text(t.statuses.back(), 200);
    EXPECT_EQ(
        line.substr(0, line.find_last_not_of(' ') + 1).ends_with(" | " + std::string(c.event)),
        true)
        << line;
    EXPECT_NE(line.find(vx::format(" #%d ", c.number)), std::string::npos) << line;
  }
  // A picture drawn afresh tells of the row saved only.
  Readout t("<F2> <Down> <Down>");
  ASSERT_TRUE(t.scale());
  t.v.drawn = true;
  ASSERT_TRUE(t.scale());
  EXPECT_EQ(vx::status_text(t.statuses.back(), 100),
            padded("JUN93.05 05/06/93 12:00 #5 | >foF 8.00< | save | saved 5 12:00"));
}

// Every cursor on, a row just saved: the line fits 200, 100 and 80 columns
// (the terminal's and the window's strip of kStatusColumns), the save flag
// and the row saved always in it.
TEST(StatusLine, FitsTheWidthItHasAndKeepsTheSaveState) {
  Readout t("<F1> <F2> <F3> <F4> <F5> <F6> <F7> <F12> <Down>");
  ASSERT_TRUE(t.scale());
  const vx::StatusLine& s = t.statuses.back();
  struct WidthCase {
    int width;
    std::string want;
  };
  for (const WidthCase& c : {
           WidthCase{200,
                     "JUN93.05 05/06/93 12:00 #5 | foE 2.83 foF 8.00 fmin 1.41 fEs 4.00 h1 100.0 "
                     "H2 200.0 >M3000 3.65< | save | saved 5 12:00"},
           WidthCase{100,
                     "JUN93.05 05/06/93 12:00 #5|E 2.83 F 8.00 m 1.41 s 4.00 h 100.0 H 200.0 >M "
                     "3.65<|save|saved 5 12:00"},
           WidthCase{80,
                     "12:00 #5|E 2.83 F 8.00 m 1.41 s 4.00 h 100.0 H 200.0 >M 3.65<|save|saved 5 "
                     "12:00"},
       }) {
    std::string want = c.want;
    want.resize(static_cast<std::size_t>(c.width), ' ');
    EXPECT_EQ(vx::status_text(s, c.width), want) << c.width;
  }
  EXPECT_EQ(vx::kStatusColumns, 80);
}

// --- The mouse -------------------------------------------------------------------

// The cursor of layer l after these keys (Shift+Down added: no row saved).
struct Placed {
  float value;
  int line;
};
Placed by_keys(const std::string& keys_given, int l) {
  Readout t(keys_given + " <Shift+Down>");
  EXPECT_TRUE(t.scale()) << keys_given;
  return {t.s().value[static_cast<std::size_t>(l)], t.s().line[static_cast<std::size_t>(l)]};
}

std::string repeated(const char* key, int n) {
  std::string keys_given;
  for (int i = 0; i < n; ++i) keys_given += std::string(" ") + key;
  return keys_given;
}

struct ClickCase {
  const char* select;  // the keys before the click
  int layer;
  vx::ScreenPoint at;
  int lands_on;     // the column (or row) the cursor stands on after the click
  const char* key;  // the arrow that moves it there one step at a time
  int presses;      // as many times
};

TEST(Mouse, AClickPlacesTheCursorExactlyWhereTheArrowKeysWould) {
  for (const ClickCase c : {
           // foF from 8 MHz (column 425) to columns right and left of it.
           ClickCase{"<F2>", 2, {455, 300}, 455, "<Right>", 30},
           ClickCase{"<F2>", 2, {300, 100}, 300, "<Left>", 125},
           ClickCase{"<F2>", 2, {426, 400}, 426, "<Right>", 1},
           // foE, fmin and fEs are vertical lines too.
           ClickCase{"<F1>", 1, {250, 420}, 250, "<Right>", 17},
           ClickCase{"<F3>", 3, {100, 460}, 100, "<Left>", 5},
           ClickCase{"<F4>", 4, {500, 470}, 500, "<Right>", 203},
           // Heights: the row clicked (h1 from 100 km at row 422 up to row 300,
           // H2 from 200 km at row 366 down to row 400).
           ClickCase{"<F5>", 5, {90, 300}, 300, "<Right>", 122},
           ClickCase{"<F6>", 6, {90, 400}, 400, "<Left>", 34},
           // The transmission curve's start from column 384.
           ClickCase{"<F2> <F7>", 7, {200, 300}, 200, "<Left>", 184},
       }) {
    Readout t(std::string(c.select) + " <Ext:240> <Shift+Down>", {c.at});
    ASSERT_TRUE(t.scale()) << c.select;
    const auto l = static_cast<std::size_t>(c.layer);
    EXPECT_EQ(t.s().line[l], c.lands_on) << c.select << " at " << c.at.x << "," << c.at.y;
    EXPECT_EQ(t.s().layer, c.layer);
    const Placed keyed = by_keys(c.select + repeated(c.key, c.presses), c.layer);
    EXPECT_EQ(keyed.line, c.lands_on) << c.select << repeated(c.key, c.presses);
    // Bit for bit the value the keys give.
    EXPECT_EQ(t.s().value[l], keyed.value) << c.select;
  }
}

TEST(Mouse, ThePlacedValueIsSavedAsTheKeysWouldSaveIt) {
  Readout clicked("<F2> <Ext:240> <Down>", {{455, 300}});
  ASSERT_TRUE(clicked.scale());
  const std::string table = read_text(clicked.dir / "VARNOX.DAT");
  EXPECT_NE(table.find("\r\n  5  12:00     9.41  "), std::string::npos) << table;
  EXPECT_EQ(clicked.last_status(), padded("JUN93.05 05/06/93 12:00 #5 | >foF 9.41< | save"));
}

TEST(Mouse, AClickOnACursorsLetterMakesThatLayerCurrent) {
  // The letters stand 20 pixels apart from column 172 (E) in row 37: E, F
  // (at its far corner) and H are clicked.
  Readout t("<F1> <F2> <F6> <Ext:240> <Ext:240> <Ext:240> <Shift+Down>",
            {{174, 40}, {192 + 15, 37 + 15}, {275, 45}});
  ASSERT_TRUE(t.scale());
  ASSERT_EQ(t.statuses.size(), 7u);
  EXPECT_EQ(current_of(t.statuses[3]), "H2");  // the last selected
  EXPECT_EQ(current_of(t.statuses[4]), "foE");
  EXPECT_EQ(current_of(t.statuses[5]), "foF");
  // H's letter: H2 current again; no cursor moved on the way.
  EXPECT_EQ(t.s().layer, 6);
  EXPECT_FLOAT_EQ(t.s().value[1], 2.8284f);
  EXPECT_FLOAT_EQ(t.s().value[2], 8.0f);
  EXPECT_FLOAT_EQ(t.s().value[6], 200.0f);
}

struct NoEffectCase {
  const char* keys;
  vx::ScreenPoint at;
  const char* why;
};

TEST(Mouse, ClicksThatDoNothing) {
  for (const NoEffectCase c : {
           NoEffectCase{"<F2>", {630, 300}, "right of the frame"},
           NoEffectCase{"<F2>", {20, 300}, "left of the frame"},
           NoEffectCase{"<F2>", {300, 10}, "on the title"},
           NoEffectCase{"<F2>", {300, 479}, "below the plot"},
           NoEffectCase{"<F2> <F2>", {300, 300}, "no current cursor"},
           // The letter of a layer that is not on is no letter to choose: the
           // click places the current cursor there instead.
       }) {
    Readout t(std::string(c.keys) + " <Ext:240> <Shift+Down>", {c.at});
    ASSERT_TRUE(t.scale()) << c.why;
    EXPECT_FLOAT_EQ(t.s().value[2], 8.0f) << c.why;
    EXPECT_EQ(t.s().line[2], 425) << c.why;
  }
  Readout t("<F2> <Ext:240> <Shift+Down>", {{234, 40}});  // m's letter; fmin is off
  ASSERT_TRUE(t.scale());
  EXPECT_EQ(t.s().layer, 2);
  EXPECT_EQ(t.s().line[2], 234);
}

TEST(Mouse, WhatAClickDidIsToldToTheCaller) {
  Readout t("");
  varnox::move_cursor(t.v, varnox::layer::foE, 1.0f);
  varnox::move_cursor(t.v, varnox::layer::foF, 1.0f);
  t.v.scaling.layer = varnox::layer::foF;
  EXPECT_EQ(varnox::act_on_click(t.v, {630, 300}), varnox::ClickResult::nothing);
  EXPECT_EQ(t.s().layer, varnox::layer::foF);
  EXPECT_EQ(varnox::act_on_click(t.v, {172, 37}), varnox::ClickResult::chosen);
  EXPECT_EQ(t.s().layer, varnox::layer::foE);
  EXPECT_EQ(varnox::act_on_click(t.v, {300, 300}), varnox::ClickResult::placed);
  EXPECT_EQ(t.s().line[varnox::layer::foE], 300);
  EXPECT_EQ(t.s().line[varnox::layer::foF], 425);
  t.v.scaling.layer = 0;
  EXPECT_EQ(varnox::act_on_click(t.v, {350, 300}), varnox::ClickResult::nothing);
  EXPECT_EQ(t.s().line[varnox::layer::foE], 300);
}

TEST(Mouse, TheKeyOfAClickWithoutAMouseEndsTheScalingAsAnyUnknownKey) {
  // A pipe's extended key 240 is no click: the display has given none.
  Readout t("<F2> <Ext:240>");
  EXPECT_EQ(t.scale(), (varnox::ScalingEnd{.scan = vx::key::Click}));
}

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

// Under --auto the status line shows the proposal's h'Es, which no cursor
// takes, while the ionogram proposed for is on show; not on another one, and
// not without --auto.
TEST(StatusLine, TheProposalsSporadicEHeight) {
  varnox::Varnox v;
  v.day_file = "JUN93.05";
  v.last_loaded = 3;
  v.loaded_day = 5;
  v.loaded_hour = 12;
  v.loaded_minute = 0;
  v.propose = true;
  v.proposed_for = "JUN93.05#3@5 12:0";
  v.proposed_hEs = 104.3f;
  auto has_hEs = [](const vx::StatusLine& line) {
    for (const vx::StatusField& f : line.fields)
      if (f.full.rfind("h'Es", 0) == 0) return f.full == "h'Es 104.3";
    return false;
  };
  EXPECT_TRUE(has_hEs(varnox::readout_of(v)));
  v.last_loaded = 4;  // another ionogram on show
  EXPECT_FALSE(has_hEs(varnox::readout_of(v)));
  v.last_loaded = 3;
  v.propose = false;
  EXPECT_FALSE(has_hEs(varnox::readout_of(v)));
}

}  // namespace
}  // namespace vxtest
