#include "engines/raster_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engines/colors.h"
#include "engines/glyph_helpers.h"
#include "platform/font.h"
#include "platform/numbers.h"
#include "support/pixels.h"

namespace rw {
namespace {

using test::kWhite;
constexpr Color32 kClear = 0x00000000u;
constexpr WinColor kBackground = 0x00C08040;  // red 0x40, green 0x80, blue 0xC0

// ---- Colour conversions ---------------------------------------------------------------

TEST(ColourConversions, WindowsAndArgbFormsSwapRedAndBlue) {
  EXPECT_EQ(ColorToColor32(0x00123456), 0xFF563412u);
  EXPECT_EQ(ColorToColor32(0x000000FF), 0xFFFF0000u);  // pure red
  EXPECT_EQ(ColorToColor32(0xAB000000), 0xFF000000u);  // stray high byte: alpha is forced
  EXPECT_EQ(Color32ToColor(0xFF563412u), 0x00123456u);
  EXPECT_EQ(Color32ToColor(0x00FF0000u), 0x000000FFu);  // alpha dropped
  EXPECT_EQ(Color32ToColor(0x7F0000FFu), 0x00FF0000u);
  for (WinColor c : {0x00000000u, 0x00FFFFFFu, 0x00123456u, 0x00ABCDEFu}) {
    EXPECT_EQ(Color32ToColor(ColorToColor32(c)), c);
  }
}

TEST(ColourConversions, HexDigitsAreRedGreenBlue) {
  EXPECT_EQ(ColorToHex(0x00123456), "563412");
  EXPECT_EQ(ColorToHex(0x000000FF), "FF0000");
  EXPECT_EQ(ColorToHex(0x0000FF00), "00FF00");
  EXPECT_EQ(ColorToHex(0x00FF0000), "0000FF");
  EXPECT_EQ(ColorToHex(0x00abcdef), "EFCDAB");  // upper case
  EXPECT_EQ(Color32ToHex(0xFFFF0000u), "FF0000");
  EXPECT_EQ(Color32ToHex(0x80123456u), "123456");  // alpha plays no part
  EXPECT_EQ(Color32ToHex(0x00000000u), "000000");
}

TEST(ColourConversions, LightnessIsMaxPlusMinHalved) {
  EXPECT_EQ(lightnessOf(0xFF000000u), 0);
  EXPECT_EQ(lightnessOf(0xFFFFFFFFu), 255);
  EXPECT_EQ(lightnessOf(0xFFFF0000u), 127);
  EXPECT_EQ(lightnessOf(0xFF102030u), (0x30 + 0x10) >> 1);
  EXPECT_EQ(lightnessOf(0xFF0A64C8u), (200 + 10) >> 1);
}

// ---- SampleCell -----------------------------------------------------------------------

// The 24 points of a cell at (x, y): i = 1..4 across, j = 1..6 down.
std::vector<std::pair<int, int>> samplePoints(int x, int y, int sx, int sy) {
  std::vector<std::pair<int, int>> points;
  for (int j = 1; j <= 6; ++j) {
    for (int i = 1; i <= 4; ++i) points.emplace_back(x + i * sx, y + j * sy);
  }
  return points;
}

TEST(SampleCell, TransparentCellIsSkippedAndTakesTheBackground) {
  const Bitmap32 map(60, 60, 0x00FF0000u);  // red, but fully transparent
  const CellSample s = SampleCell(ColorMap(map), 10, 10, 16, 38, kBackground);
  EXPECT_TRUE(s.Skip);
  EXPECT_EQ(s.CellColor, 0xFF4080C0u);
  EXPECT_EQ(s.Lightness, (0xC0 + 0x40) >> 1);
}

TEST(SampleCell, NearlyTransparentCellWithoutOpaquePointsIsSkipped) {
  const Bitmap32 map(60, 60, 0xFE000000u);  // alpha 254 everywhere: no point is opaque
  const CellSample s = SampleCell(ColorMap(map), 0, 0, 16, 38, kBackground);
  EXPECT_TRUE(s.Skip);
  EXPECT_EQ(s.CellColor, ColorToColor32(kBackground));
}

// Steps are Round(size / 6), at least 1; the grid starts one step right of and below the
// pen. Only the 24 grid points may matter: painting exactly those opaque and everything
// else transparent gives a full cell, and the reverse gives an empty one.
TEST(SampleCell, SamplesTheFourBySixGridOneStepFromThePen) {
  struct Case {
    int width, height;
    int sx, sy;
  };
  for (const Case c : {Case{5, 1, 1, 1}, Case{16, 38, 3, 6}, Case{15, 3, 2, 1}, Case{9, 21, 2, 4},
                       Case{12, 12, 2, 2}, Case{3, 2, 1, 1}, Case{40, 100, 7, 17}}) {
    const int x = 7;
    const int y = 5;
    Bitmap32 onlyGrid(200, 200, 0x000000FFu);
    Bitmap32 allButGrid(200, 200, 0xFF0000FFu);  // opaque blue
    for (auto [px, py] : samplePoints(x, y, c.sx, c.sy)) {
      onlyGrid.setPixel(px, py, 0xFFFF0000u);  // opaque red
      allButGrid.setPixel(px, py, kClear);
    }
    const CellSample full = SampleCell(ColorMap(onlyGrid), x, y, c.width, c.height, kBackground);
    EXPECT_FALSE(full.Skip) << c.width << "x" << c.height;
    EXPECT_EQ(full.CellColor, 0xFFFF0000u) << c.width << "x" << c.height;
    EXPECT_EQ(full.Lightness, 127);
    const CellSample none = SampleCell(ColorMap(allButGrid), x, y, c.width, c.height, kBackground);
    EXPECT_TRUE(none.Skip) << c.width << "x" << c.height;
    EXPECT_EQ(none.CellColor, ColorToColor32(kBackground)) << c.width << "x" << c.height;
  }
}

// The rows named for cells at 0, step, 2 step, ...: every cell there reads only those rows
// (painted red, the rest blue), and every named row is read by some cell.
TEST(SampledRows, AreTheRowsTheCellsRead) {
  struct Case {
    int cellHeight, step, bottom;
  };
  for (const Case c : {Case{38, 38, 150}, Case{15, 15, 100}, Case{20, 7, 60}, Case{1, 1, 9}}) {
    const std::vector<int> rows = SampledRows(c.cellHeight, c.step, c.bottom);
    ASSERT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    ASSERT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
    Bitmap32 map(40, rows.back() + 10, 0xFF0000FFu);
    for (const int y : rows) std::fill(map.row(y), map.row(y) + map.width(), 0xFFFF0000u);
    std::vector<int> read;
    for (int y = 0; y < c.bottom; y += c.step) {
      EXPECT_EQ(SampleCell(ColorMap(map), 3, y, 16, c.cellHeight, kBackground).CellColor,
                0xFFFF0000u) << c.cellHeight << "/" << c.step << " at " << y;
      for (auto point : samplePoints(3, y, 1, std::max(1, Round(c.cellHeight / 6.0))))
        read.push_back(point.second);
    }
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    EXPECT_EQ(read, rows) << c.cellHeight << "/" << c.step;
  }
}

TEST(SampleCell, SmallestCellIsAFourBySixBlockRightBelowThePen) {
  // BaseFontSize 5 and LineDistance 1: both steps 1, the grid is (x+1..x+4, y+1..y+6).
  Bitmap32 map(30, 30, 0xFF00FF00u);
  for (int py = 11; py <= 16; ++py) {
    for (int px = 21; px <= 24; ++px) map.setPixel(px, py, 0xFF204060u);
  }
  const CellSample s = SampleCell(ColorMap(map), 20, 10, 5, 1, kBackground);
  EXPECT_FALSE(s.Skip);
  EXPECT_EQ(s.CellColor, 0xFF204060u);
}

TEST(SampleCell, MeanColourIsRoundedHalfToEven) {
  // Steps 1: the grid is x+1..x+4, y+1..y+6. Two opaque points, the rest transparent.
  struct Case {
    int a, b;      // red of the two opaque points
    int expected;  // rounded mean
  };
  for (const Case c : {Case{1, 2, 2}, Case{2, 3, 2}, Case{3, 4, 4}, Case{0, 255, 128},
                       Case{254, 255, 254}, Case{10, 10, 10}}) {
    Bitmap32 map(20, 20, kClear);
    map.setPixel(1, 1, argb(255, c.a, 0, 200));
    map.setPixel(4, 6, argb(255, c.b, 0, 201));
    const CellSample s = SampleCell(ColorMap(map), 0, 0, 5, 1, kBackground);
    EXPECT_FALSE(s.Skip);
    EXPECT_EQ(redOf(s.CellColor), c.expected) << c.a << "," << c.b;
    EXPECT_EQ(blueOf(s.CellColor), 200) << "200.5 rounds to even";
    EXPECT_EQ(alphaOf(s.CellColor), 255);
  }
}

TEST(SampleCell, PartlyTransparentPointsAddNoColour) {
  Bitmap32 map(20, 20, 0x80FFFFFFu);  // half-transparent white
  map.setPixel(2, 3, 0xFF000000u);    // one opaque black point
  const CellSample s = SampleCell(ColorMap(map), 0, 0, 5, 1, kBackground);
  EXPECT_FALSE(s.Skip);
  EXPECT_EQ(s.CellColor, 0xFF000000u);
  EXPECT_EQ(s.Lightness, 0);
}

TEST(SampleCell, LightnessIsTheHslLightnessOfTheCellColour) {
  for (Color32 c : {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF0A64C8u, 0xFF808080u, 0xFF3C1E5Au}) {
    const Bitmap32 map(40, 40, c);
    const CellSample s = SampleCell(ColorMap(map), 0, 0, 16, 20, kBackground);
    const int mx = std::max({redOf(c), greenOf(c), blueOf(c)});
    const int mn = std::min({redOf(c), greenOf(c), blueOf(c)});
    EXPECT_EQ(s.Lightness, (mx + mn) >> 1) << std::hex << c;
    EXPECT_EQ(s.CellColor, c);
  }
}

// Points beyond the right or bottom edge are left out but the divisor stays 24: three
// opaque points inside give Round(765 / 24) = 32, so the cell is drawn.
TEST(SampleCell, CellAtTheRightAndBottomEdgesKeepsItsInsidePoints) {
  // Steps 3 and 6 (16 x 38 cell). Only column x+3 and rows y+6..y+18 are inside.
  Bitmap32 map(14, 32, 0xFF112233u);
  const CellSample s = SampleCell(ColorMap(map), 10, 13, 16, 38, kBackground);
  EXPECT_FALSE(s.Skip);
  EXPECT_EQ(s.CellColor, 0xFF112233u);

  // Entirely beyond the edges: nothing to sample.
  const CellSample outside = SampleCell(ColorMap(map), 14, 0, 16, 38, kBackground);
  EXPECT_TRUE(outside.Skip);
  const CellSample below = SampleCell(ColorMap(map), 0, 32, 16, 38, kBackground);
  EXPECT_TRUE(below.Skip);
}

TEST(SampleCell, PointsLeftOfOrAboveTheRasterReadAsTransparent) {
  const Bitmap32 map(40, 40, 0xFF445566u);
  // With steps 3 x 6 from (-20, -40) no point lands inside.
  EXPECT_TRUE(SampleCell(ColorMap(map), -20, -40, 16, 38, kBackground).Skip);
  // Partly inside: the inside points give the colour.
  const CellSample s = SampleCell(ColorMap(map), -6, -12, 16, 38, kBackground);
  EXPECT_FALSE(s.Skip);
  EXPECT_EQ(s.CellColor, 0xFF445566u);
}

TEST(SampleCell, EmptyColourMapIsSkipped) {
  const Bitmap32 empty;
  const CellSample s = SampleCell(ColorMap(empty), 0, 0, 16, 38, kBackground);
  EXPECT_TRUE(s.Skip);
  EXPECT_EQ(s.CellColor, ColorToColor32(kBackground));
}

// ---- DynamicFitSize -------------------------------------------------------------------

GlyphInkTable inkWithTop(char32_t c, int top) {
  GlyphInkTable ink{};
  ink[c].Top = top;
  return ink;
}

FitInput fitAt(int x, int y, char32_t c, int base, int lineDistance, int height) {
  FitInput in;
  in.x = x;
  in.y = y;
  in.character = c;
  in.baseFontSize = base;
  in.lineDistance = lineDistance;
  in.textHeight = height;
  return in;
}

TEST(DynamicFitSize, OnAWhiteAreaGrowsByTopPlusLineDistance) {
  struct Case {
    int top, lineDistance, base, height;
    int size;  // (top + lineDistance + height) * base / height, rounded
  };
  const Bitmap32 white(300, 300, kWhite);
  for (const Case c : {Case{6, 38, 16, 25, 44}, Case{0, 38, 16, 25, 40}, Case{10, 20, 30, 44, 50},
                       Case{3, 1, 5, 8, 8}, Case{31, 128, 24, 37, 127}}) {
    const GlyphInkTable ink = inkWithTop(U'T', c.top);
    const int got = DynamicFitSize(white, ink, fitAt(20, 200, U'T', c.base, c.lineDistance, c.height));
    EXPECT_EQ(got, c.size) << "top " << c.top << " distance " << c.lineDistance;
  }
}

TEST(DynamicFitSize, RoundsHalfToEven) {
  const Bitmap32 white(100, 100, kWhite);
  // (0 + 1 + 4) * 5 / 4 = 6.25 -> 6;  (1 + 2 + 4) * 6 / 4 = 10.5 -> 10;  (0 + 5 + 2) * 3 / 2 = 10.5 -> 10
  EXPECT_EQ(DynamicFitSize(white, inkWithTop(U'a', 0), fitAt(5, 50, U'a', 5, 1, 4)), 6);
  EXPECT_EQ(DynamicFitSize(white, inkWithTop(U'a', 1), fitAt(5, 50, U'a', 6, 2, 4)), 10);
  EXPECT_EQ(DynamicFitSize(white, inkWithTop(U'a', 0), fitAt(5, 50, U'a', 3, 5, 2)), 10);
}

TEST(DynamicFitSize, CharactersOutsideThePrintableRangeHaveNoTop) {
  const Bitmap32 white(300, 300, kWhite);
  GlyphInkTable ink{};
  for (auto& g : ink) g.Top = 9;
  // (0 + 38 + 20) * 16 / 20 = 46.4 for a character without a Top, 53.6 with Top 9.
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(20, 200, U'\u00E9', 16, 38, 20)), 46);
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(20, 200, U'\u4E2D', 16, 38, 20)), 46);
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(20, 200, U'\x1F', 16, 38, 20)), 46);
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(20, 200, U'T', 16, 38, 20)), 54);
}

