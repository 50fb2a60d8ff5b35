// A rendered glyph's coverage, and putting it on a raster.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "platform/bitmap32.h"

namespace rw {

struct GlyphImage {
  int left = 0;  // offset of the bitmap from the pen, x right
  int top = 0;   // rows of the bitmap above the baseline
  int width = 0;
  int height = 0;
  // 0..255, width * height. Images read from the glyph cache come from the renderer's store
  // of kept glyphs (see GlyphMemory).
  std::pmr::vector<std::uint8_t> coverage;
};

// Puts the image with its top-left at (x0, y0): every covered pixel becomes op(pixel, coverage).
template <typename PixelOp>
void blit(Bitmap32& target, const GlyphImage& img, int x0, int y0, PixelOp op) {
  const int cStart = std::max(0, -x0);
  const int cEnd = std::min(img.width, target.width() - x0);
  const int rStart = std::max(0, -y0);
  const int rEnd = std::min(img.height, target.height() - y0);
  for (int r = rStart; r < rEnd; ++r) {
    const std::uint8_t* cov = img.coverage.data() + static_cast<std::size_t>(r) * img.width;
    Color32* row = target.row(y0 + r);
    for (int c = cStart; c < cEnd; ++c) {
      if (cov[c] != 0) row[x0 + c] = op(row[x0 + c], cov[c]);
    }
  }
}

// `color` blended over the target by coverage times its alpha; the target's alpha is kept.
void paintCoverage(Bitmap32& target, const GlyphImage& img, int x0, int y0, Color32 color);

// `color` over `dst` with weight 0..255, the result's alpha bits `alphaBits`.
inline Color32 blendOver(Color32 dst, Color32 color, unsigned weight, Color32 alphaBits) {
  const unsigned inv = 255 - weight;
  const unsigned r = (redOf(color) * weight + redOf(dst) * inv + 127) / 255;
  const unsigned g = (greenOf(color) * weight + greenOf(dst) * inv + 127) / 255;
  const unsigned b = (blueOf(color) * weight + blueOf(dst) * inv + 127) / 255;
  return alphaBits | (r << 16) | (g << 8) | b;
}

}  // namespace rw
