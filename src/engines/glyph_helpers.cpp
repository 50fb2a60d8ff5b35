#include "engines/glyph_helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numbers.h"

namespace rw {
namespace {

bool rowHasInk(const Bitmap32& b, int row) {
  const Color32* p = b.row(row);
  for (int x = 0; x < b.width(); ++x) {
    if ((p[x] & 0x00FFFFFFu) == 0) return true;
  }
  return false;
}

}  // namespace

GlyphInkTable MeasureGlyphInk(TextRenderer& text, const FontSpec& font) {
  GlyphInkTable table{};
  Bitmap32 scratch;
  for (char32_t c = 32; c <= 126; ++c) {
    const std::u32string s(1, c);
    scratch.setSize(text.textWidth(font, s), text.textHeight(font), 0xFFFFFFFFu);
    if (scratch.empty()) continue;
    text.drawAliased(scratch, font, 0, 0, s);
    // Row 0 is never taken: ink there leaves the value to the next inked row.
    for (int i = 1; i < scratch.height(); ++i) {
      if (rowHasInk(scratch, i)) {
        table[c].Top = i;
        break;
      }
    }
    for (int i = 1; i < scratch.height(); ++i) {
      if (rowHasInk(scratch, scratch.height() - 1 - i)) {
        table[c].Bottom = i;
        break;
      }
    }
  }
  return table;
}

Point rotatedTopLeft(double cx, double cy, double radians, int w, int h) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {Round(cx - (c * w / 2.0 - s * h / 2.0)), Round(cy - (s * w / 2.0 + c * h / 2.0))};
}

CanvasTextOrigin rotatedCanvasTextOrigin(int angle, int cx, int cy, int w, int h,
                                         RightAngleTest test) {
  const int degrees = test == RightAngleTest::Trunc ? angle / 10 : Round(angle / 10.0);
  // An exact right angle is avoided, as on the raster.
  if (degrees % 90 == 0) angle += 1;
  const Point at = rotatedTopLeft(cx, cy, angle / 1800.0 * std::numbers::pi, w, h);
  return {at.x, at.y, angle};
}

