/*
 * Tests the ASCII art engine at three levels: the coverage table and the character choice called
 * directly, the two cell renderers run on tiny pictures, and whole runs started on a workspace.
 * Expected values are mostly worked out here by a second route, such as integer rounding, a second
 * generator with the same seed, a reference sort and a glyph table. The renderer tests share a
 * font and the coverage table measured from it, which have to change together. The whole-run tests
 * share one workspace, and read the engine's result from it after a start and before the next one.
 * A last test checks the writer of single HTML cells.
 */
#include "engines/ascii_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <ranges>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/panel.h"
#include "app/placed_list.h"
#include "app/random.h"
#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/colors.h"
#include "engines/html_rows.h"
#include "output/text_results.h"
#include "platform/bitmap32.h"
#include "platform/file_io.h"
#include "platform/font.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "support/pixels.h"
#include "support/run_contexts.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

using test::kWhite;
using test::kBlack;

using test::grey;
// A grey whose HSL lightness is 255 - darkness, so it reaches the engine as that darkness.
Color32 darknessGrey(int darkness) { return grey(255 - darkness); }

FontSpec asciiFont(int size = 16) {  // the art font (Arial bold, black) at the ASCII size
  FontSpec f;
  f.face = "Arial";
  f.size = size;
  f.bold = true;
  return f;
}

// One pixel per character cell: the renderers reduce the source to exactly this size, so
// every cell sees the colour given here.
Bitmap32 cellPicture(const std::vector<std::vector<Color32>>& rows) {
  // The first row sets the width, so the other rows must be as long as it is; an empty list gives
  // a 0 x 0 picture.
  const int h = static_cast<int>(rows.size());
  const int w = h > 0 ? static_cast<int>(rows[0].size()) : 0;
  Bitmap32 b(w, h, kWhite);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
  }
  return b;
}

// A single row of cells, left to right: {0, 255} gives a white cell and then a black one.
Bitmap32 darknessRow(const std::vector<int>& darknesses) {
  std::vector<Color32> row;
  for (int d : darknesses) row.push_back(darknessGrey(d));
  return cellPicture({row});
}

// Left half one colour, right half another.
Bitmap32 twoColourPicture(int w, int h, Color32 left, Color32 right) {
  Bitmap32 b(w, h, left);
  for (int y = 0; y < h; ++y) {
    // With an odd width the middle column goes to the right half: for w = 7 the right colour
    // starts at column 3, leaving three columns on the left and four on the right.
    for (int x = w / 2; x < w; ++x) b.setPixel(x, y, right);
  }
  return b;
}

// The HTML of a row with the colour spans taken out; what is left is what a browser shows
// as text, and it must not contain markup characters.
std::string withoutSpans(std::string html) {
  // A pass removes one opening tag from its '<' up to and including the next '>', so the search
  // can start again from the front and ends when no tag is left. It relies on the opening tags
  // being complete.
  for (std::size_t at; (at = html.find("<font color=")) != std::string::npos;) {
    const std::size_t close = html.find('>', at);
    html.erase(at, close - at + 1);
  }
  // 7 is the length of "</font>". Entities such as &lt; are left as they are, so a test can tell
  // an escaped bracket from a raw one.
  for (std::size_t at; (at = html.find("</font>")) != std::string::npos;) html.erase(at, 7);
  return html;
}

// The three outputs of one character-mode call, handed back together so that a test can check them
// against one another.
struct CharacterRun {
  AsciiLines lines;
  PlacedList placed;
  Bitmap32 result;
};

// The members font and coverage form a pair: the table is measured with that font and both go to
// the renderers. The cell size is measured from the current font on each call, so it follows a
// change of font by itself.
class AsciiCells : public ::testing::Test {
 protected:
  int cw() { return text.textWidth(font, U"M"); }
  int ch() { return text.textHeight(font); }

  // Replaces the font and its table in one step. Setting font alone would leave the coverages of
  // the old one, and characters would be chosen by the wrong values.
  void useFont(const FontSpec& f) {
    font = f;
    coverage = MeasureCharacterCoverage(text, font);
  }

  // Character mode over a cell picture; the result is `columns` x `rows` cells unless a
  // result size is given.
  CharacterRun characters(const Bitmap32& cells, const AsciiSettings& s, int resultWidth = -1,
                          int resultHeight = -1, RunContext* context = nullptr,
                          std::uint64_t seed = 7) {
    CharacterRun out;
    AsciiInputs in{s, panel, font, coverage};
    // Any size from 0 up is taken as given, so a test can ask for a result of width 0 or 1; a
    // negative value means one cell for each source pixel.
    in.resultWidth = resultWidth >= 0 ? resultWidth : cells.width() * cw();
    in.resultHeight = resultHeight >= 0 ? resultHeight : cells.height() * ch();
    // The result must have its size and its white ground before the call, because characters are
    // drawn onto it. A cell left blank can then be checked as plain white.
    out.result.setSize(in.resultWidth, in.resultHeight, kWhite);
    // A new generator for each call: two calls with the same cells, settings and seed start from
    // the same draws and can be compared.
    RandomGenerator random(seed);
    RunContext silent;
    RenderAsciiCharacters(out.result, cells, in, out.lines, out.placed, random, text,
                          context != nullptr ? *context : silent);
    return out;
  }

  // Has no placed list, since the block renderer is given none to fill.
  struct BlockRun {
    AsciiLines lines;
    Bitmap32 result;
  };

  // Block mode over a picture of one pixel per half cell (two rows per cell row).
  BlockRun blocks(const Bitmap32& halfCells, const AsciiSettings& s, Color32 background,
                  int resultWidth = -1, int resultHeight = -1, RunContext* context = nullptr) {
    BlockRun out;
    // Works on a copy, so that a test can use the same settings for character mode as well.
    AsciiSettings settings = s;
    settings.Blocks = true;
    AsciiInputs in{settings, panel, font, coverage};
    in.resultWidth = resultWidth >= 0 ? resultWidth : halfCells.width() * kBlockCell.width;
    // Two sample rows make one row of cells. With the 8 x 16 block cell, a picture of 8 x 6
    // samples gives a result of 64 x 48; an odd last row is dropped by the integer division.
    in.resultHeight =
        resultHeight >= 0 ? resultHeight : halfCells.height() / 2 * kBlockCell.height;
    out.result.setSize(in.resultWidth, in.resultHeight, background);
    RunContext silent;
    RenderAsciiBlocks(out.result, halfCells, in, out.lines, context != nullptr ? *context : silent);
    return out;
  }

  // The darkness that makes the deterministic choice (no variance, full coverage) land on
  // `wanted`, or -1.
  int darknessPicking(char32_t wanted) {
    // The seed does not matter: a variance of 0 takes the draw out of the formula, and a coverage
    // of 50 makes the target equal to the darkness.
    RandomGenerator random(1);
    for (int d = 0; d <= 255; ++d) {
      const int position = PickAsciiCharacter(coverage, d, 0, 50, random);
      // Positions count from 1 and the table from 0. The first of several equal entries wins the
      // choice, so a character that shares its value with an earlier one is not found and the
      // search ends in -1.
      if (coverage[static_cast<std::size_t>(position - 1)].code == wanted) return d;
    }
    return -1;
  }

  // Members are initialised in the order they are declared, and the coverage is measured with text
  // and font, so it has to stay below both.
  TextRenderer text;
  Panel panel;
  FontSpec font = asciiFont();
  CoverageTable coverage = MeasureCharacterCoverage(text, font);
};

// ---- Coverage table ------------------------------------------------------------------

TEST_F(AsciiCells, CoverageTableHoldsEveryPrintableCharacterSortedAndNormalised) {
  for (const FontSpec& f : {asciiFont(8), asciiFont(16), asciiFont(24),
                            FontSpec{"Courier New", 11, true, false, false, 0},
                            FontSpec{"Times New Roman", 30, false, true, false, 0x00336699}}) {
    SCOPED_TRACE(f.face + " " + std::to_string(f.size));
    const CoverageTable t = MeasureCharacterCoverage(text, f);
    std::set<char32_t> codes;
    for (const CoverageEntry& e : t) {
      codes.insert(e.code);
      EXPECT_GE(e.value, 0);
      EXPECT_LE(e.value, 255);
    }
    // The set drops duplicates, so 94 entries mean 94 different codes. From '!' (33) to '~' (126)
    // there are exactly 94 codes, so these three checks together prove that none is missing.
    EXPECT_EQ(codes.size(), 94u);
    EXPECT_EQ(*codes.begin(), U'!');
    EXPECT_EQ(*codes.rbegin(), U'~');
    EXPECT_TRUE(std::is_sorted(
        t.begin(), t.end(),
        [](const CoverageEntry& a, const CoverageEntry& b) { return a.value < b.value; }));
    // The raw coverages are stretched to the full range: the least inked character ends at 0 and
    // the most inked at 255. This needs a font whose characters differ in ink.
    EXPECT_EQ(t.front().value, 0);
    EXPECT_EQ(t.back().value, 255);
  }
}

