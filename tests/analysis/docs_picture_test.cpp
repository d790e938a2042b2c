// The picture of a scaled ionogram in docs/ is made by the programs
// themselves: its script still runs and gives a picture with the cursors on it
// and the row they wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "raster.h"
#include "support/png_read.h"
#include "varnox_support.h"

namespace vxtest {
namespace {

TEST(ScalingPicture, ScriptMakesItWithVxsynthAndVarnox) {
  TempDir out;
  const std::string script = std::string(VX_SOURCE_DIR) + "/docs/make-scaling-picture.sh";
  const std::string cmd = "bash '" + script + "' '" VX_BIN_DIR "' '" + out.path() + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  vxtest::RgbImage img;
  vx::Raster r;
  ASSERT_TRUE(vxtest::read_png(out / "scaling-example.png", img));
  ASSERT_TRUE(vxtest::to_raster(img, r));
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  // foE green, foF and the marker red, fmin blue, H2 cyan, the curve magenta.
  for (int colour : {2, 4, 1, 3, 13}) EXPECT_FALSE(pixels_of(r, colour).empty()) << colour;

  const std::string table = read_text(out / "scaling-example.dat");
  EXPECT_EQ(table.rfind("\r\nVARNOX.DATA for  Station  1 =  NORVIK BAY  N.R.  Scaled on: ", 0), 0u)
      << table;
  EXPECT_NE(table.find("\r\nDay  Hr:Min     foE     foF    fmin     h1      H2    M3000 \r\n"
                       "  5  12:00   "),
            std::string::npos)
      << table;
  EXPECT_TRUE(file_exists(std::string(VX_SOURCE_DIR) + "/docs/scaling-example.png"));
}

}  // namespace
}  // namespace vxtest
