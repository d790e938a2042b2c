// The ionogram loop of a surveyed day file: which ionogram comes next, from the
// key the scaling ended with or from a number the operator types.
#include <cstdint>

#include "graphics.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "varnox.h"

namespace varnox {
namespace {

// Navigation keys that choose the next ionogram without leaving the picture.
struct KeyStep {
  int scan;
  Step step;
};
constexpr KeyStep kKeySteps[] = {
    {vx::key::Home, Step::first},
    {vx::key::Up, Step::back_1},
    {vx::key::PageUp, Step::back_6},
    {vx::key::End, Step::last},
    {vx::key::Down, Step::forward_1},
    {vx::key::PageDown, Step::forward_6},
    {vx::key::CtrlEnd, Step::next_day_first},
    {vx::key::CtrlPageDown, Step::forward_24},
    {vx::key::CtrlHome, Step::previous_day_first},
    {vx::key::CtrlPageUp, Step::back_24},
    {vx::key::CtrlInsert, Step::previous_day_same_number},
    {vx::key::CtrlDelete, Step::next_day_same_number},
};

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// A number typed digit by digit after its first digit, echoed; the first key
// that is not a digit ends it and is used up. Held in 16 bits.
int read_number(int first) {
  std::int16_t n = static_cast<std::int16_t>(first - '0');
  for (int i = vx::getche(); is_digit(i); i = vx::getche())
    n = static_cast<std::int16_t>(n * 10 + (i - '0'));
  return n;
}

// The first prompt of a file: a number, Return for the first, Esc to end the
// file, PageUp or PageDown for the previous or next day.
Outcome first_prompt(Varnox& v) {
  vx::print("\nEnter Ionogram #.  [Return= #1;  Esc= End;  PgDn(Up)=> Day+1(-1)] ");
  int c = vx::getche();
  if (c == 0) c = vx::getch();
  // The characters I and Q share the codes of PageUp and PageDown.
  if (c == vx::key::PageUp) return Outcome::previous_day;
  if (c == vx::key::PageDown) return Outcome::next_day;
  if (c == vx::key::Esc) return Outcome::end_of_file;
  v.selection = is_digit(c) ? read_number(c) : 1;
  return Outcome::done;
}

// The prompt on the text screen, after the scaling of an ionogram.
Outcome later_prompt(Varnox& v) {
  vx::print("\nIonogram number [or q=Quit, r=Return] ? ");
  int c = vx::getche();
  if (c > 96) c -= 32;
  if (c == 'Q' || c == vx::key::Esc) return Outcome::end_of_file;
  // r, Return, and an extended key's leading 0 (its scan code is left for the
  // display's flush of the type-ahead) show the last ionogram again.
  v.selection = is_digit(c) ? read_number(c) : selection_of(Step::redraw);
  return Outcome::done;
}

void leave_picture(Varnox& v) {
  vx::restorecrtmode();
  v.screen = Screen::text;
}

}  // namespace

void beep(int hertz) {
  vx::sound(hertz);
  vx::delay(1000);
  vx::nosound();
}

Outcome choose_next(Varnox& v, const ScalingEnd& end) {
  if (v.screen == Screen::picture) {
    if (end.redraw) {
      leave_picture(v);
      v.selection = selection_of(Step::redraw);
      return Outcome::done;
    }
    for (const KeyStep& k : kKeySteps) {
      if (k.scan == end.scan) {
        v.selection = selection_of(k.step);
        return Outcome::done;
      }
    }
    leave_picture(v);
    vx::print("Getinum: KeyCode %d", end.scan);
  }
  return v.screen == Screen::not_started ? first_prompt(v) : later_prompt(v);
}

Outcome analyse(Varnox& v) {
  ScalingEnd end;
  v.screen = Screen::not_started;
  for (;;) {
    // Only the ionogram on show holds echo data, and none while a prompt waits.
    v.ionogram.echoes.reset();
    v.ionogram.echo_bytes = 0;

    Outcome outcome = choose_next(v, end);
    if (v.trace) {
      // The trace shows the key as the scaling gave it (-96: drawn afresh) and
      // the prompt's result as its number (73, 81: PageUp, PageDown).
      const int key = end.redraw ? selection_of(Step::redraw) : end.scan;
      const int result = outcome == Outcome::previous_day ? vx::key::PageUp
                         : outcome == Outcome::next_day   ? vx::key::PageDown
                                                          : number_of(outcome);
      vx::print("GET%d/%d.", key, result);
      vx::getch();
    }
    if (outcome == Outcome::end_of_file) {
      vx::closegraph();
      return outcome;
    }
    if (outcome == Outcome::previous_day || outcome == Outcome::next_day) return outcome;

    outcome = load(v, v.ionogram);
    if (outcome == Outcome::no_room) return outcome;
    if (outcome != Outcome::done) {
      beep(400);
      vx::closegraph();
      return outcome;
    }
    if (display(v, v.ionogram) == Outcome::no_graphics) return Outcome::no_graphics;
    end = scale(v);
    if (v.trace) {
      vx::print("SCAL%d.", end.redraw ? selection_of(Step::redraw) : end.scan);
      vx::getch();
    }
  }
}

}  // namespace varnox
