#include "platform/glyph_image.h"

namespace rw {

void paintCoverage(Bitmap32& target, const GlyphImage& img, int x0, int y0, Color32 color) {
  const unsigned colorAlpha = alphaOf(color);
  blit(target, img, x0, y0, [color, colorAlpha](Color32 dst, unsigned cov) {
    // Most glyph pixels are fully covered; they need no blending.
    if (cov == 255 && colorAlpha == 255) return (dst & 0xFF000000u) | (color & 0xFFFFFFu);
    const unsigned w = colorAlpha == 255 ? cov : (cov * colorAlpha + 127) / 255;
    return blendOver(dst, color, w, dst & 0xFF000000u);
  });
}

}  // namespace rw