// The insertion of every pair into its gap chain, positions 1..94, as the table is meant to
// be sorted; equal values end in whatever order this leaves them.
void referenceGapInsertionSort(std::vector<std::pair<int, char32_t>>& a) {
  // Slot 0 is unused because the positions count from 1. In the pass with gap 40, position 94 is
  // compared with 54 and then 14, and stops there because 14 - 40 falls below 1.
  for (int h : {40, 13, 4, 1}) {
    for (int i = h + 1; i <= 94; ++i) {
      const auto pair = a[static_cast<std::size_t>(i)];
      int j = i;
      // Strictly greater, so equal values do not pass one another within a chain. The wide gaps
      // can still carry a pair past an equal one in another chain, so the sort is not stable and
      // the order of ties has to be computed, not assumed.
      while (j - h >= 1 && a[static_cast<std::size_t>(j - h)].first > pair.first) {
        a[static_cast<std::size_t>(j)] = a[static_cast<std::size_t>(j - h)];
        j -= h;
      }
      a[static_cast<std::size_t>(j)] = pair;
    }
  }
}

// Builds the whole table a second time, by measuring, stretching and sorting, and compares it with
// the engine's position by position. Comparing the codes as well as the values is what catches a
// different order among ties.
TEST_F(AsciiCells, EqualCoveragesKeepTheOrderOfTheGapInsertionSort) {
  int fontsWithTies = 0;
  for (const FontSpec& f : {asciiFont(8), asciiFont(16), asciiFont(24), asciiFont(40),
                            FontSpec{"Courier New", 11, true, false, false, 0}}) {
    SCOPED_TRACE(f.face + " " + std::to_string(f.size));
    // The raw coverage of every character, measured on a cell the size of "M" in the
    // bold font, in character-code order (positions 1..94).
    const int w = text.textWidth(f, U"M");
    const int h = text.textHeight(f);
    FontSpec bold = f;
    bold.bold = true;
    Bitmap32 cell(w, h);
    std::vector<int> raw;
    for (char32_t c = 33; c <= 126; ++c) {
      // The same cell serves for all characters, so the ink of the one before has to go or it
      // would be counted again.
      cell.clear(kWhite);
      text.drawAntialiased(cell, bold, 0, 0, std::u32string(1, c), ColorToColor32(f.color));
      // A pixel counts as inked as soon as it is not pure white, so a faint antialiased edge
      // weighs as much as a solid stroke.
      const auto inked = std::count_if(cell.data(), cell.data() + cell.pixelCount(),
                                       [](Color32 p) { return p != kWhite; });
      // The inked share of the cell on a scale of 0 to 2550, ten times as fine as the final range:
      // 40 inked pixels in a cell of 200 give 510.
      raw.push_back(Round(static_cast<double>(inked) / (w * h) * 2550.0));
    }
    const int lo = *std::min_element(raw.begin(), raw.end());
    const int hi = *std::max_element(raw.begin(), raw.end());
    // The stretch below divides by hi - lo, so a font with equal raw values cannot be used here.
    ASSERT_GT(hi, lo);
    std::vector<std::pair<int, char32_t>> expected(95);
    for (int i = 0; i < 94; ++i) {
      // Maps lo to 0 and hi to 255. With lo = 100 and hi = 1120 the factor is 0.25, so a raw value
      // of 508 becomes 0.25 x 408 = 102.
      expected[static_cast<std::size_t>(i + 1)] = {
          Round(255.0 / (hi - lo) * (raw[static_cast<std::size_t>(i)] - lo)),
          static_cast<char32_t>(33 + i)};
    }
    std::set<int> distinct;
    for (int i = 1; i <= 94; ++i) distinct.insert(expected[static_cast<std::size_t>(i)].first);
    // Fewer than 94 different values mean that at least two characters tie in this font.
    if (distinct.size() < 94) ++fontsWithTies;
    referenceGapInsertionSort(expected);

    const CoverageTable t = MeasureCharacterCoverage(text, f);
    for (int p = 1; p <= 94; ++p) {
      SCOPED_TRACE("position " + std::to_string(p));
      EXPECT_EQ(t[static_cast<std::size_t>(p - 1)].value,
                expected[static_cast<std::size_t>(p)].first);
      EXPECT_EQ(t[static_cast<std::size_t>(p - 1)].code,
                expected[static_cast<std::size_t>(p)].second);
    }
  }
  // Without equal values the tie order would go untested.
  EXPECT_GT(fontsWithTies, 0);
}

TEST_F(AsciiCells, WhiteFontGivesAllZeroCoveragesAndTheFirstCharacterEverywhere) {
  FontSpec white = asciiFont();
  // White ink on a white cell leaves no inked pixel, so the raw values are all 0 and there is no
  // range to stretch. The table must still come out filled, with zeros.
  white.color = 0x00FFFFFF;
  useFont(white);
  for (int i = 0; i < 94; ++i) {
    EXPECT_EQ(coverage[static_cast<std::size_t>(i)].value, 0);
    // Nothing is strictly greater, so the sort moves nothing.
    EXPECT_EQ(coverage[static_cast<std::size_t>(i)].code, static_cast<char32_t>(33 + i));
  }
  RandomGenerator random(3);
  // The highest targets give position 1 here too. In a table with differing values a target above
  // the largest one gives position 94 instead.
  for (int d : {0, 1, 128, 255}) EXPECT_EQ(PickAsciiCharacter(coverage, d, 50, 50, random), 1);

  AsciiSettings s;
  // With a cut-off of 0 the white cell gets a character as well, so the row shows five of them and
  // no blank.
  s.CutOff = 0;
  const CharacterRun run = characters(darknessRow({0, 40, 128, 200, 255}), s);
  EXPECT_EQ(run.lines.text, std::vector<std::string>{"!!!!!"});
}

// ---- Character choice ----------------------------------------------------------------

// A table whose values are base, base + 1, ...: the chosen position tells the target.
CoverageTable steppedTable(int base) {
  // Position p holds base + p - 1: with base 94 a target of 100 must give position 7. Base 188
  // runs past 255, so the upper positions cannot be reached there.
  CoverageTable t{};
  for (int i = 0; i < 94; ++i)
    t[static_cast<std::size_t>(i)] = {base + i, static_cast<char32_t>(33 + i)};
  return t;
}

// round(((r - 50) * V / 50 + darkness) * C / 50) with halves to even, clamped to 0..255,
// worked out in integers.
int exactTarget(int r, int darkness, int variance, int coverage) {
  // Kept as a whole number of 1/2500 parts, so no floating-point error can decide a tie. For r =
  // 80, darkness 128, variance 35 and coverage 25 this is (30 x 35 + 6400) x 25 = 186250, or 74.5,
  // which rounds to the even 74.
  const long n = (static_cast<long>(r - 50) * variance + 50L * darkness) * coverage;  // / 2500
  long q = n / 2500;
  long rem = n % 2500;
  // Division in C++ cuts towards zero, so a negative n is moved to the quotient below with a
  // positive remainder. For n = -1250 the result goes from 0 to -1 with remainder 1250: a tie at
  // an odd quotient, which is raised to 0.
  if (rem < 0) {
    q -= 1;
    rem += 2500;
  }
  if (2 * rem > 2500 || (2 * rem == 2500 && q % 2 != 0)) q += 1;
  // The sum can leave the range: r = 99 with darkness 255, variance 50 and coverage 50 gives 304,
  // which counts as 255.
  return static_cast<int>(std::clamp(q, 0L, 255L));
}

TEST(PickAsciiCharacter, FollowsTheTargetFormulaWithOneDrawPerCall) {
  struct Case {
    int darkness, variance, coverage;
  };
  const Case cases[] = {{0, 0, 25},    {255, 0, 25}, {128, 35, 25}, {255, 50, 50},
                        {0, 50, 50},   {100, 35, 0}, {255, 0, 50},  {37, 13, 41},
                        {200, 50, 17}, {1, 1, 1},    {254, 49, 49}, {60, 25, 25}};
  // The three bases put targets below the first value, inside the table and beyond its last value.
  for (int base : {0, 94, 188}) {
    const CoverageTable table = steppedTable(base);
    for (const Case& c : cases) {
      for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        RandomGenerator random(seed);
        // Starts from the same seed as the generator handed to the engine, so it shows beforehand
        // which r the engine will draw.
        RandomGenerator mirror(seed);
        const int r = mirror(100);
        const int target = exactTarget(r, c.darkness, c.variance, c.coverage);
        // A target at or below the first value gives position 1, and one past the end gives 94:
        // with base 94, a target of 200 would be position 107 and is held at 94.
        const int expected = target <= base ? 1 : std::min(94, target - base + 1);
        SCOPED_TRACE("d=" + std::to_string(c.darkness) + " V=" + std::to_string(c.variance) +
                     " C=" + std::to_string(c.coverage) + " r=" + std::to_string(r) +
                     " base=" + std::to_string(base));
        EXPECT_EQ(PickAsciiCharacter(table, c.darkness, c.variance, c.coverage, random), expected);
        // Exactly one draw was taken.
        EXPECT_EQ(random(1 << 30), mirror(1 << 30));
      }
    }
  }
}

