// The ionogram selection loop: the codes of the navigation keys, the number
// prompts, the loop's codes and its traces, run in-process on a record of the
// test's own.
#include <gtest/gtest.h>

#include <optional>

#include "graphics.h"
#include "platform/program.h"
#include "varnox.h"
#include "varnox_support.h"

namespace vxtest {
namespace {

using varnox::Outcome;
using varnox::ScalingEnd;
using varnox::Step;
using varnox::Varnox;

ScalingEnd ended_by(int scan) {
  return {.scan = scan};
}
constexpr ScalingEnd kRedrawn{.redraw = true};
// The redraw code is taken from selection_of, so these tests follow the mapping of Step::redraw,
// while the navigation keys below are pinned to literal numbers.
constexpr int kRedrawSelection = varnox::selection_of(Step::redraw);

// Shown while the graphics are not started. Once a picture is up, choose_next asks with
// kNumberPrompt instead, behind a line naming the key that led there. Both are compared character
// by character, trailing space included.
const std::string kFirstPrompt =
    "\nEnter Ionogram #.  [Return= #1;  Esc= End;  PgDn(Up)=> Day+1(-1)] ";
const std::string kNumberPrompt = "\nIonogram number [or q=Quit, r=Return] ? ";

// --- choose_next -------------------------------------------------------------------

struct GraphicsKey {
  const char* name;
  int scan;
  // All of these codes are negative, from -90 to -104, which keeps them apart from ordinary typed
  // ionogram numbers in the same selection field.
  int code;  // the selection, as the loader knows it
};

// The script is empty, so choose_next has to settle the selection from the scan code alone: an
// attempt to read another key would run out of input instead of returning done.
TEST(ChooseNext, NavigationKeysInGraphicsGiveTheLoadersCodes) {
  for (const GraphicsKey k :
       {GraphicsKey{"Home", 71, -90}, GraphicsKey{"Up", 72, -98}, GraphicsKey{"PageUp", 73, -94},
        GraphicsKey{"End", 79, -99}, GraphicsKey{"Down", 80, -97}, GraphicsKey{"PageDown", 81, -95},
        GraphicsKey{"Ctrl+End", 117, -101}, GraphicsKey{"Ctrl+PageDown", 118, -93},
        GraphicsKey{"Ctrl+Home", 119, -102}, GraphicsKey{"Ctrl+PageUp", 132, -92},
        GraphicsKey{"Ctrl+Insert", 146, -104}, GraphicsKey{"Ctrl+Delete", 147, -103}}) {
    ScriptedConsole con("");
    Varnox v;
    v.screen = varnox::Screen::picture;
    EXPECT_EQ(varnox::choose_next(v, ended_by(k.scan)), Outcome::done) << k.name;
    EXPECT_EQ(v.selection, k.code) << k.name;
    EXPECT_EQ(v.screen, varnox::Screen::picture) << k.name << ": the picture stays";
    EXPECT_EQ(con.out, "") << k.name;
  }
}

TEST(ChooseNext, RedrawRequestLeavesThePictureForTheSameIonogram) {
  ScriptedConsole con("");
  Varnox v;
  v.screen = varnox::Screen::picture;
  // Unlike a navigation key, a redraw request switches the screen to text, and it does so without
  // printing or prompting.
  EXPECT_EQ(varnox::choose_next(v, kRedrawn), Outcome::done);
  EXPECT_EQ(v.selection, kRedrawSelection);
  EXPECT_EQ(v.screen, varnox::Screen::text);
  EXPECT_EQ(con.out, "");
}

struct PromptCase {
  int key;            // the scan code of the scaling's last key
  const char* typed;  // key script at the number prompt
  Outcome result;
  int selection;  // when the result is done
  int next;       // the key read after choose_next returned (-1: input ended)
};

class NumberPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(NumberPrompt, OtherKeysLeadToTheNumberPrompt) {
  const PromptCase& c = GetParam();
  // Z is a marker behind the typed keys. With "12x" it is the next key read, which proves that the
  // x ending the number was consumed; with "7<Down>" the scan code of Down still comes before it.
  ScriptedConsole con(keys(std::string(c.typed) + " Z"));
  Varnox v;
  v.screen = varnox::Screen::picture;
  // No case expects 12345, so a choose_next that returns done without setting the selection is
  // caught.
  v.selection = 12345;
  EXPECT_EQ(varnox::choose_next(v, ended_by(c.key)), c.result);
  EXPECT_EQ(v.screen, varnox::Screen::text);
  if (c.result == Outcome::done) {
    EXPECT_EQ(v.selection, c.selection);
  }
  EXPECT_EQ(con.out, "Getinum: KeyCode " + std::to_string(c.key) + kNumberPrompt);
  EXPECT_EQ(vx::getch(), c.next) << "what the prompt left unread";
}

INSTANTIATE_TEST_SUITE_P(
    Select, NumberPrompt,
    ::testing::Values(PromptCase{0, "q", Outcome::end_of_file, 0, 'Z'},
                      PromptCase{59, "Q", Outcome::end_of_file, 0, 'Z'},
                      PromptCase{0, "<Esc>", Outcome::end_of_file, 0, 'Z'},
                      PromptCase{0, "12<Return>", Outcome::done, 12, 'Z'},
                      PromptCase{0, "12x", Outcome::done, 12, 'Z'},
                      PromptCase{75, "r", Outcome::done, kRedrawSelection, 'Z'},
                      PromptCase{0, "R", Outcome::done, kRedrawSelection, 'Z'},
                      PromptCase{0, "<Return>", Outcome::done, kRedrawSelection, 'Z'},
                      PromptCase{0, "I", Outcome::done, kRedrawSelection, 'Z'},
                      // An extended key: its leading 0 asks for the redraw, its scan
                      // code stays for the display's flush of the type-ahead.
                      PromptCase{0, "<Down>", Outcome::done, kRedrawSelection, vx::key::Down},
                      PromptCase{0, "7<Down>", Outcome::done, 7, vx::key::Down}));

struct FirstCase {
  const char* typed;
  Outcome result;
  int selection;  // when the result is done
};

class FirstPrompt : public ::testing::TestWithParam<FirstCase> {};

TEST_P(FirstPrompt, BeforeTheFirstIonogram) {
  const FirstCase& c = GetParam();
  ScriptedConsole con(keys(c.typed));
  Varnox v;
  v.screen = varnox::Screen::not_started;
  v.selection = 12345;
  // The screen state picks the prompt: not_started gives the first prompt with no KeyCode line,
  // and the state is still not_started afterwards, whatever was typed.
  EXPECT_EQ(varnox::choose_next(v, ScalingEnd{}), c.result) << c.typed;
  // An outcome other than done must leave the selection untouched, hence the 12345; the 0 in those
  // table rows is only a filler.
  EXPECT_EQ(v.selection, c.result == Outcome::done ? c.selection : 12345) << c.typed;
  EXPECT_EQ(con.out, kFirstPrompt);
  EXPECT_EQ(v.screen, varnox::Screen::not_started);
}

INSTANTIATE_TEST_SUITE_P(
    Select, FirstPrompt,
    ::testing::Values(
        FirstCase{"<Return>", Outcome::done, 1}, FirstCase{"x", Outcome::done, 1},
        FirstCase{"q", Outcome::done, 1}, FirstCase{"<Home>", Outcome::done, 1},
        FirstCase{"<Esc>", Outcome::end_of_file, 0}, FirstCase{"I", Outcome::previous_day, 0},
        FirstCase{"Q", Outcome::next_day, 0}, FirstCase{"<PageUp>", Outcome::previous_day, 0},
        FirstCase{"<PageDown>", Outcome::next_day, 0}, FirstCase{"12<Return>", Outcome::done, 12},
        FirstCase{"7a", Outcome::done, 7}, FirstCase{"0<Return>", Outcome::done, 0},
        // held in 16 bits, as typed digit by digit
        FirstCase{"40000<Return>", Outcome::done, 40000 - 65536}));

// --- The loop on a day file ----------------------------------------------------

struct Analysed {
  std::optional<Outcome> outcome;  // analyse's result; none when the input ran out first
  int status = -1;                 // the program's exit status when it ended inside
  std::string out;
};

// Surveys `file` and runs the selection loop with the key script.
Analysed run_analyse(Varnox& v, const std::string& file, const std::string& script) {
  Analysed a;
  ScriptedConsole con(keys(script));
  v.day_file = file;
  EXPECT_EQ(varnox::survey(v), Outcome::done);
  // Drops whatever the survey printed, so that the result holds the loop's output alone.
  con.out.clear();
  // Most scripts stop while the loop still waits for a key. The console then ends the program by
  // throwing ProgramExit, which leaves outcome empty and puts the reason in status.
  try {
    a.outcome = varnox::analyse(v);
  } catch (const vx::ProgramExit& e) {
    a.status = e.status;
  }
  a.out = con.out;
  return a;
}

struct SelectCase {
  const char* keys;
  int last_loaded;
};

class Selection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(Selection, KeysChooseTheIonogram) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(40, 2));
  Varnox v;
  const Analysed a = run_analyse(v, dir / "JUN93.05", GetParam().keys);
  // No script here leaves the loop, so running out of keys is the expected end; last_loaded then
  // tells where the keys led.
  EXPECT_EQ(a.status, vx::kEndOfInput);
  const int k = GetParam().last_loaded;
  EXPECT_EQ(v.last_loaded, k);
  // The header read is that ionogram's: simple_day puts ionogram k at
  // (k - 1) * 15 minutes past midnight.
  EXPECT_EQ(v.loaded_hour, (k - 1) * 15 / 60);
  // Ionogram 6 starts 75 minutes past midnight, so hour 1 and minute 15; ionogram 40 starts at 585
  // minutes, which is 9:45.
  EXPECT_EQ(v.loaded_minute, (k - 1) * 15 % 60);
}

