#include "engines/glyph_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/random.h"
#include "platform/bitmap32.h"
#include "platform/font.h"
#include "support/ink_box.h"
#include "support/pixels.h"

namespace rw {
namespace {

using test::kWhite;

FontSpec artFont() {  // the art font at start-up: Arial 24 pt bold, black
  FontSpec f;
  f.face = "Arial";
  f.size = 24;
  f.bold = true;
  return f;
}

FontSpec drawFont() {  // the draw-art font: Courier New 11 pt bold
  FontSpec f;
  f.face = "Courier New";
  f.size = 11;
  f.bold = true;
  return f;
}

using test::InkBox;
using test::inkOf;

// First inked row within columns [from, to).
int firstInkRow(const Bitmap32& b, int from, int to) {
  for (int y = 0; y < b.height(); ++y) {
    for (int x = std::max(0, from); x < std::min(to, b.width()); ++x) {
      if (b.pixel(x, y) != kWhite) return y;
    }
  }
  return -1;
}

// ---- MeasureGlyphInk ------------------------------------------------------------------

TEST(MeasureGlyphInk, TopIsWhereEachGlyphStartsInItsCell) {
  TextRenderer text;
  const FontSpec f = artFont();
  const GlyphInkTable ink = MeasureGlyphInk(text, f);
  const int ascent = text.ascent(f);
  const int em = emPixels(f.size);

  EXPECT_EQ(ink[' '].Top, 0);
  EXPECT_EQ(ink[' '].Bottom, 0);
  // Capitals start near the cap height, the underscore below the baseline.
  EXPECT_NEAR(ink['T'].Top, ascent - 0.69 * em, 2.0);
  EXPECT_GE(ink['T'].Top, 1);
  EXPECT_GT(ink['_'].Top, ascent);
  EXPECT_GT(ink['.'].Top, ink['a'].Top);
  EXPECT_GT(ink['a'].Top, ink['T'].Top);
  EXPECT_EQ(ink['T'].Top, ink['H'].Top);
  // Descenders end closer to the bottom of the cell than capitals.
  EXPECT_LT(ink['g'].Bottom, ink['T'].Bottom);
  EXPECT_GE(ink['g'].Bottom, 1);
  EXPECT_NEAR(ink['T'].Bottom, text.textHeight(f) - ascent, 2.0);
  for (int c = 33; c <= 126; ++c) {
    EXPECT_GE(ink[c].Top, 1) << char(c);
    EXPECT_LT(ink[c].Top, text.textHeight(f)) << char(c);
  }
}

// Ink in the first (or last) row of the cell is passed over: the value comes from the next
// inked row. Small sizes of this face reach the cell's edges with '`' and '|'.
TEST(MeasureGlyphInk, InkInTheEdgeRowsIsPassedOver) {
  TextRenderer text;
  struct Case {
    int size;
    char32_t c;
    bool fromTop;
  };
  for (const Case c : {Case{9, U'`', true}, Case{8, U'`', true}, Case{16, U'|', false}}) {
    FontSpec f = artFont();
    f.size = c.size;
    const std::u32string s(1, c.c);
    Bitmap32 cell(text.textWidth(f, s), text.textHeight(f), kWhite);
    text.drawAliased(cell, f, 0, 0, s);
    const int h = cell.height();
    auto inked = [&](int row) {
      for (int x = 0; x < cell.width(); ++x) {
        if ((cell.pixel(x, row) & 0x00FFFFFFu) == 0) return true;
      }
      return false;
    };
    const int edge = c.fromTop ? 0 : h - 1;
    ASSERT_TRUE(inked(edge)) << "the glyph should touch the edge row at " << c.size << " pt";
    int expected = 0;
    for (int i = 1; i < h && expected == 0; ++i) {
      if (inked(c.fromTop ? i : h - 1 - i)) expected = i;
    }
    ASSERT_GE(expected, 1) << "the glyph should also ink the next row";
    const GlyphInkTable ink = MeasureGlyphInk(text, f);
    EXPECT_EQ(c.fromTop ? ink[c.c].Top : ink[c.c].Bottom, expected) << c.size << " pt";
  }
}

TEST(MeasureGlyphInk, DependsOnTheFontSize) {
  TextRenderer text;
  FontSpec big = artFont();
  big.size = 48;
  const GlyphInkTable small = MeasureGlyphInk(text, artFont());
  const GlyphInkTable large = MeasureGlyphInk(text, big);
  EXPECT_NEAR(large['T'].Top, 2 * small['T'].Top, 2);
  EXPECT_NEAR(large['_'].Top, 2 * small['_'].Top, 3);
}

// Only pure black counts as ink: with any other font colour nothing is found.
TEST(MeasureGlyphInk, NonBlackFontColourLeavesTheTableEmpty) {
  TextRenderer text;
  for (WinColor colour : {0x00000001u, 0x000000FFu, 0x00808080u, 0x00FFFFFFu}) {
    FontSpec f = artFont();
    f.color = colour;
    const GlyphInkTable ink = MeasureGlyphInk(text, f);
    for (int c = 0; c <= 126; ++c) {
      ASSERT_EQ(ink[c].Top, 0) << std::hex << colour << " " << char(c);
      ASSERT_EQ(ink[c].Bottom, 0) << std::hex << colour << " " << char(c);
    }
  }
}

TEST(MeasureGlyphInk, FaceWithoutGlyphsOrTinySizesDoNotCrash) {
  TextRenderer text;
  FontSpec f = artFont();
  f.face = "No Such Face At All";
  (void)MeasureGlyphInk(text, f);
  f = artFont();
  f.size = 1;
  const GlyphInkTable ink = MeasureGlyphInk(text, f);
  EXPECT_EQ(ink[' '].Top, 0);
}

// ---- rotatedTopLeft and DrawRotatedText -------------------------------------------------

TEST(RotatedTopLeft, CentresTheTurnedTextBox) {
  const Point flat = rotatedTopLeft(100, 100, 0.0, 11, 7);
  EXPECT_EQ(flat.x, 94);  // 100 - 5.5 rounds to even
  EXPECT_EQ(flat.y, 96);  // 100 - 3.5
  const Point down = rotatedTopLeft(100, 100, std::numbers::pi / 2, 40, 10);
  // Turned a quarter clockwise about its top-left, the box spans x - 10 .. x, y .. y + 40.
  EXPECT_EQ(down.x, 105);
  EXPECT_EQ(down.y, 80);
  const Point upside = rotatedTopLeft(100, 100, std::numbers::pi, 40, 10);
  EXPECT_EQ(upside.x, 120);
  EXPECT_EQ(upside.y, 105);
}

// The standard path never draws at an exact right angle: a long row of H drawn "at 0"
// in standard quality is tilted by 0.1 degree, so its right end sits lower than its left.
// The high-quality path draws at exactly 0: both ends level.
TEST(DrawRotatedText, StandardQualityNudgesZeroToATenthOfADegree) {
  TextRenderer text;
  FontSpec f = artFont();
  f.size = 20;
  const std::u32string s(100, U'H');
  const int w = text.textWidth(f, s);
  ASSERT_GT(w, 1500);
  const int cx = w / 2 + 20;
  const int cy = 60;
  Bitmap32 standard(w + 40, 120, kWhite);
  Bitmap32 high(w + 40, 120, kWhite);
  DrawRotatedText(standard, text, f, 0, cx, cy, false, s, false, true);
  DrawRotatedText(high, text, f, 0, cx, cy, true, s, false, true);
  const int leftStd = firstInkRow(standard, 0, 150);
  const int rightStd = firstInkRow(standard, w - 110, w + 40);
  const int leftHigh = firstInkRow(high, 0, 150);
  const int rightHigh = firstInkRow(high, w - 110, w + 40);
  ASSERT_GE(leftStd, 0);
  ASSERT_GE(leftHigh, 0);
  // w * tan(0.1 degree) is about three pixels over this width.
  EXPECT_GE(rightStd - leftStd, 2);
  EXPECT_EQ(rightHigh, leftHigh);
}

// Which angles are nudged: Round(angle / 10) a multiple of 90, halves to even.
TEST(DrawRotatedText, StandardQualityNudgesEveryNearRightAngle) {
  TextRenderer text;
  FontSpec f = artFont();
  f.color = 0x00204080;
  const std::u32string s = U"Runeweave Pro mosaic";
  struct Case {
    int angle;
    bool nudged;
  };
  for (const Case c : {Case{0, true}, Case{4, true}, Case{5, true}, Case{-5, true}, Case{6, false},
                       Case{15, false}, Case{450, false}, Case{885, false}, Case{895, true},
                       Case{900, true}, Case{905, true}, Case{906, false}, Case{1800, true},
                       Case{2700, true}, Case{-900, true}, Case{3600, true}}) {
    const int cx = 300;
    const int cy = 300;
    Bitmap32 got(600, 600, kWhite);
    DrawRotatedText(got, text, f, c.angle, cx, cy, false, s, false, true);
    // What the drawing at the effective angle looks like.
    auto drawnAt = [&](int angle) {
      Bitmap32 b(600, 600, kWhite);
      const double r = angle / 1800.0 * std::numbers::pi;
      const Point at = rotatedTopLeft(cx, cy, r, text.textWidth(f, s), text.textHeight(f));
      text.drawRotated(b, f, at.x, at.y, s, angle, false, 0xFF804020u);
      return b;
    };
    const Bitmap32 expected = drawnAt(c.nudged ? c.angle + 1 : c.angle);
    EXPECT_TRUE(got == expected) << "angle " << c.angle;
    if (c.nudged) {
      EXPECT_FALSE(got == drawnAt(c.angle)) << "angle " << c.angle << " was not nudged";
    }
  }
}

TEST(DrawRotatedText, HighQualityDrawsAtExactlyTheAngle) {
  TextRenderer text;
  const FontSpec f = artFont();
  const std::u32string s = U"Runeweave Pro mosaic";
  for (int angle : {0, 900, 450}) {
    Bitmap32 got(600, 600, kWhite);
    DrawRotatedText(got, text, f, angle, 300, 300, true, s, false, true);
    Bitmap32 expected(600, 600, kWhite);
    const double r = angle / 1800.0 * std::numbers::pi;
    const Point at = rotatedTopLeft(300, 300, r, text.textWidth(f, s), text.textHeight(f));
    text.drawRotated(expected, f, at.x, at.y, s, angle, true, 0xFF000000u);
    EXPECT_TRUE(got == expected) << "angle " << angle;
  }
}

TEST(DrawRotatedText, InkIsCentredOnThePoint) {
  TextRenderer text;
  const FontSpec f = artFont();
  const std::u32string s = U"MOSAIC";
  const int w = text.textWidth(f, s);
  for (const bool hq : {false, true}) {
    for (int angle : {0, 450, 900, 1350, 1800, 2700, -300}) {
      Bitmap32 b(400, 400, kWhite);
      DrawRotatedText(b, text, f, angle, 200, 200, hq, s, false, true);
      const InkBox box = inkOf(b);
      ASSERT_GT(box.count, 0) << angle;
      EXPECT_NEAR((box.left + box.right) / 2.0, 200, 4) << angle << (hq ? " hq" : "");
      EXPECT_NEAR((box.top + box.bottom) / 2.0, 200, 4) << angle << (hq ? " hq" : "");
      const int longSide = std::max(box.right - box.left, box.bottom - box.top) + 1;
      EXPECT_NEAR(longSide, angle % 900 == 0 ? w : w * 0.7071 + 20, w / 5.0) << angle;
    }
  }
}

TEST(DrawRotatedText, UsesTheStyleFlagsNotTheFontsOwn) {
  TextRenderer text;
  FontSpec f = artFont();
  f.bold = false;
  const std::u32string s = U"Runeweave";
  Bitmap32 regular(400, 200, kWhite);
  Bitmap32 bold(400, 200, kWhite);
  DrawRotatedText(regular, text, f, 100, 200, 100, false, s, false, false);
  DrawRotatedText(bold, text, f, 100, 200, 100, false, s, false, true);
  EXPECT_GT(inkOf(bold).count, inkOf(regular).count * 11 / 10);
}

TEST(DrawRotatedText, ColourComesFromTheFontAndPixelsGetAlphaZero) {
  TextRenderer text;
  FontSpec f = artFont();
  f.color = 0x00123456;  // Windows colour
  Bitmap32 b(400, 400, kWhite);
  DrawRotatedText(b, text, f, 300, 200, 200, false, U"Runeweave", false, true);
  int inked = 0;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (b.pixel(x, y) == kWhite) continue;
      ASSERT_EQ(b.pixel(x, y), 0x00563412u);
      ++inked;
    }
  }
  EXPECT_GT(inked, 100);
}

