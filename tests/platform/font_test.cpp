#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/ink_box.h"

// Glyph shapes depend on the fonts installed; ctest pins them with tests/fonts.conf
// (Liberation, DejaVu, Droid Sans Fallback, FreeFont, Baekmuk).

namespace rw {
namespace {

constexpr Color32 kPaper = 0xFFFFFFFFu;

using test::InkBox;

InkBox inkOf(const Bitmap32& b, Color32 paper = kPaper) { return test::inkOf(b, paper); }

// The inked pixels cropped to their box, as a mask, to compare glyph shapes.
std::vector<bool> inkMask(const Bitmap32& b, const InkBox& box) {
  std::vector<bool> mask;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) mask.push_back(b.pixel(x, y) != kPaper);
  }
  return mask;
}

FontSpec font(const std::string& face, int size, bool bold = false, bool italic = false) {
  FontSpec f;
  f.face = face;
  f.size = size;
  f.bold = bold;
  f.italic = italic;
  return f;
}

// Mean x of the inked pixels in rows [from, to).
double meanInkX(const Bitmap32& b, int from, int to) {
  double sum = 0;
  int n = 0;
  for (int y = std::max(0, from); y < std::min(to, b.height()); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (b.pixel(x, y) != kPaper) {
        sum += x;
        ++n;
      }
    }
  }
  return n == 0 ? 0 : sum / n;
}

TEST(EmPixels, ConvertsPointsToPixelsAt96Dpi) {
  struct Case {
    int points;
    int pixels;
  };
  for (const Case c : {Case{12, 16}, Case{24, 32}, Case{9, 12}, Case{1, 1}, Case{10, 13},
                       Case{11, 15}, Case{16, 21}, Case{72, 96}}) {
    EXPECT_EQ(emPixels(c.points), c.pixels) << c.points << " pt";
  }
}

TEST(TextRendererMetrics, ArialResolvesToLiberationSansWithWindowsMetrics) {
  TextRenderer text;
  const FontSpec arial = font("Arial", 24);
  EXPECT_NE(text.faceFile(arial).find("LiberationSans"), std::string::npos)
      << text.faceFile(arial);
  const int em = emPixels(24);
  const int ascent = text.ascent(arial);
  const int height = text.textHeight(arial);
  EXPECT_GT(ascent, 0);
  EXPECT_GT(height, ascent);
  // Liberation Sans, like Arial, has a Windows ascent of 0.905 em and descent of 0.212 em.
  EXPECT_NEAR(ascent, 0.905 * em, 1.0);
  EXPECT_NEAR(height, (0.905 + 0.212) * em, 1.5);
}

TEST(TextRendererMetrics, HeightGrowsWithSize) {
  TextRenderer text;
  int previous = 0;
  for (int size : {5, 8, 12, 16, 24, 48, 96}) {
    const int h = text.textHeight(font("Arial", size));
    EXPECT_GT(h, previous) << size << " pt";
    EXPECT_GT(text.ascent(font("Arial", size)), 0) << size << " pt";
    previous = h;
  }
}

TEST(TextRendererMetrics, WidthIsTheSumOfAdvancesWithoutKerningPairs) {
  TextRenderer text;
  for (const FontSpec& f : {font("Arial", 24), font("Arial", 9, true), font("Times New Roman", 16),
                            font("Courier New", 11, true), font("DejaVu Sans", 30, false, true)}) {
    EXPECT_EQ(text.textWidth(f, U""), 0) << f.face;
    for (std::u32string s : {U"AB", U"AV", U"To", U"Hello, World", U"iiiWWW"}) {
      int sum = 0;
      for (char32_t c : s) sum += text.textWidth(f, std::u32string(1, c));
      EXPECT_EQ(text.textWidth(f, s), sum) << f.face << " " << f.size;
    }
    EXPECT_GT(text.textWidth(f, U"A"), 0) << f.face;
  }
}

TEST(TextRendererMetrics, WidthGrowsWithSize) {
  TextRenderer text;
  EXPECT_LT(text.textWidth(font("Arial", 12), U"Mosaic"), text.textWidth(font("Arial", 24), U"Mosaic"));
  EXPECT_LT(text.textWidth(font("Arial", 24), U"Mosaic"), text.textWidth(font("Arial", 48), U"Mosaic"));
}