// Only the blue component is tested: any background whose blue is below 255 counts as
// occupied, and the scan stops in the row where the twentieth occupied pixel is met.
TEST(DynamicFitSize, BackgroundWithLessThanFullBlueBarelyGrows) {
  const GlyphInkTable ink = inkWithTop(U'T', 5);
  struct Case {
    Color32 background;
    int size;  // (free + 25) * 16 / 25, rounded
  };
  // 17 columns (x .. x + 16) per row: the twentieth occupied pixel is in the second row, so
  // an occupied background leaves 5 + 1 rows free and a free one 5 + 38.
  for (const Case c : {Case{0xFFFFFFFEu, 20}, Case{0xFF000000u, 20}, Case{0xFFFFFF00u, 20},
                       Case{0xFF0000FFu, 44}, Case{0x000000FFu, 44}}) {
    const Bitmap32 area(300, 300, c.background);
    const int got = DynamicFitSize(area, ink, fitAt(20, 200, U'T', 16, 38, 25));
    EXPECT_EQ(got, c.size) << std::hex << c.background;
  }
}

TEST(DynamicFitSize, StopsAtTheFirstRowWithInkAbove) {
  Bitmap32 area(300, 300, kWhite);
  // A dark line 20 rows above the glyph's top: the character may grow up to it.
  const int y = 200;
  const int top = 4;
  // 25 columns are scanned, so the twentieth occupied pixel is found in that row.
  for (int x = 0; x < 300; ++x) area.setPixel(x, y - top - 20, 0xFF000000u);
  const int got = DynamicFitSize(area, inkWithTop(U'T', top), fitAt(50, y, U'T', 24, 38, 25));
  EXPECT_EQ(got, 47);  // (4 + 20 + 25) * 24 / 25 = 47.04
}

