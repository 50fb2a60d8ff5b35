#include "engines/word_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/colors.h"
#include "engines/font_names.h"
#include "engines/tone_map.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/utf.h"
#include "sources/picture_source.h"
#include "sources/sample_text.h"
#include "sources/text_source.h"
#include "support/pixels.h"
#include "support/run_contexts.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

using test::kWhite;
using test::kBlack;

using test::grey;

// ---- Tone map -------------------------------------------------------------------------

TEST(ToneMap, ConvertToGrayWeighsTheChannels) {
  struct Case {
    Color32 in;
    unsigned out;
  };
  for (const Case c : {Case{argb(255, 100, 150, 200), 143},  // 14350 div 100
                       Case{argb(255, 255, 255, 255), 255}, Case{argb(255, 4, 0, 0), 0},
                       Case{argb(255, 0, 0, 255), 20}, Case{argb(255, 0, 255, 0), 181}}) {
    Bitmap32 b(1, 1, c.in);
    ConvertToGray(b);
    EXPECT_EQ(b.pixel(0, 0), grey(c.out)) << std::hex << c.in;
  }
  Bitmap32 translucent(1, 1, argb(7, 100, 150, 200));
  ConvertToGray(translucent);
  EXPECT_EQ(alphaOf(translucent.pixel(0, 0)), 7);
}

TEST(ToneMap, ContrastScalesAboutTheChannelMean) {
  struct Case {
    int v;
    unsigned low, high;  // levels of 100 and 201 (mean 150.5)
  };
  for (const Case c : {Case{0, 100, 201},
                       Case{10, 50, 252},    // k = 2: 49.5 and 251.5 round to even
                       Case{100, 0, 255},    // k = 11, clamped
                       Case{-25, 125, 176},  // k = 0.5: 125.25 and 175.75
                       Case{-100, 150, 150}}) {  // flat: Round(150.5) is 150
    Bitmap32 b(2, 1);
    b.setPixel(0, 0, grey(100));
    b.setPixel(1, 0, grey(201));
    Contrast(b, c.v);
    EXPECT_EQ(b.pixel(0, 0), grey(c.low)) << "v " << c.v;
    EXPECT_EQ(b.pixel(1, 0), grey(c.high)) << "v " << c.v;
  }
  // Each channel has its own mean.
  Bitmap32 colour(2, 1);
  colour.setPixel(0, 0, argb(255, 0, 100, 40));
  colour.setPixel(1, 0, argb(255, 100, 100, 60));
  Contrast(colour, -100);
  EXPECT_EQ(colour.pixel(0, 0), argb(255, 50, 100, 50));
  EXPECT_EQ(colour.pixel(1, 0), argb(255, 50, 100, 50));
}

TEST(ToneMap, CastColorRangeIsInclusiveOnEveryChannel) {
  const Color32 from = grey(155);
  Bitmap32 b(5, 1);
  b.setPixel(0, 0, grey(154));
  b.setPixel(1, 0, grey(155));
  b.setPixel(2, 0, grey(255));
  b.setPixel(3, 0, argb(255, 200, 100, 200));  // green outside the range
  b.setPixel(4, 0, argb(9, 160, 170, 180));
  Bitmap32 reversed = b;
  CastColorRange(b, from, kWhite, kWhite);
  EXPECT_EQ(b.pixel(0, 0), grey(154));
  EXPECT_EQ(b.pixel(1, 0), kWhite);
  EXPECT_EQ(b.pixel(2, 0), kWhite);
  EXPECT_EQ(b.pixel(3, 0), argb(255, 200, 100, 200));
  EXPECT_EQ(b.pixel(4, 0), argb(9, 255, 255, 255));  // alpha kept
  CastColorRange(reversed, kWhite, from, kWhite);     // the ends may come in either order
  EXPECT_EQ(reversed, b);
}