// ---- PickWordByWidth ------------------------------------------------------------------

// A text of one word per line: line 0 (never indexed) and the words "x" .. "xxx...x" of
// lengths 1..n in a scrambled order, with the index of positions ordered by length.
struct WordText {
  std::vector<std::u32string> lines;
  std::vector<int> byLength;
};

WordText wordsOfLengths(int n) {
  WordText t;
  t.lines.push_back(U"first");
  for (int i = 0; i < n; ++i) {
    const int length = (i * 37) % n + 1;  // 37 is coprime to the sizes used
    t.lines.push_back(std::u32string(static_cast<std::size_t>(length), U'x'));
  }
  t.byLength.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int p = 1; p <= n; ++p) t.byLength[static_cast<std::size_t>(p)] = p;
  std::sort(t.byLength.begin() + 1, t.byLength.end(),
            [&](int a, int b) { return t.lines[a].size() < t.lines[b].size(); });
  return t;
}

TEST(PickWordByWidth, TargetWiderThanEveryWordLandsAmongTheLongest) {
  TextRenderer text;
  const FontSpec f = artFont();
  const WordText t = wordsOfLengths(100);
  std::set<std::size_t> seen;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    RandomGenerator random(seed);
    const std::u32string word = PickWordByWidth(t.lines, t.byLength, 1000000, text, f, random);
    ASSERT_GE(word.size(), 86u) << "seed " << seed;
    ASSERT_LE(word.size(), 100u) << "seed " << seed;
    seen.insert(word.size());
  }
  EXPECT_GE(seen.size(), 10u);  // spread over the longest words, not one fixed choice
}