TEST(DrawAliased, WritesOnlyTheFontColourWithAlphaZero) {
  TextRenderer text;
  FontSpec f = font("Arial", 24, true);
  f.color = 0x00336699;  // Windows colour: red 0x99, green 0x66, blue 0x33
  const Color32 paper = 0xFF808080u;
  Bitmap32 b(200, 60, paper);
  text.drawAliased(b, f, 10, 10, U"Runeweave");
  int inked = 0;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      const Color32 p = b.pixel(x, y);
      if (p == paper) continue;
      ASSERT_EQ(p, 0x00996633u) << "pixel " << x << "," << y;
      ++inked;
    }
  }
  EXPECT_GT(inked, 100);
}

TEST(DrawAliased, SpacesAndEmptyTextDrawNothing) {
  TextRenderer text;
  Bitmap32 b(100, 40, kPaper);
  text.drawAliased(b, font("Arial", 24), 5, 5, U"");
  text.drawAliased(b, font("Arial", 24), 5, 5, U"   ");
  EXPECT_TRUE(inkOf(b).empty());
  Bitmap32 none;
  text.drawAliased(none, font("Arial", 24), 0, 0, U"A");  // an empty raster is no error
  EXPECT_TRUE(none.empty());
}

// Drawing near or past the edges must clip exactly: what lands inside a small raster is
// the same window of the drawing on a raster large enough to hold it all.
TEST(DrawAliased, ClipsAtEveryEdge) {
  TextRenderer text;
  const FontSpec f = font("Arial", 24, true);
  const std::u32string s = U"WMgjy|";
  const int pad = 300;
  struct Case {
    int x, y;
  };
  for (const Case c : {Case{-10, -10}, Case{15, 15}, Case{-40, 5}, Case{5, -20}, Case{35, 35},
                       Case{-150, 0}, Case{0, -60}, Case{39, 0}, Case{0, 39}}) {
    Bitmap32 small(40, 40, kPaper);
    text.drawAliased(small, f, c.x, c.y, s);
    Bitmap32 big(40 + 2 * pad, 40 + 2 * pad, kPaper);
    text.drawAliased(big, f, c.x + pad, c.y + pad, s);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(small.pixel(x, y), big.pixel(x + pad, y + pad))
            << "drawn at " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(DrawAliased, FarOutsideTheRasterIsHarmless) {
  TextRenderer text;
  Bitmap32 b(20, 20, kPaper);
  const FontSpec f = font("Arial", 24);
  for (int pos : {-100000, -1000, 1000, 100000, INT_MAX / 4, INT_MIN / 4}) {
    text.drawAliased(b, f, pos, 0, U"ABC");
    text.drawAliased(b, f, 0, pos, U"ABC");
    text.drawAntialiased(b, f, pos, pos, U"ABC", 0xFF000000u);
    text.drawRotated(b, f, pos, 0, U"ABC", 450, false, 0xFF000000u);
  }
  EXPECT_TRUE(inkOf(b).empty());
}

TEST(DrawAntialiased, BlendsTheColourAndKeepsTheTargetAlpha) {
  TextRenderer text;
  const Color32 paper = 0x80FFFFFFu;  // half-transparent white
  Bitmap32 b(200, 60, paper);
  text.drawAntialiased(b, font("Arial", 24), 10, 10, U"Runeweave", 0xFF000000u);
  int full = 0;
  int partial = 0;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      const Color32 p = b.pixel(x, y);
      ASSERT_EQ(alphaOf(p), 0x80) << x << "," << y;
      ASSERT_TRUE(redOf(p) == greenOf(p) && greenOf(p) == blueOf(p)) << x << "," << y;
      if (redOf(p) == 0) ++full;
      if (redOf(p) > 0 && redOf(p) < 255) ++partial;
    }
  }
  EXPECT_GT(full, 50);
  EXPECT_GT(partial, 20);  // anti-aliased edges
}

TEST(DrawAntialiased, ColourAlphaScalesTheCoverage) {
  TextRenderer text;
  const FontSpec f = font("Arial", 24, true);
  Bitmap32 clear(200, 60, kPaper);
  text.drawAntialiased(clear, f, 10, 10, U"Runeweave", 0x00000000u);
  EXPECT_TRUE(inkOf(clear).empty());

  Bitmap32 half(200, 60, kPaper);
  text.drawAntialiased(half, f, 10, 10, U"Runeweave", 0x80000000u);
  const InkBox box = inkOf(half);
  ASSERT_FALSE(box.empty());
  int darkest = 255;
  for (int y = 0; y < half.height(); ++y) {
    for (int x = 0; x < half.width(); ++x) darkest = std::min<int>(darkest, redOf(half.pixel(x, y)));
  }
  EXPECT_NEAR(darkest, 127, 2);
}