TEST(PickAsciiCharacter, TakesTheFirstOfEqualEntriesAndStopsAtPosition94) {
  CoverageTable t = steppedTable(0);
  for (int i = 10; i < 20; ++i) t[static_cast<std::size_t>(i)].value = 10;  // positions 11..20
  // The values jump from 10 at position 20 to 31 at position 21 and end at 104, so the table stays
  // in ascending order, as the choice needs.
  for (int i = 20; i < 94; ++i) t[static_cast<std::size_t>(i)].value = 11 + i;
  RandomGenerator random(5);
  // Variance 0 and coverage 50 make the target the darkness itself, so 10 meets ten equal entries
  // and 9 has one entry of its own.
  EXPECT_EQ(PickAsciiCharacter(t, 10, 0, 50, random), 11);
  EXPECT_EQ(PickAsciiCharacter(t, 9, 0, 50, random), 10);
  // Above the largest value the last position stands in.
  EXPECT_EQ(PickAsciiCharacter(t, 255, 0, 50, random), 94);
  EXPECT_EQ(PickAsciiCharacter(steppedTable(0), 200, 0, 50, random), 94);
}

// ---- Character mode ------------------------------------------------------------------

TEST_F(AsciiCells, CutOffDecidesWhichDarknessGetsACharacter) {
  struct Case {
    int cutOff, darkness;
    bool character;
  };
  // The threshold is CutOff x 2.55, rounded, and a cell at or above it gets a character. CutOff 10
  // gives 25.5 and so 26: darkness 25 stays blank and 26 is drawn.
  const Case cases[] = {
      {100, 255, true},
      {100, 254, false},
      {100, 0, false},
      {10, 25, false},
      {10, 26, true},
      {10, 255, true},
      {0, 0, true},
      {0, 255, true},
      // 50 x 2.55 is 127.5 and 90 x 2.55 is 229.5: halves go to the even neighbour.
      {50, 127, false},
      {50, 128, true},
      {90, 229, false},
      {90, 230, true},
      {1, 2, false},
      {1, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("CutOff " + std::to_string(c.cutOff) + " darkness " + std::to_string(c.darkness));
    AsciiSettings s;
    s.CutOff = c.cutOff;
    const CharacterRun run = characters(darknessRow({c.darkness}), s);
    ASSERT_EQ(run.lines.text.size(), 1u);
    ASSERT_EQ(run.lines.text[0].size(), 1u);
    // A blank cell still writes one space, which keeps the columns of the text lined up, but it
    // leaves no entry in the placed list.
    EXPECT_EQ(run.lines.text[0] != " ", c.character);
    EXPECT_EQ(run.placed.PlacedCount(), c.character ? 1u : 0u);
    if (!c.character) {
      EXPECT_EQ(run.lines.html, std::vector<std::string>{" "});
      EXPECT_EQ(run.result, Bitmap32(cw(), ch(), kWhite));  // nothing drawn
    }
  }
}

TEST_F(AsciiCells, CutOff100LeavesOnlyLightnessZeroCells) {
  AsciiSettings s;
  // The threshold becomes 255, which takes a lightness of exactly 0.
  s.CutOff = 100;
  // Pure black and (0,0,1) have lightness 0; pure red is dark but has lightness 127.
  const Bitmap32 cells = cellPicture(
      {{kBlack, argb(255, 0, 0, 1), argb(255, 255, 0, 0), grey(1), argb(255, 0, 0, 2), kWhite}});
  // Lightness is half the sum of the largest and smallest channel, cut to a whole number: (0,0,1)
  // gives 0.5 and so 0, while (0,0,2) gives 1, a darkness of 254 that misses the threshold by one.
  const CharacterRun run = characters(cells, s);
  ASSERT_EQ(run.lines.text.size(), 1u);
  const std::string& line = run.lines.text[0];
  ASSERT_EQ(line.size(), 6u);
  EXPECT_NE(line[0], ' ');
  EXPECT_NE(line[1], ' ');
  EXPECT_EQ(line.substr(2), "    ");
  EXPECT_EQ(run.placed.PlacedCount(), 2u);
}

TEST_F(AsciiCells, CutOffZeroGivesEveryCellACharacterWhiteIncluded) {
  AsciiSettings s;
  s.CutOff = 0;
  const CharacterRun run = characters(
      cellPicture({std::vector<Color32>(12, kWhite), std::vector<Color32>(12, kBlack)}), s);
  ASSERT_EQ(run.lines.text.size(), 2u);
  for (const std::string& line : run.lines.text)
    EXPECT_EQ(line.find(' '), std::string::npos) << line;
  EXPECT_EQ(run.placed.PlacedCount(), 24u);
  // On white the target is round((r - 50) x 0.35) clamped, 0..17: only the characters
  // that stand for those levels appear.
  std::set<char> lightest;
  // The factor 0.35 is the default variance over 50 times the default coverage over 50, 35/50 x
  // 25/50. The largest draw, 99, gives 49 x 0.35 = 17.15, hence the upper end of 17.
  for (int target = 0; target <= 17; ++target) {
    // Walks to the first entry whose value is not below the target, the same choice
    // PickAsciiCharacter makes.
    std::size_t p = 0;
    while (p < 93 && coverage[p].value < target) ++p;
    lightest.insert(static_cast<char>(coverage[p].code));
  }
  for (char c : run.lines.text[0]) EXPECT_TRUE(lightest.count(c)) << c;
}

TEST_F(AsciiCells, CoverZeroAlwaysTakesTheLeastInkedCharacter) {
  AsciiSettings s;
  // Coverage multiplies the whole target, draw included, so 0 brings it to 0 whatever the darkness
  // and even at the largest variance used here.
  s.Coverage = 0;
  s.CutOff = 0;
  s.Variance = 50;
  std::vector<int> ramp;
  for (int d = 0; d <= 255; d += 5) ramp.push_back(d);
  const CharacterRun run = characters(darknessRow(ramp), s);
  const char first = static_cast<char>(coverage[0].code);
  EXPECT_EQ(run.lines.text, std::vector<std::string>{std::string(ramp.size(), first)});
}

TEST_F(AsciiCells, VarianceZeroGivesIdenticalCharactersForIdenticalDarkness) {
  // Five levels spread over 200 cells by (x * 7 + y * 3) % 5. A level occurs five times in a row
  // of 25 and so 40 times in all, at places that meet different draws.
  const int levels[] = {30, 90, 150, 210, 255};
  std::vector<std::vector<Color32>> rows;
  for (int y = 0; y < 8; ++y) {
    std::vector<Color32> row;
    for (int x = 0; x < 25; ++x) row.push_back(darknessGrey(levels[(x * 7 + y * 3) % 5]));
    rows.push_back(row);
  }
  const Bitmap32 cells = cellPicture(rows);

  // Gives the set of characters seen for each darkness; a set of one means the random draws had no
  // influence.
  auto characterPerDarkness = [&](int variance) {
    AsciiSettings s;
    s.Variance = variance;
    const CharacterRun run = characters(cells, s);
    std::map<int, std::set<char>> seen;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 25; ++x) {
        seen[levels[(x * 7 + y * 3) % 5]].insert(
            run.lines.text[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
      }
    }
    return seen;
  };

  const auto fixed = characterPerDarkness(0);
  RandomGenerator random(1);
  for (int d : levels) {
    SCOPED_TRACE(d);
    ASSERT_EQ(fixed.at(d).size(), 1u);
    // The renderer must agree with a direct call using the same variance and the default coverage
    // of 25. The seed of this generator has no effect at variance 0.
    const int position = PickAsciiCharacter(coverage, d, 0, 25, random);
    EXPECT_EQ(*fixed.at(d).begin(),
              static_cast<char>(coverage[static_cast<std::size_t>(position - 1)].code));
  }
  // The default variance does vary the choice, so the check above means something.
  const auto varied = characterPerDarkness(35);
  EXPECT_TRUE(
      std::any_of(varied.begin(), varied.end(), [](const auto& e) { return e.second.size() > 1; }));
}

TEST_F(AsciiCells, CellsCarryTheirColourIntoPictureHtmlAndPlacedList) {
  const Color32 red = argb(255, 200, 30, 10);
  const Color32 nearBlack = argb(255, 10, 11, 12);
  const Bitmap32 cells = twoColourPicture(6, 3, red, nearBlack);
  AsciiSettings s;
  const CharacterRun run = characters(cells, s);

  ASSERT_EQ(run.lines.text.size(), 3u);
  ASSERT_EQ(run.placed.PlacedCount(), 18u);
  // Runs on across the rows because the placed list is filled row by row. This matches the cells
  // only while none is blank, which the check for ' ' makes sure of.
  std::size_t i = 0;
  for (int y = 0; y < 3; ++y) {
    std::string html;
    for (int x = 0; x < 6; ++x, ++i) {
      const char c = run.lines.text[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      ASSERT_NE(c, ' ');
      const TPlaced& p = run.placed[i];
      EXPECT_EQ(p.X, x * cw());
      EXPECT_EQ(p.Y, y * ch());
      // The placed list holds the colour with blue in the high byte and the HTML writes red first:
      // 200, 30, 10 is C8, 1E, 0A, so the list has 0x0A1EC8 and the page C81E0A.
      EXPECT_EQ(p.Color, x < 3 ? 0x000A1EC8u : 0x000C0B0Au);  // red in the low byte
      EXPECT_EQ(p.Text, std::u32string(1, static_cast<char32_t>(c)));
      EXPECT_EQ(p.Size, 16);
      EXPECT_EQ(p.Angle, 0);
      html += std::string("<font color=") + (x < 3 ? "C81E0A" : "0A0B0C") + ">" +
              htmlEscaped(std::string(1, c)) + "</font>";
    }
    EXPECT_EQ(run.lines.html[static_cast<std::size_t>(y)], html);
  }

  // The picture is exactly the placed list drawn again.
  Bitmap32 redrawn(run.result.width(), run.result.height(), kWhite);
  // Replays the entries in list order with their own size and colour. Equal pixels show that the
  // list alone is enough to draw the picture again.
  for (const TPlaced& p : run.placed.entries()) {
    FontSpec f = font;
    f.size = p.Size;
    f.color = p.Color;
    text.drawAntialiased(redrawn, f, p.X, p.Y, p.Text, ColorToColor32(p.Color));
  }
  EXPECT_EQ(run.result, redrawn);
  // Without this check two empty pictures would pass the comparison above.
  EXPECT_NE(run.result, Bitmap32(run.result.width(), run.result.height(), kWhite));

  // Black-and-white HTML: the characters alone.
  s.BlackWhiteHtml = true;
  const CharacterRun plain = characters(cells, s);
  for (std::size_t y = 0; y < 3; ++y)
    EXPECT_EQ(plain.lines.html[y], htmlEscaped(plain.lines.text[y]));
}

// round(n / d) with halves to even, in integers.
int roundedQuotient(long n, long d) {
  // The rounding of exactTarget for any positive divisor. For -50 / 20 the quotient goes from -2
  // to -3 with remainder 10, a tie at an odd number, so it is raised to -2.
  long q = n / d;
  long rem = n % d;
  if (rem < 0) {
    q -= 1;
    rem += d;
  }
  if (2 * rem > d || (2 * rem == d && q % 2 != 0)) q += 1;
  return static_cast<int>(q);
}

TEST_F(AsciiCells, ChaoticnessShiftsEachCharacterByItsTwoDraws) {
  const Bitmap32 cells =
      cellPicture(std::vector<std::vector<Color32>>(4, std::vector<Color32>(15, kBlack)));
  for (int fontSize : {16, 25, 45, 50}) {
    for (int k : {1, 7, 30}) {
      SCOPED_TRACE("font size " + std::to_string(fontSize) + " chaoticness " + std::to_string(k));
      AsciiSettings s;
      // Only the setting changes. The font passed in stays at 16, so the cells keep their size and
      // the font size acts on the offsets alone.
      s.FontSize = fontSize;
      AsciiInputs in{s, panel, font, coverage};
      in.chaoticness = k;
      in.resultWidth = cells.width() * cw();
      in.resultHeight = cells.height() * ch();
      Bitmap32 result(in.resultWidth, in.resultHeight, kWhite);
      AsciiLines lines;
      PlacedList placed;
      RandomGenerator random(11);
      RandomGenerator mirror(11);
      RunContext run;
      RenderAsciiCharacters(result, cells, in, lines, placed, random, text, run);
      // Black cells get a character each, 4 x 15 in all, so entry i stands at column i % 15 and
      // row i / 15.
      ASSERT_EQ(placed.PlacedCount(), 60u);
      for (std::size_t i = 0; i < 60; ++i) {
        mirror(100);  // the character's own draw comes first
        // The order of the draws is part of what is tested: character, then X, then Y. Swapping
        // two of them would shift this cell and those after it.
        const int r1 = mirror(k / 2);
        const int r2 = mirror(k / 2);
        const int x = static_cast<int>(i % 15);
        const int y = static_cast<int>(i / 15);
        // The offset is k - r1 x fontSize / 20 across and k - r2 x fontSize / 10 down, written
        // over a common divisor to stay in integers. For k = 7, size 25 and r1 = 2 it is (140 -
        // 50) / 20 = 4.5, which rounds to 4.
        EXPECT_EQ(placed[i].X,
                  x * cw() + roundedQuotient(20L * k - static_cast<long>(r1) * fontSize, 20))
            << "r1 " << r1;
        EXPECT_EQ(placed[i].Y,
                  y * ch() + roundedQuotient(10L * k - static_cast<long>(r2) * fontSize, 10))
            << "r2 " << r2;
      }
    }
  }
}

// A text-only grid this large is made on two cores, the lower rows with the generator moved on
// by the draws of the upper ones; drawing the picture keeps one core. Both must give the same
// rows and leave the generator at the same draw, whatever the cells take from it.
TEST_F(AsciiCells, TextOnlyGridOnTwoCoresHasTheRowsAndDrawsOfOneCore) {
  RandomGenerator colours(5);
  std::vector<std::vector<Color32>> grid(120, std::vector<Color32>(200));
  for (auto& row : grid) {
    for (Color32& c : row) c = argb(255, colours(256), colours(256), colours(256));
  }
  // In the top 30 rows three quarters of the cells are white, so at the cut-offs above 0 they are
  // blank and the characters are spread unevenly between the upper and the lower rows.
  for (auto& row : grid | std::views::take(30)) std::fill(row.begin() + 50, row.end(), kWhite);
  const Bitmap32 cells = cellPicture(grid);
  struct Case {
    int cutOff;
    int chaoticness;  // 1 takes no offset draws: random(0) draws nothing
    bool avoidBrackets;
  };
  for (const Case c : {Case{10, 0, false}, Case{60, 1, false}, Case{0, 7, true}}) {
    SCOPED_TRACE("cut-off " + std::to_string(c.cutOff) + " chaoticness " +
                 std::to_string(c.chaoticness));
    AsciiSettings s;
    s.CutOff = c.cutOff;
    s.AvoidAngleBrackets = c.avoidBrackets;
    // Indexed by drawn, as is the pair of generators below: slot 0 belongs to the text-only run
    // and slot 1 to the run that draws.
    std::array<AsciiLines, 2> lines;
    // The text-only run streams its HTML rows, as the command line does.
    std::vector<std::string> streamed;
    // Copies each row into a string of its own, because a string_view does not keep its characters
    // alive. With the sink set, the rows to compare are in streamed and not in lines[0].html.
    lines[0].htmlSink = [&streamed](std::string_view line) { streamed.emplace_back(line); };
    // Equal seeds, one generator per run, so that any difference at the end comes from the draws
    // the runs took.
    std::array<RandomGenerator, 2> random{RandomGenerator(3), RandomGenerator(3)};
    for (bool drawn : {true, false}) {
      AsciiInputs in{s, panel, font, coverage};
      in.chaoticness = c.chaoticness;
      in.drawPicture = drawn;
      in.resultWidth = cells.width() * cw();
      in.resultHeight = cells.height() * ch();
      // The text-only run gets an empty bitmap, since it draws nothing.
      Bitmap32 result(drawn ? in.resultWidth : 0, drawn ? in.resultHeight : 0, kWhite);
      PlacedList placed;
      RunContext run;
      RenderAsciiCharacters(result, cells, in, lines[drawn], placed, random[drawn], text, run);
    }
    ASSERT_EQ(lines[1].text.size(), 120u);
    EXPECT_EQ(lines[0].text, lines[1].text);
    EXPECT_EQ(streamed, lines[1].html);
    // Equal next values show that both runs used up the same number of draws, so whatever takes
    // random numbers afterwards is not affected by the way the rows were made.
    EXPECT_EQ(random[0](1 << 30), random[1](1 << 30));
  }
}

TEST_F(AsciiCells, BrowserOutputKeepsAngleBracketsOutOfEveryResult) {
  // Find a font size at which both brackets can be chosen on their own.
  int less = -1;
  int greater = -1;
  // Coverages depend on the font size, and a bracket is out of reach where an earlier entry has
  // the same value. The loop leaves the fixture at the size it stopped on, so the cells below are
  // made with the table the two darknesses were found in.
  for (int size : {24, 16, 20, 12, 32, 8, 40}) {
    useFont(asciiFont(size));
    less = darknessPicking(U'<');
    greater = darknessPicking(U'>');
    if (less >= 0 && greater >= 0) break;
  }
  ASSERT_GE(less, 0);
  ASSERT_GE(greater, 0);
  const Bitmap32 cells =
      cellPicture({{darknessGrey(less), darknessGrey(greater), darknessGrey(less)},
                   {darknessGrey(greater), darknessGrey(less), darknessGrey(greater)}});
  AsciiSettings s;
  // Variance 0 and coverage 50 are the values darknessPicking uses, so the found darknesses lead
  // to the same characters here. The cut-off of 0 keeps a light cell from turning blank.
  s.Variance = 0;
  s.Coverage = 50;
  s.CutOff = 0;

  // Without the browser output the brackets are chosen (and the HTML escapes them).
  const CharacterRun raw = characters(cells, s);
  EXPECT_EQ(raw.lines.text, (std::vector<std::string>{"<><", "><>"}));
  for (const std::string& row : raw.lines.html) {
    EXPECT_NE(row.find("&lt;"), std::string::npos);
    EXPECT_NE(row.find("&gt;"), std::string::npos);
    // With the colour tags gone, a bracket still in the row would be an unescaped character that a
    // browser takes for markup.
    EXPECT_EQ(withoutSpans(row).find_first_of("<>"), std::string::npos) << row;
  }

  s.AvoidAngleBrackets = true;
  for (bool blackWhite : {false, true}) {
    SCOPED_TRACE(blackWhite ? "black-and-white HTML" : "coloured HTML");
    s.BlackWhiteHtml = blackWhite;
    const CharacterRun run = characters(cells, s);
    // A bracket gives way to the next character in ASCII: '<' (60) becomes '=' (61) and '>' (62)
    // becomes '?' (63).
    EXPECT_EQ(run.lines.text, (std::vector<std::string>{"=?=", "?=?"}));
    for (const std::string& row : run.lines.html) {
      // The substitutes need no escaping, so the rows hold no entity at all.
      EXPECT_EQ(row.find('&'), std::string::npos) << row;
      EXPECT_EQ(withoutSpans(row).find_first_of("<>"), std::string::npos) << row;
    }
    EXPECT_EQ(withoutSpans(run.lines.html[0]), "=?=");
    ASSERT_EQ(run.placed.PlacedCount(), 6u);
    for (const TPlaced& p : run.placed.entries()) {
      EXPECT_TRUE(p.Text == U"=" || p.Text == U"?");
    }
    // The picture shows the substitutes: it is the placed list drawn again.
    Bitmap32 redrawn(run.result.width(), run.result.height(), kWhite);
    for (const TPlaced& p : run.placed.entries()) {
      FontSpec f = font;
      f.color = p.Color;
      text.drawAntialiased(redrawn, f, p.X, p.Y, p.Text, ColorToColor32(p.Color));
    }
    EXPECT_EQ(run.result, redrawn);
  }
}

TEST_F(AsciiCells, ResultNarrowerThanHalfACellGivesEmptyRows) {
  ASSERT_EQ(cw() % 2, 0) << "the half-way case needs an even width of M";
  struct Case {
    int width, columns;
  };
  // Exactly half a cell rounds to the even 0.
  auto casesFor = [](int cellWidth) {
    // For the block cell, 8 wide, the widths are 1, 3, 4 and 5: 4 / 8 is a tie and goes to 0,
    // while 5 / 8 goes to 1.
    return std::vector<Case>{
        {1, 0}, {cellWidth / 2 - 1, 0}, {cellWidth / 2, 0}, {cellWidth / 2 + 1, 1}};
  };
  const Bitmap32 picture = twoColourPicture(7, 6, kBlack, grey(90));
  AsciiSettings s;
  for (const Case& c : casesFor(cw())) {
    SCOPED_TRACE("character width " + std::to_string(c.width));
    const CharacterRun run = characters(picture, s, c.width, 3 * ch());
    EXPECT_EQ(run.lines.columns, c.columns);
    // Without a column the three rows are still written, as empty lines, so the number of lines
    // follows the height alone.
    ASSERT_EQ(run.lines.text.size(), 3u);
    for (const std::string& line : run.lines.text)
      EXPECT_EQ(line.size(), static_cast<std::size_t>(c.columns));
    ASSERT_EQ(run.lines.html.size(), 3u);
    if (c.columns == 0) {
      EXPECT_EQ(run.lines.html, std::vector<std::string>(3, ""));
      EXPECT_EQ(run.placed.PlacedCount(), 0u);
    }
  }
  for (const Case& c : casesFor(kBlockCell.width)) {
    SCOPED_TRACE("block width " + std::to_string(c.width));
    const BlockRun b = blocks(picture, s, kWhite, c.width, 3 * kBlockCell.height);
    EXPECT_EQ(b.lines.columns, c.columns);
    EXPECT_TRUE(b.lines.text.empty());
    // Two opening lines, three rows and two closing lines.
    ASSERT_EQ(b.lines.html.size(), 7u);
    if (c.columns == 0) {
      EXPECT_EQ(b.lines.html, (std::vector<std::string>{"<div class=\"nfo\"><font size=\"4\">",
                                                        "<pre>", "", "", "", "</font>", "</div>"}));
      // The block picture is made as wide as its whole cells, so without columns it has no width,
      // whatever width was asked for.
      EXPECT_EQ(b.result.width(), 0);
    }
  }
}

TEST_F(AsciiCells, CompensationLeavesEightOfTenRowsInBothModes) {
  const Bitmap32 picture = twoColourPicture(40, 40, kBlack, argb(255, 20, 60, 200));
  for (bool compensate : {false, true}) {
    SCOPED_TRACE(compensate ? "compensated" : "plain");
    AsciiSettings s;
    s.Compensate = compensate;
    const int rows = compensate ? 8 : 10;  // round(7.7) and round(7.5) both give 8
    const CharacterRun run = characters(picture, s, 5 * cw(), 10 * ch());
    EXPECT_EQ(run.lines.rows, rows);
    EXPECT_EQ(run.lines.text.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(run.lines.html.size(), static_cast<std::size_t>(rows));
    // The rows keep their height; the lower part of the picture stays background.
    int lowest = 0;
    for (const TPlaced& p : run.placed.entries()) lowest = std::max(lowest, static_cast<int>(p.Y));
    EXPECT_EQ(lowest, (rows - 1) * ch());

    const BlockRun b = blocks(picture, s, kWhite, 5 * kBlockCell.width, 10 * kBlockCell.height);
    EXPECT_EQ(b.lines.rows, rows);
    // The rows stand between two opening and two closing lines, hence four more.
    EXPECT_EQ(b.lines.html.size(), static_cast<std::size_t>(rows + 4));
    // Block mode gives the picture the size of its cells, so with compensation it is 8 x 16 = 128
    // high instead of keeping empty space at the bottom as character mode does.
    EXPECT_EQ(b.result.width(), 5 * 8);
    EXPECT_EQ(b.result.height(), rows * 16);
  }
  // Round half to even in block mode: 14 rows give 10.5, which becomes 10.
  AsciiSettings s;
  s.Compensate = true;
  EXPECT_EQ(blocks(picture, s, kWhite, 5 * kBlockCell.width, 14 * kBlockCell.height).lines.rows,
            10);
}

TEST_F(AsciiCells, CancelAfterTheFirstRowKeepsThePartialRows) {
  const Bitmap32 picture = twoColourPicture(30, 30, kBlack, grey(100));
  AsciiSettings s;

  test::CancelAtEvent characterContext;
  const CharacterRun run = characters(picture, s, 6 * cw(), 10 * ch(), &characterContext);
  // The cancel arrives while the first row's events run; the row in progress then ends
  // the run.
  EXPECT_EQ(run.lines.rows, 10);
  EXPECT_EQ(run.lines.text.size(), 2u);
  EXPECT_EQ(run.lines.html.size(), 2u);
  // Two finished rows of six characters.
  EXPECT_EQ(run.placed.PlacedCount(), 12u);
  EXPECT_EQ(characterContext.maxima, (std::vector<int>{10}));
  ASSERT_FALSE(characterContext.positions.empty());
  EXPECT_EQ(characterContext.positions.back(), 0);

  test::CancelAtEvent blockContext;
  const BlockRun b =
      blocks(picture, s, kWhite, 6 * kBlockCell.width, 10 * kBlockCell.height, &blockContext);
  // Block mode counts its progress in sample rows, two for each row of cells. The 10 rows
  // therefore have a maximum of 20, and the positions below go 2 and 4 for the two rows made, then
  // back to 0 at the end.
  EXPECT_EQ(blockContext.maxima, (std::vector<int>{20}));
  ASSERT_EQ(b.lines.html.size(), 4u);  // the two opening lines and two rows
  EXPECT_EQ(b.lines.html[0], "<div class=\"nfo\"><font size=\"4\">");
  EXPECT_EQ(b.lines.html[1], "<pre>");
  // A cancelled block run leaves out the two closing lines, so its HTML ends with a row.
  EXPECT_NE(b.lines.html.back(), "</div>");
  EXPECT_EQ(blockContext.positions, (std::vector<int>{2, 4, 0}));
}

// ---- Block mode ----------------------------------------------------------------------

// The glyph cells as the table of block and shade glyphs describes them.
bool tableSaysBlack(int cell, int row, int column) {
  const bool even = row % 2 == 0;
  // Of the 128 pixels in a cell, cells 0 to 4 ink 0, 32, 64, 96 and 128, a quarter more at each
  // step; cells 5 and 6 ink the 64 pixels of the lower or the upper half.
  switch (cell) {
    case 0:
      return false;
    case 1:
      return even ? (column == 3 || column == 7) : (column == 1 || column == 5);
    case 2:
      return even ? (column == 1 || column == 3 || column == 5 || column == 7)
                  : (column == 0 || column == 2 || column == 4 || column == 6);
    case 3:
      return even ? (column == 1 || column == 3 || column == 5 || column == 7) : true;
    case 4:
      return true;
    case 5:
      return row >= 8;
    case 6:
      return row <= 7;
  }
  return false;
}

TEST(BlockGlyphStrip, MatchesTheGlyphTablePixelForPixel) {
  const Bitmap32& strip = BlockGlyphStrip();
  // Seven glyphs side by side, each 8 wide, so glyph n starts at column n * 8.
  ASSERT_EQ(strip.width(), 56);
  ASSERT_EQ(strip.height(), 16);
  for (int cell = 0; cell < 7; ++cell) {
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(strip.pixel(cell * 8 + column, row),
                  tableSaysBlack(cell, row, column) ? kBlack : kWhite)
            << "cell " << cell << " row " << row << " column " << column;
      }
    }
  }
}

TEST_F(AsciiCells, BlockGlyphFollowsTheLightnessOfTheSamplePair) {
  struct Case {
    int top, bottom;  // grey lightness
    int cell;         // 0 = blank
    bool span;
  };
  // In these cases a half block needs one sample at 201 or more and the other at 49 or less.
  // Otherwise the rounded average decides: up to 50 full, up to 100 dark, up to 150 medium, up to
  // 200 light, and blank above. The colour span is left out once either sample reaches 240.
  const Case cases[] = {
      {255, 0, 5, false},  {201, 49, 5, true},   {240, 0, 5, false},   {0, 255, 6, false},
      {49, 201, 6, true},  {200, 49, 2, true},  // neither half rule: round(124.5) = 124, medium
      {0, 0, 4, true},     {50, 50, 4, true},    {50, 51, 4, true},  // round(50.5) = 50
      {51, 51, 3, true},   {51, 52, 3, true},    {100, 101, 3, true},  {101, 101, 2, true},
      {150, 151, 2, true}, {151, 151, 1, true},  {200, 201, 1, true},  {201, 201, 0, true},
      {239, 239, 0, true}, {239, 240, 0, false}, {255, 255, 0, false},
  };
  // Indexed by the cell numbers of tableSaysBlack: blank, light, medium and dark shade, full
  // block, lower half and upper half.
  static constexpr const char* kEntity[7] = {" ",       "&#9617;", "&#9618;", "&#9619;",
                                             "&#9608;", "&#9604;", "&#9600;"};
  const Color32 background = argb(255, 0xD0, 0xE0, 0xF0);
  for (const Case& c : cases) {
    SCOPED_TRACE("top " + std::to_string(c.top) + " bottom " + std::to_string(c.bottom));
    const Bitmap32 pair = cellPicture({{grey(c.top)}, {grey(c.bottom)}});
    const BlockRun run = blocks(pair, AsciiSettings{}, background);
    ASSERT_EQ(run.lines.html.size(), 5u);
    // The HTML colour is that of the half the glyph shows: the upper one for the upper half
    // block, else the lower one.
    const std::string hex = Color32ToHex(grey(c.cell == 6 ? c.top : c.bottom));
    // Index 2 is the first row, after the two opening lines.
    EXPECT_EQ(run.lines.html[2], c.span ? "<font color=" + hex + ">" + kEntity[c.cell] + "</font>"
                                        : std::string(kEntity[c.cell]));
    EXPECT_EQ(run.lines.html[3], "</font>");
    EXPECT_EQ(run.lines.html[4], "</div>");
    ASSERT_EQ(run.result.width(), 8);
    ASSERT_EQ(run.result.height(), 16);
    // Each half is inked in its own sample's grey; a white sample leaves its half black.
    auto ink = [](int level) { return level == 255 ? kBlack : grey(static_cast<unsigned>(level)); };
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        // A blank cell is not drawn, so the background shows through. Any other glyph covers its
        // whole cell, with white where it has no ink.
        const Color32 expected = c.cell == 0                    ? background
                                 : tableSaysBlack(c.cell, y, x) ? ink(y < 8 ? c.top : c.bottom)
                                                                : kWhite;
        ASSERT_EQ(run.result.pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(AsciiCells, BlockHalvesTakeTheirOwnSampleColours) {
  struct Case {
    Color32 top, bottom;
    std::string html;  // leading zeros kept
    int inked;         // glyph pixels
  };
  // The first pair has lightness 25 and 11, an average of 18, and so becomes a full block. In the
  // other two the light sample has lightness 220 and the dark one 15 or 22, which is far enough
  // apart for a half block.
  const Case cases[] = {
      // A full block: the HTML has one colour, the lower one; the picture has both.
      {argb(255, 40, 10, 10), argb(255, 10, 11, 12), "<font color=0A0B0C>&#9608;</font>", 128},
      // An upper half block over a light lower sample is the upper sample's colour.
      {argb(255, 30, 1, 2), argb(255, 230, 220, 210), "<font color=1E0102>&#9600;</font>", 64},
      // A lower half block under a light upper sample is the lower sample's colour.
      {argb(255, 230, 220, 210), argb(255, 3, 4, 40), "<font color=030428>&#9604;</font>", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const BlockRun run = blocks(cellPicture({{c.top}, {c.bottom}}), AsciiSettings{}, kWhite);
    ASSERT_EQ(run.lines.html.size(), 5u);
    EXPECT_EQ(run.lines.html[2], c.html);
    int inked = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const Color32 p = run.result.pixel(x, y);
        // A pixel is either white or exactly the colour of its own half, so the glyphs are drawn
        // without blended edges.
        ASSERT_TRUE(p == kWhite || p == (y < 8 ? c.top : c.bottom))
            << x << "," << y << " " << std::hex << p;
        inked += p != kWhite;
      }
    }
    EXPECT_EQ(inked, c.inked);
  }
}

TEST_F(AsciiCells, BlackAndWhiteBlocksAreBlackWithoutSpans) {
  // Neither black nor white, so pixels left untouched can be told from drawn ones.
  const Color32 background = argb(255, 0xD0, 0xE0, 0xF0);
  std::vector<std::vector<Color32>> rows;
  for (int y = 0; y < 6; ++y) {
    std::vector<Color32> row;
    for (int x = 0; x < 8; ++x) {
      // The red half has lightness (180 + 20) / 2 = 100 in both samples, the darkest shade short
      // of a full block, so its cells hold inked as well as white pixels.
      row.push_back(x < 4 ? argb(255, 180, 20, 20) : argb(255, 20, 40, 60 + 20 * y));
    }
    rows.push_back(row);
  }
  const Bitmap32 halfCells = cellPicture(rows);

  AsciiSettings s;
  s.BlackWhiteHtml = true;
  const BlockRun bw = blocks(halfCells, s, background);
  ASSERT_EQ(bw.lines.html.size(), 3u + 4u);
  // Looks for the colour attribute and not for "<font", because the opening line keeps its font
  // tag with a size.
  for (const std::string& line : bw.lines.html)
    EXPECT_EQ(line.find("<font color"), std::string::npos) << line;
  int black = 0;
  for (int y = 0; y < bw.result.height(); ++y) {
    for (int x = 0; x < bw.result.width(); ++x) {
      const Color32 p = bw.result.pixel(x, y);
      ASSERT_TRUE(p == kBlack || p == kWhite || p == background) << std::hex << p;
      black += p == kBlack;
    }
  }
  EXPECT_GT(black, 0);

  // The same picture in colour: spans, and glyphs in the lower sample's colour.
  const BlockRun coloured = blocks(halfCells, AsciiSettings{}, background);
  EXPECT_NE(coloured.lines.html[2].find("<font color=B41414>"), std::string::npos);
  EXPECT_NE(std::find(coloured.result.data(), coloured.result.data() + coloured.result.pixelCount(),
                      argb(255, 180, 20, 20)),
            coloured.result.data() + coloured.result.pixelCount());
}

// ---- The whole run -------------------------------------------------------------------

// A run's answer with the picture it left as the ASCII art's result.
struct AsciiRunResult {
  bool completed = false;
  std::string sizeReadout;
  std::string warning;
  Bitmap32 picture;
};

// Each test gets a workspace of its own with a fixed seed, so the characters chosen are the same
// from one execution to the next.
class AsciiRun : public test::HomeTest {
 protected:
  AsciiRun() {
    // Comes before the tests ask for result paths or create the pictures folder, which depend on
    // the folders set here.
    ws.resolveFolders();
    ws.random.seed(42);
  }

  Result<AsciiRunResult> start(const EngineOutputs& outputs = {}) {
    RunContext run;
    return finished(StartASCIIArt(ws, run, text, outputs));
  }

  Result<AsciiRunResult> finished(const Result<EngineRun>& r) {
    // A refused start passes its status on. Otherwise the picture is copied out of the workspace,
    // so it stays valid after a later start replaces the one there.
    if (!r) return r.status();
    return AsciiRunResult{r->completed, r->sizeReadout, r->warning, ascii().picture};
  }

  // A reference into the workspace: what a test reads through it after another start belongs to
  // the later run.
  EngineResult& ascii() { return ws.result(Engine::Ascii); }

  // The font of a run is the art font at the size set on the panel. Tests need the same font to
  // work out how many cells a picture has.
  FontSpec runFont() {
    FontSpec f = ws.ArtFont;
    f.size = ws.panel.value("FontSizeBar2");
    return f;
  }

  Workspace ws;
  TextRenderer text;
};

TEST_F(AsciiRun, FramesTheRowsWithHeadAndTailAndSizesTheTable) {
  ws.SourceBitmap = twoColourPicture(200, 115, argb(255, 30, 30, 30), argb(255, 160, 20, 90));
  auto result = start();
  ASSERT_TRUE(result) << result.message();
  const FontSpec f = runFont();
  const int columns = Round(200.0 / text.textWidth(f, U"M"));
  const int rows = Round(115.0 / text.textHeight(f));
  EXPECT_EQ(result->sizeReadout,
            "Mosaic size: " + std::to_string(columns) + " x " + std::to_string(rows));
  EXPECT_TRUE(result->completed);
  // Character mode keeps the picture's own size, even where it is not a whole number of cells.
  EXPECT_EQ(result->picture.width(), 200);
  EXPECT_EQ(result->picture.height(), 115);

  ASSERT_EQ(ascii().textLines.size(), static_cast<std::size_t>(rows));
  // 14 lines of page head, the rows, then 5 lines of tail. The head ends with "<pre>" at index 13,
  // so the first row stands at index 14.
  ASSERT_EQ(ascii().htmlLines.size(), static_cast<std::size_t>(14 + rows + 5));
  EXPECT_EQ(ascii().htmlLines[0], "<html>");
  EXPECT_EQ(ascii().htmlLines[2], "<meta charset=\"utf-8\" />");
  EXPECT_EQ(ascii().htmlLines[11], "<table width=\"" + std::to_string(columns + 40) + "\">");
  EXPECT_EQ(ascii().htmlLines[13], "<pre>");
  EXPECT_EQ(ascii().htmlLines.back(), "</html>");
  EXPECT_EQ(ascii().placed.PlacedCount(),
            static_cast<std::size_t>(columns * rows));  // nothing here is light enough to cut
  EXPECT_EQ(ws.placed.PlacedCount(), 0u);  // the working list went to the result
  EXPECT_TRUE(ws.ResultMade);
  EXPECT_FALSE(ws.EngineBusy);
}

TEST_F(AsciiRun, ResultSizeRoundsHalvesToEven) {
  // 45 x 0.7 = 31.5 and 25 x 0.7 = 17.5 both go to the even neighbour.
  ws.SourceBitmap = Bitmap32(45, 25, kBlack);
  // The setting counts in tenths, so 7 scales the picture by 0.7.
  ws.panel.setValue("SizeBar2", 7);
  auto result = start();
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(result->picture.width(), 32);
  EXPECT_EQ(result->picture.height(), 18);
}

TEST_F(AsciiRun, CompensationKeepsTheReadoutButDropsRows) {
  const FontSpec f = runFont();
  const int ch = text.textHeight(f);
  // Exactly 5 x 10 cells, so the rows before compensation are known without rounding.
  ws.SourceBitmap = Bitmap32(5 * text.textWidth(f, U"M"), 10 * ch, grey(60));
  ws.panel.setValue("CBCompensate", 1);
  auto result = start();
  ASSERT_TRUE(result) << result.message();
  // The readout tells the grid before compensation, so it says 10 rows although 8 are made.
  EXPECT_EQ(result->sizeReadout, "Mosaic size: 5 x 10");
  EXPECT_EQ(ascii().textLines.size(), 8u);

  ws.SourceBitmap = Bitmap32(5 * kBlockCell.width, 10 * kBlockCell.height, grey(60));
  ws.panel.setValue("BlokBox", 1);
  result = start();
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(result->sizeReadout, "Mosaic size: 5 x 10");
  EXPECT_EQ(result->picture.height(), 8 * 16);
  // Page head, block opening, rows, block end and page tail: 31 lines.
  EXPECT_EQ(ascii().htmlLines.size(), 14u + 2u + 8u + 2u + 5u);
}

// Block art is laid on its own 8 x 16 cells, so it keeps the picture's size and proportions
// whatever the font size.
TEST_F(AsciiRun, BlockArtKeepsThePictureSizeWithinOneCell) {
  struct Case {
    int width, height, fontSize, sizeFactor;
  };
  const Case cases[] = {{600, 400, 16, 10}, {600, 400, 72, 10}, {605, 397, 8, 10},
                        {333, 500, 30, 7},  {90, 700, 256, 20}};
  ws.panel.setValue("BlokBox", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.fontSize) + " points, size " + std::to_string(c.sizeFactor));
    ws.SourceBitmap = twoColourPicture(c.width, c.height, kBlack, grey(120));
    ws.panel.setValue("FontSizeBar2", c.fontSize);
    ws.panel.setValue("SizeBar2", c.sizeFactor);
    auto result = start();
    ASSERT_TRUE(result) << result.message();
    const double width = c.width * c.sizeFactor / 10.0;
    const double height = c.height * c.sizeFactor / 10.0;
    // The picture is rounded to whole cells, so it may miss the exact size by part of one: 605
    // pixels are 75.6 columns, which gives 76 columns or 608 pixels.
    EXPECT_LE(std::abs(result->picture.width() - width), kBlockCell.width);
    EXPECT_LE(std::abs(result->picture.height() - height), kBlockCell.height);
  }
}

TEST_F(AsciiRun, BlockModeWithNoteBoxWritesAnEmptyTextFile) {
  // The result files are written into this folder, which has to exist before the run.
  ASSERT_TRUE(createFolderWithParents(ws.folders.PicturesFolder));
  ws.SourceBitmap = twoColourPicture(120, 90, kBlack, argb(255, 40, 90, 160));
  ws.panel.setValue("BlokBox", 1);
  ws.panel.setValue("NoteBox", 1);
  ws.panel.setValue("HTMLBox", 1);
  ascii().placed.RecordPlaced(1, 2, 0, U"x", 10, 0);  // a previous run's records go
  EngineOutputs outputs;
  outputs.textResultFile = textResultPath(ws);
  outputs.htmlResultFile = htmlResultPath(ws);
  auto result = start(outputs);
  ASSERT_TRUE(result) << result.message();
  EXPECT_TRUE(ascii().textLines.empty());
  EXPECT_EQ(ascii().placed.PlacedCount(), 0u);
  ASSERT_TRUE(fs::exists(textResultPath(ws)));
  // Block art has no text rows, so the file is made but stays empty.
  EXPECT_EQ(fs::file_size(textResultPath(ws)), 0u);
  EXPECT_GT(fs::file_size(htmlResultPath(ws)), 0u);
  // The HTML of block mode closes its own block before the page tail.
  const auto& html = ascii().htmlLines;
  ASSERT_GE(html.size(), 14u + 4u + 5u);
  EXPECT_EQ(html[14], "<div class=\"nfo\"><font size=\"4\">");
  // Counted from the end, because the number of rows does not matter here: the tail takes the last
  // five lines and the block's two closing lines stand just before it.
  EXPECT_EQ(html[html.size() - 7], "</font>");
  EXPECT_EQ(html[html.size() - 6], "</div>");
  EXPECT_EQ(html[html.size() - 5], "</pre>");
}

TEST_F(AsciiRun, NarrowPictureGivesEmptyLinesInTheTextFile) {
  ASSERT_TRUE(createFolderWithParents(ws.folders.PicturesFolder));
  const FontSpec f = runFont();
  // Two pixels are less than half a character cell, so there are no columns, while the height
  // still gives four rows.
  ws.SourceBitmap = Bitmap32(2, 4 * text.textHeight(f), kBlack);
  EngineOutputs outputs;
  outputs.textResultFile = textResultPath(ws);
  auto result = start(outputs);
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(ascii().textLines, std::vector<std::string>(4, ""));
  EXPECT_EQ(ascii().htmlLines[11], "<table width=\"40\">");
  EXPECT_EQ(fs::file_size(textResultPath(ws)), 8u);  // four CR LF
}

TEST_F(AsciiRun, CancelledBlockRunKeepsThePageTailButNotTheBlockEnd) {
  ws.SourceBitmap = twoColourPicture(150, 150, kBlack, grey(120));
  ws.panel.setValue("BlokBox", 1);
  test::CancelAtEvent run(2);  // the run lets events run once before the first row
  auto result = finished(StartASCIIArt(ws, run, text, EngineOutputs{}));
  ASSERT_TRUE(result) << result.message();
  EXPECT_FALSE(result->completed);
  const auto& html = ascii().htmlLines;
  // The page head, the two opening lines of the block, the two rows made before the cancel, and
  // the page tail.
  ASSERT_EQ(html.size(), 14u + 2u + 2u + 5u);
  EXPECT_EQ(std::count(html.begin(), html.end(), "</div>"), 0);
  EXPECT_EQ(html[html.size() - 5], "</pre>");
  EXPECT_EQ(html.back(), "</html>");
  // A cancelled run must release the flag too, or the next start would be refused.
  EXPECT_FALSE(ws.EngineBusy);
}

TEST_F(AsciiRun, TextOnlyRunGivesTheSameTextAndHtmlWithoutAPicture) {
  const Bitmap32 picture =
      twoColourPicture(240, 160, argb(255, 90, 30, 10), argb(255, 40, 140, 220));
  const std::string temp = (home.path() / "asci32~.bmp").string();
  for (bool blocks : {false, true}) {
    SCOPED_TRACE(blocks ? "blocks" : "characters");
    ws.panel.setValue("BlokBox", blocks ? 1 : 0);
    ws.SourceBitmap = picture;
    // Set again before each start, since a run moves the workspace's generator on and the next one
    // would choose other characters.
    ws.random.seed(99);
    EngineOutputs full;
    full.tempResultFile = temp;
    auto drawn = start(full);
    ASSERT_TRUE(drawn) << drawn.message();
    const auto text1 = ascii().textLines;
    const auto html1 = ascii().htmlLines;
    EXPECT_EQ(ascii().placed.PlacedCount() > 0, !blocks);
    // The temporary copy holds the picture exactly.
    auto back = readImageFile(temp);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(*back, drawn->picture);
    // Removed so that the later check proves the text-only run wrote no such file, and does not
    // find this one.
    fs::remove(temp);

    ws.random.seed(99);
    EngineOutputs textOnly;
    textOnly.tempResultFile = temp;
    textOnly.drawPicture = false;
    auto undrawn = start(textOnly);
    ASSERT_TRUE(undrawn) << undrawn.message();
    EXPECT_TRUE(undrawn->picture.empty());
    // The placed list describes a picture, so it stays empty when none is drawn, in character mode
    // too.
    EXPECT_EQ(ascii().placed.PlacedCount(), 0u);
    EXPECT_FALSE(fs::exists(temp));
    // Equal text shows that leaving out the drawing does not change the draws the characters are
    // chosen by.
    EXPECT_EQ(ascii().textLines, text1);
    EXPECT_EQ(ascii().htmlLines, html1);

    // Streamed HTML: the same rows, page frame included, and none kept in the workspace.
    ws.random.seed(99);
    std::vector<std::string> streamed;
    textOnly.htmlRows = [&streamed](std::string_view line) { streamed.emplace_back(line); };
    auto streaming = start(textOnly);
    ASSERT_TRUE(streaming) << streaming.message();
    EXPECT_EQ(streamed, html1);
    EXPECT_TRUE(ascii().htmlLines.empty());
    EXPECT_EQ(ascii().textLines, text1);
  }
}

TEST_F(AsciiRun, RefusesWithoutPictureAndWhileBusy) {
  // The last result stays as it was through both refusals.
  ascii().textLines = {"kept"};
  ascii().htmlLines = {"<html>"};
  ascii().picture = Bitmap32(3, 2, kBlack);
  ascii().placed.RecordPlaced(1, 2, 0, U"x", 10, 0);
  // The workspace has no source picture yet, which is the first reason to refuse.
  auto none = start();
  EXPECT_FALSE(none);
  EXPECT_FALSE(ws.EngineBusy);
  EXPECT_FALSE(ws.ResultMade);

  ws.SourceBitmap = Bitmap32(50, 50, kBlack);
  // Set by hand to stand for a run in progress.
  ws.EngineBusy = true;
  auto busy = start();
  EXPECT_FALSE(busy);
  // The flag belongs to the run in progress, so a refused start must leave it set.
  EXPECT_TRUE(ws.EngineBusy);
  EXPECT_EQ(ascii().textLines, std::vector<std::string>{"kept"});
  EXPECT_EQ(ascii().htmlLines, std::vector<std::string>{"<html>"});
  EXPECT_EQ(ascii().picture, Bitmap32(3, 2, kBlack));
  EXPECT_EQ(ascii().placed.PlacedCount(), 1u);
}

TEST_F(AsciiRun, ResultFileErrorIsReportedAndTheRunStillEnds) {
  ws.SourceBitmap = Bitmap32(60, 60, kBlack);
  ws.panel.setValue("NoteBox", 1);
  EngineOutputs outputs;
  // The folder "missing" is not created, so the text file cannot be opened for writing.
  outputs.textResultFile = (home.path() / "missing" / "TextPadResult.txt").string();
  auto result = start(outputs);
  // The file is reported, and the finished art is not lost for it.
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->warning.empty());
  EXPECT_FALSE(result->picture.empty());
  EXPECT_FALSE(ws.EngineBusy);
  EXPECT_FALSE(ascii().textLines.empty());
  EXPECT_FALSE(fs::exists(outputs.textResultFile->c_str()));
}

}  // namespace
}  // namespace rw

