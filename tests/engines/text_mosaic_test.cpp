#include "engines/text_mosaic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/colors.h"
#include "engines/glyph_helpers.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/utf.h"
#include "support/files.h"
#include "support/pixels.h"
#include "support/run_contexts.h"
#include "support/test_home.h"
#include "support/watchdog.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

using test::kWhite;
using test::kBlack;
constexpr Color32 kBlue = 0xFF0000FFu;

// The row top of a character that stands on the bottom of its row.
int rowTopOf(const TPlaced& p, int lineDistance = 38) { return p.Y + p.Size - lineDistance; }

// One number of the statistics lines that open a complete run's row texts.
int statistic(const std::u32string& line, const std::string& label) {
  const std::string text = toUtf8(line);
  if (text.rfind(label, 0) != 0) {
    ADD_FAILURE() << "expected \"" << label << "\" in \"" << text << "\"";
    return -1;
  }
  return std::atoi(text.c_str() + label.size());
}

// The counts of a run, read back from the row texts it left in the text mosaic's result:
// a complete run opens them with its statistics; a cancelled one holds only the rows it
// got through, with no statistics and no columns.
LineMosaicOutcome outcomeOf(const EngineRun& run, const EngineResult& result) {
  LineMosaicOutcome o;
  o.completed = run.completed;
  o.RowTexts = result.rowTexts;
  if (run.completed) {
    if (o.RowTexts.size() < 3) {
      ADD_FAILURE() << "a complete row run has " << o.RowTexts.size() << " row texts";
      return o;
    }
    o.CharCount = statistic(o.RowTexts[0], "Number of characters: ");
    o.Columns = statistic(o.RowTexts[1], "Number of columns: ");
    o.RowCount = statistic(o.RowTexts[2], "Number of rows: ");
    EXPECT_EQ(o.RowTexts.size(), 3u + static_cast<std::size_t>(std::max(0, o.RowCount)));
  } else {
    o.RowCount = static_cast<int>(o.RowTexts.size());
    for (const std::u32string& row : o.RowTexts) o.CharCount += static_cast<int>(row.size());
  }
  return o;
}

// The files a mosaic run writes: the row text file and the untextured copy.
EngineOutputs mosaicFiles(const fs::path& rowFile, const std::optional<fs::path>& tempFile = {}) {
  EngineOutputs outputs;
  outputs.rowTextFile = rowFile.string();
  if (tempFile) outputs.tempResultFile = tempFile->string();
  return outputs;
}

// What a test looks at after a run: its answer and the text mosaic's result.
struct MosaicRun {
  LineMosaicOutcome outcome;
  Bitmap32 mosaic;
  std::string sizeReadout;
  std::string warning;
};

class TextMosaicTest : public test::HomeTest {
 protected:
  TextMosaicTest() {
    ws.random.seed(20240611);
    useText("AB\r\n");
  }

  void useText(const std::string& content) {
    const fs::path path = home.path() / "source.txt";
    std::ofstream(path, std::ios::binary) << content;
    ws.TextFile = path.string();
  }

  void usePicture(int width, int height, Color32 colour) {
    ws.SourceBitmap.setSize(width, height, colour);
  }

  // A picture whose grey goes from black on the left to white on the right.
  void useGradient(int width, int height) {
    ws.SourceBitmap.setSize(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned g = static_cast<unsigned>(x * 255 / (width - 1));
        ws.SourceBitmap.setPixel(x, y, argb(255, g, g, g));
      }
    }
  }

  MosaicRun run(const EngineOutputs& outputs = {}) {
    return finished(StartTextMosaic(ws, silent, text, outputs));
  }

  MosaicRun finished(const Result<EngineRun>& r) {
    EXPECT_TRUE(r.isOk()) << r.message();
    if (!r.isOk()) return {};
    const EngineResult& result = ws.result(Engine::TextMosaic);
    return {outcomeOf(*r, result), result.picture, r->sizeReadout, r->warning};
  }

  // The placed characters of the text mosaic's result.
  const PlacedList& mosaicPlaced() const { return ws.result(Engine::TextMosaic).placed; }

  std::u32string placedText() const {
    std::u32string s;
    for (const TPlaced& p : mosaicPlaced().entries()) s += p.Text;
    return s;
  }

  // The placed list of a run with the same seed.
  PlacedEntries runAgainWithSeed(std::uint64_t seed) {
    ws.random.seed(seed);
    run();
    return mosaicPlaced().entries();
  }

  FontSpec artFontAt(int size) const {
    FontSpec f = ws.ArtFont;
    f.size = size;
    return f;
  }

  Workspace ws;
  TextRenderer text;
  RunContext silent;
};

// A repeating text: `pattern` over and over, cut to `length` characters.
std::u32string repeated(std::u32string_view pattern, std::size_t length) {
  std::u32string s;
  while (s.size() < length) s += pattern;
  s.resize(length);
  return s;
}

// ---- Layout with the default settings --------------------------------------------------

