// putpixel of the graphics layer, the one drawing call a picture makes per echo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "graphics.h"
#include "platform/console.h"
#include "support/scripted_console.h"

namespace {

// A headless console of its own for each test.
class Putpixel : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("VARNOX_ADAPTER"); }
  static void start() {
    int driver = vx::DETECT, mode = 0;
    vx::initgraph(&driver, &mode, "");
    ASSERT_EQ(vx::graphresult(), vx::grOk);
  }

 private:
  vxtest::ScriptedConsole console_;
};

TEST_F(Putpixel, DrawsOnlyOnTheShownGraphicsScreen) {
  vx::putpixel(10, 10, 9);  // before the graphics start: nothing, and no screen to write
  start();
  EXPECT_EQ(vx::getpixel(10, 10), 0);

  const auto before = vx::console().screen().version;
  vx::putpixel(10, 10, 9);
  vx::putpixel(639, 479, 25);  // colours wrap to the 16 of the palette
  EXPECT_EQ(vx::getpixel(10, 10), 9);
  EXPECT_EQ(vx::getpixel(639, 479), 25 & 15);
  EXPECT_GT(vx::console().screen().version, before) << "the backend must see the change";

  // Off the screen: clipped, nothing else touched.
  for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{640, 0}, std::pair{0, -1},
                             std::pair{0, 480}, std::pair{-100000, 100000}})
    vx::putpixel(x, y, 12);
  int lit = 0;
  for (std::uint8_t p : vx::console().screen().gfx.pixels) lit += p != 0;
  EXPECT_EQ(lit, 2);

  // On the text screen the picture is kept for later, not drawn on.
  vx::restorecrtmode();
  vx::putpixel(20, 20, 9);
  vx::setgraphmode(vx::getgraphmode());
  EXPECT_EQ(vx::getpixel(20, 20), 0);
  vx::putpixel(20, 20, 4);
  EXPECT_EQ(vx::getpixel(20, 20), 4);
  vx::closegraph();
}

}  // namespace