namespace rw {
namespace {

// A row of every printable character and a blank, written cell after cell into exactly the
// room a row of that many cells is given: each cell is the escaped character, in a colour
// span unless blank or on a black-and-white page.
TEST(HtmlCellWriterTest, RowOfEveryCharacterIsTheEscapedCharactersInTheirSpans) {
  // Taken in turn by i % 3. The first has a zero byte and a byte below 0x10, so dropped leading
  // zeros would show; the last has an alpha of 0 and still gets its span.
  const Color32 colors[] = {argb(255, 0x0A, 0x00, 0xF1), argb(255, 255, 255, 255), argb(0, 0, 0, 0)};
  for (const bool colored : {true, false}) {
    const HtmlCellWriter writer(colored);
    std::string cells = " ";
    for (char c = 33; c < 127; ++c) cells += c;
    // The writer is given a bare pointer and no length, so the caller has to provide room for the
    // longest cell times the number of cells, plus the slack.
    std::vector<char> room(cells.size() * HtmlCellWriter::kLongestCell + HtmlCellWriter::kSlack);
    char* end = room.data();
    std::string expected;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Color32 color = colors[i % 3];
      // Returns the place just after what it wrote, which is where the next cell has to begin.
      // Dropping the returned pointer would overwrite the cell before.
      end = writer.write(end, cells[i], color);
      const std::string shown = htmlEscaped(std::string(1, cells[i]));
      // The blank gets no span even on a coloured page, since a colour would not show on it.
      expected += colored && cells[i] != ' '
                      ? "<font color=" + Color32ToHex(color) + ">" + shown + "</font>"
                      : shown;
    }
    // Takes the text from the pointer range, not up to a terminating zero, so the returned end is
    // checked along with the characters.
    EXPECT_EQ(std::string(room.data(), end), expected) << (colored ? "coloured" : "black and white");
  }
}

}  // namespace
}  // namespace rw