TEST_F(TextMosaicTest, DefaultSettingsLayRowsEvery38PixelsStartingAtFive) {
  useGradient(160, 120);
  const MosaicRun r = run();
  ASSERT_TRUE(r.outcome.completed);
  EXPECT_EQ(r.mosaic.width(), 160);
  EXPECT_EQ(r.mosaic.height(), 120);
  EXPECT_EQ(r.outcome.RowCount, 3);  // rows at 0, 38, 76: each needs y < 120 - 38
  const auto& placed = mosaicPlaced().entries();
  ASSERT_GT(placed.size(), 6u);
  std::set<int> rowTops;
  int previousTop = -1;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const TPlaced& p = placed[i];
    const int top = rowTopOf(p);
    // Dark on the left, light on the right: each row starts large and ends small.
    if (top != previousTop) {
      EXPECT_GT(p.Size, 28) << "row " << top;
    }
    if (i + 1 == placed.size() || rowTopOf(placed[i + 1]) != top) {
      EXPECT_LT(p.Size, 12) << "row " << top;
    }
    ASSERT_EQ(top % 38, 0) << "entry " << i << " Y " << p.Y << " size " << p.Size;
    EXPECT_GE(p.Size, 8);
    EXPECT_LE(p.Size, 32);
    EXPECT_EQ(p.Angle, 0);
    if (top != previousTop) {
      EXPECT_EQ(p.X, 16 / 3) << "first character of the row at " << top;
    } else {
      // The pen moves by the drawn width of the previous character (kerning 0).
      const TPlaced& q = placed[i - 1];
      EXPECT_EQ(p.X - q.X, text.textWidth(artFontAt(q.Size), q.Text)) << "entry " << i;
    }
    rowTops.insert(top);
    previousTop = top;
  }
  EXPECT_EQ(rowTops, (std::set<int>{0, 38, 76}));
  EXPECT_EQ(r.outcome.CharCount, 33);
  EXPECT_EQ(r.outcome.Columns, 11);  // characters per row
  EXPECT_EQ(r.sizeReadout, "Mosaic size: 11 x 3");
}

TEST_F(TextMosaicTest, SizeAndColourFollowTheLightnessUnderTheCharacter) {
  struct Case {
    Color32 colour;
    int size;  // Round(16 * (2 - lightness / 170))
  };
  for (const Case c : {Case{kBlack, 32}, Case{0xFF555555u, 24}, Case{0xFFAAAAAAu, 16},
                       Case{kWhite, 8}, Case{0xFFFF0000u, 20}, Case{0xFF0A64C8u, 22},
                       Case{0xFFFAFAFAu, 8}}) {
    usePicture(120, 80, c.colour);
    run();
    ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
    for (const TPlaced& p : mosaicPlaced().entries()) {
      ASSERT_EQ(p.Size, c.size) << std::hex << c.colour;
      ASSERT_EQ(p.Color, Color32ToColor(c.colour)) << std::hex << c.colour;
      ASSERT_EQ(rowTopOf(p) % 38, 0);
    }
  }
}

TEST_F(TextMosaicTest, SizeMultiplierRoundsTheResultSizeHalfToEven) {
  usePicture(101, 51, kWhite);
  ws.panel.setValue("SizeBar", 15);
  const MosaicRun r = run();
  EXPECT_EQ(r.mosaic.width(), 152);  // 151.5
  EXPECT_EQ(r.mosaic.height(), 76);  // 76.5
}

// ---- The running text ---------------------------------------------------------------

TEST_F(TextMosaicTest, TextRunsOnWithOneSpaceBetweenLines) {
  struct Case {
    const char* file;
    std::u32string_view pattern;
  };
  for (const Case c : {Case{"AB\r\n", U"AB "}, Case{"AB\r\nCD\r\n", U"AB CD "},
                       Case{"AB\n\n\nCD", U"AB CD "},  // empty lines of a file are dropped
                       Case{"A", U"A "}, Case{"Hi there\n", U"Hi there "}}) {
    useText(c.file);
    usePicture(200, 120, kWhite);
    const MosaicRun r = run();
    const std::u32string all = placedText();
    ASSERT_GT(all.size(), 20u);
    EXPECT_EQ(all, repeated(c.pattern, all.size())) << c.file;
    std::u32string rows;
    for (std::size_t i = 3; i < r.outcome.RowTexts.size(); ++i) rows += r.outcome.RowTexts[i];
    EXPECT_EQ(rows, all) << c.file;
  }
}

TEST_F(TextMosaicTest, QuickTextKeepsItsEmptyLinesAsExtraSpaces) {
  usePicture(200, 120, kWhite);
  ws.panel.setValue("QuickBox", 1);
  ws.panel.setText("QuickEdit", "XY\n\nZ");
  run();
  const std::u32string all = placedText();
  ASSERT_GT(all.size(), 20u);
  EXPECT_EQ(all, repeated(U"XY  Z ", all.size()));
}

TEST_F(TextMosaicTest, RandomCharsKeepTheSpacesBetweenLines) {
  usePicture(200, 120, kWhite);
  ws.panel.setValue("RandCharBox", 1);
  run();
  const std::u32string all = placedText();
  ASSERT_GT(all.size(), 30u);
  std::set<char32_t> seen;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i % 3 == 2) {
      EXPECT_EQ(all[i], U' ') << i;
    } else {
      EXPECT_GE(all[i], 33u) << i;
      EXPECT_LE(all[i], 125u) << i;
      seen.insert(all[i]);
    }
  }
  EXPECT_GT(seen.size(), 10u);
}

// A skipped (transparent) cell does not use up its character: the text goes on unbroken.
TEST_F(TextMosaicTest, TransparentCellsTryTheSameCharacterFurtherOn) {
  useText("ABCDEFGHIJ");
  ws.SourceBitmap.setSize(240, 120, 0x00FFFFFFu);
  for (int y = 0; y < 120; ++y) {
    for (int x = 120; x < 240; ++x) ws.SourceBitmap.setPixel(x, y, 0xFF808080u);
  }
  run();
  const std::u32string all = placedText();
  ASSERT_GT(all.size(), 10u);
  EXPECT_EQ(all, repeated(U"ABCDEFGHIJ ", all.size()));
  for (const TPlaced& p : mosaicPlaced().entries()) {
    // The last sample column of a 16-point cell is x + 12.
    EXPECT_GE(p.X + 12, 120) << "drawn over the transparent half";
  }
}

