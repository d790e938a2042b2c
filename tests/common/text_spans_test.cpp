// Text kept beside the raster as spans, and the picture shrunk with its text
// legible: drawn again whole in an image, or put in character cells.
#include "text_spans.h"

#include <gtest/gtest.h>

#include <string>

#include "picture_fit.h"
#include "support/glyph_search.h"

namespace {

using vx::TextSpan;
using vx::TextSpans;

// An ionogram's frequency labels as the display draws them, 64 pixels apart
// in light grey, its title, a frame clear of them and a cursor line crossing
// one label.
struct Labelled {
  vx::Raster r{640, 480};
  TextSpans spans;
  static constexpr const char* kLabels[8] = {"1.4", "2.0", "2.8",  "4.0",
                                             "5.6", "8.0", "11.3", "16 MHz."};
  explicit Labelled(bool framed = true) {
    if (framed) vx::draw_rectangle(r, 20, 40, 619, 465, 7);
    for (int k = 1; k <= 8; ++k) {
      const int x = 50 + 64 * k;
      vx::draw_text(r, x - 11, 449 - 25, kLabels[k - 1], 7);
      vx::note_drawn_text(spans, {x - 11, 449 - 25, kLabels[k - 1], 7, 1, 0, -1});
    }
    vx::draw_text(r, 50, 9, "NORVIK BAY  N.R. 05/06/93 at 12:00.0", 7, 2);
    vx::note_drawn_text(spans, {50, 9, "NORVIK BAY  N.R. 05/06/93 at 12:00.0", 7, 2, 0, -1});
    // The foF cursor through 8.0, exclusive-or.
    vx::draw_line(r, 50 + 64 * 6 + 2, 40, 50 + 64 * 6 + 2, 449, 4, vx::WriteMode::exclusive_or);
  }
};

TEST(TextSpans, TextDrawnAgainInPlaceReplacesAndBlackErases) {
  TextSpans spans;
  vx::note_drawn_text(spans, {57, 47, "SCALING", 4, 2, 0, -1});
  vx::note_drawn_text(spans, {192, 47, "F", 4, 2, 0, -1});
  vx::note_drawn_text(spans, {192, 47, "F", 2, 2, 0, -1});  // its colour again
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].colour, 2);
  vx::note_drawn_text(spans, {57, 47, "SCALING", 0, 2, 0, -1});  // the marker erased
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].text, "F");
}

TEST(TextSpans, ConsoleTextJoinsItsRowAndIsOverwrittenInPlace) {
  TextSpans spans;
  for (int c = 0; c < 5; ++c) vx::note_cell_text(spans, c * 8, 16, "Scan="[c], 7, 0, 16);
  vx::note_cell_text(spans, 40, 16, '1', 7, 0, 16);
  vx::note_cell_text(spans, 8, 16, 'k', 7, 0, 16);  // overwrites the c
  vx::note_cell_text(spans, 0, 32, ' ', 7, 0, 16);  // a blank over nothing
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0], (TextSpan{0, 16, "Skan=1", 7, 1, 16, 0}));
  vx::scroll_spans(spans, 16);
  EXPECT_EQ(spans[0].y, 0);
  vx::scroll_spans(spans, 16);
  EXPECT_TRUE(spans.empty());
}

TEST(TextSpans, VisibleWhileHalfTheGlyphsStandAndNotOnceCovered) {
  Labelled p;
  EXPECT_EQ(vx::visible_spans(p.r, p.spans).size(), 9u);  // the cursor crossing 8.0 leaves it
  vx::fill_bar(p.r, 50 + 64 * 3 - 11, 449 - 25, 50 + 64 * 3 + 20, 449 - 17, 0);  // 2.8 covered
  const TextSpans seen = vx::visible_spans(p.r, p.spans);
  ASSERT_EQ(seen.size(), 8u);
  for (const TextSpan& s : seen) EXPECT_NE(s.text, "2.8");
  p.r.clear(0);
  EXPECT_TRUE(vx::visible_spans(p.r, p.spans).empty());
}