TEST(DrawAntialiased, InksTheSamePlaceAsAliased) {
  TextRenderer text;
  const FontSpec f = font("Arial", 24);
  Bitmap32 aliased(200, 60, kPaper);
  Bitmap32 smooth(200, 60, kPaper);
  text.drawAliased(aliased, f, 10, 10, U"Mosaic");
  text.drawAntialiased(smooth, f, 10, 10, U"Mosaic", 0xFF000000u);
  const InkBox a = inkOf(aliased);
  const InkBox s = inkOf(smooth);
  EXPECT_NEAR(a.left, s.left, 1);
  EXPECT_NEAR(a.right, s.right, 1);
  EXPECT_NEAR(a.top, s.top, 1);
  EXPECT_NEAR(a.bottom, s.bottom, 1);
}

// Many overlapping strings in several sizes and colours, some underlined, with aliased and
// turned text between them into the same raster and text into another: painted on another
// core, the raster comes out exactly as when everything is drawn in turn, also when the
// painting fills the raster as it goes (its pixels set to junk before, to show any left).
TEST(BackgroundDrawing, GivesTheSameRasterAsDrawingInTurn) {
  enum class Mode { InTurn, Background, BackgroundFillingAhead };
  const auto drawAll = [](Mode mode, Bitmap32& art, Bitmap32& other) {
    TextRenderer text;
    std::optional<BackgroundDrawing> scope;
    if (mode == Mode::Background) scope.emplace(text, art);
    if (mode == Mode::BackgroundFillingAhead) {
      art.clear(0x12345678u);
      scope.emplace(text, art, kPaper);
    }
    for (int i = 0; i < 2000; ++i) {
      FontSpec f = font(i % 3 == 0 ? "Arial" : "Courier New", 8 + i % 23);
      f.underline = i % 97 == 96;
      const std::u32string s(1 + i % 3, static_cast<char32_t>(U'!' + i % 90));
      const Color32 color = argb(i % 5 == 0 ? 128 : 255, i * 7 % 256, i * 13 % 256, i * 29 % 256);
      text.drawAntialiased(art, f, (i * 37) % 380 - 20, (i * 11) % 280 - 20, s, color);
      if (i % 211 == 210) text.drawAliased(art, f, (i * 5) % 300, (i * 3) % 200, U"Ab");
      if (i % 307 == 306) text.drawRotated(art, f, 150, 100, U"Turn", 450, true, 0xFF00FF00u);
      if (i % 50 == 0) text.drawAntialiased(other, f, i % 100, i % 60, s, color);
    }
  };
  Bitmap32 expected(400, 300, kPaper), expectedOther(160, 100, kPaper);
  drawAll(Mode::InTurn, expected, expectedOther);
  EXPECT_FALSE(inkOf(expected).empty());
  for (const Mode mode : {Mode::Background, Mode::BackgroundFillingAhead}) {
    Bitmap32 art(400, 300, kPaper), other(160, 100, kPaper);
    drawAll(mode, art, other);
    EXPECT_TRUE(std::equal(art.data(), art.data() + art.pixelCount(), expected.data()))
        << "mode " << static_cast<int>(mode);
    EXPECT_TRUE(std::equal(other.data(), other.data() + other.pixelCount(), expectedOther.data()));
  }
}

// Text drawn at (x, y) has the top-left of its text cell there: ink lies in
// [y, y + textHeight) and starts a little right of x. Ascent and descent are rounded to the
// nearest pixel while hinting rounds a glyph's extremes outward, so glyphs that reach the
// font's own limits (accented capitals, '|', '_') may touch one row beyond the cell.
TEST(DrawAliased, InkLiesInsideTheTextCell) {
  TextRenderer text;
  const std::u32string letters = U"Hgjpqy";
  const std::u32string extremes = U"H\u00C5\u00C9\u00C7|()[]{}_";
  for (const FontSpec& f :
       {font("Arial", 24), font("Arial", 24, true), font("Arial", 9), font("Arial", 16, true),
        font("Arial", 60, true, true), font("Times New Roman", 30), font("Courier New", 11, true),
        font("DejaVu Sans", 40), font("DejaVu Serif", 20, false, true)}) {
    const int x = 40;
    const int y = 50;
    const int h = text.textHeight(f);
    for (const std::u32string& s : {letters, extremes}) {
      const int slack = s == letters ? 0 : 1;
      Bitmap32 b(1200, 200, kPaper);
      text.drawAliased(b, f, x, y, s);
      const InkBox box = inkOf(b);
      ASSERT_FALSE(box.empty()) << f.face;
      EXPECT_GE(box.top, y - slack) << f.face << " " << f.size;
      EXPECT_LT(box.bottom, y + h + slack) << f.face << " " << f.size;
      EXPECT_GE(box.left, x) << f.face << " " << f.size;
      EXPECT_LE(box.left, x + std::max(2, emPixels(f.size) / 4)) << f.face << " " << f.size;
      // The advance of the string reaches about as far as its ink.
      EXPECT_NEAR(box.right, x + text.textWidth(f, s), emPixels(f.size) / 3 + 2) << f.face;
    }
  }
}