TEST_F(TextMosaicTest, FullyTransparentPictureLaysNothing) {
  usePicture(160, 120, 0x00808080u);
  const fs::path rowFile = home.path() / "rows.txt";
  const MosaicRun r = run(mosaicFiles(rowFile));
  EXPECT_TRUE(r.outcome.completed);
  EXPECT_EQ(mosaicPlaced().PlacedCount(), 0u);
  EXPECT_EQ(r.outcome.CharCount, 0);
  EXPECT_EQ(r.outcome.RowCount, 3);
  EXPECT_EQ(r.outcome.Columns, 0);
  ASSERT_EQ(r.outcome.RowTexts.size(), 3u + 3u);
  for (std::size_t i = 3; i < r.outcome.RowTexts.size(); ++i) EXPECT_TRUE(r.outcome.RowTexts[i].empty());
  EXPECT_TRUE(r.mosaic == Bitmap32(160, 120, kWhite));
  EXPECT_EQ(test::readFile(rowFile),
            "Number of characters: 0\r\nNumber of columns: 0\r\nNumber of rows: 3\r\n\r\n\r\n\r\n");
}

TEST_F(TextMosaicTest, ColumnsAreTheRoundedMeanOfCharactersPerRow) {
  useText("W");
  // Transparent but for a strip at the left of the first row: room for two characters.
  ws.SourceBitmap.setSize(200, 120, 0x00FFFFFFu);
  for (int y = 0; y < 38; ++y) {
    for (int x = 0; x < 31; ++x) ws.SourceBitmap.setPixel(x, y, 0xFF808080u);
  }
  ws.panel.setValue("MatchBox", 2);  // fixed size, so the pen advance is known
  const MosaicRun r = run();
  ASSERT_EQ(placedText(), U"W ");
  EXPECT_EQ(r.outcome.CharCount, 2);
  EXPECT_EQ(r.outcome.RowCount, 3);
  EXPECT_EQ(r.outcome.Columns, 1);  // Round(2 / 3)
}

// ---- Match engines and chaos -----------------------------------------------------------

TEST_F(TextMosaicTest, FixedHangsEveryCharacterFromTheRowTop) {
  useGradient(200, 160);
  ws.panel.setValue("MatchBox", 2);
  ws.panel.setValue("ChaoticBar", 0);
  run();
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  for (const TPlaced& p : mosaicPlaced().entries()) {
    EXPECT_EQ(p.Y % 38, 0) << p.Y;
    EXPECT_EQ(p.Size, 16);
  }
}

TEST_F(TextMosaicTest, ChaoticnessOneShiftsEveryCharacterByOnePixelRightAndDown) {
  useGradient(200, 160);
  const PlacedEntries calm = runAgainWithSeed(99);
  ws.panel.setValue("ChaoticBar", 1);
  const PlacedEntries shaken = runAgainWithSeed(99);
  ASSERT_EQ(calm.size(), shaken.size());
  ASSERT_FALSE(calm.empty());
  for (std::size_t i = 0; i < calm.size(); ++i) {
    EXPECT_EQ(shaken[i].X, calm[i].X + 1) << i;
    EXPECT_EQ(shaken[i].Y, calm[i].Y + 1) << i;
    EXPECT_EQ(shaken[i].Text, calm[i].Text) << i;
    EXPECT_EQ(shaken[i].Size, calm[i].Size) << i;
  }
}

TEST_F(TextMosaicTest, ChaosDisplacementStaysInItsRange) {
  useGradient(200, 160);
  const PlacedEntries calm = runAgainWithSeed(5);
  ws.panel.setValue("ChaoticBar", 10);
  const PlacedEntries shaken = runAgainWithSeed(5);
  ASSERT_EQ(calm.size(), shaken.size());
  std::set<int> shifts;
  for (std::size_t i = 0; i < calm.size(); ++i) {
    // H and K are Random(5): x shifts by Round(10 - H * size / 20), y by Round(10 - K * size / 10).
    const int size = calm[i].Size;
    const int dx = shaken[i].X - calm[i].X;
    const int dy = shaken[i].Y - calm[i].Y;
    EXPECT_LE(dx, 10);
    EXPECT_GE(dx, static_cast<int>(std::lrint(10 - 4 * size / 20.0)));
    EXPECT_LE(dy, 10);
    EXPECT_GE(dy, static_cast<int>(std::lrint(10 - 4 * size / 10.0)));
    shifts.insert(dy);
  }
  EXPECT_GT(shifts.size(), 3u);
  EXPECT_EQ(ws.Chaoticness, 0);  // given back after the run
}

// Dynamics enlarge the luminance size; a character that would then reach above the top
// edge is dropped, but its text is used up.
TEST_F(TextMosaicTest, DynamicsEnlargeAndCharactersAboveTheTopAreDropped) {
  const std::u32string alphabet = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
  useText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  usePicture(200, 120, kBlack);
  ws.panel.setValue("DynamicBar", 10);  // black: Round(16 * 2 * 1.5) = 48, DrawY = y - 10
  const MosaicRun r = run();
  ASSERT_EQ(r.outcome.RowTexts.size(), 3u + 3u);
  EXPECT_TRUE(r.outcome.RowTexts[3].empty());  // the first row is dropped whole
  EXPECT_FALSE(r.outcome.RowTexts[4].empty());
  const auto& placed = mosaicPlaced().entries();
  ASSERT_GT(placed.size(), 2u);
  for (const TPlaced& p : placed) {
    EXPECT_EQ(p.Size, 48);
    EXPECT_TRUE(p.Y == 38 - 10 || p.Y == 76 - 10) << p.Y;
  }
  EXPECT_EQ(r.outcome.CharCount, static_cast<int>(placed.size()));
  const std::u32string all = placedText();
  const std::size_t offset = alphabet.find(all[0]);
  ASSERT_NE(offset, std::u32string::npos);
  EXPECT_NE(offset, 0u) << "the dropped characters used up no text";
  EXPECT_EQ(all, repeated(alphabet, all.size() + offset).substr(offset));

  usePicture(200, 120, 0xFFAAAAAAu);  // lightness 170: Round(16 * 1 * 1.5) = 24
  run();
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  for (const TPlaced& p : mosaicPlaced().entries()) EXPECT_EQ(p.Size, 24);
}

