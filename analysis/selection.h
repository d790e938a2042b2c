// Which ionogram the loader is to load next. The selection is either an
// ionogram number (above 0), typed by the operator, or a step from the
// ionogram last loaded (0 or below), chosen by a navigation key on the picture.
#pragma once

#include "platform/keys.h"

namespace varnox {

enum class Step : int {
  last_again = 0,                  // the one last loaded, again
  first = -90,                     // the first of the day
  back_24 = -92,                   // 24 before
  forward_24 = -93,                // 24 after
  back_6 = -94,                    // six before
  forward_6 = -95,                 // six after
  redraw = -96,                    // the one last loaded, drawn afresh
  forward_1 = -97,                 // the one after
  back_1 = -98,                    // the one before
  last = -99,                      // the last of the day
  next_day_first = -101,           // the first of the next day
  previous_day_first = -102,       // the first of the previous day
  next_day_same_number = -103,     // the same number, next day
  previous_day_same_number = -104  // the same number, previous day
};

// The selection that asks for a step.
constexpr int selection_of(Step step) {
  return static_cast<int>(step);
}

// The selection moves the loader to another day's file first.
constexpr bool moves_to_another_day(int selection) {
  return selection >= selection_of(Step::previous_day_same_number) && selection <= -100;
}

// The selection moves back to the previous day's file.
constexpr bool moves_to_previous_day(int selection) {
  return selection == selection_of(Step::previous_day_first) ||
         selection == selection_of(Step::previous_day_same_number);
}

// PageUp and PageDown: the keys that step to the previous or next day's file
// at the prompts between files.
constexpr bool is_day_step_key(int scan) {
  return scan == vx::key::PageUp || scan == vx::key::PageDown;
}

}  // namespace varnox