TEST(ToneMap, BuildToneMapIsGreyCutOffAndOpaque) {
  Bitmap32 b(4, 1);
  b.setPixel(0, 0, argb(0, 10, 10, 10));
  b.setPixel(1, 0, grey(154));
  b.setPixel(2, 0, grey(155));
  b.setPixel(3, 0, argb(255, 255, 0, 0));  // red is grey 53
  BuildToneMap(b, 0, 155);
  EXPECT_EQ(b.pixel(0, 0), grey(10));
  EXPECT_EQ(b.pixel(1, 0), grey(154));
  EXPECT_EQ(b.pixel(2, 0), kWhite);
  EXPECT_EQ(b.pixel(3, 0), grey(53));
}

// ---- The engine -----------------------------------------------------------------------

class WordArtTest : public test::HomeTest {
 protected:
  WordArtTest() {
    ws.resolveFolders();
    ws.random.seed(424242);
    useWords(80);
    ws.panel.setValue("FontChangeBar2", 0);
  }

  // `count` lines, one word each, of lengths 1 to 12.
  void useWords(int count) {
    std::string content;
    for (int i = 0; i < count; ++i) {
      content += std::string(static_cast<std::size_t>(1 + i % 12), static_cast<char>('a' + i % 26));
      content += "\r\n";
    }
    const fs::path path = home.path() / "words.txt";
    std::ofstream(path, std::ios::binary) << content;
    ws.TextFile = path.string();
    ASSERT_TRUE(ReadText(ws, ws.TextFile).isOk());
  }

  // The picture goes through a file: the engine decodes its tone map from there.
  void usePicture(const Bitmap32& picture, const std::string& name = "picture.png") {
    const fs::path path = home.path() / name;
    ASSERT_TRUE(writePng(picture, path.string()).isOk());
    ASSERT_TRUE(OpenPicture(ws, path.string()).isOk());
  }

  // A run's answer with the word art's result it left in the workspace.
  struct WordRun {
    bool completed = false;
    std::string sizeReadout;
    std::string warning;
    Bitmap32 picture;
    int words = 0;  // the placed words of the result
  };

  WordRun run(RunContext& context) {
    Result<EngineRun> r = StartWordArt(ws, context, text, {});
    EXPECT_TRUE(r.isOk()) << r.message();
    if (!r.isOk()) return {};
    EXPECT_FALSE(r->declined) << *r->declined;
    const EngineResult& result = ws.result(Engine::Word);
    return {r->completed, r->sizeReadout, r->warning, result.picture,
            static_cast<int>(result.placed.PlacedCount())};
  }
  WordRun run() { return run(silent); }

  const PlacedList& wordPlaced() const { return ws.result(Engine::Word).placed; }

  std::set<int> placedSizes() const {
    std::set<int> sizes;
    for (const TPlaced& p : wordPlaced().entries()) sizes.insert(p.Size);
    return sizes;
  }

  Workspace ws;
  TextRenderer text;
  RunContext silent;
};

TEST_F(WordArtTest, ThresholdDecidesWhichGreyLevelsReceiveWords) {
  // Top half grey 200, bottom half grey 10. A word's size grows with the darkness of its
  // place: Round((2.5 - v * 2.3 / 255) * 16) is 11 for 200 and 39 for 10; where the room is
  // short it shrinks, down to half the base size.
  Bitmap32 picture(400, 300, grey(200));
  for (int y = 150; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) picture.setPixel(x, y, grey(10));
  }
  usePicture(picture);
  struct Case {
    int threshold;
    bool upperWords;
  };
  // 200 qualifies while it is below 255 - ThresholdBar, that is up to ThresholdBar 54.
  for (const Case& c : {Case{20, true}, Case{235, false}, Case{54, true}, Case{55, false}}) {
    SCOPED_TRACE(c.threshold);
    ws.panel.setValue("ThresholdBar", c.threshold);
    run();
    std::set<int> upper, lower;
    for (const TPlaced& p : wordPlaced().entries()) {
      FontSpec f = ws.ArtFont;
      f.size = p.Size;
      (p.Y + text.textHeight(f) / 2 < 150 ? upper : lower).insert(p.Size);
    }
    EXPECT_EQ(!upper.empty(), c.upperWords);
    if (!upper.empty()) {
      EXPECT_LE(*upper.rbegin(), 11);
      EXPECT_GE(*upper.begin(), 8);
    }
    ASSERT_FALSE(lower.empty());
    EXPECT_EQ(*lower.rbegin(), 39);
    EXPECT_GE(*lower.begin(), 8);
  }
}