TEST_F(TextMosaicTest, DynamicGrowsIntoTheFreeSpaceAbove) {
  // White characters on white leave the whole area free.
  usePicture(160, 160, kWhite);
  ws.panel.setValue("MatchBox", 1);
  run();
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  std::set<int> rows;
  // A character may grow by min(ink top + 38, row top) rows, to (free + 23) * 16 / 23 points
  // (text height 23): the first row cannot grow, the second grows by 38, and below it "A"
  // and "B" (ink top 7) grow by 45 while the space (ink top 0) still grows by 38.
  for (const TPlaced& p : mosaicPlaced().entries()) {
    const int y = rowTopOf(p);
    ASSERT_EQ(y % 38, 0);
    rows.insert(y);
    const bool space = p.Text == U" ";
    const int expected = y == 0 ? 16 : y == 38 || space ? 42 : 47;
    EXPECT_EQ(p.Size, expected) << "row " << y << " character " << char(p.Text[0]);
  }
  EXPECT_EQ(rows, (std::set<int>{0, 38, 76, 114}));
}

TEST_F(TextMosaicTest, DensityMaskWithoutMaskGivesSmallCharactersAndAFifthOfTheKerning) {
  usePicture(200, 120, 0xFF808080u);
  ws.panel.setValue("MatchBox", 3);
  ws.panel.setValue("MaskRangeBar", 3);
  ws.panel.setValue("FontSizeBar", 40);
  ws.panel.setValue("MosKernBar", 25);  // Round(0.25 * 40) = 10, a fifth of it 2
  for (const bool explicitWhite : {false, true}) {
    if (explicitWhite) ws.DensityMaskBitmap.setSize(50, 30, kWhite);
    run();
    const auto& placed = mosaicPlaced().entries();
    ASSERT_GT(placed.size(), 2u);
    int previousTop = -1;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const TPlaced& p = placed[i];
      EXPECT_EQ(p.Size, 6);  // Round(0.81 * 0.19 * 40)
      const int top = rowTopOf(p);
      ASSERT_EQ(top % 38, 0);
      if (top != previousTop) {
        EXPECT_EQ(p.X, 40 / 3 + 2);
      } else {
        EXPECT_EQ(p.X - placed[i - 1].X, text.textWidth(artFontAt(6), placed[i - 1].Text) + 2);
      }
      previousTop = top;
    }
  }
}

TEST(DensityScaledSize, FollowsTheMaskUnderThePen) {
  // Left half of the mask black, right half white; the mask is a tenth of the result.
  Bitmap32 mask(20, 10, kWhite);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) mask.setPixel(x, y, kBlack);
  }
  struct Case {
    int x, y, base, range, size;
  };
  for (const Case c : {Case{0, 0, 40, 3, 39},       // Round(0.81 * 1.19 * 40) = Round(38.56)
                       Case{94, 0, 40, 3, 39},      // 9.4 -> column 9: black
                       Case{95, 0, 40, 3, 6},       // 9.5 -> column 10 (half to even): white
                       Case{105, 0, 40, 3, 6},      // 10.5 -> column 10
                       Case{85, 0, 40, 3, 39},      // 8.5 -> column 8
                       Case{199, 99, 40, 3, 6},     // 19.9 -> clamped to the last column
                       Case{5000, 5000, 40, 3, 6},  // far outside: clamped
                       Case{-50, -50, 40, 3, 39},
                       Case{150, 0, 16, 3, 4},      // Round(2.46) is raised to 4
                       Case{150, 0, 100, 0, 19},    // k = 0.25: Round(0.75 * 0.25 * 100)
                       Case{150, 0, 100, 10, 5},    // k = 0.05: Round(0.95 * 0.05 * 100)
                       Case{0, 0, 100, 10, 100}}) { // Round(0.95 * 1.05 * 100) = Round(99.75)
    EXPECT_EQ(DensityScaledSize(c.x, c.y, c.base, c.range, 200, 100, mask), c.size)
        << "x " << c.x << " base " << c.base << " range " << c.range;
  }
  // No mask painted yet reads as white.
  EXPECT_EQ(DensityScaledSize(0, 0, 40, 3, 200, 100, Bitmap32()), 6);
  EXPECT_EQ(DensityScaledSize(0, 0, 40, 3, 0, 0, mask), 6);
}

// ---- Keep words ------------------------------------------------------------------------

TEST_F(TextMosaicTest, KeepWordsBreaksAWordWiderThanTheRowBeforeEachCharacter) {
  test::Watchdog watchdog(60);
  useText("WWWWWWW ab");
  usePicture(100, 400, kBlack);  // 32-point characters: the word is far wider than a row
  ws.panel.setValue("WordBox", 1);
  const MosaicRun r = run();
  ASSERT_TRUE(r.outcome.completed);
  const auto& placed = mosaicPlaced().entries();
  ASSERT_GE(placed.size(), 9u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(placed[i].Text, U"W") << i;
    EXPECT_EQ(placed[i].X, 16) << "a moved character starts at BaseFontSize, entry " << i;
    EXPECT_EQ(rowTopOf(placed[i]), 38 * (i + 1)) << i;
  }
  // The word has ended: the space follows on the same row.
  EXPECT_EQ(placed[7].Text, U" ");
  EXPECT_EQ(rowTopOf(placed[7]), 38 * 7);
  EXPECT_GT(placed[7].X, 16);

  // Every row a word moves to is counted and has a row text of its own: the first row lost
  // its word at once, the next six hold one W each.
  const std::vector<std::u32string>& rows = r.outcome.RowTexts;
  ASSERT_GE(rows.size(), 3u + 8u);
  EXPECT_EQ(r.outcome.RowCount, static_cast<int>(rows.size()) - 3);
  EXPECT_EQ(rows[3], U"");
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(rows[3 + row], U"W") << "row " << row;
  EXPECT_EQ(rows[10].substr(0, 2), U"W ");
  // Rows 0, 38, ... below 400 - 38: every row stays inside the picture.
  EXPECT_EQ(r.outcome.RowCount, 10);
  std::set<int> tops;
  for (const TPlaced& p : placed) tops.insert(rowTopOf(p));
  EXPECT_LT(*tops.rbegin(), 400 - 38);
  // Columns average over the counted rows.
  EXPECT_EQ(r.outcome.Columns, Round(static_cast<double>(r.outcome.CharCount) / 10));
}

