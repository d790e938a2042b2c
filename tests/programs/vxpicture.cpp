// A small program of the suite's kind for the display tests: a text screen, a
// known picture drawn through the graphics layer, and every key it is given
// written onto the picture and into a key log, so that a test can drive it in
// any backend and compare what is shown.
//
//   text screen: any key starts the graphics
//   graphics:    each key is written as "ch scan shift" on the picture and into
//                keys.log; Down also counts a step; m goes to the text screen
//                and back on the next key; t plays a tone; s makes each step
//                slow (a fifth of a second); S sets a status line of a day
//                being scaled (its title too); M takes the mouse, and each
//                click is logged with the pixel it hit as "click x y"; Esc
//                ends (status 0); the text on each picture is logged in
//                texts.log (see log_texts)
#include <fstream>
#include <string>

#include "file.h"
#include "graphics.h"
#include "platform/console.h"
#include "platform/program.h"
#include "text.h"

namespace {

using namespace vx;

void draw_known_picture() {
  setcolor(7);
  rectangle(0, 0, getmaxx(), getmaxy());
  for (int c = 0; c < 16; ++c) {
    setfillstyle(SOLID_FILL, c);
    bar(20 + c * 36, 20, 20 + c * 36 + 30, 60);
  }
  setcolor(11);
  setlinestyle(DASHED_LINE, 1, NORM_WIDTH);
  line(20, 80, 619, 200);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setwritemode(XOR_PUT);
  setcolor(13);
  line(20, 200, 619, 80);
  setwritemode(COPY_PUT);
  setcolor(15);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  outtextxy(40, 220, "VARNOX 5.3 MHz");
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  for (int x = 40; x < 600; x += 9) putpixel(x, 250, x % 16);
}

// The next key as the programs read it: a character, or 0 and a scan code.
struct Key {
  int ch, scan, shift;
};
// Before each key while the picture is shown (when the console writes its
// snapshot), the text on it as the display sees it, into texts.log: a line
// "picture", then one per span, "x y colour size cell_height background|text".
void log_texts() {
  const Screen& s = console().screen();
  if (s.mode != Screen::Mode::graphics || s.gfx.width <= 0) return;
  std::ofstream texts("texts.log", std::ios::app);
  texts << "picture\n";
  for (const TextSpan& t : visible_spans(s.gfx, s.texts))
    texts << t.x << ' ' << t.y << ' ' << int{t.colour} << ' ' << t.size << ' ' << t.cell_height
          << ' ' << t.background << '|' << t.text << '\n';
}

Key next_key() {
  log_texts();
  Key k{getch(), 0, 0};
  if (k.ch == 0) k.scan = getch();
  // Shift counts with the keys without a character, as in the programs
  // (Shift with an arrow key moves a cursor further).
  if (k.ch == 0) k.shift = (bioskey(2) & 3) != 0;
  return k;
}

}  // namespace

int vxpicture_main(int, char**) {
  // Kept in the stream's buffer until the program ends: only a program whose
  // objects are destroyed on the way out leaves the whole log behind.
  std::ofstream log("keys.log");
  print("VARNOX picture test\n");
  print("Press a key for the picture. ");
  next_key();

  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  if (graphresult() != grOk) {
    print("\nNo graphics.\n");
    return 1;
  }
  draw_known_picture();
  int n = 0, steps = 0;
  bool slow = false;
  for (;;) {
    const Key k = next_key();
    log << k.ch << ' ' << k.scan << ' ' << k.shift << '\n';
    if (k.ch == 27) break;
    if (k.ch == 0 && k.scan == 80) {
      ++steps;
      if (slow) delay(200);
    }
    if (k.ch == 's') slow = true;
    if (k.ch == 'S') {
      StatusLine status;
      // Every cursor of a day being scaled, and a row saved: the window
      // shows it in its compact form.
      status.fields = {{"JUN93.05", "", 20, 0},
                       {"05/06/93", "", 10, 0},
                       {"12:00", "", 60, 0},
                       {"#5", "", 40, 0},
                       {"foE 2.83", "E 2.83", 50, 1},
                       {"foF 8.00", "F 8.00", 50, 1},
                       {"fmin 1.41", "m 1.41", 50, 1},
                       {"fEs 4.00", "s 4.00", 50, 1},
                       {"h1 100.0", "h 100.0", 50, 1},
                       {"H2 200.0", "H 200.0", 50, 1},
                       {">M3000 3.65<", ">M 3.65<", kAlwaysShown, 1},
                       {"save", "", kAlwaysShown, 2},
                       {"saved 5 12:00", "", kAlwaysShown, 3}};
      status.title = "JUN93.05 - 05/06/93 12:00";
      set_status(status);
    }
    if (k.ch == 'M') take_mouse(true);
    if (k.ch == 0 && k.scan == key::Click) {
      if (const auto p = last_click()) log << "click " << p->x << ' ' << p->y << '\n';
    }
    if (k.ch == 'm') {
      restorecrtmode();
      print("Text screen again. ");
      next_key();
      setgraphmode(getgraphmode());
      draw_known_picture();
      continue;
    }
    if (k.ch == 't') {
      sound(440);
      delay(100);
      nosound();
    }
    const int y = 280 + (n % 8) * 20;
    setfillstyle(SOLID_FILL, 0);
    bar(40, y, 400, y + 15);
    setcolor(14);
    outtextxy(40, y, format("key %d %d %d", k.ch, k.scan, k.shift).c_str());
    setfillstyle(SOLID_FILL, 1);
    bar(420, 280, 600, 296);
    setcolor(10);
    outtextxy(424, 284, format("steps %d", steps).c_str());
    ++n;
  }
  closegraph();
  log << "steps " << steps << '\n';
  print("Done.\n");
  return 0;
}

int main(int argc, char** argv) {
  vx::RunOptions options;
  options.graphics = true;
  return vx::run_program(argc, argv, vxpicture_main, options);
}
