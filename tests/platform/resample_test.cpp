#include "platform/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/pixels.h"

namespace rw {
namespace {

// A plain double-precision separable Lanczos-3 resampler: horizontal pass into an 8-bit
// intermediate, then the vertical pass; sample coordinates clamped to the border.
double lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

struct Tap {
  int index;
  double weight;
};

std::vector<std::vector<Tap>> referenceTaps(int srcSize, int dstSize) {
  const double scale = static_cast<double>(srcSize) / dstSize;
  const double stretch = std::max(scale, 1.0);
  std::vector<std::vector<Tap>> taps(dstSize);
  for (int i = 0; i < dstSize; ++i) {
    const double center = (i + 0.5) * scale - 0.5;
    double sum = 0;
    for (int j = static_cast<int>(std::floor(center - 3 * stretch));
         j <= static_cast<int>(std::ceil(center + 3 * stretch)); ++j) {
      const double w = lanczos3((j - center) / stretch);
      taps[i].push_back({std::clamp(j, 0, srcSize - 1), w});
      sum += w;
    }
    for (Tap& t : taps[i]) t.weight /= sum;
  }
  return taps;
}

Color32 combine(const std::vector<Tap>& taps, const std::vector<Color32>& samples) {
  Color32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double v = 0;
    for (const Tap& t : taps) v += t.weight * ((samples[t.index] >> shift) & 255);
    out |= static_cast<Color32>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)) << shift;
  }
  return out;
}

Bitmap32 referenceWidth(const Bitmap32& src, int newWidth) {
  if (newWidth == src.width()) return src;
  const auto taps = referenceTaps(src.width(), newWidth);
  Bitmap32 out(newWidth, src.height());
  for (int y = 0; y < src.height(); ++y) {
    std::vector<Color32> row(src.row(y), src.row(y) + src.width());
    for (int x = 0; x < newWidth; ++x) out.setPixel(x, y, combine(taps[x], row));
  }
  return out;
}

Bitmap32 referenceHeight(const Bitmap32& src, int newHeight) {
  if (newHeight == src.height()) return src;
  const auto taps = referenceTaps(src.height(), newHeight);
  Bitmap32 out(src.width(), newHeight);
  for (int x = 0; x < src.width(); ++x) {
    std::vector<Color32> column(src.height());
    for (int y = 0; y < src.height(); ++y) column[y] = src.pixel(x, y);
    for (int y = 0; y < newHeight; ++y) out.setPixel(x, y, combine(taps[y], column));
  }
  return out;
}

// Each pass rounds to whole values, so the order counts: the smaller side first, as the
// resampler takes it (the height first when it shrinks).
Bitmap32 referenceResample(const Bitmap32& src, int newWidth, int newHeight) {
  if (newHeight < src.height()) return referenceWidth(referenceHeight(src, newHeight), newWidth);
  return referenceHeight(referenceWidth(src, newWidth), newHeight);
}

Bitmap32 randomRaster(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Bitmap32 b(w, h);
  for (std::size_t i = 0; i < b.pixelCount(); ++i) b.data()[i] = rng();
  return b;
}

struct Sizes {
  int w, h, newW, newH;
};

std::string describe(const Sizes& s) {
  return std::to_string(s.w) + "x" + std::to_string(s.h) + " -> " + std::to_string(s.newW) + "x" +
         std::to_string(s.newH);
}

const Sizes kRatios[] = {
    {7, 5, 13, 11},        // enlarge
    {20, 16, 7, 5},        // reduce
    {9, 20, 30, 3},        // enlarge one axis, reduce the other
    {12, 9, 12, 4},        // height only
    {12, 9, 31, 9},        // width only
    {31, 40, 10, 60},      // a tall kernel window sliding down many rows
    {30, 100, 60, 2},      // a reduction whose kernel covers the whole height
    {300, 200, 3, 2},      // heavy reduction: wide kernels with small weights
    {3, 1, 8, 2},          // tiny source
    {200, 150, 701, 421},  // large enough to be split across threads
    {41, 6, 82, 6},        // doubled width: a repeating run of weights between the edges
    {29, 5, 87, 12},       // tripled width, and a height that is no whole multiple
    {1, 1, 2, 3},          // one sample enlarged a whole number of times: no run to repeat
};

TEST(ResampleLanczosTest, MatchesAStraightforwardImplementation) {
  unsigned seed = 1;
  for (const Sizes& s : kRatios) {
    SCOPED_TRACE(describe(s));
    const Bitmap32 source = randomRaster(s.w, s.h, seed++);
    Bitmap32 raster = source;
    ASSERT_TRUE(resampleLanczos(raster, s.newW, s.newH));
    ASSERT_EQ(raster.width(), s.newW);
    ASSERT_EQ(raster.height(), s.newH);
    EXPECT_LE(test::maxChannelDifference(raster, referenceResample(source, s.newW, s.newH)), 1);
  }
}

TEST(ResampleLanczosTest, ConstantRasterStaysConstantInEveryChannel) {
  for (Color32 c : {0x80c04020u, 0xffffffffu, 0x00000000u, 0x01fe7f80u}) {
    for (const Sizes& s : kRatios) {
      SCOPED_TRACE(describe(s) + " colour " + std::to_string(c));
      Bitmap32 raster(s.w, s.h, c);
      ASSERT_TRUE(resampleLanczos(raster, s.newW, s.newH));
      EXPECT_EQ(raster, Bitmap32(s.newW, s.newH, c));
    }
  }
}