// A run of words that keep moving rows ends at the last row inside the picture, and the row
// file holds one line per row.
TEST_F(TextMosaicTest, KeepWordsRowsStayInsideThePictureAndTheRowFileHasALinePerRow) {
  test::Watchdog watchdog(60);
  useText("Mmmmm Wwwww Mmmmm Wwwww");
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{150, 120}, Case{230, 400}, Case{90, 77}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    usePicture(c.width, c.height, kBlack);
    ws.panel.setValue("WordBox", 1);
    const fs::path rowFile = home.path() / "rows.txt";
    const MosaicRun r = run(mosaicFiles(rowFile));
    ASSERT_TRUE(r.outcome.completed);
    int rows = 0;
    for (int y = 0; y < c.height - 38; y += 38) ++rows;
    EXPECT_EQ(r.outcome.RowCount, rows);
    EXPECT_EQ(r.outcome.RowTexts.size(), static_cast<std::size_t>(rows) + 3u);
    for (const TPlaced& p : mosaicPlaced().entries()) {
      EXPECT_LT(rowTopOf(p), c.height - 38) << toUtf8(p.Text) << " at " << p.X << "," << p.Y;
      EXPECT_EQ(rowTopOf(p) % 38, 0);
    }
    const std::string file = test::readFile(rowFile);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), rows + 3);
  }
}

// ---- Kerning ---------------------------------------------------------------------------

TEST_F(TextMosaicTest, StronglyNegativeKerningStillMovesThePen) {
  test::Watchdog watchdog(60);
  useText("i");
  usePicture(120, 80, kWhite);
  ws.panel.setValue("MosKernBar", -25);
  for (int fontSize : {5, 16}) {
    ws.panel.setValue("FontSizeBar", fontSize);
    const MosaicRun r = run();
    EXPECT_TRUE(r.outcome.completed) << fontSize;
    const auto& placed = mosaicPlaced().entries();
    ASSERT_GT(placed.size(), 1u) << fontSize;
    for (std::size_t i = 1; i < placed.size(); ++i) {
      if (rowTopOf(placed[i]) == rowTopOf(placed[i - 1])) {
        EXPECT_GT(placed[i].X, placed[i - 1].X) << fontSize << " entry " << i;
      }
    }
  }
}

TEST_F(TextMosaicTest, KerningIsAPercentOfTheFontSize) {
  usePicture(200, 80, kWhite);
  ws.panel.setValue("MosKernBar", 10);  // Round(0.1 * 16) = 2
  run();
  const auto& placed = mosaicPlaced().entries();
  ASSERT_GT(placed.size(), 3u);
  EXPECT_EQ(placed[0].X, 5 + 2);
  for (std::size_t i = 1; i < placed.size(); ++i) {
    if (rowTopOf(placed[i]) != rowTopOf(placed[i - 1])) continue;
    EXPECT_EQ(placed[i].X - placed[i - 1].X, text.textWidth(artFontAt(8), placed[i - 1].Text) + 2);
  }
}

// ---- Colour engines --------------------------------------------------------------------

TEST_F(TextMosaicTest, EmbossDrawsEveryCharacterBlack) {
  usePicture(160, 120, 0xFFFF0000u);  // red: lightness 127
  ws.panel.setValue("EmbossBtn", 1);
  const MosaicRun r = run();
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  for (const TPlaced& p : mosaicPlaced().entries()) {
    EXPECT_EQ(p.Color, 0u);
    // Round(Round(16 * 1.2529) * 1.2529 * 1.5) = 38, standing on the row bottom.
    EXPECT_EQ(p.Size, 38);
    EXPECT_EQ(p.Y % 38, 0);
  }
  bool inked = false;
  for (int y = 0; y < r.mosaic.height(); ++y) {
    for (int x = 0; x < r.mosaic.width(); ++x) {
      const Color32 c = r.mosaic.pixel(x, y);
      ASSERT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c)) << x << "," << y;
      inked = inked || redOf(c) == 0;
    }
  }
  EXPECT_TRUE(inked);
}

// The emboss size replaces the drop test's position: a character that grows above the top
// edge is still drawn.
TEST_F(TextMosaicTest, EmbossSizeIsAppliedAfterTheDropTest) {
  usePicture(200, 80, kBlack);
  ws.panel.setValue("EmbossBtn", 1);
  run();
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  const TPlaced& first = mosaicPlaced()[0];
  EXPECT_EQ(first.Size, 96);  // Round(32 * 2 * 1.5)
  EXPECT_EQ(first.Y, 38 - 96);
}

TEST_F(TextMosaicTest, AliasedGlyphsMarkTheirPixelsWithAlphaZero) {
  usePicture(160, 120, 0xFF336699u);
  for (const bool hq : {false, true}) {
    ws.panel.setValue("HQBox", hq ? 1 : 0);
    const MosaicRun r = run();
    int glyphPixels = 0;
    for (int y = 0; y < r.mosaic.height(); ++y) {
      for (int x = 0; x < r.mosaic.width(); ++x) {
        const Color32 c = r.mosaic.pixel(x, y);
        if (c == kWhite) continue;
        ++glyphPixels;
        if (hq) {
          ASSERT_EQ(alphaOf(c), 255) << x << "," << y;
        } else {
          ASSERT_EQ(c, 0x00336699u) << x << "," << y;
        }
      }
    }
    EXPECT_GT(glyphPixels, 100) << hq;
  }
}