TEST(DynamicFitSize, FewerThanTwentyOccupiedPixelsDoNotStopTheScan) {
  Bitmap32 area(300, 300, kWhite);
  const int y = 200;
  for (int x = 50; x < 69; ++x) area.setPixel(x, y - 10, 0xFF000000u);  // 19 pixels
  const int got = DynamicFitSize(area, inkWithTop(U'T', 0), fitAt(50, y, U'T', 24, 38, 25));
  EXPECT_EQ(got, 60);  // (38 + 25) * 24 / 25 = 60.48
}

TEST(DynamicFitSize, RowsAboveTheTopEdgeArePassedOver) {
  const Bitmap32 white(300, 300, kWhite);
  const GlyphInkTable ink = inkWithTop(U'T', 6);
  // From y = 30 only rows 24 .. 0 exist: the character grows by y.
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(20, 30, U'T', 16, 38, 25)), 35);  // 55 * 16 / 25
  // Above the glyph's top there is no row at all: no growth.
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(20, 3, U'T', 16, 38, 25)), 16);
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(20, 0, U'T', 16, 38, 25)), 16);
}

TEST(DynamicFitSize, ScansOnlyColumnsLeftOfTheLastColumn) {
  // At x = width - 5 the columns x .. width - 2 (4 of them) are looked at: on an occupied
  // area the twentieth pixel is met in the fifth row (free = top + 4), not the fourth.
  const Bitmap32 occupied(100, 300, 0xFF000000u);
  const GlyphInkTable ink = inkWithTop(U'T', 2);
  EXPECT_EQ(DynamicFitSize(occupied, ink, fitAt(95, 200, U'T', 16, 38, 25)), 20);  // 31 * 16 / 25
  // No column at all beyond the last: free stays 0.
  EXPECT_EQ(DynamicFitSize(occupied, ink, fitAt(99, 200, U'T', 16, 38, 25)), 16);
  EXPECT_EQ(DynamicFitSize(occupied, ink, fitAt(500, 200, U'T', 16, 38, 25)), 16);
}

