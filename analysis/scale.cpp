// The scaling's keyboard loop: while an ionogram picture is shown, the keys
// select and move the cursors, run the small dialogues, and one key the loop
// does not handle itself (a navigation key) ends the scaling of the ionogram;
// its scan code goes back to the selection loop, which chooses the next
// ionogram with it. On the way out the scaled values are saved as a row of
// VARNOX.DAT when the save flag is set, unless a Shift key is held.
//
// Character keys:
//   Esc        leave the picture (nothing saved)     Space  next active cursor
//   Return, Ctrl+R  draw the ionogram again, without saving
//   Ctrl+O     echo offset, then draw again           Ctrl+G FH(120km)
//   Ctrl+D     scan delay                             Ctrl+L list the values
//   A..Z       qualifying letters for the current cursor
//   { }        trace off / on
// Extended keys:
//   F1..F7     select a cursor (foE foF fmin fEs h1 H2 M3000); again: off
//   F8         with --auto: the fitted traces the proposal rests on, on / off
//   F9         with --auto: propose again (drawn afresh, nothing saved)
//   F10        save flag on / off                     F12    save now
//   Left, Right        one pixel;  Ctrl+Left, Ctrl+Right  eight pixels
//   a mouse click      places the current cursor, or makes a layer current
//   anything else      ends the scaling of this ionogram
#include <cstdint>

#include "dayfile.h"
#include "graphics.h"
#include "mouse.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "proposals.h"
#include "scaling.h"
#include "status.h"
#include "varnox.h"

namespace varnox {
namespace {

void colour_box(const Scaling& s) {
  vx::setfillstyle(vx::SOLID_FILL, kLayerColours[static_cast<std::size_t>(s.layer)]);
  vx::bar(540, 35, 610, 85);
}

float arrow_factor(int scan) {
  switch (scan) {
    case vx::key::Left:
      return kOneColumnLeft;
    case vx::key::Right:
      return kOneColumnRight;
    case vx::key::CtrlLeft:
      return kEightColumnsLeft;
    case vx::key::CtrlRight:
      return kEightColumnsRight;
    default:
      return 0.0f;
  }
}

void scan_delay_dialogue(Scaling& s) {
  vx::print("Scan delay=%dmsec. Change to ?", s.scan_delay);
  if (const auto n = vx::scan_int()) s.scan_delay = to_int16(*n);
}

// Each 100 of the reply is one whole column of 512 bits; the rest is bits.
void echo_offset_dialogue(Varnox& v) {
  vx::print("Bitofset=%d [+100=>f+1]. Change to: ", v.operator_offset);
  if (const auto n = vx::scan_int()) v.operator_offset = to_int16(*n);
  v.display_offset = v.file_offset + vx::operator_offset_units(v.operator_offset);
}

// After a new gyrofrequency the X lines must follow it: each active E and F
// cursor is drawn again in place, the current one last so that it stays the
// last drawn.
void follow_gyrofrequency(Varnox& v, int current) {
  Scaling& s = v.scaling;
  gyrofrequency_dialogue(v);
  if (s.active[layer::foE] && current != layer::foE) redraw_cursor(v, layer::foE);
  if (s.active[layer::foF]) redraw_cursor(v, layer::foF);
  if (current != layer::foF && current != 0) redraw_cursor(v, current);
}

// Where the handling of a key goes on.
enum class Next {
  read,       // read the next key (the pass goes on)
  character,  // act on the character key in hand
  extended,   // read an extended key's scan code and act on it
  apply,      // move the current layer's cursor by the factor
  cycle,      // the F-key of the current layer, or Space
  pass,       // a new pass: factor reset, colour box painted
  end,        // end the scaling of this ionogram
};

// The key in hand and what it has set so far.
struct KeyInHand {
  unsigned char character = 0;  // the last character key read (0: an extended key)
  int scan = 0;                 // scan code of an arrow or of the key that ends the scaling
  bool redraw = false;          // the scaling ends with the same ionogram drawn afresh
  float factor = 1.0f;          // what the current layer's cursor is moved by
  int pass_layer = 0;           // the current layer when the pass began
  bool picture_kept = false;    // a step came back to the picture as it was
};

// The characters that act again when the qualify dialogue has read them.
bool acts_after_qualifying(int c) {
  return c == vx::key::Space || c == vx::key::CtrlD || c == vx::key::CtrlR || c == vx::key::CtrlG ||
         c == vx::key::CtrlL || c == vx::key::CtrlO;
}

Next read_key(Varnox& v, KeyInHand& key) {
  key.character = static_cast<unsigned char>(vx::getch());
  key.scan = 0;
  v.event.clear();
  if (v.trace) vx::print("|Key%d", key.character);
  key.character = static_cast<unsigned char>(to_upper_letter(key.character));
  return key.character == 0 ? Next::extended : Next::character;
}

Next act_on_extended(Varnox& v, KeyInHand& key) {
  Scaling& s = v.scaling;
  key.scan = vx::getch();
  while (vx::kbhit()) vx::getch();  // held keys must not pile up
  if (v.trace) vx::print("Ext%d", key.scan);
  if (key.scan == vx::key::Click && act_on_last_click(v)) {
    key.scan = 0;
    return Next::pass;
  }
  if (key.scan >= vx::key::F1 && key.scan <= vx::key::F7) {
    s.layer = static_cast<std::int16_t>(key.scan - vx::key::F1 + 1);
    key.scan = 0;
    if (s.layer != key.pass_layer) {
      s.save_flag = true;
      draw_marker(s, kMarkerColour);
    }
    key.factor = 1.0f;
    return Next::apply;
  }
  if (key.scan == vx::key::F9 && v.propose) {
    // A new proposal for this ionogram: it is drawn afresh, as after Ctrl+R
    // (nothing saved), and proposed again.
    v.propose_again = true;
    key.character = vx::key::CtrlR;
    key.redraw = true;
    return Next::end;
  }
  if (key.scan == vx::key::F8 && proposal_on_show(v)) {
    // The fitted ordinary trace and its predicted extraordinary trace, on or
    // off; nothing else changes.
    toggle_fit_overlay(v.fit_overlay);
    return Next::read;
  }
  if (key.scan == vx::key::F8 || key.scan == vx::key::F9 || key.scan == vx::key::F11)
    return Next::read;
  if (key.scan == vx::key::F10) {
    if (s.active_count != 0) {
      s.save_flag = !s.save_flag;
      draw_marker(s, s.save_flag ? kMarkerColour : 0);
    }
    return Next::read;
  }
  if (key.scan == vx::key::F12) {
    save_row(v);
    key.scan = 0;
    return Next::pass;
  }
  if (const float f = arrow_factor(key.scan); f != 0.0f) {
    key.factor = f;
    return Next::apply;
  }
  return Next::end;
}

// The character keys. Esc is handled by the loop itself.
Next act_on_character(Varnox& v, KeyInHand& key) {
  Next next = Next::read;
  switch (key.character) {
    case vx::key::Space:
      next = Next::cycle;
      break;
    case '}':
      v.trace = true;
      break;
    case '{':
      v.trace = false;
      break;
    case vx::key::CtrlD:
      scan_delay_dialogue(v.scaling);
      break;
    case vx::key::Return:
    case vx::key::CtrlR:
      key.redraw = true;
      break;
    case vx::key::CtrlG:
      follow_gyrofrequency(v, key.pass_layer);
      break;
    case vx::key::CtrlL:
      list_values(v);
      break;
    case vx::key::CtrlO:
      echo_offset_dialogue(v);
      key.redraw = true;
      break;
    default:
      if (!is_qualifying_letter(key.character)) {
        vx::print(" ?Key#%d?", key.character);
        break;
      }
      // The dialogue reads one more key: an extended key or one of the
      // characters that act again is acted on; any other has been used or is
      // dropped.
      key.character =
          static_cast<unsigned char>(qualify_dialogue(v, key.pass_layer, key.character));
      if (key.character == 0)
        next = Next::extended;
      else if (acts_after_qualifying(key.character))
        next = Next::character;
      break;
  }
  if (next == Next::read && key.redraw) next = Next::end;
  return next;
}

// The current layer moves on to the next active one (after its F-key or
// Space); no layer when none is active.
void cycle_layer(Scaling& s, const KeyInHand& key) {
  if (s.layer == key.pass_layer && key.scan == 0) {
    for (int l = 0; l < kLayers; ++l) {
      s.layer = static_cast<std::int16_t>(s.layer % kLayers + 1);
      if (s.active[static_cast<std::size_t>(s.layer)]) break;
    }
  }
  if (!s.active[static_cast<std::size_t>(s.layer)]) s.layer = 0;
}

// Leaving the ionogram: the row saved unless Shift is held or the same
// ionogram is drawn again, the drawing modes put back, and the scan delay
// after a step up or down.
ScalingEnd finish(Varnox& v, const KeyInHand& key) {
  Scaling& s = v.scaling;
  const bool shift = (vx::bioskey(2) & 0x03) != 0;
  if (!shift && key.character != vx::key::Return && key.character != vx::key::CtrlR) {
    if (s.save_flag && s.active_count > 0) save_on_leaving(v, key.picture_kept);
    clear_qualifiers(v);
  }
  vx::setlinestyle(vx::SOLID_LINE, 0, vx::NORM_WIDTH);
  vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 1);
  vx::setwritemode(vx::COPY_PUT);
  if (s.scan_delay != 0 && (key.scan == vx::key::Up || key.scan == vx::key::Down))
    vx::delay(s.scan_delay);
  if (key.redraw) return {.redraw = true};
  return {.scan = key.scan};
}

}  // namespace

