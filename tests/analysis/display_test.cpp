// The ionogram picture, checked pixel by pixel on the snapshots of headless
// runs: frame, axes, labels and title, the echo cells where the geometry puts
// them, the echo offset, half-height columns, the 350-line screen, the picture
// left as it is when the same ionogram is chosen again, and the graphics
// start-up failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "dayfile.h"
#include "graphics.h"
#include "grid.h"
#include "platform/program.h"
#include "raster.h"
#include "varnox.h"
#include "varnox_support.h"

namespace vxtest {
namespace {

constexpr int kEcho = 9, kGrey = 7;

struct Frame {
  int plot_bottom;                                   // bottom edge
  int plot_top;                                      // top edge
  std::vector<std::pair<int, const char*>> heights;  // tick rows and their labels
  int km_y;                                          // top of the "km." unit
};

// The expected picture without echoes: the frame, both axes and the title.
vx::Raster picture(int screen_height, const Frame& f, const std::string& title) {
  vx::Raster r(640, screen_height);
  vx::draw_rectangle(r, 40, f.plot_top, 616, f.plot_bottom, kGrey);
  const char* const freq[8] = {"1.4", "2.0", "2.8", "4.0", "5.6", "8.0", "11.3", "16 MHz."};
  const int tick_x[8] = {104, 168, 232, 296, 360, 424, 488, 552};
  for (int k = 0; k < 8; ++k) {
    vx::draw_text(r, tick_x[k] - 11, f.plot_bottom - 25, freq[k], kGrey);
    vx::draw_line(r, tick_x[k], f.plot_bottom, tick_x[k], f.plot_bottom - 15, kGrey);
    vx::draw_line(r, tick_x[k], f.plot_top, tick_x[k], f.plot_top + 7, kGrey);
  }
  for (const auto& [y, label] : f.heights) {
    vx::draw_text(r, 15, y - 3, label, kGrey);
    vx::draw_line(r, 40, y, 47, y, kGrey);
    vx::draw_line(r, 616, y, 609, y, kGrey);
  }
  vx::draw_text(r, 15, f.km_y, "km.", kGrey);
  vx::draw_text(r, 40, 9, title, kGrey, 2);
  // The snapshot is taken when the scaling waits for its first key, after it
  // has painted its colour box, black while no cursor is current.
  vx::fill_bar(r, 540, 35, 610, 85, 0);
  return r;
}

const std::vector<std::pair<int, const char*>> kSevenHeights = {
    {422, "100"}, {366, "200"}, {310, "300"}, {254, "400"},
    {198, "500"}, {142, "600"}, {86, "700"}};

// A day file of one ionogram in dir/JUN93.05, shown with Return; returns the
// first snapshot.
struct Shown {
  TempDir dir;
  RunResult run;
  vx::Raster screen;
};

std::unique_ptr<Shown> show(const Iono& io, const vx::fhead& fh = file_header(1),
                            std::vector<std::pair<std::string, std::string>> env = {}) {
  auto s = std::make_unique<Shown>();
  write_file(s->dir / "JUN93.05", day_file(fh, {io}));
  env.push_back({"VARNOX_SNAPSHOT", s->dir.path()});
  s->run = run_varnox(s->dir, {"JUN93.05"}, "<Return> <Esc> q n", env);
  EXPECT_EQ(s->run.status, 0) << s->run.out;
  EXPECT_EQ(count_snapshots(s->dir.path()), 1);
  s->screen = snapshot(s->dir.path(), 1);
  return s;
}

Iono with_time(Iono io, int hour, int minute, int second) {
  io.h.ihour = static_cast<std::uint8_t>(hour);
  io.h.iminute = static_cast<std::uint8_t>(minute);
  io.h.isecond = static_cast<std::uint8_t>(second);
  return io;
}

TEST(Display, FrameAxesLabelsAndTitleOnVga) {
  const Iono io = with_time(iono_with(1, 0, 0, {0, 0}), 12, 30, 45);
  const auto s = show(io);
  const vx::Raster want =
      picture(480, Frame{478, 30, kSevenHeights, 60}, "NORVIK BAY  N.R. 05/06/93 at 12:30.7");
  EXPECT_EQ(first_difference(s->screen, want), "");
  // A few of those pixels spelled out.
  EXPECT_EQ(s->screen.at(40, 30), kGrey);    // top left corner
  EXPECT_EQ(s->screen.at(616, 478), kGrey);  // bottom right corner
  EXPECT_EQ(s->screen.at(104, 463), kGrey);  // top of the 1.4 MHz tick
  EXPECT_EQ(s->screen.at(104, 462), 0);
  EXPECT_EQ(s->screen.at(488, 37), kGrey);  // foot of the 11.3 MHz tick from the top
  EXPECT_EQ(s->screen.at(488, 38), 0);
  EXPECT_EQ(s->screen.at(552, 34), kGrey);  // the 16 MHz tick, down to the colour box
  EXPECT_EQ(s->screen.at(552, 35), 0);
  EXPECT_EQ(s->screen.at(47, 86), kGrey);  // end of the 700 km tick
  EXPECT_EQ(s->screen.at(48, 86), 0);
  EXPECT_EQ(s->screen.at(609, 422), kGrey);
  EXPECT_EQ(s->screen.at(608, 422), 0);
  EXPECT_EQ(pixels_of(s->screen, kEcho).size(), 0u);
}

TEST(Display, TitleCarriesStationDateAndTenthsOfAMinute) {
  struct Case {
    int site, year, day, month, hour, minute, second;
    const char* title;
  };
  for (const Case c : {Case{1, 1993, 5, 6, 12, 30, 45, "NORVIK BAY  N.R. 05/06/93 at 12:30.7"},
                       Case{24, 2003, 28, 2, 0, 5, 0, "ESKHOLM FIELD E. 28/02/103 at 00:05.0"},
                       Case{2, 1999, 1, 12, 23, 59, 59, "CALDER POINT NR. 01/12/99 at 23:59.9"}}) {
    Iono io = with_time(iono_with(1, 0, 0, {0, 0}), c.hour, c.minute, c.second);
    io.h.iday = static_cast<std::uint8_t>(c.day);
    io.h.imonth = static_cast<std::uint8_t>(c.month);
    const auto s = show(io, file_header(1, c.day, c.month, c.year, c.site));
    vx::Raster want(640, 480);
    vx::draw_text(want, 40, 9, c.title, kGrey, 2);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(s->screen.at(x, y), want.at(x, y)) << c.title << " at (" << x << ", " << y << ")";
  }
}

// Echo cells placed by the closed form: cell j (0 for bit 7 .. 6 for bit 1) of
// slot s lies at x = 40 + lcol - 1 + s / ht, y = ymax - sh (s % ht) - j (sh / 7),
// raised by `raise` pixels; cells off the screen are not drawn.
struct Slot {
  int s;
  std::uint8_t byte;
};

std::vector<std::string> expected_cells(const std::vector<Slot>& slots, int lcol, int ht, int ymax,
                                        int raise = 0, int screen_height = 480) {
  const int sh = ht < 38 ? 14 : 7;
  std::set<std::pair<int, int>> cells;  // (y, x): row order
  for (const Slot& sl : slots)
    for (int j = 0; j < 7; ++j)
      if (sl.byte & (0x80 >> j)) {
        const int x = 40 + lcol - 1 + sl.s / ht;
        const int y = ymax - raise - sh * (sl.s % ht) - j * (sh / 7);
        if (y >= 0 && y < screen_height) cells.insert({y, x});
      }
  std::vector<std::string> out;
  for (const auto& [y, x] : cells) out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

Bytes stream_of(const std::vector<Slot>& slots) {
  std::vector<std::uint8_t> flat;
  for (const Slot& sl : slots) {
    if (flat.size() <= static_cast<std::size_t>(sl.s))
      flat.resize(static_cast<std::size_t>(sl.s) + 1);
    flat[static_cast<std::size_t>(sl.s)] = sl.byte;
  }
  return code_slots(flat);
}

// Slots away from the frame, the ticks and the labels, in columns 11 on.
const std::vector<Slot> kSlots64 = {
    {5, 0xFE},            // all seven cells
    {64 + 10, 0xAA},      // cells 0, 2, 4, 6 of the next column
    {64 * 2 + 40, 0x01},  // bit 0 only: no cell
    {64 * 7 + 33, 0x80},  // after a run of more than 255 empty slots
    {64 * 8 + 63, 0x02},  // the top slot of a column, cell 6
    {64 * 9 + 1, 0xC1},
};

// One placement of the echoes for the display and the autoscaler: the grid
// the autoscaler reads holds exactly the pixels the display draws (a cell of a
// 32-byte column, two pixels tall, fills the pixel above its drawn one too),
// with offsets that move the echoes up, down and on into the next column.
TEST(Display, EchoesLieWhereTheAutoscalersGridHasThem) {
  struct Case {
    const char* what;
    std::vector<Slot> slots;
    int column_bytes, ilcol;
    std::uint8_t offset_code;
  };
  std::vector<Slot> many = kSlots64;
  // And a scatter of cells over 300 columns, every bit and height among them.
  for (int k = 0; k < 400; ++k)
    many.push_back({64 * 12 + k * 37 % (64 * 300), static_cast<std::uint8_t>(0x02 << (k % 7))});
  std::sort(many.begin(), many.end(), [](const Slot& a, const Slot& b) { return a.s < b.s; });
  many.erase(std::unique(many.begin(), many.end(),
                         [](const Slot& a, const Slot& b) { return a.s == b.s; }),
             many.end());
  const std::vector<Case> cases = {
      {"64-byte columns", many, 64, 11, 0},
      {"64-byte columns raised by 8", many, 64, 1, 40},
      {"64-byte columns lowered", many, 64, 3, 1},
      {"a whole column on", many, 64, 1, 132},
      {"32-byte columns",
       {{3, 0xFE}, {32 + 20, 0x82}, {32 * 12 + 31, 0x7E}, {32 * 13, 0x40}},
       32,
       11,
       0},
      {"32-byte columns raised", {{3, 0xFE}, {32 + 31, 0x82}, {32 * 40 + 30, 0x7E}}, 32, 5, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes data = stream_of(c.slots);
    Iono io = iono_with(1, 0, 0, data, c.column_bytes);
    io.h.ilcol = static_cast<std::int16_t>(c.ilcol);
    vx::fhead fh = file_header(1);
    fh.fofset = c.offset_code;
    const auto s = show(io, fh);
    const vx::autoscale::EchoGrid grid = vx::autoscale::grid_from_echoes(
        data, c.ilcol, c.column_bytes, vx::analysis_offset(c.offset_code));
    const int cell_rows = c.column_bytes < 38 ? 2 : 1;
    int drawn = 0;
    for (int row = 0; row < vx::autoscale::kRows; ++row)
      for (int column = 0; column < vx::autoscale::kColumns; ++column) {
        // The frame, its ticks and labels are drawn over the echoes.
        auto at = [&](int r) { return s->screen.at(40 + column, 478 - r); };
        if (at(row) == kGrey) continue;
        const bool pixel = at(row) == kEcho;
        if (pixel) {
          ++drawn;
          EXPECT_TRUE(grid.test(column, row)) << column << "," << row;
        }
        // A grid cell is a drawn pixel, or (two rows to a cell) the one above it.
        if (grid.test(column, row)) {
          bool near = pixel;
          for (int d = 1; d < cell_rows && !near; ++d)
            near = row - d >= 0 && (at(row - d) == kEcho || at(row - d) == kGrey);
          EXPECT_TRUE(near) << column << "," << row;
        }
      }
    EXPECT_GT(drawn, 0);
  }
}

TEST(Display, EchoCellsOfFullHeightColumns) {
  Iono io = iono_with(1, 0, 0, stream_of(kSlots64));
  io.h.ilcol = 11;
  const auto s = show(io);
  EXPECT_EQ(pixels_of(s->screen, kEcho), expected_cells(kSlots64, 11, 64, 478));
  // Spelled out: slot 5 fills x = 50 from y = 443 up to 437.
  EXPECT_EQ(s->screen.at(50, 443), kEcho);
  EXPECT_EQ(s->screen.at(50, 437), kEcho);
  EXPECT_EQ(s->screen.at(50, 436), 0);
  EXPECT_EQ(s->screen.at(58, 478 - 7 * 63 - 6), kEcho);  // row 31, just under the frame
}

TEST(Display, HalfHeightColumnsUseFourteenPixelsASlot) {
  const std::vector<Slot> slots = {
      {3, 0xFE}, {32 + 20, 0x82}, {32 * 12 + 31, 0x7E}, {32 * 13, 0x40}};
  Iono io = iono_with(1, 0, 0, stream_of(slots), 32);
  io.h.ilcol = 11;
  const auto s = show(io);
  EXPECT_EQ(pixels_of(s->screen, kEcho), expected_cells(slots, 11, 32, 478));
  // Two pixels between cells: slot 3 of column 11 covers 436, 434, ..., 424.
  EXPECT_EQ(s->screen.at(50, 436), kEcho);
  EXPECT_EQ(s->screen.at(50, 435), 0);
  EXPECT_EQ(s->screen.at(50, 424), kEcho);
  // The frame is the same 448 pixels high as for 64 bytes at 7.
  EXPECT_EQ(first_difference(s->screen,
                             [&] {
                               vx::Raster want = picture(480, Frame{478, 30, kSevenHeights, 60},
                                                         "NORVIK BAY  N.R. 05/06/93 at 00:00.0");
                               for (int y = 0; y < 480; ++y)
                                 for (int x = 0; x < 640; ++x)
                                   if (s->screen.at(x, y) == kEcho) want.set(x, y, kEcho);
                               return want;
                             }()),
            "");
}

TEST(Display, OffsetEightRaisesTheEchoesBySevenPixels) {
  Iono io = iono_with(1, 0, 0, stream_of(kSlots64));
  io.h.ilcol = 11;
  vx::fhead fh = file_header(1);
  fh.fofset = 40;  // 512 * 0 + 40 - 32 = 8
  const auto s = show(io, fh);
  // Every slot but a column's top one is raised by 7 pixels. The top slot's
  // foot would lie above the limit of the column (row 30 against 33), so the
  // walk has passed on before it: it is drawn at the foot of the next column,
  // on the frame's bottom row and the six rows above.
  std::vector<Slot> raised;
  for (const Slot& sl : kSlots64)
    if (sl.s % 64 != 63) raised.push_back(sl);
  std::vector<std::string> want = expected_cells(raised, 11, 64, 478, 7);
  want.insert(std::find(want.begin(), want.end(), "59,464") + 1, "59,472");  // slot 64*8+63, cell 6
  EXPECT_EQ(pixels_of(s->screen, kEcho), want);
  EXPECT_EQ(s->screen.at(50, 443 - 7), kEcho);
  EXPECT_EQ(s->screen.at(50, 443), 0);
}

TEST(Display, OffsetFiveTwelveRaisesByAWholeColumn) {
  // Raised by 448 pixels the stream starts at the top of the frame: its first
  // slot is drawn there (its cells above the frame), then the column walk
  // passes on to the foot of the next column, and every later slot lies where
  // the slot 63 further on would lie without the offset, one column to the
  // right and one slot lower.
  const std::vector<Slot> slots = {{0, 0x40}, {1, 0x80}, {64, 0x80}, {65, 0xFE}, {70, 0x20}};
  Iono io = iono_with(1, 0, 0, stream_of(slots));
  io.h.ilcol = 11;
  vx::fhead fh = file_header(1);
  fh.fofset = 132;  // 512 * 1 + 32 - 32 = 512
  const auto s = show(io, fh);
  EXPECT_EQ(pixels_of(s->screen, kEcho),
            (std::vector<std::string>{"50,29",   // slot 0, cell 1
                                      "52,434",  // slot 70, cell 2
                                      "52,465", "52,466", "52,467", "52,468", "52,469",
                                      "52,470",  // slot 65
                                      "51,471",  // slot 1
                                      "52,471"}));
  // Slot 64 falls on the frame's bottom row, which is drawn over it.
  EXPECT_EQ(s->screen.at(52, 478), kGrey);
}

TEST(Display, EgaScreenShowsTheLowerHeights) {
  Iono io = iono_with(1, 0, 0, stream_of(kSlots64));
  io.h.ilcol = 11;
  const auto s = show(io, file_header(1), {{"VARNOX_ADAPTER", "ega"}});
  ASSERT_EQ(s->screen.height, 350);
  EXPECT_EQ(pixels_of(s->screen, kEcho), expected_cells(kSlots64, 11, 64, 348, 0, 350));
  // The frame's top (348 - 448 = -100) and the "km." below it are off the
  // screen; the height labels run from 100 km at 292 up to 600 km at 12.
  vx::Raster want = picture(350,
                            Frame{348,
                                  -100,
                                  {{292, "100"},
                                   {236, "200"},
                                   {180, "300"},
                                   {124, "400"},
                                   {68, "500"},
                                   {12, "600"},
                                   {-44, "700"}},
                                  -70},
                            "NORVIK BAY  N.R. 05/06/93 at 00:00.0");
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x)
      if (s->screen.at(x, y) == kEcho) want.set(x, y, kEcho);
  EXPECT_EQ(first_difference(s->screen, want), "");
  EXPECT_EQ(s->screen.at(40, 0), kGrey) << "the left side reaches the top of the screen";
  EXPECT_EQ(s->screen.at(300, 348), kGrey);
}

TEST(Display, HeightCountPicksPixelsPerSlotAndTheFrame) {
  // 37 bytes: 14 pixels a slot, 518 pixels, the top off a VGA screen.
  {
    const auto s = show(iono_with(1, 0, 0, {0, 0}, 37));
    EXPECT_EQ(s->screen.at(40, 0), kGrey);
    EXPECT_EQ(s->screen.at(616, 0), kGrey);
    EXPECT_EQ(s->screen.at(300, 478), kGrey);
    EXPECT_EQ(s->screen.at(104, 0), 0) << "no top ticks on the screen";
  }
  // 38 bytes: 7 pixels a slot, a frame of 266 from row 212, four height labels
  // and the unit 30 pixels below the top edge.
  {
    const auto s = show(iono_with(1, 0, 0, {0, 0}, 38));
    const vx::Raster want =
        picture(480, Frame{478, 212, {{422, "100"}, {366, "200"}, {310, "300"}, {254, "400"}}, 228},
                "NORVIK BAY  N.R. 05/06/93 at 00:00.0");
    EXPECT_EQ(first_difference(s->screen, want), "");
  }
}

TEST(Display, HeightOfNothingDrawsFrameAndTitleOnly) {
  for (const int height : {0, -5}) {
    // Echo bytes that would be drawn at any height.
    Iono io = iono_with(1, 0, 0, {0xFE, 0xFE, 0, 10, 0xFE, 0, 0}, height);
    const auto s = show(io);
    EXPECT_EQ(pixels_of(s->screen, kEcho).size(), 0u) << height;
    EXPECT_EQ(s->screen.at(300, 478), kGrey) << height;
    vx::Raster title(640, 480);
    vx::draw_text(title, 40, 9, "NORVIK BAY  N.R. 05/06/93 at 00:00.0", kGrey, 2);
    for (int x = 40; x < 640; ++x) ASSERT_EQ(s->screen.at(x, 16), title.at(x, 16)) << x;
  }
}

TEST(Display, StreamWithoutEndMarkerStopsAtTheEndOfItsData) {
  // Two blocks of slot bytes without an end marker, and then the next
  // ionogram's bytes, which must not be drawn.
  TempDir dir;
  Iono a = iono(1, 0, 0, 2);
  a.h.ilcol = 11;
  a.data = Bytes(32, 0x40);
  Iono b = iono(2, 0, 15, 2);
  b.data = Bytes(32, 0x40);
  write_file(dir / "JUN93.05", day_file(file_header(2), {a, b}));
  const RunResult r =
      run_varnox(dir, {"JUN93.05"}, "<Return> <Esc> q n", {{"VARNOX_SNAPSHOT", dir.path()}});
  const vx::Raster screen = snapshot(dir.path(), 1);
  std::vector<Slot> slots;
  for (int k = 0; k < 32; ++k) slots.push_back({k, 0x40});
  EXPECT_EQ(pixels_of(screen, kEcho), expected_cells(slots, 11, 64, 478));
}

// --- The same picture again -----------------------------------------------------

TEST(Display, SameIonogramChosenAgainLeavesThePicture) {
  // The dialogue for a missing day is written over the picture; going back
  // loads the same ionogram, which is not drawn again, so the text stays.
  // Return then asks for a fresh drawing, which clears it.
  TempDir dir;
  write_file(dir / "JUN93.05",
             day_file(file_header(2), {iono_with(1, 3, 0, stream_of(kSlots64)), iono(2, 3, 15)}));
  const RunResult r =
      run_varnox(dir, {"JUN93.05"}, "<Return> <Ctrl+End> <Esc> <Up> <Return> <Esc> q n",
                 {{"VARNOX_SNAPSHOT", dir.path()}});
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(count_snapshots(dir.path()), 5);
  const vx::Raster first = snapshot(dir.path(), 1), dialogue = snapshot(dir.path(), 2),
                   back = snapshot(dir.path(), 3), up = snapshot(dir.path(), 4),
                   redrawn = snapshot(dir.path(), 5);
  EXPECT_NE(first_difference(dialogue, first), "") << "the dialogue shows on the picture";
  EXPECT_EQ(first_difference(back, dialogue), "") << "not drawn again after going back";
  EXPECT_EQ(first_difference(up, dialogue), "") << "Up on the first is the same ionogram";
  EXPECT_EQ(first_difference(redrawn, first), "") << "Return draws afresh";
}

// In-process: whatever the scaling drew over the picture stays while the
// ionogram passed again has the same day, hour, minute and offset.
TEST(Display, SkipComparesDayHourMinuteAndOffset) {
  struct Change {
    const char* what;
    void (*apply)(varnox::Ionogram&, varnox::Varnox&);
    bool redrawn;
  };
  const Change changes[] = {
      {"nothing", [](varnox::Ionogram&, varnox::Varnox&) {}, false},
      {"second", [](varnox::Ionogram& d, varnox::Varnox&) { d.second = 59; }, false},
      {"month", [](varnox::Ionogram& d, varnox::Varnox&) { d.month = 7; }, false},
      {"minute", [](varnox::Ionogram& d, varnox::Varnox&) { d.minute = 31; }, true},
      {"hour", [](varnox::Ionogram& d, varnox::Varnox&) { d.hour = 13; }, true},
      {"day", [](varnox::Ionogram& d, varnox::Varnox&) { d.day = 6; }, true},
      {"offset", [](varnox::Ionogram&, varnox::Varnox& v) { v.display_offset = 8; }, true},
      {"text screen",
       [](varnox::Ionogram&, varnox::Varnox& v) {
         vx::restorecrtmode();
         v.screen = varnox::Screen::text;
       },
       true},
  };
  unsetenv("VARNOX_ADAPTER");  // the 480-line screen
  for (const Change& c : changes) {
    ScriptedConsole con("");
    varnox::Varnox v;
    v.station_name = "NORVIK BAY  N.R.";
    varnox::Ionogram d;
    d.year = 1993;
    d.month = 6;
    d.day = 5;
    d.hour = 12;
    d.minute = 30;
    const Bytes data = {0xFE, 0, 0};
    d.echoes = std::make_unique<std::uint8_t[]>(data.size());
    std::copy(data.begin(), data.end(), d.echoes.get());
    d.echo_bytes = data.size();

    varnox::display(v, d);
    ASSERT_EQ(v.screen, varnox::Screen::picture);
    vx::putpixel(300, 200, 4);  // a cursor of the scaling
    c.apply(d, v);
    varnox::display(v, d);
    EXPECT_EQ(v.screen, varnox::Screen::picture);
    EXPECT_EQ(vx::getpixel(300, 200), c.redrawn ? 0 : 4) << c.what;
    EXPECT_EQ(vx::getpixel(40, 478), kGrey) << c.what;
    EXPECT_EQ(v.shown_minute, d.minute);
    EXPECT_EQ(v.shown_offset, v.display_offset);
  }
}

TEST(Display, KeysTypedAheadAreEmptiedBeforeDrawing) {
  // An extended key at the number prompt asks for a redraw with its leading 0;
  // its scan code, here 27 (the code of Esc), is emptied with the type-ahead
  // and cannot end the scaling of the picture drawn.
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "<Return> <Esc> <Ext:27> <Down> <Esc> q n");
  EXPECT_EQ(r.status, 0);
  int seen = 0;
  for (std::size_t p = 0; (p = r.out.find("Getinum: KeyCode 0", p)) != std::string::npos; ++p)
    ++seen;
  EXPECT_EQ(seen, 2) << r.out;
}

TEST(Display, GraphicsThatCannotStartEndTheProgram) {
  TempDir dir;
  write_file(dir / "JUN93.05", simple_day(3));
  const RunResult r = run_varnox(dir, {"JUN93.05"}, "<Return> x", {{"VARNOX_ADAPTER", "none"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.out.ends_with("] Graphics error: Graphics hardware not detected\nPress any key to halt:"))
      << r.out;
}

}  // namespace
}  // namespace vxtest
