#include "engines/color_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/panel.h"
#include "platform/resample.h"
#include "sources/color_correction.h"

namespace rw {
namespace {

Bitmap32 mapTestPicture(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, argb(x % 3 == 0 ? 128 : 255, x * 37 + y, y * 11, (x ^ y) * 5));
  return b;
}

// The map an engine used to build whole: the resampled picture, then the panel's correction.
Bitmap32 wholeMap(const Bitmap32& picture, int w, int h, const Panel& panel) {
  Bitmap32 out;
  EXPECT_TRUE(resampleLanczos(picture, out, w, h));
  PreProcess(out, panel);
  return out;
}

struct MapCase {
  const char* name;
  int width, height;
  int brightness, contrast, saturation;
};

TEST(ColorMap, RowsMadeOnDemandEqualTheWholeCorrectedEnlargement) {
  const Bitmap32 picture = mapTestPicture(23, 17);
  const MapCase cases[] = {
      {"enlarged", 46, 34, 0, 0, 0},
      {"enlarged and corrected", 50, 31, 20, 25, -30},
      {"reduced and saturated", 9, 7, 0, 0, 40},
      {"own size, corrected", 23, 17, -10, 0, 0},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Panel panel;
    panel.setValue("BrightnessBar", c.brightness);
    panel.setValue("ContrastBar", c.contrast);
    panel.setValue("SaturationBar", c.saturation);
    const Bitmap32 expected = wholeMap(picture, c.width, c.height, panel);
    const ColorMap map(picture, c.width, c.height, PreProcessPixels(panel));
    ASSERT_EQ(map.width(), c.width);
    ASSERT_EQ(map.height(), c.height);
    // Bottom-up, so that no row is made in the order the resampler would make it.
    for (int y = c.height - 1; y >= 0; --y) {
      ASSERT_TRUE(std::equal(map.row(y), map.row(y) + c.width, expected.row(y))) << "row " << y;
    }
    EXPECT_EQ(map.pixel(3, 2), expected.pixel(3, 2));  // a second read gives the kept row
  }
}

// Rows made ahead on another thread, or by the reader, which makes the plan's next chunk
// itself rather than wait; rows outside that plan made by the reader meanwhile; read top
// down, and bottom up (the reader then makes chunks far ahead of the row it needs); and a
// map dropped while its thread is still at work.
TEST(ColorMap, RowsMadeAheadEqualTheWholeCorrectedEnlargement) {
  const Bitmap32 picture = mapTestPicture(150, 90);
  Panel panel;
  panel.setValue("ContrastBar", 30);
  const Bitmap32 expected = wholeMap(picture, 700, 420, panel);
  std::vector<int> plan;
  for (int y = 3; y < 420; y += 5) plan.push_back(y);
  plan.push_back(5000);  // rows outside the map are left out of the plan
  for (const bool bottomUp : {false, true}) {
    SCOPED_TRACE(bottomUp ? "bottom up" : "top down");
    ColorMap map(picture, 700, 420, PreProcessPixels(panel));
    map.makeAhead(plan);
    for (int i = 0; i < 420; ++i) {
      const int y = bottomUp ? 419 - i : i;
      ASSERT_TRUE(std::equal(map.row(y), map.row(y) + 700, expected.row(y))) << "row " << y;
    }
  }
  ColorMap dropped(picture, 700, 420, PreProcessPixels(panel));
  dropped.makeAhead(plan);
  EXPECT_TRUE(std::equal(dropped.row(400), dropped.row(400) + 700, expected.row(400)));
}

TEST(ColorMap, PictureItselfIsReadInPlace) {
  const Bitmap32 picture = mapTestPicture(5, 4);
  const ColorMap map(picture);
  EXPECT_EQ(map.width(), 5);
  EXPECT_EQ(map.height(), 4);
  EXPECT_EQ(map.row(2), picture.row(2));
}

TEST(ColorMap, NonPositiveSizeGivesAnEmptyMap) {
  const Bitmap32 picture = mapTestPicture(5, 4);
  EXPECT_TRUE(ColorMap(picture, 0, 10, {}).empty());
  EXPECT_TRUE(ColorMap(picture, 10, -1, {}).empty());
  EXPECT_TRUE(ColorMap(Bitmap32()).empty());
}

}  // namespace
}  // namespace rw