TEST(DynamicFitSize, HostileInputsDoNotCrash) {
  const Bitmap32 white(50, 50, kWhite);
  const GlyphInkTable ink = inkWithTop(U'T', 6);
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(-100, 20, U'T', 16, 38, 25)), 16);
  EXPECT_EQ(DynamicFitSize(white, ink, fitAt(10, 5000, U'T', 16, 38, 25)), 16);
  EXPECT_GE(DynamicFitSize(white, ink, fitAt(10, 20, U'T', 16, 38, 0)), 0);  // no height
  const Bitmap32 empty;
  EXPECT_EQ(DynamicFitSize(empty, ink, fitAt(0, 0, U'T', 16, 38, 25)), 16);
}

// ---- StampGlyph -----------------------------------------------------------------------

TEST(StampGlyph, CopiesNonWhitePixelsAsFlatGreyWithAlphaZero) {
  Bitmap32 glyph(3, 2, kWhite);
  glyph.setPixel(0, 0, 0xFF000000u);
  glyph.setPixel(2, 0, 0xFFFEFFFFu);  // almost white still counts
  glyph.setPixel(1, 1, 0x00FFFFFFu);  // transparent white is white
  Bitmap32 target(10, 10, 0xFF0000FFu);
  StampGlyph(4, 5, 77, target, glyph);
  const Color32 grey = argb(0, 77, 77, 77);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool stamped = (x == 4 && y == 5) || (x == 6 && y == 5);
      EXPECT_EQ(target.pixel(x, y), stamped ? grey : 0xFF0000FFu) << x << "," << y;
    }
  }
}