// A picture striped so that every sample point of every cell lands on a row of `sampled`
// and the rows between are blue: the cell colour is exactly `sampled`, while the glyphs
// cover blue rows too.
void useStripes(Workspace& ws, Color32 sampled) {
  ws.SourceBitmap.setSize(160, 120, kBlue);
  for (int y = 0; y < 120; ++y) {
    if (y % 38 != 0 && (y % 38) % 6 == 0) {
      for (int x = 0; x < 160; ++x) ws.SourceBitmap.setPixel(x, y, sampled);
    }
  }
}

TEST_F(TextMosaicTest, BlendShowsThePictureInsideLightGlyphs) {
  useStripes(ws, kWhite);
  ws.panel.setValue("BlendBtn", 1);
  const MosaicRun r = run();
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  int blue = 0;
  for (int y = 0; y < r.mosaic.height(); ++y) {
    for (int x = 0; x < r.mosaic.width(); ++x) {
      const Color32 c = r.mosaic.pixel(x, y);
      ASSERT_TRUE(c == kWhite || c == kBlue) << std::hex << c << " at " << std::dec << x << "," << y;
      blue += c == kBlue;
    }
  }
  EXPECT_GT(blue, 50);
}

TEST_F(TextMosaicTest, BlendKeepsDarkGlyphsInTheirOwnColour) {
  useStripes(ws, kBlack);
  ws.random.seed(3);
  const MosaicRun normal = run();
  ws.panel.setValue("BlendBtn", 1);
  ws.random.seed(3);
  const MosaicRun blended = run();
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  EXPECT_TRUE(blended.mosaic == normal.mosaic);
  for (int y = 0; y < blended.mosaic.height(); ++y) {
    for (int x = 0; x < blended.mosaic.width(); ++x) {
      const Color32 c = blended.mosaic.pixel(x, y);
      ASSERT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c)) << x << "," << y;
    }
  }
}

TEST(BlendWithColorMap, WeighsTheDrawnColourAgainstThePicture) {
  struct Case {
    Color32 drawn, picture, expected;
  };
  for (const Case c : {
           Case{kWhite, 0xFF123456u, kWhite},                     // opaque white stays
           Case{0x00FF0000u, 0xFF123456u, 0xFF123456u},           // weight 0: the picture
           Case{0xFF00FF00u, 0xFF123456u, 0xFF00FF00u},           // weight 255: as drawn
           Case{0x80C86400u, 0xFF0064C8u, 0xFF646464u},           // weight 128: a mix
           Case{0xFFC86400u, 0x800064C8u, 0x80646464u},           // alpha from the picture
           Case{0xFFC86400u, 0x000064C8u, 0x000064C8u},           // transparent picture
           Case{0x7FFFFFFFu, 0xFF000000u, 0xFF7F7F7Fu},           // white, but not opaque
           Case{0x01C86400u, 0xFF000000u, 0xFF010000u},           // weight 1: barely drawn
       }) {
    Bitmap32 result(2, 1, c.drawn);
    const Bitmap32 map(2, 1, c.picture);
    BlendWithColorMap(result, ColorMap(map));
    EXPECT_EQ(result.pixel(1, 0), c.expected) << std::hex << c.drawn << " over " << c.picture;
  }
  // Rasters of different sizes blend where they overlap and nothing else.
  Bitmap32 big(4, 4, 0x00000000u);
  BlendWithColorMap(big, ColorMap(Bitmap32(2, 2, 0xFF112233u)));
  EXPECT_EQ(big.pixel(1, 1), 0xFF112233u);
  EXPECT_EQ(big.pixel(3, 3), 0x00000000u);
  Bitmap32 small(2, 2, 0x00000000u);
  BlendWithColorMap(small, ColorMap(Bitmap32()));
  EXPECT_EQ(small.pixel(0, 0), 0x00000000u);
}

// ---- Rows, files and the run's life cycle ---------------------------------------------

TEST_F(TextMosaicTest, RowTextFileHoldsTheStatisticsAndEveryRow) {
  useGradient(200, 160);
  const fs::path rowFile = home.path() / "Runewoven_text.txt";
  const fs::path tempFile = home.path() / "mosa32~.bmp";
  const MosaicRun r = run(mosaicFiles(rowFile, tempFile));
  ASSERT_TRUE(r.outcome.completed);
  const std::string bytes = test::readFile(rowFile);
  ASSERT_FALSE(bytes.empty());
  // CR LF after every line, no bare LF.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  const LineMosaicOutcome& o = r.outcome;
  ASSERT_EQ(lines.size(), 3u + static_cast<std::size_t>(o.RowCount));
  EXPECT_EQ(lines[0], "Number of characters: " + std::to_string(o.CharCount));
  EXPECT_EQ(lines[1], "Number of columns: " + std::to_string(o.Columns));
  EXPECT_EQ(lines[2], "Number of rows: " + std::to_string(o.RowCount));
  EXPECT_EQ(o.RowCount, 4);
  EXPECT_EQ(static_cast<std::size_t>(o.CharCount), mosaicPlaced().PlacedCount());
  // Each row line holds the characters placed on that row.
  std::vector<std::string> rows(static_cast<std::size_t>(o.RowCount));
  for (const TPlaced& p : mosaicPlaced().entries()) {
    rows[static_cast<std::size_t>(rowTopOf(p) / 38)] += toUtf8(p.Text);
  }
  for (int i = 0; i < o.RowCount; ++i) EXPECT_EQ(lines[3 + i], rows[i]) << "row " << i;
  // The untextured copy holds the finished picture.
  const Result<Bitmap32> copy = readImageFile(tempFile.string());
  ASSERT_TRUE(copy.isOk()) << copy.message();
  EXPECT_TRUE(*copy == r.mosaic);
}

