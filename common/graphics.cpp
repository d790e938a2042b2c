/*
 * Carries out BGI-style calls on the console's screen, which holds the drawing state; only the
 * last result code is kept here. initgraph must come first: it starts the mode and resets the
 * settings, and drawing calls paint nothing unless graphics are started and showing. What they
 * paint goes into the framebuffer, followed by console().touched(). restorecrtmode keeps
 * graphics_started, so setgraphmode can come back without initgraph, while closegraph clears it.
 */
#include "graphics.h"

#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "raster.h"

namespace vx {
namespace {

int g_result = grOk;

Screen& scr() {
  return console().screen();
}
Screen::Settings& set() {
  return scr().settings;
}

// Both tests are needed, since graphics_started stays set after restorecrtmode has gone back to
// text.
bool drawing() {
  return scr().graphics_started && scr().mode == Screen::Mode::graphics;
}

WriteMode mode() {
  return set().exclusive_or ? WriteMode::exclusive_or : WriteMode::copy;
}

// Any mode other than EGAHI gets 480 rows. Fresh settings replace the old ones, so colour, write
// mode, line pattern and current point must be set again after each start.
void start_mode(int graph_mode) {
  const bool ega = graph_mode == EGAHI;
  console().enter_graphics(640, ega ? 350 : 480);
  scr().settings = Screen::Settings{};
  scr().graph_mode = graph_mode;
  scr().graphics_started = true;
}

}  // namespace

int registerbgidriver(int) {
  return 0;
}

void initgraph(int* graphdriver, int* graphmode, const char*) {
  const char* adapter = std::getenv("VARNOX_ADAPTER");
  // With no adapter the function leaves before touching the screen or *graphmode, so callers must
  // check the result first.
  if (adapter != nullptr && std::strcmp(adapter, "none") == 0) {
    g_result = grNotDetected;
    if (graphdriver != nullptr) *graphdriver = grNotDetected;
    return;
  }
  const bool ega = adapter != nullptr && std::strcmp(adapter, "ega") == 0;
  if (graphdriver != nullptr) *graphdriver = ega ? EGA : VGA;
  if (graphmode != nullptr) *graphmode = ega ? EGAHI : VGAHI;
  start_mode(ega ? EGAHI : VGAHI);
  g_result = grOk;
}

// Reading the result resets it to grOk, so a caller that needs the code twice must keep it.
int graphresult() {
  const int r = g_result;
  g_result = grOk;
  return r;
}

const char* grapherrormsg(int code) {
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "(BGI) graphics not installed";
    case grNotDetected:
      return "Graphics hardware not detected";
    default:
      return "Graphics error";
  }
}

void setactivepage(int) {}
void setvisualpage(int) {}

void restorecrtmode() {
  if (scr().graphics_started) console().leave_graphics();
}

int getgraphmode() {
  return scr().graph_mode;
}

void setgraphmode(int graph_mode) {
  if (!scr().graphics_started) {
    g_result = grNoInitGraph;
    return;
  }
  start_mode(graph_mode);
}

void cleardevice() {
  if (!drawing()) return;
  scr().gfx.clear(0);
  // The record of drawn texts goes with the pixels, or it would still list words that are no
  // longer on the picture.
  scr().texts.clear();
  set().current_x = set().current_y = 0;
  console().touched();
}

void closegraph() {
  if (!scr().graphics_started) return;
  console().leave_graphics();
  scr().graphics_started = false;
}

// Only the low four bits count, so 17 selects colour 1.
void setcolor(int colour) {
  set().colour = static_cast<std::uint8_t>(colour & 15);
}
int getcolor() {
  return set().colour;
}

void setwritemode(int m) {
  set().exclusive_or = m == XOR_PUT;
}

// The pattern argument is used for USERBIT_LINE alone, and an unlisted style draws solid. 0xCCCC
// is binary 1100 four times over, so its bits go two on, two off.
void setlinestyle(int style, unsigned pattern, int) {
  // One pixel wide in every style; the patterns are this suite's own.
  switch (style) {
    case DOTTED_LINE:
      set().line_pattern = 0xCCCC;
      break;
    case CENTER_LINE:
      set().line_pattern = 0xFC78;
      break;
    case DASHED_LINE:
      set().line_pattern = kDashed;
      break;
    case USERBIT_LINE:
      set().line_pattern = static_cast<std::uint16_t>(pattern);
      break;
    default:
      set().line_pattern = kSolid;
      break;
  }
}

void setfillstyle(int pattern, int colour) {
  set().fill_pattern = pattern;
  set().fill_colour = static_cast<std::uint8_t>(colour & 15);
}

void settextstyle(int, int, int charsize) {
  set().text_size = charsize < 1 ? 1 : charsize;
}

void line(int x1, int y1, int x2, int y2) {
  if (!drawing()) return;
  draw_line(scr().gfx, x1, y1, x2, y2, set().colour, mode(), set().line_pattern);
  console().touched();
}

void moveto(int x, int y) {
  set().current_x = x;
  set().current_y = y;
}

// The current point moves even when line() draws nothing, so a chain of calls keeps its place.
// From (10, 20), a step of (5, -3) ends at (15, 17).
void linerel(int dx, int dy) {
  const int x = set().current_x + dx, y = set().current_y + dy;
  line(set().current_x, set().current_y, x, y);
  moveto(x, y);
}

void rectangle(int left, int top, int right, int bottom) {
  if (!drawing()) return;
  draw_rectangle(scr().gfx, left, top, right, bottom, set().colour, mode(), set().line_pattern);
  console().touched();
}

void bar(int left, int top, int right, int bottom) {
  if (!drawing()) return;
  // Solid fill is the only pattern in use; the empty pattern fills with black.
  const std::uint8_t c = set().fill_pattern == EMPTY_FILL ? 0 : set().fill_colour;
  // Neither the write mode nor the line pattern is passed, so a bar covers what lies under it even
  // in XOR_PUT.
  fill_bar(scr().gfx, left, top, right, bottom, c);
  console().touched();
}

void putpixel(int x, int y, int colour) {
  // Pictures are drawn pixel by pixel: reach the console once a pixel.
  Console& c = console();
  Screen& s = c.screen();
  if (!s.graphics_started || s.mode != Screen::Mode::graphics) return;
  s.gfx.set(x, y, static_cast<std::uint8_t>(colour & 15));
  c.touched();
}

int getpixel(int x, int y) {
  return scr().gfx.at(x, y);
}

void outtextxy(int x, int y, const char* text) {
  if (!drawing() || text == nullptr) return;
  draw_text(scr().gfx, x, y, text, set().colour, set().text_size);
  // The text is also noted with its place, colour and size, because the framebuffer keeps only
  // pixels.
  note_drawn_text(scr().texts, {x, y, text, set().colour, set().text_size, 0, -1});
  console().touched();
}

// The largest column, not the width: 640 gives 639. Before a framebuffer exists the VGA limits are
// returned.
int getmaxx() {
  return scr().gfx.width > 0 ? scr().gfx.width - 1 : 639;
}
int getmaxy() {
  return scr().gfx.height > 0 ? scr().gfx.height - 1 : 479;
}

}  // namespace vx