ScalingEnd scale(Varnox& v) {
  Scaling& s = v.scaling;
  const MouseWhileScaling mouse;
  const bool picture_kept = note_step_nowhere(v);
  vx::setwritemode(vx::XOR_PUT);
  // A picture drawn afresh shows no fitted traces.
  if (v.drawn) v.fit_overlay.shown = false;
  if (v.drawn || s.active_count < 0) {
    // With --auto a new ionogram comes with the autoscaler's cursors.
    if (!(v.drawn && propose_on_fresh_picture(v))) redraw_cursors(v);
  } else {
    // The picture was left as it was, cursors and all: drawing them again
    // would erase them. The text size the picture's title leaves is set again.
    vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 2);
  }
  keep_proposed_letters(v);
  v.drawn = false;

  KeyInHand key{.picture_kept = picture_kept};
  Next next = Next::pass;
  for (;;) {
    switch (next) {
      case Next::pass:
        key.factor = 1.0f;
        key.pass_layer = s.layer;
        colour_box(s);
        next = Next::read;
        break;
      case Next::read:
        show_readout(v);
        next = read_key(v, key);
        break;
      case Next::extended:
        next = act_on_extended(v, key);
        break;
      case Next::character:
        if (key.character == vx::key::Esc) return {};  // nothing saved
        next = act_on_character(v, key);
        break;
      case Next::apply:
        // With no current layer there is nothing for the arrows to move (the
        // redraw of all would only erase every cursor while it stays active).
        if (s.layer != 0) move_cursor(v, s.layer, key.factor);
        next = Next::cycle;
        break;
      case Next::cycle:
        cycle_layer(s, key);
        next = Next::pass;
        break;
      case Next::end:
        return finish(v, key);
    }
  }
}

}  // namespace varnox