CanvasRect DrawRotatedCanvasText(Bitmap32& raster, TextRenderer& text, const FontSpec& font,
                               int angle, int cx, int cy, std::u32string_view s, bool italic,
                               bool bold) {
  FontSpec f = font;
  f.bold = bold;
  f.italic = italic;
  const int w = text.textWidth(f, s);
  const int h = text.textHeight(f);
  const CanvasTextOrigin at = rotatedCanvasTextOrigin(angle, cx, cy, w, h, RightAngleTest::Trunc);
  const WinColor c = f.color;
  const Color32 color = argb(255, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  text.drawRotated(raster, f, at.x, at.y, s, at.angle, false, color);
  // Turned about its centre, the text stays within half its diagonal of it; italic slant
  // and overhanging glyphs get a margin of one em.
  const int reach = static_cast<int>(std::ceil(std::hypot(w, h) / 2.0)) + emPixels(f.size) + 2;
  return {std::max(0, cx - reach), std::max(0, cy - reach),
          std::min(raster.width(), cx + reach + 1), std::min(raster.height(), cy + reach + 1)};
}

void DrawRotatedText(Bitmap32& raster, TextRenderer& text, const FontSpec& font, int angle, int cx,
                     int cy, bool highQuality, std::u32string_view s, bool italic, bool bold) {
  // An exact right angle is avoided on the aliased path.
  if (!highQuality && Round(angle / 10.0) % 90 == 0) angle += 1;
  const double r = angle / 1800.0 * std::numbers::pi;
  FontSpec f = font;
  f.bold = bold;
  f.italic = italic;
  const int w = text.textWidth(f, s);
  const int h = text.textHeight(f);
  const Point at = rotatedTopLeft(cx, cy, r, w, h);
  const WinColor c = f.color;
  const Color32 color = argb(255, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  text.drawRotated(raster, f, at.x, at.y, s, angle, highQuality, color);
}

namespace {

// The line at a position of the length order; positions outside 1..last fall back to line 0,
// as a text of one line has no ordered positions.
const std::u32string& lineAtPosition(const std::vector<std::u32string>& lines,
                                     const std::vector<int>& linesByLength, int position) {
  const int last = static_cast<int>(lines.size()) - 1;
  const bool indexed = position >= 1 && position < static_cast<int>(linesByLength.size());
  const int index = indexed ? linesByLength[position] : 0;
  return lines[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

}  // namespace

std::u32string PickWordByWidth(const std::vector<std::u32string>& lines,
                               const std::vector<int>& linesByLength, int targetWidth,
                               TextRenderer& text, const FontSpec& font, RandomGenerator& random) {
  const int last = static_cast<int>(lines.size()) - 1;
  if (last < 0) return {};
  auto lineAt = [&](int position) -> const std::u32string& {
    return lineAtPosition(lines, linesByLength, position);
  };
  int p = 1;
  int width = 0;
  while (width < targetWidth && p < last) {
    width = text.textWidth(font, lineAt(p));
    ++p;
  }
  int q = p - random(16) + 8;
  if (q < 1) q = random(15) + 1;
  if (q > last) q = last - random(15);
  // Short texts can push the position out of 1..last; a word must still come back.
  q = std::clamp(q, std::min(1, last), last);
  return lineAt(q);
}

std::u32string PickWordWithin(const std::vector<std::u32string>& lines,
                              const std::vector<int>& linesByLength, int maxWidth,
                              TextRenderer& text, const FontSpec& font, RandomGenerator& random) {
  const int last = static_cast<int>(lines.size()) - 1;
  if (last < 0 || maxWidth <= 0) return {};
  const int first = std::min(1, last);
  auto fits = [&](int position) {
    return text.textWidth(font, lineAtPosition(lines, linesByLength, position)) <= maxWidth;
  };
  // The length order is by characters, so widths grow with the position only roughly; the
  // search finds a fitting position near the widest, and the pick is checked again.
  if (!fits(first)) return {};
  int low = first, high = last;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  const int spread = std::min(8, low - first + 1);
  const int pick = low - random(spread);
  return lineAtPosition(lines, linesByLength, fits(pick) ? pick : low);
}

GlyphZones GlyphZoneSignature(const Bitmap32& glyph) {
  // The zones are laid out for a 9 x 17 cell (columns 0-2, 3-5, 6-8; rows 0-5, 6-10, 11-16)
  // and scale with the cell, each divided by its own pixel count, so that a zone's value is
  // its mean brightness 0..255 whatever size "m" has in the measuring font.
  const int w = glyph.width(), h = glyph.height();
  const int columnEnds[3] = {Round(w * 3.0 / 9.0), Round(w * 6.0 / 9.0), w};
  const int rowEnds[3] = {Round(h * 6.0 / 17.0), Round(h * 11.0 / 17.0), h};
  std::array<long long, 9> sums{};
  std::array<long long, 9> counts{};
  int band = 0;
  for (int y = 0; y < h; ++y) {
    while (band < 2 && y >= rowEnds[band]) ++band;
    const Color32* row = glyph.row(y);
    int column = 0;
    for (int x = 0; x < w; ++x) {
      while (column < 2 && x >= columnEnds[column]) ++column;
      sums[band * 3 + column] += redOf(row[x]) + greenOf(row[x]) + blueOf(row[x]);
      ++counts[band * 3 + column];
    }
  }
  GlyphZones zones{};
  for (int z = 0; z < 9; ++z) {
    // A cell too small to hold a zone reads it as white, as an empty cell would.
    zones[z] = counts[z] == 0 ? 255
                              : static_cast<std::uint16_t>(Round(static_cast<double>(sums[z]) /
                                                                 (3.0 * counts[z])));
  }
  return zones;
}

std::vector<GlyphZones> BuildGlyphZoneTable(TextRenderer& text, const FontSpec& font,
                                            std::u32string_view characters) {
  FontSpec black = font;
  black.color = 0;
  Bitmap32 cell(text.textWidth(black, U"m"), text.textHeight(black));
  std::vector<GlyphZones> table;
  table.reserve(characters.size());
  for (char32_t c : characters) {
    cell.clear(0xFFFFFFFFu);
    text.drawAliased(cell, black, 0, 0, std::u32string_view(&c, 1));
    table.push_back(GlyphZoneSignature(cell));
  }
  return table;
}

}  // namespace rw