// Up and Down step by 1, PageUp and PageDown by 6, and with Ctrl by 24, held to 1 and 40: 5 + 24 =
// 29, but 37 + 6 = 43 gives 40 and 20 - 24 gives 1. A typed 0 stays on the loaded ionogram. The
// last row adds up as 5 + 1 + 1 - 1 + 24 = 30.
INSTANTIATE_TEST_SUITE_P(
    Select, Selection,
    ::testing::Values(
        SelectCase{"<Return>", 1}, SelectCase{"5<Return> <Down>", 6},
        SelectCase{"5<Return> <Up>", 4}, SelectCase{"<Return> <Up>", 1},
        SelectCase{"<Return> <End>", 40}, SelectCase{"<Return> <End> <Down>", 40},
        SelectCase{"39<Return> <Down>", 40}, SelectCase{"2<Return> <Up>", 1},
        SelectCase{"<Return> <End> <Home>", 1}, SelectCase{"5<Return> <PageDown>", 11},
        SelectCase{"37<Return> <PageDown>", 40}, SelectCase{"5<Return> <PageUp>", 1},
        SelectCase{"12<Return> <PageUp>", 6}, SelectCase{"5<Return> <Ctrl+PageDown>", 29},
        SelectCase{"20<Return> <Ctrl+PageDown>", 40}, SelectCase{"30<Return> <Ctrl+PageUp>", 6},
        SelectCase{"20<Return> <Ctrl+PageUp>", 1}, SelectCase{"5<Return> <Return>", 5},
        SelectCase{"5<Return> <Ctrl+R>", 5}, SelectCase{"5<Return> <Esc> 9<Return>", 9},
        SelectCase{"5<Return> <Esc> r", 5}, SelectCase{"5<Return> <Esc> 0<Return>", 5},
        SelectCase{"5<Return> <Insert> 8x", 8},
        SelectCase{"5<Return> <Down> <Down> <Up> <Ctrl+PageDown>", 30}));