// Black squares of 20 x 20 at every third grid point of a white picture, each holding just
// one grid point and too far from the others for a word to reach them: every point that
// draws its chance receives a word, so the share of squares with a word is the chance.
TEST_F(WordArtTest, DensityIsTheChanceOfAWordAtADarkPoint) {
  Bitmap32 picture(2400, 2400, kWhite);
  int squares = 0;
  for (int top = 32; top < 2400 - 64; top += 96) {
    for (int left = 32; left < 2400 - 64; left += 96) {
      ++squares;
      for (int y = top; y < top + 20; ++y) {
        for (int x = left; x < left + 20; ++x) picture.setPixel(x, y, kBlack);
      }
    }
  }
  usePicture(picture);
  ws.panel.setValue("LineDistBar2", 128);  // s = 32
  ws.panel.setValue("FontSizeBar3", 8);    // words of at most 20 points
  struct Case {
    int density;
    double low, high;
  };
  for (const Case c : {Case{10, 0.025, 0.08}, Case{100, 0.42, 0.58}}) {
    SCOPED_TRACE(c.density);
    ws.panel.setValue("DensityBar", c.density);
    const WordRun r = run();
    const double share = static_cast<double>(r.words) / squares;
    EXPECT_GE(share, c.low);
    EXPECT_LE(share, c.high);
    EXPECT_EQ(ws.placed.PlacedCount(), 0u);  // the working list went to the result
  }
  EXPECT_EQ(WordArtSettings{.Density = 10}.chance(), 5);
  EXPECT_EQ(WordArtSettings{.Density = 100}.chance(), 50);
  EXPECT_EQ(WordArtSettings{.Density = 11}.chance(), 6);  // 5.5 rounds to even
}

// Words mark the box they cover: on a photo-like picture no two words overlap, every word
// lies inside the picture, and no ink reaches the light half.
TEST_F(WordArtTest, WordsCoverTheirOwnBoxesOnTheDarkPartOnly) {
  Bitmap32 picture(480, 360, kWhite);
  for (int y = 0; y < 360; ++y) {
    for (int x = 0; x < 240; ++x) picture.setPixel(x, y, grey(static_cast<unsigned>((x + y) % 120)));
  }
  usePicture(picture);
  ws.panel.setValue("FontChangeBar2", 10);
  ws.panel.setValue("DensityBar", 100);
  const WordRun r = run();
  ASSERT_GT(r.words, 40);
  struct Box {
    int x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  for (const TPlaced& p : wordPlaced().entries()) {
    FontSpec f = ws.ArtFont;
    f.size = p.Size;
    const Box b{p.X, p.Y, p.X + text.textWidth(f, p.Text), p.Y + text.textHeight(f)};
    EXPECT_LE(b.x1, 240 + 1) << "word reaches the light half at " << p.X << "," << p.Y;
    EXPECT_LE(b.y1, 360);
    for (const Box& o : boxes) {
      const bool apart = b.x1 <= o.x0 || o.x1 <= b.x0 || b.y1 <= o.y0 || o.y1 <= b.y0;
      EXPECT_TRUE(apart) << "words overlap at " << p.X << "," << p.Y;
    }
    boxes.push_back(b);
  }
  for (int y = 0; y < 360; ++y) {
    for (int x = 244; x < 480; ++x) ASSERT_EQ(r.picture.pixel(x, y), kWhite) << x << "," << y;
  }
}

TEST_F(WordArtTest, WhitePictureGetsNoWords) {
  ws.panel.setValue("BackShape", 0x00C08040);
  ws.panel.setValue("ThresholdBar", 20);
  usePicture(Bitmap32(200, 150, kWhite));
  const WordRun r = run();
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.words, 0);
  EXPECT_EQ(r.picture, Bitmap32(200, 150, ColorToColor32(0x00C08040)));
  EXPECT_TRUE(ws.ResultMade);
  EXPECT_FALSE(ws.EngineBusy);
}