TEST(PickWordByWidth, LandsNearTheWordOfTheTargetWidth) {
  TextRenderer text;
  const FontSpec f = artFont();
  const WordText t = wordsOfLengths(100);
  const int target = text.textWidth(f, std::u32string(50, U'x'));
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    RandomGenerator random(seed);
    const std::u32string word = PickWordByWidth(t.lines, t.byLength, target, text, f, random);
    // The scan stops past position 50; the pick is 7 below to 8 above that position.
    ASSERT_GE(word.size(), 44u) << "seed " << seed;
    ASSERT_LE(word.size(), 59u) << "seed " << seed;
  }
}

TEST(PickWordByWidth, NoTargetPicksAmongTheShortest) {
  TextRenderer text;
  const WordText t = wordsOfLengths(100);
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    RandomGenerator random(seed);
    const std::u32string word = PickWordByWidth(t.lines, t.byLength, 0, text, artFont(), random);
    ASSERT_GE(word.size(), 1u) << "seed " << seed;
    ASSERT_LE(word.size(), 15u) << "seed " << seed;
  }
}

// With fewer than 15 words the position can fall outside the text; a word must still come.
TEST(PickWordByWidth, ShortTextsStillGiveOneOfTheirWords) {
  TextRenderer text;
  const std::vector<std::u32string> three = {U"alpha", U"be", U"c"};
  const std::vector<int> threeByLength = {0, 2, 1};
  for (int target : {0, 5, 30, 100000}) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
      RandomGenerator random(seed);
      const std::u32string word = PickWordByWidth(three, threeByLength, target, text, artFont(), random);
      ASSERT_TRUE(word == U"be" || word == U"c") << "target " << target << " seed " << seed;
    }
  }
  const std::vector<std::u32string> one = {U"solo"};
  RandomGenerator random(7);
  EXPECT_EQ(PickWordByWidth(one, {0}, 50, text, artFont(), random), U"solo");
  EXPECT_EQ(PickWordByWidth(one, {}, 50, text, artFont(), random), U"solo");
  EXPECT_EQ(PickWordByWidth({}, {}, 50, text, artFont(), random), U"");
}

