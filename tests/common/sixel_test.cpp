#include "sixel.h"

#include <gtest/gtest.h>

#include <string>

#include "raster.h"
#include "support/sixel_decode.h"

namespace {

vx::Raster from_rows(const std::vector<std::string>& rows) {
  vx::Raster r(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      r.set(x, y, static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10));
    }
  return r;
}

struct Case {
  const char* name;
  std::vector<std::string> rows;  // one hex digit (palette colour) per pixel
  std::string body;               // what follows the raster attributes
};

class SixelExact : public ::testing::TestWithParam<Case> {};

TEST_P(SixelExact, Encodes) {
  const Case& c = GetParam();
  const vx::Raster r = from_rows(c.rows);
  const std::string head =
      "\x1bP0;1;0q\"1;1;" + std::to_string(r.width) + ";" + std::to_string(r.height);
  EXPECT_EQ(vx::encode_sixel(r), head + c.body + "\x1b\\");
}

INSTANTIATE_TEST_SUITE_P(
    TinyPictures, SixelExact,
    ::testing::Values(
        // Two colours in one band; black is painted too, each colour stops at
        // its last column, and "$" goes back for the next colour.
        Case{"TwoColours", {"011", "001"}, "#0;2;0;0;0#1;2;0;0;67#0BA$#1?@B"},
        // Runs of four or more use the repeat introducer, shorter runs do not.
        Case{"Repeats", {"4444444444"}, "#4;2;67;0;0#4!10@"},
        Case{"ShortRun", {"7770"}, "#0;2;0;0;0#7;2;67;67;67#0???@$#7@@@"},
        Case{"RunOfFour", {"99990"}, "#0;2;0;0;0#9;2;33;33;100#0!4?@$#9!4@"},
        // Seven rows: a full band of six, "-", and a band with one row.
        Case{"SecondBand", {"f", "f", "f", "f", "f", "f", "f"}, "#15;2;100;100;100#15~-#15@"},
        // Registers for the colours used only, in palette order, in percent.
        Case{"Registers",
             {"e6", "c3"},
             "#3;2;0;67;67#6;2;67;33;0#12;2;100;33;33#14;2;100;100;33#3?A$#6?@$#12A$#14@"}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(Sixel, AFullScreenDecodesToTheSamePicture) {
  // A picture with every colour, runs, single pixels and a height that is not a
  // multiple of six (the EGA's 350 lines).
  vx::Raster r(640, 350);
  for (int c = 0; c < 16; ++c)
    vx::fill_bar(r, c * 40, 0, c * 40 + 39, 20 + c * 3, static_cast<std::uint8_t>(c));
  vx::draw_line(r, 0, 349, 639, 0, 14);
  vx::draw_line(r, 0, 100, 639, 101, 9, vx::WriteMode::copy, vx::kDashed);
  vx::draw_text(r, 100, 200, "foF2 5.3 MHz", 11, 2);
  for (int x = 0; x < 640; x += 7) r.set(x, 349, 13);

  const vxtest::SixelImage img = vxtest::decode_sixel(vx::encode_sixel(r));
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.registers, 16);
  ASSERT_EQ(img.raster.width, 640);
  ASSERT_EQ(img.raster.height, 350);
  int wrong = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) wrong += img.raster.at(x, y) != r.at(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST(Sixel, AnAllBlackScreenIsOneRunPerBand) {
  const vx::Raster r(640, 12);
  EXPECT_EQ(vx::encode_sixel(r), "\x1bP0;1;0q\"1;1;640;12#0;2;0;0;0#0!640~-#0!640~\x1b\\");
}

}  // namespace
