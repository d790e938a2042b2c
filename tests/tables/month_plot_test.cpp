// The month plot: a panel for every characteristic, each whole inside the
// picture and above its legend, the heights ticked in hundreds of km, and the
// picture vxtab draws read back where the last panels stand.
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "characteristics.h"
#include "month_plot_layout.h"
#include "support/tempdir.h"
#include "text.h"
#include "vxtab.h"

namespace vxtab {
namespace {

// A panel with its title above it and its hour labels under it.
Box panel_with_labels(const PlotArea& a) {
  const double font = 12;
  return {a.left - kAxisLabelOffset * font - font, a.top - 8 - 1.5 * font, a.left + a.width,
          a.top + a.height + kHourLabelGap + 2.2 * font + 0.5 * font};
}

TEST(MonthPlotLayout, EveryPanelLiesInsideThePictureAboveTheLegend) {
  for (int i = 0; i < kCharacteristicCount; ++i) {
    const Box b = panel_with_labels(month_panel(i, 10));
    EXPECT_GE(b.left, 0) << i;
    EXPECT_GE(b.top, 40) << i;  // under the picture's title
    EXPECT_LE(b.right, kMonthWidth) << i;
    EXPECT_LE(b.bottom, kMonthHeight - kMonthLegendRise - 14) << i;  // above the legend's text
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(overlaps(month_panel(i, 10).box(), month_panel(j, 10).box())) << i << " " << j;
  }
}

TEST(MonthPlotLayout, EachAxisIsTickedInAStepOfItsUnit) {
  struct Case {
    Characteristic c;
    double highest;  // a month's highest value
    double step;
    double top;
  };
  const Case cases[] = {
      {Characteristic::foF2, 10.3, 2, 12}, {Characteristic::M3000, 3.1, 1, 4},
      {Characteristic::foF1, 4.8, 2, 6},   {Characteristic::hF, 372, 100, 400},
      {Characteristic::foE, 3.4, 2, 4},    {Characteristic::hE, 112, 100, 300},
      {Characteristic::foEs, 10.8, 2, 12}, {Characteristic::hEs, 110, 100, 300},
      {Characteristic::fmin, 2.0, 2, 4},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(month_axis_step(k.c), k.step) << info(k.c).name;
    const double top = axis_top(k.highest, month_axis_step(k.c), month_axis_least_top(k.c));
    EXPECT_EQ(top, k.top) << info(k.c).name;
    // A handful of legible labels, none crowding the next.
    const auto labels = value_tick_labels(month_panel(0, top), month_axis_step(k.c), 12);
    EXPECT_LE(labels.size(), 7u) << info(k.c).name;
    for (std::size_t i = 1; i < labels.size(); ++i)
      EXPECT_FALSE(overlaps(labels[i].box, labels[i - 1].box)) << info(k.c).name;
  }
}

// The picture vxtab writes, read back.
struct Image {
  cairo_surface_t* surface = nullptr;
  explicit Image(const std::string& path)
      : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Image() { cairo_surface_destroy(surface); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  std::array<int, 3> at(int x, int y) const {
    const unsigned char* px =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
    return {px[2], px[1], px[0]};
  }
};

bool near(const std::array<int, 3>& px, const std::array<int, 3>& colour) {
  for (std::size_t i = 0; i < 3; ++i)
    if (std::abs(px[i] - colour[i]) > 12) return false;
  return true;
}

// The columns between hours 1 and 22 of the panel with a pixel of the
// colour within two pixels of the value's height.
double share_of_columns(const Image& image, const PlotArea& a, double value,
                        const std::array<int, 3>& colour) {
  int with = 0, all = 0;
  for (int x = static_cast<int>(a.x(1)); x <= static_cast<int>(a.x(22)); ++x) {
    ++all;
    const int y0 = static_cast<int>(a.y(value));
    for (int y = y0 - 2; y <= y0 + 2; ++y)
      if (near(image.at(x, y), colour)) {
        ++with;
        break;
      }
  }
  return static_cast<double>(with) / all;
}

TEST(MonthPlotPicture, TheLastPanelsAreDrawnInsideThePicture) {
  vxtest::TempDir dir;
  std::string csv = "file,inum,day,hour,minute,param,value,ql,dl,conf\n";
  int n = 0;
  for (int day = 1; day <= 3; ++day)
    for (int h = 0; h < 24; ++h) {
      ++n;
      csv += vx::format("JUN93.%02d,%d,%d,%d,0,fmin,1.50,,,0.90\n", day, n, day, h);
      csv += vx::format("JUN93.%02d,%d,%d,%d,0,hEs,105.0,,,0.90\n", day, n, day, h);
    }
  vxtest::write_text(dir / "vxauto.csv", csv);
  std::string out, err;
  ASSERT_EQ(run_vxtab({"JUN93", "--auto", dir / "vxauto.csv", "--out", dir.path()}, out, err),
            vx::ExitStatus::success)
      << err;
  const Image image(dir / "JUN93.png");
  ASSERT_TRUE(image.ok());
  ASSERT_EQ(image.width(), static_cast<int>(kMonthWidth));
  ASSERT_EQ(image.height(), static_cast<int>(kMonthHeight));
  // The hourly medians: h'Es at 105 km on an axis to 300 km, fmin at 1.5 MHz
  // on one to 4 MHz, each a line across its panel in its colour.
  const int hEs = index_of(Characteristic::hEs), fmin = index_of(Characteristic::fmin);
  EXPECT_GT(share_of_columns(image, month_panel(hEs, 300), 105, {115, 191, 77}), 0.9);
  EXPECT_GT(share_of_columns(image, month_panel(fmin, 4), 1.5, {89, 89, 89}), 0.9);
}

}  // namespace
}  // namespace vxtab
