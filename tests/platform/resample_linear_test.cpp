/*
 * Checks linear resampling in place on tiny bitmaps whose results can be worked out by hand,
 * allowing a difference of one level where rounding matters. Covered are flat colour, enlarging,
 * reducing and sizes with nothing to compute.
 */
#include "platform/resample_linear.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

TEST(ResampleLinearTest, FlatStaysFlatInEveryChannel) {
  for (auto [w, h] : {std::pair{3, 7}, std::pair{400, 30}, std::pair{1, 1}}) {
    // Each channel has its own value, so swapped channels show up as well as weights that do not
    // add up to one.
    Bitmap32 b(17, 13, 0x80C04020u);
    ASSERT_TRUE(resampleLinear(b, w, h));
    EXPECT_EQ(b, Bitmap32(w, h, 0x80C04020u)) << w << "x" << h;
  }
}

TEST(ResampleLinearTest, EnlargingInterpolatesBetweenPixelCentres) {
  Bitmap32 b(2, 1);
  b.setPixel(0, 0, 0xFF000000u);
  b.setPixel(1, 0, 0xFF0000FFu);
  ASSERT_TRUE(resampleLinear(b, 8, 1));
  // Output centres at (i + 0.5) / 4 - 0.5 in source pixels: -0.375 (clamped), -0.125, 0.125 ...
  const int expected[8] = {0, 0, 32, 96, 159, 223, 255, 255};
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(blueOf(b.pixel(x, 0)), expected[x], 1) << x;
}

TEST(ResampleLinearTest, HalvingAveragesNeighbours) {
  Bitmap32 b(4, 2);
  const unsigned levels[4] = {0, 100, 200, 40};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) b.setPixel(x, y, argb(255, levels[x], levels[x], levels[x]));
  ASSERT_TRUE(resampleLinear(b, 2, 1));
  // The triangle widened to two source pixels: weights 1/4, 3/4, 3/4, 1/4 around each centre.
  EXPECT_NEAR(redOf(b.pixel(0, 0)), (0 * 3 + 100 * 3 + 0 + 200) / 8.0 + 0.5, 1);
  // The fourth sample lies past the right edge and repeats the last pixel: (100 + 600 + 120 + 40)
  // / 8 = 107.5.
  EXPECT_NEAR(redOf(b.pixel(1, 0)), (100 + 200 * 3 + 40 * 3 + 40) / 8.0, 1);
}

TEST(ResampleLinearTest, DegenerateSizes) {
  Bitmap32 b(5, 5, 0xFF112233u);
  const Bitmap32 before = b;
  ASSERT_TRUE(resampleLinear(b, 5, 5));
  EXPECT_EQ(b, before);
  ASSERT_TRUE(resampleLinear(b, 0, 3));
  EXPECT_TRUE(b.empty());
  // Starts from the bitmap emptied just above, so the order of these steps matters.
  ASSERT_TRUE(resampleLinear(b, 2, 2));
  EXPECT_EQ(b, Bitmap32(2, 2, 0));
}

}  // namespace
}  // namespace rw