TEST(StampGlyph, SkipsPixelsOutsideTheTarget) {
  const Bitmap32 glyph(6, 6, 0xFF000000u);
  Bitmap32 target(8, 8, kWhite);
  StampGlyph(5, 6, 10, target, glyph);  // over the right and bottom edges
  int stamped = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) stamped += target.pixel(x, y) != kWhite;
  }
  EXPECT_EQ(stamped, 3 * 2);
  EXPECT_EQ(target.pixel(7, 7), argb(0, 10, 10, 10));
  // Left of and above the target, and far away: no crash, nothing written.
  Bitmap32 other(8, 8, kWhite);
  StampGlyph(-3, -4, 10, other, glyph);
  EXPECT_EQ(other.pixel(0, 0), argb(0, 10, 10, 10));
  EXPECT_EQ(other.pixel(3, 2), kWhite);
  Bitmap32 untouched(8, 8, kWhite);
  StampGlyph(-100, 100, 10, untouched, glyph);
  StampGlyph(100, -100, 10, untouched, glyph);
  EXPECT_EQ(untouched, Bitmap32(8, 8, kWhite));
}

// ---- EmbossKernel ---------------------------------------------------------------------

TEST(EmbossKernel, IsTheThreeByThreeFilterOfStrengthA) {
  EXPECT_EQ(EmbossKernel(3), (std::array<int, 9>{-3, 0, 3, -3, 3, 3, -3, 0, 3}));
  EXPECT_EQ(EmbossKernel(1), (std::array<int, 9>{-1, 0, 1, -1, 1, 1, -1, 0, 1}));
  EXPECT_EQ(EmbossKernel(0), (std::array<int, 9>{}));
}

}  // namespace
}  // namespace rw