// ---- Glyph zone signatures ------------------------------------------------------------

TEST(GlyphZoneSignature, WhiteCellGivesFullBrightnessInEveryZone) {
  const GlyphZones white = GlyphZoneSignature(Bitmap32(9, 17, kWhite));
  for (int z = 0; z < 9; ++z) EXPECT_EQ(white[z], 255) << z;
  const GlyphZones black = GlyphZoneSignature(Bitmap32(9, 17, 0xFF000000u));
  for (int z = 0; z < 9; ++z) EXPECT_EQ(black[z], 0) << z;
}

TEST(GlyphZoneSignature, ZonesAreColumnBandsByRowBands) {
  // Columns 0-2, 3-5, 6+; rows 0-5, 6-10, 11+.
  struct Case {
    int left, top, right, bottom;  // a black block, inclusive
    int zone;
  };
  for (const Case c : {Case{0, 0, 2, 5, 0}, Case{3, 0, 5, 5, 1}, Case{6, 0, 8, 5, 2},
                       Case{0, 6, 2, 10, 3}, Case{3, 6, 5, 10, 4}, Case{6, 6, 8, 10, 5},
                       Case{0, 11, 2, 16, 6}, Case{3, 11, 5, 16, 7}, Case{6, 11, 8, 16, 8}}) {
    Bitmap32 cell(9, 17, kWhite);
    for (int y = c.top; y <= c.bottom; ++y) {
      for (int x = c.left; x <= c.right; ++x) cell.setPixel(x, y, 0xFF000000u);
    }
    const GlyphZones zones = GlyphZoneSignature(cell);
    for (int z = 0; z < 9; ++z) EXPECT_EQ(zones[z], z == c.zone ? 0 : 255) << "zone " << z;
  }
}

