// The scaling's keyboard loop and cursor routine, run in-process on a record
// of the test's own: what each key returns, which layer is current after it,
// the cursor values and positions the keys produce, the dialogues and their
// replies, M(3000), values driven past the screen, and a results table whose
// writes fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "graphics.h"
#include "names.h"
#include "os.h"
#include "platform/program.h"
#include "scaling.h"
#include "support/in_directory.h"
#include "support/text_search.h"
#include "text.h"
#include "varnox.h"
#include "varnox_support.h"

namespace vxtest {
namespace {

using varnox::ScalingEnd;
using varnox::Varnox;

ScalingEnd ended_by(int scan) {
  return {.scan = scan};
}
const ScalingEnd kRedrawn{.redraw = true};

}  // namespace
}  // namespace vxtest

namespace varnox {
void PrintTo(const ScalingEnd& end, std::ostream* os) {
  *os << (end.redraw ? "redraw" : "scan " + std::to_string(end.scan));
}
}  // namespace varnox

namespace vxtest {
namespace {

// The scaling of ionogram 1 of a station-1 day file (5 June 1993, 12:00), the
// graphics started and the picture fresh, in a directory of its own for the
// results table.
struct Scaler {
  TempDir dir;
  InDirectory cwd{dir.path()};
  ScriptedConsole con;
  Varnox v;
  int status = -1;  // the program's exit status when the keys ran out

  explicit Scaler(const std::string& script) : con(keys(script)) {
    v.station_name = "NORVIK BAY  N.R.";
    v.station_row = 1;
    v.site_number = 1;
    v.year = 1993;
    v.loaded_month = 6;
    v.loaded_day = 5;
    v.loaded_hour = 12;
    v.loaded_minute = 0;
    varnox::start_graphics();
    v.screen = varnox::Screen::picture;
    v.drawn = true;
  }