// Channels are resampled apart: an opaque picture takes a shorter way for its alpha, and its
// colours must be those of the same picture with any alpha.
TEST(ResampleLanczosTest, OpaqueColoursMatchThoseOfAnyAlpha) {
  unsigned seed = 7;
  for (const Sizes& s : kRatios) {
    SCOPED_TRACE(describe(s));
    Bitmap32 opaque = randomRaster(s.w, s.h, seed++);
    Bitmap32 seeThrough = opaque;
    for (std::size_t i = 0; i < opaque.pixelCount(); ++i) opaque.data()[i] |= 0xFF000000u;
    ASSERT_TRUE(resampleLanczos(opaque, s.newW, s.newH));
    ASSERT_TRUE(resampleLanczos(seeThrough, s.newW, s.newH));
    for (std::size_t i = 0; i < opaque.pixelCount(); ++i) {
      ASSERT_EQ(opaque.data()[i] & 0x00FFFFFFu, seeThrough.data()[i] & 0x00FFFFFFu) << "pixel " << i;
      ASSERT_EQ(alphaOf(opaque.data()[i]), 255) << "pixel " << i;
    }
  }
}

TEST(ResampleLanczosTest, SameSizeLeavesTheRasterAsItWas) {
  const Bitmap32 source = randomRaster(17, 9, 42);
  Bitmap32 raster = source;
  ASSERT_TRUE(resampleLanczos(raster, 17, 9));
  EXPECT_EQ(raster, source);
}

TEST(ResampleLanczosTest, StepEdgeRingingIsClamped) {
  // A hard edge from 0 to 255 in every channel overshoots on both sides; the overshoot must
  // saturate, not wrap around.
  Bitmap32 edge(16, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 16; ++x) edge.setPixel(x, y, x < 8 ? 0x00000000u : 0xffffffffu);
  ASSERT_TRUE(resampleLanczos(edge, 64, 3));
  for (int x = 0; x < 64; ++x)
    for (int shift = 0; shift < 32; shift += 8) {
      const int v = (edge.pixel(x, 1) >> shift) & 255;
      if (x < 32)
        EXPECT_LT(v, 128) << "x " << x;
      else
        EXPECT_GE(v, 128) << "x " << x;
    }
  EXPECT_EQ(edge.pixel(0, 1), 0x00000000u);
  EXPECT_EQ(edge.pixel(63, 1), 0xffffffffu);

  // Between grey levels the same ringing is visible as under- and overshoot.
  Bitmap32 soft(16, 1);
  for (int x = 0; x < 16; ++x)
    soft.setPixel(x, 0, x < 8 ? argb(255, 50, 50, 50) : argb(255, 200, 200, 200));
  ASSERT_TRUE(resampleLanczos(soft, 64, 1));
  int lowest = 255, highest = 0;
  for (int x = 0; x < 64; ++x) {
    lowest = std::min<int>(lowest, redOf(soft.pixel(x, 0)));
    highest = std::max<int>(highest, redOf(soft.pixel(x, 0)));
    EXPECT_EQ(alphaOf(soft.pixel(x, 0)), 255);
  }
  EXPECT_LT(lowest, 50);
  EXPECT_GT(highest, 200);
}

TEST(ResampleLanczosTest, SinglePixelEnlargesToAConstantRaster) {
  Bitmap32 raster(1, 1, 0x7f10e0a0);
  ASSERT_TRUE(resampleLanczos(raster, 9, 5));
  EXPECT_EQ(raster, Bitmap32(9, 5, 0x7f10e0a0));
}

TEST(ResampleLanczosTest, DegenerateSizes) {
  Bitmap32 raster = randomRaster(5, 5, 3);
  ASSERT_TRUE(resampleLanczos(raster, 0, 7));
  EXPECT_TRUE(raster.empty());
  EXPECT_EQ(raster.pixelCount(), 0u);

  raster = randomRaster(5, 5, 3);
  ASSERT_TRUE(resampleLanczos(raster, 4, -1));
  EXPECT_TRUE(raster.empty());

  // Nothing to sample from: the raster takes the size, transparent black.
  Bitmap32 empty;
  ASSERT_TRUE(resampleLanczos(empty, 3, 2));
  EXPECT_EQ(empty, Bitmap32(3, 2, 0));
}

// Rows made one at a time must be the very rows of the whole raster, whatever order they
// are read in: in order, backwards (every row evicts the ring) and a few scattered ones;
// also by a copy made part-way, which shares the weights but not the ring.
TEST(LanczosRowsTest, EveryRowEqualsTheWholeResampledRasterInAnyReadingOrder) {
  unsigned seed = 100;
  for (const Sizes& s : kRatios) {
    SCOPED_TRACE(describe(s));
    const Bitmap32 source = randomRaster(s.w, s.h, seed++);
    Bitmap32 whole;
    ASSERT_TRUE(resampleLanczos(source, whole, s.newW, s.newH));
    std::vector<int> order;
    for (int y = 0; y < s.newH; ++y) order.push_back(y);
    for (int y = s.newH - 1; y >= 0; --y) order.push_back(y);
    for (int y = 0; y < s.newH; y += 7) order.push_back((y * 5) % s.newH);
    LanczosRows rows(source, s.newW, s.newH);
    std::optional<LanczosRows> copy;
    std::vector<Color32> row(static_cast<std::size_t>(s.newW));
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i == order.size() / 4) copy.emplace(rows);
      LanczosRows& maker = copy && i % 3 == 0 ? *copy : rows;
      maker.makeRow(order[i], row.data());
      ASSERT_TRUE(std::equal(row.begin(), row.end(), whole.row(order[i]))) << "row " << order[i];
    }
  }
}

}  // namespace
}  // namespace rw
