/*
 * Turns map pixels into per-cell values and reads or writes glyph pixels on result rasters.
 * SampleCell and SampledRows share one step rule, so the listed rows are the ones sampled. The
 * functions keep no state between calls, and out-of-raster pixels are skipped, not clamped.
 */
#include "engines/raster_helpers.h"

#include <algorithm>

#include "engines/colors.h"
#include "platform/numbers.h"

namespace rw {

namespace {
// At least 1, so tiny cells still advance. A side of 16 gives 3, so six steps reach offset 18,
// beyond the cell itself.
int sampleStep(int cellSide) { return std::max(1, Round(cellSide / 6.0)); }
}  // namespace

CellSample SampleCell(const ColorMap& colorMap, int x, int y, int cellWidth, int cellHeight,
                      WinColor backgroundColor) {
  const int sx = sampleStep(cellWidth);
  const int sy = sampleStep(cellHeight);
  int alphaSum = 0;
  int opaque = 0;
  int red = 0, green = 0, blue = 0;
  const int w = colorMap.width();
  const int h = colorMap.height();
  for (int j = 1; j <= 6; ++j) {
    const int py = y + j * sy;
    if (py > h - 1 || py < 0) continue;  // above the top reads as transparent black
    const Color32* row = colorMap.row(py);
    // The next cells read the same rows further right: ask for those lines now.
    if (const int ahead = x + 12 * sx; ahead < w) __builtin_prefetch(row + ahead);
    for (int i = 1; i <= 4; ++i) {
      const int px = x + i * sx;
      if (px > w - 1 || px < 0) continue;
      const Color32 c = row[px];
      const int a = alphaOf(c);
      alphaSum += a;
      // Partly transparent points add to alphaSum but not to the colour, which averages opaque
      // points alone. One opaque point gives 255 / 24, about 11, enough to keep the cell.
      if (a == 255) {
        red += redOf(c);
        green += greenOf(c);
        blue += blueOf(c);
        ++opaque;
      }
    }
  }
  CellSample out;
  if (opaque > 0) {
    out.CellColor = argb(255, Round(static_cast<double>(red) / opaque),
                         Round(static_cast<double>(green) / opaque),
                         Round(static_cast<double>(blue) / opaque));
  } else {
    out.CellColor = ColorToColor32(backgroundColor);
  }
  // The divisor stays 24 when points fall outside the raster.
  out.Skip = Round(alphaSum / 24.0) == 0 || opaque == 0;
  out.Lightness = lightnessOf(out.CellColor);
  return out;
}

std::vector<int> SampledRows(int cellHeight, int rowStep, int bottom) {
  std::vector<int> rows;
  if (rowStep <= 0) return rows;
  const int sy = sampleStep(cellHeight);
  for (int y = 0; y < bottom; y += rowStep) {
    for (int j = 1; j <= 6; ++j) rows.push_back(y + j * sy);
  }
  // Neighbouring cells overlap when rowStep is below six steps: height 12 and rowStep 8 give 2..12
  // and 10..20, repeating 10 and 12.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

int DynamicFitSize(const Bitmap32& result, const GlyphInkTable& ink, const FitInput& in) {
  const int t = (in.character >= 32 && in.character <= 126) ? ink[in.character].Top : 0;
  const int height = std::max(1, in.textHeight);
  int freeRows = 0;
  int occupied = 0;
  const int lastColumn = std::min(in.x + in.baseFontSize, result.width() - 2);
  // Climbs from the glyph's top ink until 20 non-white pixels are met in total, so stray specks
  // don't stop it. With height 20, size 16 and 10 free rows, the result is 30 * 16 / 20 = 24.
  for (int k = 0; k <= in.lineDistance && occupied < 20; ++k) {
    const int r = in.y - t - k;
    if (r < 0 || r >= result.height()) continue;
    const Color32* row = result.row(r);
    for (int col = std::max(0, in.x); col <= lastColumn && occupied < 20; ++col) {
      if (blueOf(row[col]) < 255) ++occupied;
      freeRows = in.y - r;
    }
  }
  return Round(static_cast<double>(freeRows + height) * in.baseFontSize / height);
}

void StampGlyph(int x, int y, int grey, Bitmap32& target, const Bitmap32& glyph) {
  // Alpha 0 marks a stamped pixel; RenderTextArt tells ink from empty by it and reads the grey
  // back as a character position.
  const Color32 ink = argb(0, grey, grey, grey);
  for (int i = 0; i < glyph.height(); ++i) {
    const int ty = y + i;
    if (ty < 0 || ty >= target.height()) continue;
    const Color32* src = glyph.row(i);
    Color32* dst = target.row(ty);
    for (int j = 0; j < glyph.width(); ++j) {
      const int tx = x + j;
      if (tx < 0 || tx >= target.width()) continue;
      if ((src[j] & 0x00FFFFFFu) != 0x00FFFFFFu) dst[tx] = ink;
    }
  }
}

// The weights sum to a, so flat areas are scaled by a and unchanged at 1.
std::array<int, 9> EmbossKernel(int a) { return {-a, 0, a, -a, a, a, -a, 0, a}; }

}  // namespace rw
