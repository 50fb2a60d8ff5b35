#include "platform/glyph_image.h"

#include <gtest/gtest.h>

#include <random>

namespace rw {
namespace {

// The colour over one pixel, worked out channel by channel.
Color32 paintedPixel(Color32 dst, Color32 color, unsigned cov) {
  if (cov == 0) return dst;
  const unsigned a = alphaOf(color);
  const unsigned w = a == 255 ? cov : (cov * a + 127) / 255;
  Color32 out = dst & 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const unsigned c = (color >> shift) & 0xFFu, d = (dst >> shift) & 0xFFu;
    out |= ((c * w + d * (255 - w) + 127) / 255) << shift;
  }
  return out;
}

// Glyphs of every width up to 13 and two wider ones (whole groups of four and eight pixels
// and the rest), placed so that they are cut at each edge, with every coverage level, over
// pixels of any colour and alpha.
TEST(PaintCoverageTest, EveryPixelIsTheColourBlendedByItsCoverage) {
  std::mt19937 rng(5);
  constexpr int kWidth = 34;
  const Color32 colors[] = {0xFF102030u, 0xFFFFFFFFu, 0xFF000000u, 0x80C04020u, 0x01FF00FFu};
  int level = 0;
  for (const int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 26}) {
    for (int height : {1, 3}) {
      for (const auto& [x0, y0] : {std::pair{2, 1}, {-3, 0}, {29, 2}, {5, -2}, {6, 4}}) {
        for (const Color32 color : colors) {
          GlyphImage img;
          img.width = width;
          img.height = height;
          // Runs of empty and full coverage as glyphs have, and every level in between.
          int kind = 0;
          for (int i = 0; i < width * height; ++i) {
            if (rng() % 6 == 0) kind = static_cast<int>(rng() % 4);
            img.coverage.push_back(kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(level++ % 256));
          }
          Bitmap32 target(kWidth, 5);
          for (int y = 0; y < 5; ++y)
            for (int x = 0; x < kWidth; ++x) target.setPixel(x, y, rng());
          const Bitmap32 before = target;
          paintCoverage(target, img, x0, y0, color);
          for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < kWidth; ++x) {
              const int c = x - x0, r = y - y0;
              const bool inside = c >= 0 && c < width && r >= 0 && r < height;
              const Color32 want = inside ? paintedPixel(before.pixel(x, y), color,
                                                         img.coverage[r * width + c])
                                          : before.pixel(x, y);
              ASSERT_EQ(target.pixel(x, y), want)
                  << "width " << width << " at " << x0 << "," << y0 << " colour " << std::hex
                  << color << " pixel " << std::dec << x << "," << y;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(level, 255) << "every coverage level was painted";
}

}  // namespace
}  // namespace rw
