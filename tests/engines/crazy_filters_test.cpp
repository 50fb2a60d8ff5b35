/*
 * Feeds tiny hand-made pictures to the picture filters and compares the outcome pixel by pixel, or
 * by counting colours where the exact pattern does not matter. The filters change the bitmap they
 * are given, so a test that needs the source again works on a copy. The intensity passed along
 * means something different to each filter: a factor, a gamma step, a group size or a number of
 * colours. The last test checks the conversion to saturation and brightness on a scale that ends
 * at 99.
 */
#include "engines/crazy_filters.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engines/colors.h"
#include "support/ink_box.h"
#include "support/pixels.h"

namespace rw {
namespace {

using test::grey;

// A picture from rows of grey levels.
Bitmap32 greys(const std::vector<std::vector<int>>& rows) {
  // The first row sets the width, so there must be at least one row and no later row may be
  // shorter.
  Bitmap32 b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) b.setPixel(x, y, grey(rows[y][x]));
  }
  return b;
}

TEST(CrazyFilterTest, SharpenIsTheEmbossKernelWithRepeatedEdges) {
  Bitmap32 row = greys({{0, 10, 20}});
  // With equal rows above and below, the kernel's columns add up to weights of -3, 1 and 3. The
  // middle pixel becomes 0 * -3 + 10 * 1 + 20 * 3 = 70, and the last, with 20 repeated beyond the
  // edge, -30 + 20 + 60 = 50.
  ApplyCrazyFilter(row, CrazyFilter::Sharpen, 1);
  // The rows above and below repeat the picture's one row.
  EXPECT_EQ(row, greys({{30, 70, 50}}));
  // At 3 the flat level would be 300, which is held at 255 instead of wrapping round.
  for (auto [n, expected] : {std::pair{1, 100}, {2, 200}, {3, 255}}) {
    Bitmap32 flat(4, 4, grey(100));
    ApplyCrazyFilter(flat, CrazyFilter::Sharpen, n);
    EXPECT_EQ(flat, Bitmap32(4, 4, grey(expected))) << n;  // a flat area is scaled by n
  }
}

TEST(CrazyFilterTest, PhotocopyDrawsEdgesDarkOnWhite) {
  Bitmap32 edge = greys({{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}});
  ApplyCrazyFilter(edge, CrazyFilter::Photocopy, 3);  // gamma 1 leaves the levels
  // Both pixels beside the step turn black, so one edge gives a line two pixels wide.
  EXPECT_EQ(edge, greys({{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}}));
  Bitmap32 flat(5, 5, grey(90));
  ApplyCrazyFilter(flat, CrazyFilter::Photocopy, 8);
  EXPECT_EQ(flat, Bitmap32(5, 5, grey(255)));
}

TEST(CrazyFilterTest, GammaAboveOneLightensTheMiddleAndKeepsTheEnds) {
  Bitmap32 levels = greys({{0, 64, 255}});
  // Level 64 becomes 255 * (64 / 255) ^ (1 / 2), about 127.7, rounded to 128. The ends are 0 and 1
  // on that scale, which no power changes.
  gammaCorrect(levels, 2.0);
  EXPECT_EQ(levels, greys({{0, 128, 255}}));
}

TEST(CrazyFilterTest, DitherRemovesBlackGroupsUpToTheIntensity) {
  // A lone dot (1 pixel), a diagonal pair (2, joined at a corner) and a 2 x 2 block (4).
  const std::vector<std::vector<int>> picture = {
      {255, 255, 255, 255, 255, 255, 255, 255}, {255, 0, 255, 255, 255, 255, 255, 255},
      {255, 255, 255, 255, 255, 0, 255, 255},   {255, 255, 255, 255, 255, 255, 0, 255},
      {255, 255, 255, 255, 255, 255, 255, 255}, {255, 255, 0, 0, 255, 255, 255, 255},
      {255, 255, 0, 0, 255, 255, 255, 255},     {255, 255, 255, 255, 255, 255, 255, 255}};
  // Of 7 black pixels, intensity 1 removes the dot and leaves 6, and 2 also removes the pair and
  // leaves 4. At 3 the block still stands; 4 takes it as well.
  for (auto [n, blackLeft] : {std::pair{1, 6}, {2, 4}, {3, 4}, {4, 0}}) {
    Bitmap32 b = greys(picture);
    ApplyCrazyFilter(b, CrazyFilter::Dither, n);
    EXPECT_EQ(test::countColour(b, 0xFF000000u), blackLeft) << n;
    EXPECT_EQ(test::countColour(b, 0xFFFFFFFFu), 64 - blackLeft) << n;
  }
}