TEST(GlyphZoneSignature, MeanIsRounded) {
  Bitmap32 cell(9, 17, kWhite);
  cell.setPixel(0, 0, 0xFF000000u);  // one black pixel of 18 in zone 0: 255 * 17 / 18
  cell.setPixel(4, 7, 0xFF0000FFu);  // blue: 2 * 255 of 765 lost in zone 4
  EXPECT_EQ(GlyphZoneSignature(cell)[0], 241);  // 240.83
  EXPECT_EQ(GlyphZoneSignature(cell)[4], 244);  // (15 * 765 - 510) / 45 = 243.67
}

TEST(GlyphZoneSignature, ZonesScaleWithTheCell) {
  // Whatever the cell size, a white zone reads 255 and the zones keep their proportions.
  for (const auto& [w, h] : {std::pair{10, 17}, std::pair{18, 34}, std::pair{5, 9}}) {
    const GlyphZones white = GlyphZoneSignature(Bitmap32(w, h, kWhite));
    for (int z = 0; z < 9; ++z) EXPECT_EQ(white[z], 255) << w << "x" << h << " zone " << z;
  }
  // The doubled cell's centre zone is columns 6-11 and rows 12-21.
  Bitmap32 cell(18, 34, kWhite);
  for (int y = 12; y <= 21; ++y) {
    for (int x = 6; x <= 11; ++x) cell.setPixel(x, y, 0xFF000000u);
  }
  const GlyphZones zones = GlyphZoneSignature(cell);
  for (int z = 0; z < 9; ++z) EXPECT_EQ(zones[z], z == 4 ? 0 : 255) << "zone " << z;
}

TEST(BuildGlyphZoneTable, SignaturesFollowTheShapes) {
  TextRenderer text;
  const FontSpec f = drawFont();
  // The zones are laid out for the 9 x 17 cell of this font.
  EXPECT_EQ(text.textWidth(f, U"m"), 9);
  EXPECT_EQ(text.textHeight(f), 17);
  const std::u32string set = U" _'M.";
  const std::vector<GlyphZones> table = BuildGlyphZoneTable(text, f, set);
  ASSERT_EQ(table.size(), set.size());
  for (int z = 0; z < 9; ++z) EXPECT_EQ(table[0][z], 255) << "space, zone " << z;
  auto band = [](const GlyphZones& g, int b) { return g[b * 3] + g[b * 3 + 1] + g[b * 3 + 2]; };
  EXPECT_LT(band(table[1], 2), band(table[1], 0));  // underscore: dark at the bottom
  EXPECT_EQ(band(table[1], 0), 3 * 255);
  EXPECT_LT(band(table[2], 0), band(table[2], 2));  // apostrophe: dark at the top
  EXPECT_LT(band(table[3], 1), 3 * 255);            // M fills the middle
  EXPECT_LT(band(table[4], 2), 3 * 255);            // full stop at the bottom
  EXPECT_EQ(band(table[4], 0), 3 * 255);
}

TEST(BuildGlyphZoneTable, DrawsBlackWhateverTheFontColour) {
  TextRenderer text;
  FontSpec red = drawFont();
  red.color = 0x000000FF;
  const std::u32string set = U"AMW#";
  EXPECT_EQ(BuildGlyphZoneTable(text, red, set), BuildGlyphZoneTable(text, drawFont(), set));
}

}  // namespace
}  // namespace rw