TEST(Analyse, EscThenQEndsTheFileWithTheGraphicsClosed) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  Varnox v;
  // The console is made here and not through run_analyse, because its graphics state is examined
  // after the loop has returned.
  ScriptedConsole con(keys("<Return> <Esc> q"));
  v.day_file = dir / "JUN93.05";
  ASSERT_EQ(varnox::survey(v), Outcome::done);
  con.out.clear();
  EXPECT_EQ(varnox::analyse(v), Outcome::end_of_file);
  EXPECT_EQ(con.out, kFirstPrompt + "Getinum: KeyCode 0" + kNumberPrompt);
  EXPECT_FALSE(con.console().screen().graphics_started);
  EXPECT_FALSE(v.ionogram.echoes) << "no echo data held once the file is left";
}

TEST(Analyse, RedrawGoesThroughTheTextScreenBackToThePicture) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  Varnox v;
  // The first Return ends the number 2; the second is read by the scaling and requests the redraw.
  // Input runs out only when the scaling waits again, with the picture restored.
  const Analysed a = run_analyse(v, dir / "JUN93.05", "2<Return> <Return>");
  EXPECT_EQ(a.status, vx::kEndOfInput);
  EXPECT_EQ(v.screen, varnox::Screen::picture);
  EXPECT_EQ(v.last_loaded, 2);
  EXPECT_EQ(a.out, kFirstPrompt) << "nothing more is written on the way";
}