TEST(CrazyFilterTest, FloydSteinbergSpreadsAMiddleGreyIntoHalfBlack) {
  Bitmap32 b(32, 32, grey(128));
  ditherFloydSteinberg(b);
  const int black = test::countColour(b, 0xFF000000u);
  EXPECT_EQ(black + test::countColour(b, 0xFFFFFFFFu), 32 * 32);
  // Half of 1024 pixels is 512; error lost at the picture's edges may shift the count by up to 32.
  EXPECT_NEAR(black, 32 * 32 / 2, 32);
}

TEST(CrazyFilterTest, PosterizeKeepsAPictureOfFewColoursAndLimitsTheRest) {
  Bitmap32 corners(8, 2);
  for (int i = 0; i < 16; ++i) {
    // The three bits of c switch red, green and blue, which gives eight colours, each used twice:
    // exactly as many as the filter may keep.
    const int c = i % 8;
    corners.setPixel(i % 8, i / 8, argb(255, c & 4 ? 255 : 0, c & 2 ? 255 : 0, c & 1 ? 255 : 0));
  }
  Bitmap32 posterized = corners;
  ApplyCrazyFilter(posterized, CrazyFilter::Posterize, 8);
  EXPECT_EQ(posterized, corners);

  Bitmap32 ramp(256, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 256; ++x) ramp.setPixel(x, y, grey(x));
  }
  for (int n : {1, 2, 4}) {
    Bitmap32 b = ramp;
    ApplyCrazyFilter(b, CrazyFilter::Posterize, n);
    std::set<Color32> colours(b.data(), b.data() + b.pixelCount());
    EXPECT_EQ(static_cast<int>(colours.size()), n);
  }
  // Ordered dithering mixes the two colours where the ramp passes between them.
  Bitmap32 two = ramp;
  posterizeOrdered(two, 2);
  // The left end is far from the change between the two colours, so it stays plain while the
  // middle needs both.
  std::set<Color32> middle, dark;
  for (int y = 0; y < 4; ++y) {
    for (int x = 124; x < 132; ++x) middle.insert(two.pixel(x, y));
    for (int x = 0; x < 8; ++x) dark.insert(two.pixel(x, y));
  }
  EXPECT_EQ(middle.size(), 2u);
  EXPECT_EQ(dark.size(), 1u);
}

TEST(CrazyFilterTest, NoFilterLeavesThePicture) {
  Bitmap32 b = greys({{1, 2}, {3, 4}});
  ApplyCrazyFilter(b, CrazyFilter::None, 5);
  EXPECT_EQ(b, greys({{1, 2}, {3, 4}}));
}

// Brightness is the largest channel scaled to 99: 128 gives 128 * 99 / 255 = 49.7, so 50. For
// C08040, saturation is (192 - 64) / 192 * 99 = 66 and brightness 74.5, so 75.
TEST(CrazyColourTest, SaturationAndBrightnessOnTheScaleOf99) {
  struct Case {
    Color32 colour;
    int s, v;
  };
  const Case cases[] = {
      {0xFFFFFFFFu, 0, 99}, {0xFF000000u, 0, 0},  {0xFFFF0000u, 99, 99},
      {0xFF808080u, 0, 50}, {0xFF804000u, 99, 50}, {0xFFC08040u, 66, 75},
  };
  for (const Case& c : cases) {
    const Hsv99 hsv = hsv99Of(c.colour);
    EXPECT_EQ(hsv.S, c.s) << std::hex << c.colour;
    EXPECT_EQ(hsv.V, c.v) << std::hex << c.colour;
  }
}

}  // namespace
}  // namespace rw
