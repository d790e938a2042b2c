// The BGI-style graphics the analysis program draws with, on the console's
// in-memory framebuffer: a 640 x 480 VGA screen by default, or 640 x 350 EGA
// when VARNOX_ADAPTER=ega, 16 colours, page 0. Lines, rectangles and linerel
// follow the write mode (copy or exclusive-or); bars, pixels and text are
// always drawn plainly. Pixels off the screen are clipped.
#pragma once

namespace vx {

// Drivers and modes, as initgraph reports them.
inline constexpr int DETECT = 0, EGA = 3, VGA = 9;
inline constexpr int EGAHI = 1, VGAHI = 2;
// Results of graphresult.
inline constexpr int grOk = 0, grNoInitGraph = -1, grNotDetected = -2;
// Write modes, line styles and widths, fill patterns.
inline constexpr int COPY_PUT = 0, XOR_PUT = 1;
inline constexpr int SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3,
                     USERBIT_LINE = 4;
inline constexpr int NORM_WIDTH = 1;
inline constexpr int EMPTY_FILL = 0, SOLID_FILL = 1;
inline constexpr int DEFAULT_FONT = 0, HORIZ_DIR = 0;

// The screen driver is part of the program; registering it cannot fail.
inline constexpr int EGAVGA_driver = 1;
int registerbgidriver(int driver);

// Starts the graphics with the adapter detected: VGA (640 x 480) unless
// VARNOX_ADAPTER says "ega" (640 x 350) or "none" (no adapter: grNotDetected).
void initgraph(int* graphdriver, int* graphmode, const char* path);
int graphresult();
const char* grapherrormsg(int code);
void setactivepage(int page);
void setvisualpage(int page);

void restorecrtmode();  // back to the text screen, graphics kept for later
int getgraphmode();
void setgraphmode(int mode);  // back to graphics: screen cleared, settings reset
void cleardevice();
void closegraph();  // nothing when the graphics were never started

void setcolor(int colour);
int getcolor();
void setwritemode(int mode);
void setlinestyle(int style, unsigned pattern, int thickness);
void setfillstyle(int pattern, int colour);
void settextstyle(int font, int direction, int charsize);

void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void linerel(int dx, int dy);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void putpixel(int x, int y, int colour);
int getpixel(int x, int y);
void outtextxy(int x, int y, const char* text);
int getmaxx();
int getmaxy();

}  // namespace vx
