#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics.h"
#include "platform/program.h"
#include "support/keyscript.h"
#include "support/scripted_console.h"

namespace {

// Small program bodies that use the run-time operations the way the programs
// do; each keeps what it saw in the test's own variables.

TEST(Console, KeysArriveAsCharactersOrZeroAndScanCode) {
  std::vector<int> codes;
  auto read_codes = [&](int, char**) -> int {
    for (;;) codes.push_back(vx::getch());
  };
  std::string out;
  const int status =
      vx::run_scripted(read_codes, {"t"}, vxtest::keys("a<Return><F2><Shift+Down>"), out);
  EXPECT_EQ(status, vx::kEndOfInput);
  EXPECT_EQ(codes, (std::vector<int>{'a', 13, 0, 60, 0, 80}));
  EXPECT_EQ(out, "");  // nothing from a pipe is echoed
}

TEST(Console, ShiftIsReportedUntilTheNextKey) {
  bool shift_after_down = false, shift_after_next = false, kbhit_pending = false,
       kbhit_after = true;
  auto shift_probe = [&](int, char**) {
    vx::getch();                       // 0 of Shift+Down
    kbhit_pending = vx::kbhit() != 0;  // the scan code is waiting
    vx::getch();
    kbhit_after = vx::kbhit() != 0;  // keys of a pipe are never waiting
    shift_after_down = (vx::bioskey(2) & 3) != 0;
    vx::getch();  // 'x'
    shift_after_next = (vx::bioskey(2) & 3) != 0;
    return 0;
  };
  std::string out;
  EXPECT_EQ(vx::run_scripted(shift_probe, {"t"}, vxtest::keys("<Shift+Down>x"), out), 0);
  EXPECT_TRUE(kbhit_pending);
  EXPECT_FALSE(kbhit_after);
  EXPECT_TRUE(shift_after_down);
  EXPECT_FALSE(shift_after_next);
}

TEST(Console, LinePromptsTakeTheWholeLine) {
  std::vector<std::string> words;
  std::vector<long> numbers;
  auto prompts = [&](int, char**) {
    vx::print("\nEnter file name to analyse: ");
    words.push_back(vx::scan_word());
    vx::print("\nnumber: ");
    auto n = vx::scan_int();
    numbers.push_back(n ? *n : -999);
    n = vx::scan_int();
    numbers.push_back(n ? *n : -999);
    // After a line prompt the next key is a new key.
    numbers.push_back(vx::getch());
    return 4;
  };
  std::string out;
  // A word line with blanks around it, a blank line passed over, a number
  // followed by other text, a line that is not a number, then a key.
  const int status = vx::run_scripted(prompts, {"t"}, "  JUN93.05 extra\n\n12abc\nxyz\nq", out);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(words, std::vector<std::string>{"JUN93.05"});
  EXPECT_EQ(numbers, (std::vector<long>{12, -999, 'q'}));
  EXPECT_EQ(out, "\nEnter file name to analyse: \nnumber: ");
}

TEST(Console, BackspaceEditsATypedLine) {
  std::string line;
  auto backspace_line = [&](int, char**) {
    line = vx::read_line();
    return 0;
  };
  std::string out;
  vx::run_scripted(backspace_line, {"t"}, vxtest::keys("JUX<Backspace>N93<F2>.05<Return>"), out);
  EXPECT_EQ(line, "JUN93.05");
}

TEST(Console, TheProgramSeesItsArguments) {
  std::vector<std::string> seen;
  auto body = [&](int argc, char** argv) {
    for (int i = 0; i < argc; ++i) seen.emplace_back(argv[i]);
    return argv[argc] == nullptr ? 0 : 9;
  };
  std::string out;
  EXPECT_EQ(vx::run_scripted(body, {"varnox", "JUN93.05", ""}, "", out), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"varnox", "JUN93.05", ""}));
}

int exits(int, char**) {
  vx::print("bye");
  vx::exit(1);
}

TEST(Console, ExitStatusAndOutputSurviveTheExit) {
  std::string out;
  EXPECT_EQ(vx::run_scripted(exits, {"t"}, "", out), 1);
  EXPECT_EQ(out, "bye");
}

TEST(Console, TonesAndDelaysAreRecordedNotWaitedFor) {
  vxtest::ScriptedConsole c;
  vx::sound(350);
  vx::delay(1000);
  vx::nosound();
  using E = vx::SoundEvent;
  EXPECT_EQ(vx::console().sound_events(),
            (std::vector<E>{{E::sound, 350}, {E::delay, 1000}, {E::nosound, 0}}));
}

TEST(Console, TextScreenFollowsThePcsCursorRules) {
  vxtest::ScriptedConsole c;
  vx::put_text("ab\rX\tY\nZ\bW");
  const vx::Screen& s = vx::console().screen();
  EXPECT_EQ(s.text[0], 'X');
  EXPECT_EQ(s.text[1], ' ');   // the tab writes blanks up to column 8
  EXPECT_EQ(s.text[8], 'Y');   // the tab went on to column 8
  EXPECT_EQ(s.text[80], 'W');  // line end went to the next row, column 0; backspace stepped back
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(c.out, "ab\rX\tY\nZ\bW");
  // 30 more lines scroll the screen; the cursor stays on the last row.
  for (int i = 0; i < 30; ++i) vx::put_text("\n");
  EXPECT_EQ(vx::console().screen().row, 24);
  EXPECT_EQ(vx::console().screen().text[0], 0);
  vx::clrscr();
  EXPECT_EQ(vx::console().screen().row, 0);
}

TEST(Console, TextOnTheGraphicsScreenIsDrawnAtItsCursor) {
  vxtest::ScriptedConsole c;
  int driver = vx::DETECT, mode = 0;
  vx::initgraph(&driver, &mode, "");
  ASSERT_EQ(vx::graphresult(), vx::grOk);
  const vx::Screen& s = vx::console().screen();
  ASSERT_EQ(s.mode, vx::Screen::Mode::graphics);
  vx::put_text("\rFH");
  EXPECT_EQ(s.graphics_col, 2);
  EXPECT_EQ(s.graphics_row, 0);
  // 'F' has its top row lit across its left part: cell (0,0), 8 x 16 pixels.
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) lit += s.gfx.at(x, y) == 7;
  EXPECT_GT(lit, 10);
  vx::put_text("\b\b  ");  // backspace moves back, blanks clear the cells
  int left = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) left += s.gfx.at(x, y) != 0;
  EXPECT_EQ(left, 0);
  EXPECT_EQ(c.out, "\rFH\b\b  ");  // the text also goes to standard output
  vx::closegraph();
  EXPECT_EQ(s.mode, vx::Screen::Mode::text);
}

}  // namespace
