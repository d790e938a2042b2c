// The scaling cursors on the picture, checked on the snapshots of headless
// runs: every pixel of each cursor at its start value, after one and eight
// steps, the H2 triple line rule, the transmission curve, labels, the SCALING
// marker and the colour box; cursors erased and redrawn in place leave the
// picture exactly as it was; an unchanged picture keeps its cursors, and with
// no current layer the arrows change nothing.
//
// Each expected screen is built from the snapshot of the fresh picture (taken
// when the scaling waits for its first key) with the raster drawing of the
// test: cursor lines exclusive-or, text and bars drawn plainly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "raster.h"
#include "varnox_support.h"

namespace vxtest {
namespace {

using vx::Raster;

constexpr int kYmax = 478, kYmin = 30;

// An ionogram with bands of echoes across the whole picture: in every column
// one slot in eight carries cells 7, 4 and 1, so that every cursor line
// crosses echoes.
Bytes banded_day(int count = 1) {
  std::vector<std::uint8_t> slots;
  for (int col = 0; col < 577; ++col)
    for (int s = 0; s < 64; ++s) slots.push_back(s % 8 == 3 ? 0x92 : 0);
  std::vector<Iono> list;
  for (int k = 1; k <= count; ++k)
    list.push_back(iono_with(k, 12, 15 * (k - 1), code_slots(slots)));
  return day_file(file_header(count), list);
}

struct Shots {
  TempDir dir;
  RunResult run;
  std::vector<Raster> screens;  // screens[0]: the fresh picture
};

// Runs varnox on the day with the key script (from the first prompt on; the
// program is then left with Esc q n) and keeps every snapshot: snapshot k + 1
// shows the screen after the k-th key of the scaling.
std::unique_ptr<Shots> shots(const Bytes& day, const std::string& script) {
  auto s = std::make_unique<Shots>();
  write_file(s->dir / "JUN93.05", day);
  s->run =
      run_varnox(s->dir, {"JUN93.05"}, script + " <Esc> q n", {{"VARNOX_SNAPSHOT", s->dir.path()}});
  EXPECT_EQ(s->run.status, 0) << s->run.out;
  const int n = count_snapshots(s->dir.path());
  for (int k = 1; k <= n; ++k) s->screens.push_back(snapshot(s->dir.path(), k));
  return s;
}

// --- What the cursors look like -------------------------------------------------

void xor_line(Raster& r, int x1, int y1, int x2, int y2, int colour,
              std::uint16_t pattern = vx::kSolid) {
  vx::draw_line(r, x1, y1, x2, y2, static_cast<std::uint8_t>(colour), vx::WriteMode::exclusive_or,
                pattern);
}

// A frequency cursor: its line at x from row top to the bottom, and for foE and
// foF the dashed X line.
void frequency(Raster& r, int colour, int top, int x, int x_line = -1) {
  if (x_line >= 0) xor_line(r, x_line, top, x_line, kYmax, colour, vx::kDashed);
  xor_line(r, x, top, x, kYmax, colour);
}

// Height lines from the left edge to `right` on the rows given.
void heights(Raster& r, int colour, int right, std::vector<int> rows) {
  for (int y : rows) xor_line(r, 40, y, right, y, colour);
}

// The transmission curve from (x, 366): 200 km up to 700 km.
void curve(Raster& r, int x) {
  const int seg[7][2] = {{22, 28}, {19, 28}, {17, 28}, {14, 28}, {25, 56}, {21, 56}, {17, 56}};
  int y = kYmax - 112;
  for (const auto& d : seg) {
    xor_line(r, x, y, x + d[0], y - d[1], 13);
    x += d[0];
    y -= d[1];
  }
}

void label(Raster& r, int layer) {
  const char* const letters = "EFmshHM";
  const int colours[8] = {0, 2, 4, 1, 11, 7, 3, 13};
  const char text[2] = {letters[layer - 1], '\0'};
  vx::draw_text(r, 152 + 20 * layer, kYmin + 7, text, static_cast<std::uint8_t>(colours[layer]), 2);
}

void marker(Raster& r, int colour) {
  vx::draw_text(r, 47, kYmin + 7, "SCALING", static_cast<std::uint8_t>(colour), 2);
}

void box(Raster& r, int colour) {
  vx::fill_bar(r, 540, 35, 610, 85, static_cast<std::uint8_t>(colour));
}

// The first difference at or below row y0 ("" when none): the rows above hold
// the console text of the dialogues.
std::string difference_below(const Raster& got, const Raster& want, int y0) {
  Raster a = got, b = want;
  for (int y = 0; y < y0; ++y)
    for (int x = 0; x < a.width; ++x) a.set(x, y, 0), b.set(x, y, 0);
  return first_difference(a, b);
}

// --- Each layer at its start value, and moved ---------------------------------

// The colour of each layer's cursor, label and box (index = layer code).
constexpr int kColourOf[8] = {0, 2, 4, 1, 11, 7, 3, 13};
// Top row of the frequency cursors; right end of the height lines.
constexpr int kTopOf[5] = {0, 142, 30, 254, 366};
constexpr int kRightOf[7] = {0, 0, 0, 0, 0, 296, 424};

// One cursor on the screen: its layer and where it is drawn. Frequencies
// (1..4): the line's column, then for foE and foF the X line's; heights (5, 6):
// the rows of the lines; the curve (7): its start column.
struct Placed {
  int layer;
  std::vector<int> at;
};

void draw_cursor(Raster& r, const Placed& c) {
  const int colour = kColourOf[c.layer];
  if (c.layer <= 4)
    frequency(r, colour, kTopOf[c.layer], c.at[0], c.at.size() > 1 ? c.at[1] : -1);
  else if (c.layer <= 6)
    heights(r, colour, kRightOf[c.layer], c.at);
  else
    curve(r, c.at[0]);
}

struct ShapeCase {
  const char* name;
  std::string keys;             // after the first Return
  std::vector<int> labels;      // layers labelled over the plot
  std::vector<Placed> cursors;  // the cursors the keys leave
  int box_layer;                // the colour box shows this layer's colour (0: black; -1: no box)
  std::vector<int> markers = {4};  // colours the SCALING marker is drawn in, in turn
};

// What the keys leave on the fresh picture: the marker first drawn, the labels,
// the cursors, the colour box, then the marker drawn again by F10.
void draw_expected(Raster& r, const ShapeCase& c) {
  if (!c.markers.empty()) marker(r, c.markers.front());
  for (int l : c.labels) label(r, l);
  for (const Placed& p : c.cursors) draw_cursor(r, p);
  if (c.box_layer >= 0) box(r, kColourOf[c.box_layer]);
  for (std::size_t k = 1; k < c.markers.size(); ++k) marker(r, c.markers[k]);
}

class Shape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shape, EveryPixelOfTheCursor) {
  const ShapeCase& c = GetParam();
  const auto s = shots(banded_day(), "<Return> " + c.keys);
  ASSERT_GE(s->screens.size(), 2u);
  Raster want = s->screens.front();
  draw_expected(want, c);
  EXPECT_EQ(first_difference(s->screens.back(), want), "") << c.keys;
}

constexpr const char* kH2Up37 =
    "<F6> <Ctrl+Right> <Ctrl+Right> <Ctrl+Right> <Ctrl+Right> "
    "<Right> <Right> <Right> <Right> <Right>";

INSTANTIATE_TEST_SUITE_P(
    Cursors, Shape,
    ::testing::Values(
        // At start: foE 2.8284 MHz at column 233 over the lower three quarters,
        // its X line (FH 0.725) at 280; foF 8.0 MHz at 425 over the whole
        // height, X line at 440; fmin 1.4142 MHz at 105 over the lower half;
        // fEs 4.0 MHz at 297 over the lower quarter.
        ShapeCase{"foE", "<F1>", {1}, {{1, {233, 280}}}, 1},
        ShapeCase{"foF", "<F2>", {2}, {{2, {425, 440}}}, 2},
        ShapeCase{"fmin", "<F3>", {3}, {{3, {105}}}, 3},
        ShapeCase{"fEs", "<F4>", {4}, {{4, {297}}}, 4},
        // h1 100 km: 56 pixels up, lines at h and 2h to the 4 MHz column.
        ShapeCase{"h1", "<F5>", {5}, {{5, {422, 366}}}, 5},
        // H2 200 km: lines at h, 2h and 3h to the 8 MHz column.
        ShapeCase{"H2", "<F6>", {6}, {{6, {366, 254, 142}}}, 6},
        ShapeCase{"M3000", "<F7>", {7}, {{7, {384}}}, 7},
        // Steps: one and eight columns; the X line where its frequency falls.
        ShapeCase{"foFOneRight", "<F2> <Right>", {2}, {{2, {426, 441}}}, 2},
        ShapeCase{"foFEightRight", "<F2> <Ctrl+Right>", {2}, {{2, {433, 448}}}, 2},
        ShapeCase{"foEOneLeft", "<F1> <Left>", {1}, {{1, {232, 279}}}, 1},
        ShapeCase{"fminEightLeft", "<F3> <Ctrl+Left>", {3}, {{3, {97}}}, 3},
        // h1 one step up: 101.786 km, 57 pixels; the lines at 56 and 112 erased.
        ShapeCase{"h1OneUp", "<F5> <Right>", {5}, {{5, {421, 364}}}, 5},
        ShapeCase{"h1EightDown", "<F5> <Ctrl+Left>", {5}, {{5, {430, 382}}}, 5},
        // H2 up by 37 pixels (p = 149): the triple line at row 31 is inside the
        // plot and drawn; one more (p = 150) puts it at row 28, above the plot,
        // and it is not drawn, while the double line is.
        ShapeCase{"H2TripleInside", kH2Up37, {6}, {{6, {329, 180, 31}}}, 6},
        ShapeCase{"H2TripleAbove", std::string(kH2Up37) + " <Right>", {6}, {{6, {328, 178}}}, 6},
        // The curve moves as a whole.
        ShapeCase{"CurveEightLeftOneRight", "<F7> <Ctrl+Left> <Right>", {7}, {{7, {377}}}, 7},
        // All seven, and the labels at 172 to 292 in their colours; the box
        // in the colour of the current layer.
        ShapeCase{"AllSeven",
                  "<F1> <F2> <F3> <F4> <F5> <F6> <F7>",
                  {1, 2, 3, 4, 5, 6, 7},
                  {{1, {233, 280}},
                   {2, {425, 440}},
                   {3, {105}},
                   {4, {297}},
                   {5, {422, 366}},
                   {6, {366, 254, 142}},
                   {7, {384}}},
                  7},
        // Erased: the picture under the lines comes back exactly; the label
        // and the marker stay, the box turns black.
        ShapeCase{"foFSwitchedOff", "<F2> <F2>", {2}, {}, 0},
        ShapeCase{"AllSwitchedOff", "<F5> <F5> <F6> <F6> <F7> <F7> <F1> <F1>", {1, 5, 6, 7}, {}, 0},
        // F10 removes the marker (drawn black) and brings it back.
        ShapeCase{"F10ClearsTheMarker", "<F2> <F10>", {2}, {{2, {425, 440}}}, 2, {4, 0}},
        ShapeCase{"F10SetsItAgain", "<F2> <F10> <F10>", {2}, {{2, {425, 440}}}, 2, {4, 0, 4}},
        // With no layer active F10 does nothing.
        ShapeCase{"F10WithNothingActive", "<F10>", {}, {}, -1, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Cursors, XLinesFollowTheGyrofrequencyBelowThePrompt) {
  // The same, compared without the text rows (the title shows between the
  // prompt's characters there).
  const auto s = shots(banded_day(), "<Return> <F1> <F2> <Ctrl+G> 1.5<Return>");
  ASSERT_EQ(s->screens.size(), 8u);
  Raster want = s->screens.front();
  marker(want, 4);
  label(want, 1);
  label(want, 2);
  frequency(want, 2, 142, 233, 281);
  frequency(want, 4, 30, 425, 441);
  box(want, 4);
  EXPECT_EQ(difference_below(s->screens.back(), want, 16), "");
}

// --- Redraws that change nothing --------------------------------------------------

TEST(Cursors, RedrawInPlaceChangesNothing) {
  // foE, foF, then foE again: foE is redrawn where it is and becomes the last
  // drawn; only the colour box tells it is current.
  const auto s = shots(banded_day(), "<Return> <F1> <F2> <F1>");
  ASSERT_EQ(s->screens.size(), 4u);
  Raster want = s->screens[2];
  box(want, 2);
  EXPECT_EQ(first_difference(s->screens[3], want), "");
}

TEST(Cursors, SpaceOnlyRepaintsTheColourBox) {
  const auto s = shots(banded_day(), "<Return> <F1> <F6> <Space> <Space>");
  ASSERT_EQ(s->screens.size(), 5u);
  Raster want = s->screens[2];
  box(want, 2);
  EXPECT_EQ(first_difference(s->screens[3], want), "");
  box(want, 3);
  EXPECT_EQ(first_difference(s->screens[4], want), "");
}

TEST(Cursors, UnchangedPictureKeepsItsCursors) {
  // Down on the only ionogram chooses it again: the display leaves the
  // picture, and the cursors on it stay visible, twice over.
  const auto s = shots(banded_day(), "<Return> <F1> <F2> <Down> <Down>");
  ASSERT_EQ(s->screens.size(), 5u);
  EXPECT_EQ(first_difference(s->screens[3], s->screens[2]), "");
  EXPECT_EQ(first_difference(s->screens[4], s->screens[2]), "");
}

TEST(Cursors, FreshPictureGetsTheActiveCursorsBack) {
  // Return draws the ionogram afresh: the cursors, labels and marker come back
  // on it where they were.
  const auto s = shots(banded_day(), "<Return> <F1> <Right> <F2> <Return>");
  ASSERT_EQ(s->screens.size(), 5u);
  Raster want = s->screens.front();
  label(want, 1);
  frequency(want, 2, 142, 234, 281);
  label(want, 2);
  frequency(want, 4, 30, 425, 440);
  marker(want, 4);
  box(want, 4);
  EXPECT_EQ(first_difference(s->screens[4], want), "");
}

TEST(Cursors, ArrowsWithNoCurrentLayerChangeNothing) {
  // foE and foF, Space makes foE current, F2 switches foF (the last drawn)
  // off and leaves no layer current while foE stays active.
  const auto s = shots(banded_day(),
                       "<Return> <F1> <F2> <Space> <F2> <Right> <Ctrl+Left> "
                       "<Ctrl+G> <Return>");
  ASSERT_EQ(s->screens.size(), 9u);
  Raster want = s->screens.front();
  marker(want, 4);
  label(want, 1);
  label(want, 2);
  frequency(want, 2, 142, 233, 280);
  box(want, 0);
  EXPECT_EQ(first_difference(s->screens[4], want), "");
  EXPECT_EQ(first_difference(s->screens[5], want), "");
  EXPECT_EQ(first_difference(s->screens[6], want), "");
  // Ctrl+G with an empty reply redraws foE in place; the prompt is above.
  EXPECT_EQ(difference_below(s->screens[8], want, 16), "");
}

TEST(Cursors, MarkerAndBoxOnTheEgaScreen) {
  // 350 lines: the plot's top row is 348 - 448 = -100, so the labels and the
  // marker (at -93) are off the screen; the box is where it always is.
  auto s = std::make_unique<Shots>();
  write_file(s->dir / "JUN93.05", banded_day());
  s->run = run_varnox(s->dir, {"JUN93.05"}, "<Return> <F2> <Esc> q n",
                      {{"VARNOX_SNAPSHOT", s->dir.path()}, {"VARNOX_ADAPTER", "ega"}});
  ASSERT_EQ(count_snapshots(s->dir.path()), 2);
  Raster want = snapshot(s->dir.path(), 1);
  xor_line(want, 440, -100, 440, 348, 4, vx::kDashed);
  xor_line(want, 425, -100, 425, 348, 4);
  box(want, 4);
  EXPECT_EQ(first_difference(snapshot(s->dir.path(), 2), want), "");
}

}  // namespace
}  // namespace vxtest