TEST_F(TextMosaicTest, PictureNoTallerThanTheLineDistanceLaysNoRow) {
  struct Case {
    int height;
    int rows;
  };
  for (const Case c : {Case{30, 0}, Case{38, 0}, Case{39, 1}, Case{76, 1}, Case{77, 2}}) {
    usePicture(120, c.height, kBlack);
    const fs::path rowFile = home.path() / "rows.txt";
    const MosaicRun r = run(mosaicFiles(rowFile));
    EXPECT_TRUE(r.outcome.completed);
    EXPECT_EQ(r.outcome.RowCount, c.rows) << c.height;
    if (c.rows == 0) {
      EXPECT_EQ(mosaicPlaced().PlacedCount(), 0u);
      EXPECT_EQ(r.outcome.Columns, 0);
      EXPECT_EQ(r.sizeReadout, "Mosaic size: 0 x 0");
      EXPECT_EQ(test::readFile(rowFile),
                "Number of characters: 0\r\nNumber of columns: 0\r\nNumber of rows: 0\r\n");
    } else {
      EXPECT_GT(mosaicPlaced().PlacedCount(), 0u);
    }
  }
}

TEST_F(TextMosaicTest, CancelKeepsThePartialMosaicButWritesNoRowText) {
  useGradient(200, 200);
  const fs::path rowFile = home.path() / "Runewoven_text.txt";
  const fs::path tempFile = home.path() / "mosa32~.bmp";
  test::CancelAtPosition cancelling;
  const Result<EngineRun> started =
      StartTextMosaic(ws, cancelling, text, mosaicFiles(rowFile, tempFile));
  ASSERT_TRUE(started.isOk()) << started.message();
  const MosaicRun r = finished(started);
  EXPECT_FALSE(r.outcome.completed);
  EXPECT_EQ(r.outcome.RowCount, 1);
  EXPECT_EQ(r.outcome.RowTexts.size(), 1u);  // no statistics lines
  EXPECT_TRUE(r.sizeReadout.empty());
  EXPECT_EQ(cancelling.positions, (std::vector<int>{38, 0}));
  EXPECT_FALSE(fs::exists(rowFile));
  ASSERT_TRUE(fs::exists(tempFile));
  const Result<Bitmap32> copy = readImageFile(tempFile.string());
  ASSERT_TRUE(copy.isOk()) << copy.message();
  EXPECT_TRUE(*copy == r.mosaic);
  // The first row is there, nothing below it.
  ASSERT_EQ(r.mosaic.width(), 200);
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  for (const TPlaced& p : mosaicPlaced().entries()) EXPECT_EQ(rowTopOf(p), 0);
  int inkBelow = 0;
  int inkAbove = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) (y >= 76 ? inkBelow : inkAbove) += r.mosaic.pixel(x, y) != kWhite;
  }
  EXPECT_GT(inkAbove, 0);
  EXPECT_EQ(inkBelow, 0);
  EXPECT_FALSE(ws.EngineBusy);
  EXPECT_EQ(ws.ResultBitmap.width(), 10);
}

TEST_F(TextMosaicTest, RunGivesTheWorkRastersBack) {
  useGradient(200, 160);
  ws.panel.setValue("ChaoticBar", 3);
  ws.CharAngle = 450;
  const MosaicRun r = run();
  EXPECT_EQ(r.mosaic.width(), 200);
  EXPECT_EQ(ws.ResultBitmap.width(), 10);
  EXPECT_EQ(ws.ResultBitmap.height(), 10);
  EXPECT_EQ(ws.ColorMapBitmap.width(), 10);
  EXPECT_EQ(ws.ColorMapBitmap.height(), 10);
  EXPECT_EQ(ws.CharAngle, 0);
  EXPECT_EQ(ws.Chaoticness, 0);
  EXPECT_TRUE(ws.ResultMade);
  EXPECT_FALSE(ws.EngineBusy);
  EXPECT_EQ(ws.SourceBitmap.width(), 200);  // the picture itself is kept
  // The working list went to the result; the result's raster is the mosaic.
  EXPECT_EQ(ws.placed.PlacedCount(), 0u);
  EXPECT_TRUE(ws.result(Engine::TextMosaic).picture == r.mosaic);
  // The angle of the run was used for every character.
  ASSERT_GT(mosaicPlaced().PlacedCount(), 0u);
  for (const TPlaced& p : mosaicPlaced().entries()) EXPECT_EQ(p.Angle, 450);
  EXPECT_FALSE(r.mosaic == Bitmap32(200, 160, kWhite));
}

TEST_F(TextMosaicTest, EveryRunStartsWithAnEmptyPlacedList) {
  usePicture(160, 120, kBlack);
  run();
  const std::size_t first = mosaicPlaced().PlacedCount();
  ASSERT_GT(first, 0u);
  run();
  EXPECT_EQ(mosaicPlaced().PlacedCount(), first);
}

TEST_F(TextMosaicTest, RefusesRunsItCannotDo) {
  struct Case {
    const char* what;
    const char* keyword;  // the message must say what is wrong
  };
  for (const Case c : {Case{"empty text", "text"}, Case{"no text file", "text"},
                       Case{"missing text file", "text"}, Case{"no picture", "picture"}}) {
    SCOPED_TRACE(c.what);
    Workspace fresh;
    fresh.SourceBitmap.setSize(120, 80, kBlack);
    const fs::path path = home.path() / "t.txt";
    std::ofstream(path, std::ios::binary) << "AB";
    fresh.TextFile = path.string();
    const std::string what = c.what;
    if (what == "empty text") std::ofstream(path, std::ios::binary) << "\r\n\r\n\n";
    if (what == "no text file") fresh.TextFile.clear();
    if (what == "missing text file") fresh.TextFile = (home.path() / "gone.txt").string();
    if (what == "no picture") fresh.SourceBitmap.release();
    EngineResult& shown = fresh.result(Engine::TextMosaic);
    shown.placed.RecordPlaced(1, 2, 0, U"x", 10, 0);
    shown.picture.setSize(5, 4, kBlack);
    shown.rowTexts = {U"AB"};
    const Result<EngineRun> r = StartTextMosaic(fresh, silent, text, {});
    EXPECT_FALSE(r.isOk());
    EXPECT_NE(r.message().find(c.keyword), std::string::npos) << r.message();
    EXPECT_FALSE(fresh.EngineBusy);
    EXPECT_FALSE(fresh.ResultMade);
    EXPECT_EQ(shown.placed.PlacedCount(), 1u);
    EXPECT_TRUE(shown.picture == Bitmap32(5, 4, kBlack));
    EXPECT_EQ(shown.rowTexts, std::vector<std::u32string>{U"AB"});
  }
}

