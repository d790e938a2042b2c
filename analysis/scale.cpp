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
//   F10        save flag on / off                     F12    save now
//   Left, Right        one pixel;  Ctrl+Left, Ctrl+Right  eight pixels
//   anything else      ends the scaling of this ionogram
#include <cstdint>

#include "graphics.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "scaling.h"
#include "varnox.h"

namespace varnox {
namespace {

constexpr int kRedraw = -96;      // the same ionogram again, drawn afresh
constexpr int kMarkerColour = 4;  // red

void colour_box(const Scaling& s) {
  vx::setfillstyle(vx::SOLID_FILL, colr[static_cast<std::size_t>(s.lay)]);
  vx::bar(540, 35, 610, 85);
}

bool is_letter(int c) {
  return c >= 'A' && c <= 'Z';
}

float arrow_factor(int k) {
  switch (k) {
    case vx::key::Left:
      return kOneLeft;
    case vx::key::Right:
      return kOneRight;
    case vx::key::CtrlLeft:
      return kEightLeft;
    case vx::key::CtrlRight:
      return kEightRight;
    default:
      return 0.0f;
  }
}

// A typed number held to 16 bits: a reply beyond them is taken as the nearest end.
std::int16_t to16(long n) {
  if (n > INT16_MAX) return INT16_MAX;
  if (n < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(n);
}

void scan_delay_dialogue(Scaling& s) {
  vx::print("Scan delay=%dmsec. Change to ?", s.sdelay);
  if (const auto n = vx::scan_int()) s.sdelay = to16(*n);
}

// Each 100 of the reply is one whole column of 512 bits; the rest is bits.
void bit_offset_dialogue(Varnox& v) {
  vx::print("Bitofset=%d [+100=>f+1]. Change to: ", v.bofset);
  if (const auto n = vx::scan_int()) v.bofset = to16(*n);
  v.bitofset = v.filofset + v.bofset + 412 * ((v.bofset + 32) / 100);
}

// After a new gyrofrequency the X lines must follow it: each active E and F
// cursor is drawn again in place, the current one last so that it stays the
// last drawn.
void follow_gyrofrequency(Varnox& v) {
  Scaling& s = v.scl;
  CalPlot(v, -1, 1.0f);
  if (s.lon[1] != 0 && s.llay != 1) CalPlot(v, 1, kRedrawInPlace);
  if (s.lon[2] != 0) CalPlot(v, 2, kRedrawInPlace);
  if (s.llay != 2 && s.llay != 0) CalPlot(v, s.llay, kRedrawInPlace);
}

// Where the handling of a key goes on.
enum class Next {
  read,       // read the next key (the pass goes on)
  character,  // act on the character key in c
  extended,   // read an extended key's scan code and act on it
  apply,      // the current layer's cursor with the factor FR
  cycle,      // the F-key of the current layer, or Space
  pass,       // a new pass: factor reset, colour box painted
  end,        // end the scaling of this ionogram
};

}  // namespace

int scale(Varnox& v, int) {
  Scaling& s = v.scl;
  vx::setwritemode(vx::XOR_PUT);
  if (v.drawn || s.lon[0] < 0) {
    CalPlot(v, 0, 1.0f);
  } else {
    // The picture was left as it was, cursors and all: drawing them again
    // would erase them. The text size the picture's title leaves is set again.
    vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 2);
  }
  v.drawn = false;