TEST(Analyse, DayStepsAtTheFirstPromptComeBackUnchanged) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  for (const auto& [typed, outcome] :
       {std::pair{"<PageUp>", Outcome::previous_day}, std::pair{"<PageDown>", Outcome::next_day},
        std::pair{"I", Outcome::previous_day}, std::pair{"Q", Outcome::next_day}}) {
    Varnox v;
    const Analysed a = run_analyse(v, dir / "JUN93.05", typed);
    EXPECT_EQ(a.outcome, outcome) << typed;
    EXPECT_EQ(v.day_file, dir / "JUN93.05") << "the day step is main's";
  }
}

TEST(Analyse, LoadFailureSoundsOneToneAndClosesTheGraphics) {
  TempDir dir;
  // The header promises 6 ionograms; the file holds 4.
  Bytes b = simple_day(4, 2);
  b[0] = 6;
  write_file(dir / "JUN93.05", b);
  Varnox v;
  // Return loads ionogram 1, then End asks for the last one, which the file's data does not reach.
  ScriptedConsole con(keys("<Return> <End>"));
  v.day_file = dir / "JUN93.05";
  // run_analyse expects a survey that returns done, so this test has to make the calls itself.
  ASSERT_EQ(varnox::survey(v), Outcome::short_read);  // the survey meets the end first
  // Surveyed or not, the loop works on the name it is given.
  con.out.clear();
  EXPECT_EQ(varnox::analyse(v), Outcome::short_read);
  EXPECT_FALSE(con.console().screen().graphics_started);
  // The whole event list is compared, so a second tone, or one never switched off, would fail.
  EXPECT_EQ(con.console().sound_events(),
            (std::vector<vx::SoundEvent>{{vx::SoundEvent::sound, 400},
                                         {vx::SoundEvent::delay, 1000},
                                         {vx::SoundEvent::nosound, 0}}));
  EXPECT_EQ(v.last_loaded, 1) << "the failed load leaves the last loaded";
}

TEST(Analyse, TypedZeroBeforeAnyLoadIsOutsideTheFile) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  Varnox v;
  // The prompt itself accepts 0 and returns done; it is the loop that turns it down. With an
  // ionogram already loaded, the same 0 keeps that ionogram, as the Selection cases show.
  const Analysed a = run_analyse(v, dir / "JUN93.05", "0<Return>");
  EXPECT_EQ(a.outcome, Outcome::outside);
}

TEST(Analyse, TracesEveryPassWhenDebugging) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  Varnox v;
  v.trace = true;
  // Each trace waits for a key (here a, b, c, d); the scaling traces the keys
  // it reads (Down: 0 then scan code 80; Esc: 27).
  const Analysed a = run_analyse(v, dir / "JUN93.05", "<Return> a <Down> b c <Esc> d q e");
  EXPECT_EQ(a.outcome, Outcome::end_of_file);
  // GET is traced after each choice and SCAL after each scaling, both with the scan code of the
  // scaling's last key. The number behind the slash is 0 while the loop goes on and 4 when q ends
  // the file. Key by key, a answers GET0/0, b SCAL80, c GET80/0, d SCAL0 and e GET0/4.
  EXPECT_EQ(a.out, kFirstPrompt + "GET0/0." + "|Key0Ext80" + "SCAL80." + "GET80/0." + "|Key27" +
                       "SCAL0." + "Getinum: KeyCode 0" + kNumberPrompt + "GET0/4.");
  // Down moved from ionogram 1 to 2 before Esc led to the number prompt.
  EXPECT_EQ(v.last_loaded, 2);
}

TEST(Analyse, BeepIsOneSecondOfTone) {
  ScriptedConsole con("");
  varnox::beep(350);
  EXPECT_EQ(con.console().sound_events(),
            (std::vector<vx::SoundEvent>{{vx::SoundEvent::sound, 350},
                                         {vx::SoundEvent::delay, 1000},
                                         {vx::SoundEvent::nosound, 0}}));
}

}  // namespace
}  // namespace vxtest