  // One call of the scaling; none when the keys ran out inside it.
  std::optional<ScalingEnd> scale() {
    try {
      return varnox::scale(v);
    } catch (const vx::ProgramExit& e) {
      status = e.status;
      return std::nullopt;
    }
  }
  std::string table() const {
    return std::filesystem::is_regular_file(dir / "VARNOX.DAT") ? read_text(dir / "VARNOX.DAT")
                                                                : "";
  }
  const varnox::Scaling& s() const { return v.scaling; }
};

// --- What the keys return -----------------------------------------------------

struct ReturnCase {
  const char* keys;
  ScalingEnd result;
};

TEST(Scale, KeysThatEndTheScalingAndWhatTheyReturn) {
  for (const ReturnCase c : {
           ReturnCase{"<Esc>", ended_by(0)},
           ReturnCase{"<Return>", kRedrawn},
           ReturnCase{"<Ctrl+R>", kRedrawn},
           ReturnCase{"<Ctrl+O> 0<Return>", kRedrawn},
           ReturnCase{"<Down>", ended_by(80)},
           ReturnCase{"<Up>", ended_by(72)},
           ReturnCase{"<PageDown>", ended_by(81)},
           ReturnCase{"<Ctrl+Home>", ended_by(119)},
           ReturnCase{"<Ctrl+Delete>", ended_by(147)},
           ReturnCase{"<Insert>", ended_by(82)},  // any scan code the scaling does not know
           ReturnCase{"<F8> <F9> <F11> <Up>", ended_by(72)},
           ReturnCase{"x <Ctrl+L> <Space> } { <Down>", ended_by(80)},
           ReturnCase{"<F2> <Right> <Ctrl+Left> <F12> <F10> <End>", ended_by(79)},
       }) {
    Scaler t(c.keys);
    EXPECT_EQ(t.scale(), c.result) << c.keys;
    EXPECT_EQ(t.status, -1) << c.keys << ": keys ran out";
  }
}

TEST(Scale, OtherCharacterKeysAreShownByTheirCode) {
  Scaler t("1 <Tab> <Ctrl+A> <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.con.out, " ?Key#49? ?Key#9? ?Key#1?");
}

TEST(Scale, TraceShowsEveryKeyRead) {
  Scaler t("} <F2> x <Return> { <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  // The key is shown as read (x is 120); the qualify dialogue reads the Return
  // itself; { ends the trace.
  EXPECT_EQ(t.con.out, "|Key0Ext60|Key120\rQualify F: X|Key123");
  EXPECT_FALSE(t.v.trace);
}

// --- The current layer ----------------------------------------------------------

struct LayerCase {
  const char* keys;  // Down is added
  int layer;         // current layer afterwards
  int active;        // number of active layers
  int last_drawn_layer;
};

class CurrentLayer : public ::testing::TestWithParam<LayerCase> {};

TEST_P(CurrentLayer, AfterTheKeys) {
  const LayerCase& c = GetParam();
  Scaler t(std::string(c.keys) + " <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.s().layer, c.layer);
  EXPECT_EQ(t.s().active_count, c.active);
  EXPECT_EQ(t.s().last_drawn_layer, c.last_drawn_layer);
}

INSTANTIATE_TEST_SUITE_P(Scale, CurrentLayer,
                         ::testing::Values(LayerCase{"<F2>", 2, 1, 2},
                                           // Its F-key again switches it off; none is left.
                                           LayerCase{"<F2> <F2>", 0, 0, 2},
                                           // The next active layer after it becomes current.
                                           LayerCase{"<F1> <F2> <F2>", 1, 1, 2},
                                           LayerCase{"<F6> <F7> <F1> <F1>", 6, 2, 1},
                                           LayerCase{"<F1> <F6> <Space>", 1, 2, 6},
                                           LayerCase{"<F1> <F6> <Space> <Space>", 6, 2, 6},
                                           LayerCase{"<Space>", 0, 0, 0},
                                           // Selecting an active layer that is not the last drawn
                                           // redraws it in place; it is not switched off.
                                           LayerCase{"<F3> <F1> <F3>", 3, 2, 3},
                                           // The F-key of the last drawn layer while another is
                                           // current switches that layer off and leaves no current
                                           // layer; an arrow then moves nothing.
                                           LayerCase{"<F1> <F2> <Space> <F2>", 0, 1, 2},
                                           LayerCase{"<F1> <F2> <Space> <F2> <Right> <Ctrl+Left>",
                                                     0, 1, 2},
                                           // Space then finds foE again.
                                           LayerCase{"<F1> <F2> <Space> <F2> <Space>", 1, 1, 2}));

TEST(Scale, NoCurrentLayerLeavesTheCursorsWhereTheyAre) {
  Scaler t("<F1> <F2> <Space> <F2> <Right> <Ctrl+Right> <Ctrl+G> <Return> <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_FLOAT_EQ(t.s().value[1], 2.8284f);
  EXPECT_EQ(t.s().line[1], 233);
  EXPECT_TRUE(t.s().active[1]);
}

// --- Cursor values and positions ---------------------------------------------

struct StepCase {
  const char* keys;  // Shift+Down is added
  int layer;
  float value;
  int line, x_line;
};

class Cursor : public ::testing::TestWithParam<StepCase> {};

TEST_P(Cursor, ValueAndPositionsAfterTheKeys) {
  const StepCase& c = GetParam();
  // Leaving without the save, which would compute M(3000) into layer 7.
  Scaler t(std::string(c.keys) + " <Shift+Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  const auto l = static_cast<std::size_t>(c.layer);
  EXPECT_NEAR(t.s().value[l], c.value, 0.0005) << c.keys;
  EXPECT_EQ(t.s().line[l], c.line) << c.keys;
  EXPECT_EQ(t.s().x_line[l], c.x_line) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Scale, Cursor,
    ::testing::Values(
        // The values at start and their columns; the X lines at FH(120km) 1.45.
        StepCase{"<F1>", 1, 2.8284f, 233, 280}, StepCase{"<F2>", 2, 8.0f, 425, 440},
        StepCase{"<F3>", 3, 1.4142f, 105, 0}, StepCase{"<F4>", 4, 4.0f, 297, 0},
        // One and eight pixels either way.
        StepCase{"<F1> <Right>", 1, 2.843758f, 234, 281},
        StepCase{"<F2> <Right>", 2, 8.04344f, 426, 441},
        StepCase{"<F2> <Left>", 2, 7.956792f, 424, 439},
        StepCase{"<F2> <Ctrl+Right>", 2, 8.354192f, 433, 448},
        StepCase{"<F2> <Ctrl+Left>", 2, 7.660824f, 417, 433},
        StepCase{"<F3> <Ctrl+Right>", 3, 1.476812f, 113, 0},
        StepCase{"<F4> <Ctrl+Left>", 4, 3.830412f, 289, 0},
        // Heights: 0.56 pixels per km, lines at h and 2h (and 3h for H2).
        StepCase{"<F5>", 5, 100.0f, 422, 366}, StepCase{"<F6>", 6, 200.0f, 366, 254},
        StepCase{"<F5> <Right>", 5, 101.786f, 421, 364},
        StepCase{"<F5> <Left>", 5, 98.214f, 423, 368},
        StepCase{"<F6> <Ctrl+Right>", 6, 214.286f, 358, 238},
        StepCase{"<F6> <Ctrl+Left> <Ctrl+Left>", 6, 171.429f, 382, 286},
        // Switched off and on again: where it was switched off.
        StepCase{"<F2> <Right> <Right> <F2> <F2>", 2, 8.08711f, 427, 442},
        // The curve moves as a whole; its value is not changed by moving.
        StepCase{"<F7> <Ctrl+Left> <Right>", 7, 6.0f, 377, 0}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST(Cursor, H2TripleLineRow) {
  Scaler t("<F6> <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.s().triple_line[6], 142);
}

TEST(Cursor, OneStepFromOneMegahertzIsOneColumn) {
  Scaler t("<F1> <Right> <Down>");
  t.v.scaling.value[1] = 1.0f;
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.s().line[1], 42);
}

TEST(Cursor, MovingAnInactiveLayerMakesItActiveAtTheMovedPlace) {
  Scaler t("");
  varnox::move_cursor(t.v, 2, varnox::kOneColumnRight);
  EXPECT_FLOAT_EQ(t.s().value[2], 8.04344f);
  EXPECT_TRUE(t.s().active[2]);
  EXPECT_EQ(t.s().active_count, 0);  // -1 at start: the first redraw of all recounts it
  EXPECT_EQ(t.s().line[2], 426);
}

TEST(Cursor, RedrawInPlaceChangesNoValueOrPosition) {
  Scaler t("");
  varnox::redraw_cursors(t.v);
  for (int l = 1; l <= 7; ++l) varnox::move_cursor(t.v, l, varnox::kOneColumnRight);
  const varnox::Scaling before = [&] {
    varnox::Scaling copy;
    copy.value = t.s().value;
    copy.line = t.s().line;
    copy.x_line = t.s().x_line;
    copy.triple_line = t.s().triple_line;
    return copy;
  }();
  for (int l = 1; l <= 7; ++l) {
    varnox::redraw_cursor(t.v, l);
    EXPECT_EQ(t.s().last_drawn_layer, l);
    EXPECT_TRUE(t.s().active[static_cast<std::size_t>(l)]);
  }
  EXPECT_EQ(t.s().value, before.value);
  EXPECT_EQ(t.s().line, before.line);
  EXPECT_EQ(t.s().x_line, before.x_line);
  EXPECT_EQ(t.s().triple_line, before.triple_line);
  EXPECT_EQ(t.s().active_count, 7);
}

TEST(Cursor, RedrawAllWithNothingActiveDrawsNothing) {
  Scaler t("");
  varnox::redraw_cursors(t.v);  // counts: none
  const vx::Raster before = vx::console().screen().gfx;
  varnox::redraw_cursors(t.v);
  EXPECT_EQ(first_difference(vx::console().screen().gfx, before), "");
  EXPECT_EQ(t.s().active_count, 0);
}

TEST(Cursor, GyrofrequencyIsTakenOnceWithTheFirstStation) {
  Scaler t("");
  varnox::move_cursor(t.v, 2, 1.0f);
  EXPECT_EQ(t.s().x_line[2], 440);
  // A day file of station row 2 (1.55 MHz) later in the run: the X line stays
  // at the first station's gyrofrequency (1.45 MHz).
  t.v.station_row = 2;
  varnox::redraw_cursor(t.v, 2);
  EXPECT_EQ(t.s().x_line[2], 440);
  EXPECT_FLOAT_EQ(t.s().half_gyrofrequency, 0.725f);
}

// --- M(3000) ------------------------------------------------------------------

TEST(M3000, CurveAt384AgainstFoFAtEightMegahertz) {
  Scaler t("<F2> <F7> <Ctrl+L> <F12> <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.con.out, "\nCursors at: 8.00 3.65");
  EXPECT_NEAR(t.s().value[7], 3.648f, 0.0005f);
  EXPECT_NE(t.table().find("\r\n  5  12:00     8.00    3.65  "), std::string::npos) << t.table();
}

TEST(M3000, FollowsTheColumnsOfCurveAndFoF) {
  // Eight columns left of the curve and one right of foF: 239 - 9 = 230.
  Scaler t("<F2> <Right> <F7> <Ctrl+Left> <Ctrl+L> <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.con.out, "\nCursors at: 8.04 3.47");
  EXPECT_NEAR(t.s().value[7], 3.4747f, 0.0005f);
}

TEST(M3000, BeforeFoFWasEverDrawnReadsAgainstColumnZero) {
  Scaler t("<F7> <Ctrl+L> <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.con.out, "\nCursors at: 36.44");
}

TEST(Listing, ValuesOfTheActiveLayersInCodeOrder) {
  Scaler t("<F6> <F3> <F1> <Right> <Ctrl+L> <Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.con.out, "\nCursors at: 2.84 1.41 200.00");
}

// --- Dialogues ------------------------------------------------------------------

struct OffsetCase {
  std::string reply;
  int file_offset;
  int operator_offset, display_offset;
};

TEST(BitOffset, EachHundredOfTheReplyIsAWholeColumn) {
  for (const OffsetCase& c : {
           OffsetCase{"100", 0, 100, 512}, OffsetCase{"67", 0, 67, 67},
           OffsetCase{"68", 0, 68, 480}, OffsetCase{"-133", 0, -133, -545},
           OffsetCase{"0", 0, 0, 0}, OffsetCase{"100", 7, 100, 519},
           OffsetCase{"  200 and whatever else the operator typed", 0, 200, 1024},
           OffsetCase{"none", 0, 0,
                      0},  // no number: the operator's offset stays, the display's is made again
           OffsetCase{"99999999999999999999", 0, 32767, 32767 + 412 * 327},  // held to 16 bits
       }) {
    Scaler t("<Ctrl+O> " + c.reply + "<Return>");
    t.v.file_offset = c.file_offset;
    t.v.display_offset = 1234;
    EXPECT_EQ(t.scale(), kRedrawn) << c.reply;
    EXPECT_EQ(t.con.out, "Bitofset=0 [+100=>f+1]. Change to: ") << c.reply;
    EXPECT_EQ(t.v.operator_offset, c.operator_offset) << c.reply;
    EXPECT_EQ(t.v.display_offset, c.display_offset) << c.reply;
  }
}

TEST(BitOffset, PromptShowsTheOffsetInForce) {
  Scaler t("<Ctrl+O> 68<Return>");
  t.v.operator_offset = -5;
  EXPECT_EQ(t.scale(), kRedrawn);
  EXPECT_EQ(t.con.out, "Bitofset=-5 [+100=>f+1]. Change to: ");
  EXPECT_EQ(t.v.display_offset, 480);
}

TEST(ScanDelay, WaitsAfterUpAndDownOnly) {
  {
    Scaler t("<Ctrl+D> 250<Return> <Down>");
    EXPECT_EQ(t.scale(), ended_by(80));
    EXPECT_EQ(t.con.out, "Scan delay=0msec. Change to ?");
    EXPECT_EQ(t.s().scan_delay, 250);
    EXPECT_EQ(vx::console().sound_events(),
              (std::vector<vx::SoundEvent>{{vx::SoundEvent::delay, 250}}));
  }
  {
    Scaler t("<Ctrl+D> 250<Return> <Ctrl+D> ms<Return> <PageDown>");
    EXPECT_EQ(t.scale(), ended_by(81));
    EXPECT_EQ(t.con.out, "Scan delay=0msec. Change to ?Scan delay=250msec. Change to ?");
    EXPECT_EQ(t.s().scan_delay, 250);
    EXPECT_TRUE(vx::console().sound_events().empty());
  }
  {
    Scaler t("<Up>");
    EXPECT_EQ(t.scale(), ended_by(72));
    EXPECT_TRUE(vx::console().sound_events().empty());
  }
}

TEST(Qualify, PromptsAndTheirEcho) {
  {
    Scaler t("<F2> e f <Down>");
    EXPECT_EQ(t.scale(), ended_by(80));
    EXPECT_EQ(t.con.out, "\rQualify F: E\b\bEF");
  }
  {
    Scaler t("<F2> E <Backspace> <Shift+Down>");
    EXPECT_EQ(t.scale(), ended_by(80));
    EXPECT_EQ(t.con.out, "\rQualify F: E\b\b  ");
    EXPECT_EQ(t.s().qualifiers[2], "  ");
  }
  {
    // With no current layer the letters go to row 0, which no row holds.
    Scaler t("Q R <Shift+Down>");
    EXPECT_EQ(t.scale(), ended_by(80));
    EXPECT_EQ(t.con.out, "\rQualify : Q\b\bQR");
    EXPECT_EQ(t.s().qualifiers[0], "QR");
  }
}

struct AfterLetter {
  const char* keys;
  ScalingEnd result;
  const char* pair;
};

TEST(Qualify, KeyAfterTheLetterIsActedOnOrDropped) {
  for (const AfterLetter c : {
           AfterLetter{"<F2> E <Return> <Shift+Down>", ended_by(80), " E"},  // used up
           AfterLetter{"<F2> E <Esc> <Shift+Down>", ended_by(80), " E"},     // dropped
           AfterLetter{"<F2> E 7 <Shift+Down>", ended_by(80), " E"},         // dropped
           AfterLetter{"<F2> E <Ctrl+R>", kRedrawn, " E"},                   // acted on
           AfterLetter{"<F2> E <Shift+PageUp>", ended_by(73), " E"},         // acted on
           AfterLetter{"<F2> E <Ctrl+O> 1<Return>", kRedrawn, "  "},  // acted on, save allowed
       }) {
    Scaler t(c.keys);
    EXPECT_EQ(t.scale(), c.result) << c.keys;
    EXPECT_EQ(t.s().qualifiers[2], c.pair) << c.keys;
  }
  {
    Scaler t("<F1> <F2> E <Space> <Shift+Down>");
    EXPECT_EQ(t.scale(), ended_by(80));
    EXPECT_EQ(t.s().layer, 1);  // the Space after the letter cycled
  }
  {
    Scaler t("<F2> E <Ctrl+L> <Shift+Down>");
    EXPECT_EQ(t.scale(), ended_by(80));
    EXPECT_EQ(t.con.out, "\rQualify F: E\nCursors at: 8.00");
  }
}

struct FhCase {
  std::string reply;
  float fh;          // FH120 of the station afterwards
  std::string note;  // the table afterwards
  int x_column;      // foF's X line
};

TEST(FhDialogue, RepliesAndWhatTheyLeave) {
  const std::string pad(31, ' ');
  for (const FhCase& c : {
           FhCase{"1.5", 1.5f, "\r\n" + pad + "FH(120km) changed to 1.500.", 441},
           FhCase{"", 1.45f, "", 440},
           FhCase{"1.3 MHz, as measured at the station last week", 1.3f,
                  "\r\n" + pad + "FH(120km) changed to 1.300.", 439},
           // Not a gyrofrequency: the entry stays; the note records it.
           FhCase{"abc", 1.45f, "\r\n" + pad + "FH(120km) changed to 1.450.", 440},
           FhCase{"nan", 1.45f, "\r\n" + pad + "FH(120km) changed to 1.450.", 440},
           FhCase{"inf", 1.45f, "\r\n" + pad + "FH(120km) changed to 1.450.", 440},
           FhCase{"1e39", 1.45f, "\r\n" + pad + "FH(120km) changed to 1.450.", 440},
           FhCase{"-2", 1.45f, "\r\n" + pad + "FH(120km) changed to 1.450.", 440},
           FhCase{"0", 1.45f, "\r\n" + pad + "FH(120km) changed to 1.450.", 440},
       }) {
    Scaler t("<F2> <Ctrl+G> " + c.reply + "<Return> <Shift+Down>");
    EXPECT_EQ(t.scale(), ended_by(80)) << c.reply;
    EXPECT_EQ(t.con.out, "\rFH at 120km = 1.450, change to : ") << c.reply;
    EXPECT_FLOAT_EQ(t.s().gyrofrequency_120km[1], c.fh) << c.reply;
    EXPECT_FLOAT_EQ(t.s().half_gyrofrequency, c.fh * 0.5f) << c.reply;
    EXPECT_EQ(t.table(), c.note) << c.reply;
    EXPECT_EQ(t.s().x_line[2], c.x_column) << c.reply;
    EXPECT_EQ(t.s().last_drawn_layer, 2) << c.reply;
  }
}

TEST(FhDialogue, ChangesTheEntryOfTheCurrentStation) {
  Scaler t("<F1> <F2> <F1> <Ctrl+G> 1.55<Return> <Shift+Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_FLOAT_EQ(t.s().gyrofrequency_120km[1], 1.55f);
  EXPECT_FLOAT_EQ(t.s().gyrofrequency_120km[2], 1.55f);
  EXPECT_FLOAT_EQ(t.s().gyrofrequency_120km[0], 1.45f);
  // Both X lines follow; foE, the current layer, is drawn last.
  EXPECT_EQ(t.s().x_line[1], 283);
  EXPECT_EQ(t.s().x_line[2], 441);
  EXPECT_EQ(t.s().last_drawn_layer, 1);
}

TEST(FhDialogue, StationRowsSixAndSevenHaveAnEntryOfTheirOwn) {
  Scaler t("<Ctrl+G> 1.6<Return> <Down>");
  t.v.station_row = 7;
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_FLOAT_EQ(t.s().gyrofrequency_120km[7], 1.6f);
  EXPECT_FLOAT_EQ(t.s().gyrofrequency_120km[6], 1.45f);
  EXPECT_FLOAT_EQ(t.s().gyrofrequency_120km[1], 1.45f);
}

// --- Values past the screen -----------------------------------------------------

TEST(Cursor, ValuesDrivenPastTheScreenAreHeldAtTheEndsOfThePositions) {
  Scaler t(std::string("<F2> ") + [] {
    std::string s;
    for (int i = 0; i < 2100; ++i) s += "<Ctrl+Right>";  // 1.044274^2100 overflows
    return s;
  }() + " <F3> <Ctrl+Left> <F7> <Ctrl+Right> <F6> <Ctrl+Right> <F12> <Down>");
  t.v.scaling.value[3] = 0.0f;     // no frequency at all: its logarithm is -inf
  t.v.scaling.line[7] = 32760;     // eight columns more are past the 16 bits
  t.v.scaling.value[6] = 1.0e30f;  // 0.56 pixels per km: far above the screen
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_TRUE(std::isinf(t.s().value[2]));
  EXPECT_EQ(t.s().line[2], INT16_MAX);
  EXPECT_EQ(t.s().x_line[2], INT16_MAX);
  EXPECT_EQ(t.s().value[3], 0.0f);
  EXPECT_EQ(t.s().line[3], INT16_MIN);
  EXPECT_EQ(t.s().line[7], INT16_MAX);
  EXPECT_EQ(t.s().line[6], 478 - INT16_MAX);
  EXPECT_EQ(t.s().x_line[6], INT16_MIN);
  EXPECT_EQ(t.s().triple_line[6], INT16_MIN);
  EXPECT_NE(t.table().find("\r\n  5  12:00      inf    0.00"), std::string::npos) << t.table();
}

TEST(Cursor, PositionConversionCutsTowardZeroAndHoldsTheEnds) {
  EXPECT_EQ(varnox::to_pos(385.99), 385);
  EXPECT_EQ(varnox::to_pos(-7.9), -7);
  EXPECT_EQ(varnox::to_pos(32767.5), INT16_MAX);
  EXPECT_EQ(varnox::to_pos(1e300), INT16_MAX);
  EXPECT_EQ(varnox::to_pos(-1e300), INT16_MIN);
  EXPECT_EQ(varnox::to_pos(-HUGE_VAL), INT16_MIN);
  EXPECT_EQ(varnox::to_pos(std::nan("")), INT16_MIN);
}

TEST(Cursor, ValueConversionTurnsWhatFloatsCannotHoldIntoInfinity) {
  EXPECT_EQ(varnox::to_value(1.5), 1.5f);
  EXPECT_EQ(varnox::to_value(1e300), HUGE_VALF);
  EXPECT_EQ(varnox::to_value(-1e300), -HUGE_VALF);
  EXPECT_TRUE(std::isnan(varnox::to_value(std::nan(""))));
}

TEST(M3000, CurveAndFoFAtOppositeEndsOfThePositions) {
  // exp(65815 / 184.665) is far beyond a float: the factor is infinite.
  Scaler t("<F7> <Ctrl+L> <Shift+Down>");
  t.v.scaling.line[7] = INT16_MAX - 1;
  t.v.scaling.line[2] = INT16_MIN;
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.con.out, "\nCursors at: inf");
}

// --- The results table when writing fails ---------------------------------------

struct FailCase {
  const char* name;
  bool open;    // the open fails (else a write)
  int fail_on;  // which call
  const char* message;
  int header_blocks;  // in the table afterwards, before its one row
};

TEST(ResultsFailure, ReportedAndTheNextSaveBeginsWithAHeaderBlock) {
  const std::string header = "\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: ";
  for (const FailCase& c : {
           FailCase{"open", true, 1, "\nCan't open results file VARNOX.DAT (Permission denied)", 1},
           FailCase{"header", false, 1,
                    "\nCan't write results file VARNOX.DAT (No space left on device)", 1},
           // The disk takes the header block and part of the row, then is
           // full: the block and the row are taken back together, and the
           // next save writes them whole, with no fragment before them.
           FailCase{"row", false, 2,
                    "\nCan't write results file VARNOX.DAT (No space left on device)", 1},
       }) {
    int calls = 0;  // of the call that fails, counting from 1
    vx::os::Ops ops = vx::os::system_ops();
    if (c.open)
      ops.open = [&calls, &c](const char* path, int flags, mode_t mode) {
        if (std::strcmp(path, "VARNOX.DAT") == 0 && ++calls == c.fail_on) {
          errno = EACCES;
          return -1;
        }
        return vx::os::system_ops().open(path, flags, mode);
      };
    else
      ops.write = [&calls, &c](int fd, const void* buf, std::size_t n) -> ssize_t {
        ++calls;
        // Before the failing call, the one before it fits only in part.
        if (calls + 1 == c.fail_on) return vx::os::system_ops().write(fd, buf, n - 10);
        if (calls == c.fail_on) {
          errno = ENOSPC;
          return -1;
        }
        return vx::os::system_ops().write(fd, buf, n);
      };
    const vx::os::ScopedOps scoped(ops);
    Scaler t("<F2> <F12> <Ctrl+L> <F12> <Shift+Down>");
    EXPECT_EQ(t.scale(), ended_by(80)) << c.name;
    // The failure is told once, and the scaling goes on.
    EXPECT_EQ(t.con.out, std::string(c.message) + "\nCursors at: 8.00") << c.name;
    const std::string table = t.table();
    EXPECT_EQ(occurrences(table, header), c.header_blocks) << c.name << table;
    const std::string end = "\r\nDay  Hr:Min     foF \r\n  5  12:00     8.00  ";
    EXPECT_EQ(table.substr(table.size() - std::min(end.size(), table.size())), end)
        << c.name << table;
  }
}

// A row that fits only in part and cannot be taken back (the file cannot be
// cut) is told: on the screen, and at the end with the count.
TEST(ResultsFailure, APartOfARowThatCannotBeTakenBackIsTold) {
  int writes = 0;
  vx::os::Ops ops = vx::os::system_ops();
  ops.write = [&writes](int fd, const void* buf, std::size_t n) -> ssize_t {
    ++writes;
    if (writes == 1) return vx::os::system_ops().write(fd, buf, 20);
    if (writes == 2) {
      errno = ENOSPC;
      return -1;
    }
    return vx::os::system_ops().write(fd, buf, n);
  };
  ops.ftruncate = [](int, off_t) {
    errno = EIO;
    return -1;
  };
  const vx::os::ScopedOps scoped(ops);
  Scaler t("<F2> <F12> <Shift+Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.con.out,
            "\nCan't write results file VARNOX.DAT (No space left on device)"
            "\nResults file VARNOX.DAT ends in part of a line that could not be taken back");
  testing::internal::CaptureStderr();
  EXPECT_EQ(varnox::tell_what_was_not_saved(t.v.scaling, vx::ExitStatus::success),
            vx::ExitStatus::error);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot write VARNOX.DAT: No space left on device (1 row not written)\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("VARNOX.DAT ends in part of a line that could not be taken back\n"),
            std::string::npos)
      << err;
}

// Rows and FH(120km) notes the table refused are counted apart, one line to
// each way it refused them; a run that lost nothing ends as it would.
TEST(ResultsFailure, RowsAndNotesNotWrittenAreCountedAtTheEnd) {
  int writes = 0;
  vx::os::Ops ops = vx::os::system_ops();
  ops.write = [&writes](int, const void*, std::size_t) -> ssize_t {
    errno = ++writes == 3 ? EIO : ENOSPC;
    return -1;
  };
  const vx::os::ScopedOps scoped(ops);
  Scaler t("<F2> <F12> <Ctrl+G> 1.5<Return> <F12> <Right> <F12> <Shift+Down>");
  EXPECT_EQ(t.scale(), ended_by(80));
  testing::internal::CaptureStderr();
  EXPECT_EQ(varnox::tell_what_was_not_saved(t.v.scaling, vx::ExitStatus::success),
            vx::ExitStatus::error);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot write VARNOX.DAT: No space left on device (2 rows not written, 1 "
                     "FH(120km) note)\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("cannot write VARNOX.DAT: Input/output error (1 row not written)\n"),
            std::string::npos)
      << err;
  // The end of the keyboard input keeps its own status.
  testing::internal::CaptureStderr();
  EXPECT_EQ(varnox::tell_what_was_not_saved(t.v.scaling, vx::ExitStatus::end_of_input),
            vx::ExitStatus::end_of_input);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), err);

  varnox::Scaling all_saved;
  testing::internal::CaptureStderr();
  EXPECT_EQ(varnox::tell_what_was_not_saved(all_saved, vx::ExitStatus::success),
            vx::ExitStatus::success);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ResultsFile, WhatIsWrittenIsOnDiskWhileTheTableIsStillOpen) {
  Scaler t("<F2> <F12> <Ctrl+G> 1.5<Return>");
  EXPECT_EQ(t.scale(), std::nullopt);  // the keys ran out in the scaling
  EXPECT_EQ(t.status, vx::kEndOfInput);
  ASSERT_TRUE(t.s().results.is_open());
  const std::string table = t.table();
  EXPECT_NE(table.find("\r\n  5  12:00     8.00  \r\n"), std::string::npos) << table;
  EXPECT_EQ(table.substr(table.size() - 27), "FH(120km) changed to 1.500.");
}

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

// The station line up to the date of scaling, which is today's here.
std::string station_line_today() {
  vx::date d{};
  vx::getdate(&d);
  return vx::format("\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: %d-%s-%d.",
                    d.da_day, vx::month_heading(d.da_mon).c_str(), d.da_year);
}

TEST(ResultsFile, TwoLayersAsTheyAreWritten) {
  Scaler t("<F1> A <F2> <Down>");
  t.v.scaling.value[1] = 3.25f;
  t.v.scaling.value[2] = 7.85f;
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.table(), station_line_today() +
                           "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"
                           "\r\nDay  Hr:Min     foE     foF "
                           "\r\n  5  12:00     3.25 A  7.85  ");
}

TEST(ResultsFile, AllSevenLayersAsTheyAreWritten) {
  Scaler t("<F1> <F2> <F3> <F4> <F5> <F6> <F7> <Down>");
  t.v.scaling.value = {0.0f, 3.25f, 7.85f, 1.60f, 4.20f, 101.786f, 250.0f, 6.0f};
  t.v.scaling.line[7] = 352;  // 70 columns left of foF at 7.85 MHz (422): M(3000) 3.12
  EXPECT_EQ(t.scale(), ended_by(80));
  EXPECT_EQ(t.table(),
            station_line_today() +
                "\r\n       DATA for  JUNE  1993.   FH(120km)= 1.450"
                "\r\nDay  Hr:Min     foE     foF    fmin     fEs     h1      H2    M3000 "
                "\r\n  5  12:00     3.25    7.85    1.60    4.20   101.8   250.0    3.12  ");
}

}  // namespace
}  // namespace vxtest