// A refused start must not throw away the placed characters of the mosaic still on show:
// the vector exports redraw that mosaic from them.
TEST_F(TextMosaicTest, RefusedStartKeepsThePreviousPlacedList) {
  usePicture(160, 120, kBlack);
  run();
  const PlacedEntries before = mosaicPlaced().entries();
  const Bitmap32 picture = ws.result(Engine::TextMosaic).picture;
  const std::vector<std::u32string> rows = ws.result(Engine::TextMosaic).rowTexts;
  ASSERT_FALSE(before.empty());
  useText("\r\n");  // no line to write
  EXPECT_FALSE(StartTextMosaic(ws, silent, text, {}).isOk());
  useText("AB");
  ws.SourceBitmap.release();  // no picture
  EXPECT_FALSE(StartTextMosaic(ws, silent, text, {}).isOk());
  EXPECT_TRUE(mosaicPlaced().entries() == before);
  EXPECT_TRUE(ws.result(Engine::TextMosaic).picture == picture);
  EXPECT_EQ(ws.result(Engine::TextMosaic).rowTexts, rows);
}

TEST_F(TextMosaicTest, SecondStartWhileBusyIsRefusedAndLeavesTheFlag) {
  usePicture(120, 80, kBlack);
  ws.EngineBusy = true;
  ws.placed.RecordPlaced(1, 2, 0, U"x", 10, 0);
  ws.ResultBitmap.setSize(3, 3, kBlack);
  ws.result(Engine::TextMosaic).placed.RecordPlaced(3, 4, 0, U"y", 10, 0);
  const Result<EngineRun> r = StartTextMosaic(ws, silent, text, {});
  EXPECT_FALSE(r.isOk());
  EXPECT_FALSE(r.message().empty());
  EXPECT_TRUE(ws.EngineBusy);
  EXPECT_EQ(ws.placed.PlacedCount(), 1u);  // the running engine's list is left alone
  EXPECT_EQ(ws.result(Engine::TextMosaic).placed.PlacedCount(), 1u);  // and the last result
  EXPECT_EQ(ws.ResultBitmap.width(), 3);
  EXPECT_FALSE(ws.ResultMade);
}

// ---- The row engine on its own ---------------------------------------------------------

struct RowEngineFixture {
  MosaicSettings settings;
  std::vector<std::u32string> lines;
  FontSpec font;
  GlyphInkTable ink{};
  Bitmap32 mask;
  PlacedList placed;
  RandomGenerator random{11};
  TextRenderer text;

  RowEngineFixture() {
    font.face = "Arial";
    font.size = 24;
    font.bold = true;
    ink = MeasureGlyphInk(text, font);
  }

  LineMosaicOutcome render(Bitmap32& result, const Bitmap32& map, RunContext& run,
                           bool reportProgress = true) {
    const MosaicInputs in{settings, lines, font, ink, mask, 0x00FFFFFF, reportProgress};
    return RenderLineMosaic(result, ColorMap(map), in, placed, random, text, run);
  }
};

TEST(RenderLineMosaic, ReportsRowsOnlyForStillRuns) {
  RowEngineFixture f;
  f.lines = {U"AB"};
  const Bitmap32 map(200, 160, 0xFF808080u);
  for (const bool still : {true, false}) {
    Bitmap32 result(200, 160, kWhite);
    test::RecordingRun run;
    const LineMosaicOutcome o = f.render(result, map, run, still);
    EXPECT_TRUE(o.completed);
    EXPECT_EQ(o.RowCount, 4);
    if (still) {
      EXPECT_EQ(run.maxima, (std::vector<int>{160 - 38}));
      EXPECT_EQ(run.positions, (std::vector<int>{38, 76, 114, 152}));
    } else {
      EXPECT_TRUE(run.maxima.empty());
      EXPECT_TRUE(run.positions.empty());
    }
  }
}

TEST(RenderLineMosaic, EmptyLinesAddOneSpaceEach) {
  RowEngineFixture f;
  f.lines = {U"", U"A", U"", U""};
  const Bitmap32 map(300, 80, kWhite);
  Bitmap32 result(300, 80, kWhite);
  RunContext run;
  f.render(result, map, run);
  std::u32string all;
  for (const TPlaced& p : f.placed.entries()) all += p.Text;
  ASSERT_GT(all.size(), 10u);
  EXPECT_EQ(all, repeated(U" A   ", all.size()));
}

TEST(RenderLineMosaic, WithoutLinesLaysNothing) {
  test::Watchdog watchdog(60);
  RowEngineFixture f;
  const Bitmap32 map(100, 80, kBlack);
  Bitmap32 result(100, 80, kWhite);
  RunContext run;
  f.lines = {};
  const LineMosaicOutcome none = f.render(result, map, run);
  EXPECT_EQ(none.CharCount, 0);
  EXPECT_EQ(f.placed.PlacedCount(), 0u);
  // Only empty lines: spaces, and the run still ends.
  f.lines = {U""};
  const LineMosaicOutcome spaces = f.render(result, map, run);
  EXPECT_TRUE(spaces.completed);
  for (const TPlaced& p : f.placed.entries()) EXPECT_EQ(p.Text, U" ");
}

}  // namespace
}  // namespace rw