TEST(Bold, RealBoldFaceIsWiderAndHeavier) {
  TextRenderer text;
  const FontSpec regular = font("Arial", 24);
  const FontSpec bold = font("Arial", 24, true);
  EXPECT_NE(text.faceFile(regular), text.faceFile(bold));
  EXPECT_NE(text.faceFile(bold).find("Bold"), std::string::npos) << text.faceFile(bold);
  EXPECT_GT(text.textWidth(bold, U"Hello world"), text.textWidth(regular, U"Hello world"));
}

// Droid Sans Fallback has no bold and no italic face: both are synthesised from the regular.
// It has no Latin letters either (those would come from another face with a real bold or
// italic), so these tests draw Chinese characters.
TEST(Bold, IsSynthesisedForAFamilyWithoutABoldFace) {
  TextRenderer text;
  const FontSpec regular = font("Droid Sans Fallback", 30);
  const FontSpec bold = font("Droid Sans Fallback", 30, true);
  ASSERT_NE(text.faceFile(regular).find("DroidSansFallback"), std::string::npos)
      << text.faceFile(regular);
  EXPECT_EQ(text.faceFile(bold), text.faceFile(regular));
  const std::u32string s = U"\u4E2D\u6797\u5DDD";
  EXPECT_GT(text.textWidth(bold, s), text.textWidth(regular, s));
  Bitmap32 a(600, 80, kPaper);
  Bitmap32 b(600, 80, kPaper);
  text.drawAliased(a, regular, 10, 10, s);
  text.drawAliased(b, bold, 10, 10, s);
  EXPECT_GT(inkOf(b).count, inkOf(a).count * 11 / 10);
}

TEST(Italic, IsSynthesisedByLeaningTheRegularFace) {
  TextRenderer text;
  const FontSpec regular = font("Droid Sans Fallback", 40);
  const FontSpec italic = font("Droid Sans Fallback", 40, false, true);
  EXPECT_EQ(text.faceFile(italic), text.faceFile(regular));
  const std::u32string s = U"\u4E28\u4E28\u4E28\u4E28";  // upright strokes
  Bitmap32 a(600, 100, kPaper);
  Bitmap32 b(600, 100, kPaper);
  text.drawAliased(a, regular, 20, 10, s);
  text.drawAliased(b, italic, 20, 10, s);
  const InkBox boxA = inkOf(a);
  const InkBox boxB = inkOf(b);
  ASSERT_FALSE(boxA.empty());
  ASSERT_FALSE(boxB.empty());
  // Upright strokes: the top rows sit over the bottom rows. Leaning strokes: the top rows
  // are shifted right by a good part of the stroke height.
  const int quarterA = boxA.height() / 4;
  const double leanA = meanInkX(a, boxA.top, boxA.top + quarterA) -
                       meanInkX(a, boxA.bottom + 1 - quarterA, boxA.bottom + 1);
  const int quarterB = boxB.height() / 4;
  const double leanB = meanInkX(b, boxB.top, boxB.top + quarterB) -
                       meanInkX(b, boxB.bottom + 1 - quarterB, boxB.bottom + 1);
  EXPECT_NEAR(leanA, 0.0, 1.5);
  EXPECT_GT(leanB, leanA + boxB.height() * 0.1);
}

TEST(Italic, RealItalicFaceIsUsedWhereItExists) {
  TextRenderer text;
  const std::string file = text.faceFile(font("Arial", 24, false, true));
  EXPECT_NE(file.find("Italic"), std::string::npos) << file;
}