TEST_F(WordArtTest, FontChangeZeroKeepsArtFontTenChangesEveryWord) {
  for (int change : {0, 10}) {
    SCOPED_TRACE(change);
    WordArtSettings settings = WordArtSettings::fromPanel(ws.panel);
    settings.FontChange = change;
    WordArtInputs in{settings, ws.TextLines, ws.LinesByLength, ws.ArtFont};
    in.runSeed = 99;
    Bitmap32 result(300, 200, kWhite);
    Bitmap32 tone(300, 200, kBlack);
    PlacedList placed;
    const WordArtOutcome o = RenderWordArt(result, tone, in, placed, ws.random, text, silent);
    ASSERT_GT(o.words, 30);
    ASSERT_EQ(o.faces.size(), static_cast<std::size_t>(o.words));
    if (change == 0) {
      for (const std::string& face : o.faces) EXPECT_EQ(face, ws.ArtFont.face);
      continue;
    }
    std::set<std::string> distinct(o.faces.begin(), o.faces.end());
    EXPECT_GE(distinct.size(), 8u);
    EXPECT_FALSE(distinct.count(std::string(FontNames[18])));  // never the last name
    for (const std::string& face : distinct) {
      EXPECT_NE(std::find(FontNames.begin(), FontNames.begin() + kRandomFontChoices, face),
                FontNames.begin() + kRandomFontChoices)
          << face;
    }
    // A new draw for every word: a face repeats only by chance (1 in 18).
    int repeats = 0;
    for (std::size_t i = 1; i < o.faces.size(); ++i) repeats += o.faces[i] == o.faces[i - 1];
    EXPECT_LT(repeats * 4, o.words);
  }
}

TEST_F(WordArtTest, WordsNearTheEdgesStartHalfAWordHeightIn) {
  usePicture(Bitmap32(300, 260, kBlack));
  ws.panel.setValue("DensityBar", 100);
  const WordRun r = run();
  ASSERT_GT(r.words, 10);
  int nearLeft = 0, fullSize = 0;
  for (const TPlaced& p : wordPlaced().entries()) {
    // The edge distance follows the height of the darkness's size, 40 points for black.
    FontSpec f = ws.ArtFont;
    f.size = 40;
    const int h = text.textHeight(f);
    EXPECT_GE(p.X, h / 2 + 1) << p.X << "," << p.Y;
    EXPECT_GE(p.Y, h / 2 + 1) << p.X << "," << p.Y;
    EXPECT_LE(p.X, 299);
    EXPECT_LE(p.Y, 259);
    nearLeft += p.X <= h / 2 + h;
    EXPECT_LE(p.Size, 40);  // black: 2.5 x 16, smaller where the room is short
    fullSize += p.Size == 40;
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.Color, ws.ArtFont.color);
  }
  EXPECT_GT(nearLeft, 0);
  EXPECT_GT(fullSize, 0);
}

TEST_F(WordArtTest, NeedsAtLeast65Lines) {
  usePicture(Bitmap32(120, 100, kBlack));
  for (int lines : {64, 65}) {
    SCOPED_TRACE(lines);
    useWords(lines);
    ws.ResultMade = false;
    EngineResult& last = ws.result(Engine::Word);
    last = EngineResult{};
    last.placed.RecordPlaced(1, 2, 0, U"earlier", 10, 0);
    last.picture.setSize(3, 2, kBlack);
    const Result<EngineRun> r = StartWordArt(ws, silent, text, {});
    EXPECT_FALSE(ws.EngineBusy);
    ASSERT_TRUE(r.isOk()) << r.message();
    if (lines == 64) {
      ASSERT_TRUE(r->declined);
      EXPECT_EQ(*r->declined,
                "Number of lines (63) is too few for Word Art: it needs a text of at least 65 "
                "lines.");
      EXPECT_FALSE(r->quiet);  // the window tells the user
      EXPECT_FALSE(ws.ResultMade);
      // A declined run leaves the last result as it was.
      ASSERT_EQ(last.placed.PlacedCount(), 1u);
      EXPECT_EQ(last.placed[0].Text, U"earlier");
      EXPECT_EQ(last.picture, Bitmap32(3, 2, kBlack));
    } else {
      EXPECT_FALSE(r->declined);
      EXPECT_TRUE(r->completed);
      EXPECT_TRUE(ws.ResultMade);
      ASSERT_GT(last.placed.PlacedCount(), 0u);
      EXPECT_NE(last.placed[0].Text, U"earlier");
      EXPECT_EQ(last.picture.width(), 120);
    }
  }
}

