// The encoders of terminal pictures: kitty graphics commands and the
// half-block text picture, exact bytes for tiny images.
#include <gtest/gtest.h>

#include <string>

#include "kitty.h"
#include "raster.h"
#include "text_picture.h"

namespace {

struct Base64Case {
  const char* in;
  const char* out;
};

class Base64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64, EncodesWithPadding) {
  EXPECT_EQ(vx::base64(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Strings, Base64,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="},
                                           Base64Case{"fo", "Zm8="}, Base64Case{"foo", "Zm9v"},
                                           Base64Case{"foob", "Zm9vYg=="},
                                           Base64Case{"\xff\xfe\xfd", "//79"}));

TEST(Kitty, ATinyImageIsOneCommand) {
  // Black, light red / blue, white: RGB 000000 FF5555 0000AA FFFFFF.
  vx::Raster r(2, 2);
  r.set(1, 0, 12);
  r.set(0, 1, 1);
  r.set(1, 1, 15);
  EXPECT_EQ(vx::encode_kitty(r, 3, 2),
            "\x1b_Ga=T,f=24,s=2,v=2,c=3,r=2,C=1,q=2,m=0;AAAA/1VVAACq////\x1b\\");
}

TEST(Kitty, ALargeImageComesInChunks) {
  // 64 x 64 pixels of 3 bytes: 12288 bytes, 16384 base64 characters, four
  // chunks of 4096.
  vx::Raster r(64, 64);
  r.clear(15);
  const std::string out = vx::encode_kitty(r, 8, 4);
  const std::string slashes(vx::kKittyChunk, '/');
  EXPECT_EQ(out, "\x1b_Ga=T,f=24,s=64,v=64,c=8,r=4,C=1,q=2,m=1;" + slashes + "\x1b\\" +
                     "\x1b_Gm=1;" + slashes + "\x1b\\" + "\x1b_Gm=1;" + slashes + "\x1b\\" +
                     "\x1b_Gm=0;" + slashes + "\x1b\\");
}

TEST(TextPicture, PcColoursInTheTerminalsOrder) {
  // PC: black blue green cyan red magenta brown grey, then the bright ones.
  const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(vx::ansi_colour(static_cast<std::uint8_t>(c)), want[c]) << c;
}

TEST(TextPicture, HalfBlocksWithColoursSetWhereTheyChange) {
  // Row pair 0: yellow over black, yellow over black, black over black;
  // row pair 1 (odd height): white over the black below the picture.
  vx::Raster r(3, 3);
  r.set(0, 0, 14);
  r.set(1, 0, 14);
  r.set(2, 2, 15);
  const std::string half = "\xe2\x96\x80";
  EXPECT_EQ(vx::encode_text_picture(r, 2, 1), "\x1b[2;1H\x1b[93;40m" + half + half +
                                                  " \x1b[0m\x1b[K" + "\x1b[3;1H\x1b[40m  \x1b[97m" +
                                                  half + "\x1b[0m\x1b[K");
}

TEST(TextPicture, ACellOfOneColourIsABlankOnThatBackground) {
  vx::Raster r(2, 2);
  r.clear(4);      // red
  r.set(1, 1, 1);  // blue below red
  EXPECT_EQ(vx::encode_text_picture(r, 5, 3),
            "\x1b[5;3H\x1b[41m \x1b[31;44m\xe2\x96\x80\x1b[0m\x1b[K");
}

}  // namespace