// Characters the face lacks come from another installed face, not as the missing-glyph box.
TEST(Fallback, BorrowsGlyphsTheFaceLacks) {
  TextRenderer text;
  const FontSpec arial = font("Arial", 30);
  auto draw = [&](char32_t c) {
    Bitmap32 b(100, 80, kPaper);
    text.drawAliased(b, arial, 10, 10, std::u32string(1, c));
    return b;
  };
  const Bitmap32 missing = draw(0xFFFF);  // a non-character: every face shows its box
  const InkBox missingBox = inkOf(missing);
  ASSERT_FALSE(missingBox.empty()) << "the missing-glyph box should be drawn";
  const std::vector<bool> missingMask = inkMask(missing, missingBox);

  struct Case {
    char32_t c;
    const char* what;
  };
  for (const Case c : {Case{U'\uD55C', "Korean"}, Case{U'\u4E2D', "Chinese"},
                       Case{U'\u0915', "Devanagari"}}) {
    EXPECT_GT(text.textWidth(arial, std::u32string(1, c.c)), 0) << c.what;
    const Bitmap32 b = draw(c.c);
    const InkBox box = inkOf(b);
    ASSERT_FALSE(box.empty()) << c.what;
    const bool sameAsBox = box.width() == missingBox.width() &&
                           box.height() == missingBox.height() &&
                           inkMask(b, box) == missingMask;
    EXPECT_FALSE(sameAsBox) << c.what << " came out as the missing-glyph box";
  }
}

TEST(Fallback, BorrowedGlyphsKeepTheStyle) {
  TextRenderer text;
  const std::u32string s = U"\u4E2D\u4E2D\u4E2D";
  Bitmap32 a(300, 80, kPaper);
  Bitmap32 b(300, 80, kPaper);
  text.drawAliased(a, font("Arial", 30), 10, 10, s);
  text.drawAliased(b, font("Arial", 30, true), 10, 10, s);
  EXPECT_GT(inkOf(b).count, inkOf(a).count);
}

// Angles are tenths of a degree, clockwise, about the top-left point of the text cell.
TEST(DrawRotated, TurnsTheTextCellClockwiseAboutItsTopLeft) {
  TextRenderer text;
  const FontSpec f = font("Arial", 24, true);
  const std::u32string s = U"MOSAIC";
  const int w = text.textWidth(f, s);
  const int h = text.textHeight(f);
  const int x = 200;
  const int y = 200;
  struct Case {
    int angle;
    int left, top, right, bottom;  // the turned cell's box, relative to (x, y)
  };
  for (const Case c : {Case{900, -h, 0, 0, w}, Case{1800, -w, -h, 0, 0}, Case{2700, 0, -w, h, 0},
                       Case{-900, 0, -w, h, 0}}) {
    Bitmap32 b(400, 400, kPaper);
    text.drawRotated(b, f, x, y, s, c.angle, false, 0xFF000000u);
    const InkBox box = inkOf(b);
    ASSERT_FALSE(box.empty()) << c.angle;
    EXPECT_GE(box.left, x + c.left - 1) << c.angle;
    EXPECT_LE(box.right, x + c.right + 1) << c.angle;
    EXPECT_GE(box.top, y + c.top - 1) << c.angle;
    EXPECT_LE(box.bottom, y + c.bottom + 1) << c.angle;
    // The ink fills most of the turned cell along the text.
    const int along = (c.angle % 1800 == 0) ? box.width() : box.height();
    EXPECT_GT(along, w * 8 / 10) << c.angle;
  }
}

TEST(DrawRotated, AtZeroMatchesTheUnrotatedInk) {
  TextRenderer text;
  const FontSpec f = font("Arial", 24, true);
  const std::u32string s = U"Hgjy MOSAIC";
  Bitmap32 plain(400, 100, kPaper);
  Bitmap32 turned(400, 100, kPaper);
  text.drawAliased(plain, f, 20, 20, s);
  text.drawRotated(turned, f, 20, 20, s, 0, false, 0xFF000000u);
  const InkBox a = inkOf(plain);
  const InkBox b = inkOf(turned);
  EXPECT_NEAR(a.left, b.left, 1);
  EXPECT_NEAR(a.right, b.right, 2);
  EXPECT_NEAR(a.top, b.top, 1);
  EXPECT_NEAR(a.bottom, b.bottom, 1);
  EXPECT_NEAR(a.count, b.count, a.count / 8);
}

TEST(DrawRotated, MarksTouchedPixelsWithAlphaZero) {
  TextRenderer text;
  const FontSpec f = font("Arial", 24);
  for (bool antialiased : {false, true}) {
    Bitmap32 b(300, 300, kPaper);
    text.drawRotated(b, f, 150, 50, U"Runeweave", 300, antialiased, 0xFF102030u);
    int touched = 0;
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        const Color32 p = b.pixel(x, y);
        if (p == kPaper) continue;
        ++touched;
        ASSERT_EQ(alphaOf(p), 0) << x << "," << y;
        if (!antialiased) {
          ASSERT_EQ(p, 0x00102030u) << x << "," << y;
        }
      }
    }
    EXPECT_GT(touched, 50) << antialiased;
  }
}

}  // namespace
}  // namespace rw