TEST_F(WordArtTest, PictureFileThatCanNoLongerBeReadIsRefused) {
  usePicture(Bitmap32(120, 100, kBlack));
  const std::string file = ws.PictureFile;
  for (const char* damage : {"removed", "garbage"}) {
    SCOPED_TRACE(damage);
    fs::remove(file);
    if (std::string(damage) == "garbage") std::ofstream(file, std::ios::binary) << "not a picture";
    const Result<EngineRun> r = StartWordArt(ws, silent, text, {});
    ASSERT_FALSE(r.isOk());
    EXPECT_NE(r.message().find(file), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("can no longer be read"), std::string::npos) << r.message();
    EXPECT_FALSE(ws.EngineBusy);
    EXPECT_FALSE(ws.ResultMade);
  }
}

TEST_F(WordArtTest, EveryRowStartsItsOwnRandomSequence) {
  // Two pictures with the same lower part; the upper part (far enough away that no word of
  // it reaches the lower rows) is black in one and white in the other. The lower words must
  // not depend on how many random numbers the upper rows drew.
  auto picture = [](bool upperBlack) {
    Bitmap32 b(400, 640, kWhite);
    for (int y = 0; y < 640; ++y) {
      if (y >= 150 && y < 350) continue;
      if (y < 150 && !upperBlack) continue;
      for (int x = 0; x < 400; ++x) b.setPixel(x, y, kBlack);
    }
    return b;
  };
  auto lowerWords = [&](bool upperBlack) {
    usePicture(picture(upperBlack), upperBlack ? "a.png" : "b.png");
    ws.random.seed(77);
    run();
    std::vector<TPlaced> lower;
    int upper = 0;
    for (const TPlaced& p : wordPlaced().entries()) {
      if (p.Y >= 300) {
        lower.push_back(p);
      } else {
        ++upper;
      }
    }
    return std::make_pair(lower, upper);
  };
  const auto [withUpper, upperCount] = lowerWords(true);
  const auto [withoutUpper, noUpper] = lowerWords(false);
  EXPECT_GT(upperCount, 0);
  EXPECT_EQ(noUpper, 0);
  ASSERT_FALSE(withUpper.empty());
  EXPECT_EQ(withUpper, withoutUpper);
}

TEST_F(WordArtTest, WrittenAreasArePaintedWhiteInTheToneMap) {
  const WordArtSettings settings = WordArtSettings::fromPanel(ws.panel);
  WordArtInputs in{settings, ws.TextLines, ws.LinesByLength, ws.ArtFont};
  Bitmap32 tone(320, 240, kBlack);
  Bitmap32 result(320, 240, kWhite);
  PlacedList placed;
  const WordArtOutcome o = RenderWordArt(result, tone, in, placed, ws.random, text, silent);
  ASSERT_GT(o.words, 0);
  EXPECT_EQ(placed.PlacedCount(), static_cast<std::size_t>(o.words));  // every word is recorded
  for (const TPlaced& p : placed.entries()) EXPECT_EQ(tone.pixel(p.X, p.Y), kWhite);
  EXPECT_NE(result, Bitmap32(320, 240, kWhite));
}

TEST_F(WordArtTest, SameSeedRepeatsTheRun) {
  usePicture(Bitmap32(200, 160, kBlack));
  ws.panel.setValue("FontChangeBar2", 8);
  ws.random.seed(5);
  const WordRun a = run();
  const PlacedEntries first = wordPlaced().entries();
  ws.random.seed(5);
  const WordRun b = run();
  EXPECT_EQ(first, wordPlaced().entries());
  EXPECT_EQ(a.picture, b.picture);
}