// mlterm's 80 x 24 cells of 10 x 19 pixels: 557 x 418 for the picture. The
// plain fit turns 2.8 and 8.0 into other glyphs; with the spans every label
// and the title stand whole.
TEST(TextSpans, AShrunkPictureKeepsEveryDigit) {
  Labelled p;
  const vx::PictureSize size = vx::fit_within(640, 480, 800, 22 * 19);
  ASSERT_EQ(size, (vx::PictureSize{557, 418}));
  const vx::Raster plain = vx::fit_picture(p.r, size.width, size.height);
  const vx::Raster kept =
      vx::fit_picture_with_text(p.r, vx::visible_spans(p.r, p.spans), size.width, size.height);
  EXPECT_FALSE(vxtest::text_stands_in(plain, "2.8", 7));
  for (const char* label : Labelled::kLabels)
    EXPECT_TRUE(vxtest::text_stands_in(kept, label, 7)) << label;
  // The title at the whole size below its own shrunk: 8 x 8.
  EXPECT_TRUE(vxtest::text_stands_in(kept, "NORVIK BAY  N.R. 05/06/93 at 12:00.0", 7));
  // The rest of the picture is the plain fit's.
  int frame = 0;
  for (int y = 60; y < 340; ++y)
    for (int x = 0; x < size.width; ++x) {
      ASSERT_EQ(kept.at(x, y), plain.at(x, y)) << x << "," << y;
      frame += plain.at(x, y) == 7;
    }
  EXPECT_EQ(frame, 2 * 280);  // the frame's two sides, whole
}

TEST(TextSpans, NotShrunkIsThePlainFit) {
  Labelled p;
  const vx::Raster same = vx::fit_picture_with_text(p.r, p.spans, 640, 480);
  EXPECT_EQ(same.pixels, p.r.pixels);
  const vx::Raster big = vx::fit_picture_with_text(p.r, p.spans, 1000, 750);
  EXPECT_EQ(big.pixels, vx::fit_picture(p.r, 1000, 750).pixels);
}

TEST(TextSpans, LabelsThatWouldOverlapAreLeftOutNotMerged) {
  // At a fifth, labels 64 pixels apart come 13 apart, and an 8 x 8 label of
  // three characters is 24 wide: every other one is left out.
  Labelled p(false);
  const vx::Raster small = vx::fit_picture_with_text(p.r, p.spans, 128, 96);
  EXPECT_TRUE(vxtest::text_stands_in(small, "1.4", 7));
  EXPECT_FALSE(vxtest::text_stands_in(small, "2.0", 7));
  EXPECT_TRUE(vxtest::text_stands_in(small, "2.8", 7));
}

TEST(TextSpans, InTheCellsOfATextPicture) {
  // 80 columns, 23 rows of cells for a 640 x 480 picture (as in tmux at 80 x 24,
  // shape kept: 61 columns, 23 rows).
  Labelled p;
  const std::vector<vx::CellText> cells = vx::text_in_cells(p.spans, 640, 480, 61, 23);
  ASSERT_EQ(cells.size(), 9u);
  // 2.8 centred where it was: its middle, x 243, is column 23.2.
  EXPECT_EQ(cells[2], (vx::CellText{20, 22, "2.8", 7, 0}));
  EXPECT_EQ(cells[8].text, "NORVIK BAY  N.R. 05/06/93 at 12:00.0");
  EXPECT_EQ(cells[8].row, 0);
  // Console text fills its cells, over what was there.
  TextSpans console = p.spans;
  console.push_back({0, 416, "Cursors at: 8.00", 7, 1, 16, 0});
  const std::vector<vx::CellText> with = vx::text_in_cells(console, 640, 480, 61, 23);
  ASSERT_EQ(with.size(), 10u);
  EXPECT_EQ(with.back(), (vx::CellText{20, 0, "Cursors at: 8.00", 7, 0}));
}

}  // namespace