  float FR = 1.0f;
  int k = 0;
  Next next = Next::pass;
  for (;;) {
    switch (next) {
      case Next::pass:
        FR = 1.0f;
        s.llay = s.lay;
        colour_box(s);
        next = Next::read;
        break;

      case Next::read:
        s.c = static_cast<unsigned char>(vx::getch());
        k = 0;
        if (v.dbug) vx::print("|Key%d", s.c);
        if (s.c >= 'a' && s.c <= 'z') s.c = static_cast<unsigned char>(s.c - 'a' + 'A');
        next = s.c == 0 ? Next::extended : Next::character;
        break;

      case Next::extended:
        k = vx::getch();
        while (vx::kbhit()) vx::getch();  // held keys must not pile up
        if (v.dbug) vx::print("Ext%d", k);
        if (k >= vx::key::F1 && k <= vx::key::F7) {
          s.lay = static_cast<std::int16_t>(k - 58);
          k = 0;
          if (s.lay != s.llay) {
            s.sav = 1;
            draw_marker(s, kMarkerColour);
          }
          FR = 1.0f;
          next = Next::apply;
        } else if (k == vx::key::F8 || k == vx::key::F9 || k == vx::key::F11) {
          next = Next::read;
        } else if (k == vx::key::F10) {
          if (s.lon[0] != 0) {
            s.sav = static_cast<std::int16_t>(1 - s.sav);
            draw_marker(s, kMarkerColour * s.sav);
          }
          next = Next::read;
        } else if (k == vx::key::F12) {
          CalPlot(v, 99, 1.0f);
          k = 0;
          next = Next::pass;
        } else if (const float f = arrow_factor(k); f != 0.0f) {
          FR = f;
          next = Next::apply;
        } else {
          next = Next::end;
        }
        break;

      case Next::character:
        next = Next::read;
        switch (s.c) {
          case vx::key::Esc:
            return 0;
          case vx::key::Space:
            next = Next::cycle;
            break;
          case '}':
            v.dbug = 1;
            break;
          case '{':
            v.dbug = 0;
            break;
          case vx::key::CtrlD:
            scan_delay_dialogue(s);
            break;
          case vx::key::Return:
          case vx::key::CtrlR:
            k = kRedraw;
            break;
          case vx::key::CtrlG:
            follow_gyrofrequency(v);
            break;
          case vx::key::CtrlL:
            CalPlot(v, -9, 1.0f);
            break;
          case vx::key::CtrlO:
            bit_offset_dialogue(v);
            k = kRedraw;
            break;
          default:
            if (!is_letter(s.c)) {
              vx::print(" ?Key#%d?", s.c);
              break;
            }
            CalPlot(v, -7, 1.0f);
            // The dialogue read one more key: an extended key or one of these
            // characters is acted on; any other has been used or is dropped.
            if (s.c == 0) {
              next = Next::extended;
            } else if (s.c == vx::key::Space || s.c == vx::key::CtrlD || s.c == vx::key::CtrlR ||
                       s.c == vx::key::CtrlG || s.c == vx::key::CtrlL || s.c == vx::key::CtrlO) {
              next = Next::character;
            }
            break;
        }
        if (next == Next::read && k == kRedraw) next = Next::end;
        break;

      case Next::apply:
        // With no current layer there is nothing for the arrows to move (the
        // redraw-all would only erase every cursor while it stays active).
        if (s.lay != 0) CalPlot(v, s.lay, FR);
        next = Next::cycle;
        break;

      case Next::cycle:
        if (s.lay == s.llay && k == 0) {
          for (int l = 0; l < lamax; ++l) {
            s.lay = static_cast<std::int16_t>(s.lay % lamax + 1);
            if (s.lon[static_cast<std::size_t>(s.lay)] != 0) break;
          }
        }
        if (s.lon[static_cast<std::size_t>(s.lay)] == 0) s.lay = 0;
        next = Next::pass;
        break;

      case Next::end: {
        const bool shift = (vx::bioskey(2) & 0x03) != 0;
        if (!shift && s.c != vx::key::Return && s.c != vx::key::CtrlR) {
          if (s.sav > 0 && s.lon[0] > 0) CalPlot(v, 99, 1.0f);
          CalPlot(v, 98, 1.0f);
        }
        vx::setlinestyle(vx::SOLID_LINE, 0, vx::NORM_WIDTH);
        vx::settextstyle(vx::DEFAULT_FONT, vx::HORIZ_DIR, 1);
        vx::setwritemode(vx::COPY_PUT);
        if (s.sdelay != 0 && (k == vx::key::Up || k == vx::key::Down)) vx::delay(s.sdelay);
        return k;
      }
    }
  }
}

}  // namespace varnox