TEST_F(WordArtTest, CancelStopsAfterTheRowAndKeepsThePartialResult) {
  usePicture(Bitmap32(200, 400, kBlack));
  ws.panel.setValue("DensityBar", 100);
  test::CancelAtPosition cancelling;
  const WordRun r = run(cancelling);
  EXPECT_FALSE(r.completed);
  EXPECT_GT(r.words, 0);
  EXPECT_LE(r.words, 23);  // one row: grid points x = 8 .. 184
  ASSERT_GE(cancelling.positions.size(), 2u);
  EXPECT_EQ(cancelling.positions[0], 16);  // the next row's y
  EXPECT_EQ(cancelling.positions.back(), 0);
  EXPECT_EQ(r.picture.width(), 200);
  EXPECT_TRUE(ws.ResultMade);
  EXPECT_FALSE(ws.EngineBusy);
}

TEST_F(WordArtTest, ResultSizeAndReadoutFollowTheSizeMultiplier) {
  usePicture(Bitmap32(100, 60, kWhite));
  ws.panel.setValue("SizeBar3", 15);
  const WordRun r = run();
  EXPECT_EQ(r.picture.width(), 150);
  EXPECT_EQ(r.picture.height(), 90);
  // At 16 points: 150 / 18 ("M" wide) by 90 / 23 (text height).
  EXPECT_EQ(r.sizeReadout, "Mosaic size: 8 x 4");
  EXPECT_EQ(ws.ResultBitmap.width(), 10);  // the work raster is given back
}

TEST_F(WordArtTest, TuningShowsTheReadoutsAndTheToneMapPreview) {
  ws.PreviewView.setSize(4, 1);
  ws.PreviewView.setPixel(0, 0, grey(10));
  ws.PreviewView.setPixel(1, 0, grey(150));
  ws.PreviewView.setPixel(2, 0, grey(160));
  ws.PreviewView.setPixel(3, 0, argb(255, 255, 0, 0));
  const WordArtTuningView view = WordArtTuning(ws);
  EXPECT_EQ(view.LineDistLbl2, "Line distance: 32");
  EXPECT_EQ(view.ContrastLbl2, "Contrast: 0%");
  EXPECT_EQ(view.ThresholdLbl, "Cut-off: 37%");
  EXPECT_EQ(view.DensityLbl, "Density: 44%");
  ASSERT_EQ(view.preview.width(), 4);
  EXPECT_EQ(view.preview.pixel(0, 0), grey(10));
  EXPECT_EQ(view.preview.pixel(1, 0), grey(150));
  EXPECT_EQ(view.preview.pixel(2, 0), kWhite);  // 160 is at or above 255 - 100
  EXPECT_EQ(view.preview.pixel(3, 0), grey(53));
  EXPECT_EQ(ws.PreviewView.pixel(3, 0), argb(255, 255, 0, 0));  // the base stays untouched
}

// The sample text is greetings in whole sentences, 55 lines; while it is the text, word art
// writes the words of the built-in word list, here and in the desktop app alike.
TEST_F(WordArtTest, TheSampleTextRunsWithTheBuiltInWordList) {
  usePicture(Bitmap32(600, 400, kBlack));
  ws.TextFile = sampleTextFile(ws);
  ASSERT_TRUE(ReadText(ws, ws.TextFile).isOk());
  ASSERT_LT(ws.TextLastIndex(), kWordArtMinimumLines - 1);
  const std::vector<std::u32string> sample = ws.TextLines;
  EXPECT_FALSE(WordArtDeclines(ws));
  const WordRun r = run();
  EXPECT_TRUE(r.completed);
  ASSERT_GT(r.words, 10);
  const Result<WordList> list = readSampleWordList(ws);
  ASSERT_TRUE(list.isOk()) << list.message();
  for (const TPlaced& p : wordPlaced().entries()) {
    EXPECT_NE(std::find(list->lines.begin(), list->lines.end(), p.Text), list->lines.end())
        << toUtf8(p.Text);
  }
  EXPECT_EQ(ws.TextLines, sample);  // the text itself stays the sample

  // A text of the user's that is short stays refused, even one taken from the sample.
  ws.TextLines.pop_back();
  updateTextCounts(ws);
  ASSERT_TRUE(WordArtDeclines(ws));
  EXPECT_NE(WordArtDeclines(ws)->find("(53)"), std::string::npos) << *WordArtDeclines(ws);
}

}  // namespace
}  // namespace rw
