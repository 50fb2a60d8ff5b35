#include "sources/density_mask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engines/text_mosaic.h"
#include "platform/image_io.h"
#include "sources/picture_source.h"
#include "support/ink_box.h"
#include "support/pixels.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

using test::kWhite;
using test::kBlack;

using test::countColour;

class DensityMaskTest : public test::HomeTest {
 protected:
  DensityMaskTest() {
    ws.resolveFolders();
    ws.random.seed(5);
  }
  std::string file(const std::string& name) const { return (home.path() / name).string(); }
  void usePicture(int w, int h, Color32 c = 0xFF808080u) {
    Bitmap32 b(w, h, c);
    ASSERT_TRUE(writePng(b, file("picture.png")));
    ASSERT_TRUE(OpenPicture(ws, file("picture.png")));
  }
  void stroke(int x0, int y0, int x1, int y1) {
    DensMaskMouseDown(ws, x0, y0);
    DensMaskMouseMove(ws, x1, y1);
    DensMaskMouseUp(ws);
  }
  const Bitmap32& maskLayer() const { return ws.DensMask.layer(1); }
  PlacedEntries mosaic(int fontSize) {
    std::ofstream(file("t.txt")) << "density\n";
    ws.TextFile = file("t.txt");
    ws.panel.setValue("MatchBox", 3);
    ws.panel.setValue("FontSizeBar", fontSize);
    TextRenderer text;
    RunContext silent;
    Result<EngineRun> r = StartTextMosaic(ws, silent, text, EngineOutputs{});
    EXPECT_TRUE(r) << r.message();
    return ws.result(Engine::TextMosaic).placed.entries();
  }
  Workspace ws;
};

TEST_F(DensityMaskTest, AnUntouchedMaskGivesTheWhiteMaskSizes) {
  usePicture(200, 120);
  ws.panel.setValue("MaskRangeBar", 3);
  // k = 0.19: every character Round(0.81 x 0.19 x base), at least 4; the blur changes nothing.
  for (int fuzzy : {0, 3}) {
    ws.panel.setValue("FuzzyBar", fuzzy);
    for (auto [base, size] : {std::pair{40, 6}, std::pair{16, 4}, std::pair{100, 15}}) {
      SCOPED_TRACE(std::to_string(fuzzy) + " " + std::to_string(base));
      const auto placed = mosaic(base);
      ASSERT_FALSE(placed.empty());
      for (const TPlaced& p : placed) ASSERT_EQ(p.Size, size);
    }
  }
}

TEST_F(DensityMaskTest, APaintedMaskReachesTheEngineExactlyWithoutFuzziness) {
  usePicture(200, 120);
  ws.panel.setValue("FuzzyBar", 0);
  ws.panel.setValue("MaskRangeBar", 3);
  // Black over the left half: a wide pencil stroke, then the bucket inside a closed frame.
  ws.panel.setValue("MaskBar", 10);
  for (int y = 0; y < 120; y += 5) stroke(0, y, 99, y);
  PrepareDensityMask(ws);
  EXPECT_EQ(ws.DensityMaskBitmap, maskLayer());
  const auto placed = mosaic(40);
  ASSERT_FALSE(placed.empty());
  for (const TPlaced& p : placed) {
    // Round(0.81 x 1.19 x 40) over black, Round(0.81 x 0.19 x 40) over white.
    if (p.X + 5 < 95) {
      EXPECT_EQ(p.Size, 39) << p.X;
    } else if (p.X > 105) {
      EXPECT_EQ(p.Size, 6) << p.X;
    }
  }
}

TEST_F(DensityMaskTest, PencilAndEraserDrawRoundEndedLinesOfThePenWidth) {
  usePicture(40, 30);
  ws.panel.setValue("MaskBar", 4);
  stroke(10, 10, 20, 10);
  const Bitmap32& m = maskLayer();
  ASSERT_EQ(m.width(), 40);
  // Width 4: two pixels either side of the centre line, round beyond the ends.
  for (int y = 6; y <= 14; ++y)
    EXPECT_EQ(m.pixel(15, y), (y >= 8 && y <= 12) ? kBlack : kWhite) << y;
  EXPECT_EQ(m.pixel(8, 10), kBlack);
  EXPECT_EQ(m.pixel(7, 10), kWhite);
  EXPECT_EQ(m.pixel(22, 10), kBlack);
  EXPECT_EQ(m.pixel(22, 12), kWhite) << "the cap is round, not square";
  EXPECT_EQ(countColour(m, kBlack), 11 * 5 + 2 * (1 + 3));  // body and two round caps

  // The eraser paints white with the same pen; a one-pixel pen leaves no gap on a diagonal.
  SelectMaskBrush(ws, MaskButton::Eraser);
  EXPECT_EQ(ws.PaintTool, 1);
  ws.panel.setValue("MaskBar", 1);
  stroke(15, 6, 15, 14);
  for (int y = 8; y <= 12; ++y) EXPECT_EQ(m.pixel(15, y), kWhite);
  SelectMaskBrush(ws, MaskButton::Pen);
  stroke(0, 29, 29, 0);
  for (int x = 0; x <= 29; ++x) EXPECT_EQ(m.pixel(x, 29 - x), kBlack) << x;
  // Strokes off the picture are clipped, not a crash.
  stroke(-50, -50, 100, 100);
}

TEST_F(DensityMaskTest, TheBucketFillsTheConnectedAreaUpToBlack) {
  usePicture(60, 40);
  SelectMaskBrush(ws, MaskButton::Fill);
  EXPECT_EQ(ws.PaintTool, 2);
  // No strokes: the whole white mask turns black.
  DensMaskMouseDown(ws, 30, 20);
  DensMaskMouseUp(ws);
  EXPECT_EQ(countColour(maskLayer(), kBlack), 60 * 40);

  // A closed frame: inside fills, outside stays white.
  SelectMaskBrush(ws, MaskButton::Restart);
  EXPECT_EQ(countColour(maskLayer(), kWhite), 60 * 40);
  ws.panel.setValue("MaskBar", 1);
  stroke(10, 10, 30, 10);
  stroke(30, 10, 30, 25);
  stroke(30, 25, 10, 25);
  stroke(10, 25, 10, 10);
  SelectMaskBrush(ws, MaskButton::Fill);
  DensMaskMouseDown(ws, 20, 18);
  EXPECT_EQ(countColour(maskLayer(), kBlack), 21 * 16);
  EXPECT_EQ(maskLayer().pixel(5, 5), kWhite);
  // On black the bucket finds nothing to fill.
  DensMaskMouseDown(ws, 20, 18);
  EXPECT_EQ(countColour(maskLayer(), kBlack), 21 * 16);
}

TEST_F(DensityMaskTest, TheBucketFillsEveryGreyOfALoadedMaskUpToBlack) {
  usePicture(30, 10);
  // Three greys side by side with a black wall at x = 20: the bucket crosses the greys.
  Bitmap32 mask(30, 10, 0xFFFFFFFFu);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) mask.setPixel(x, y, argb(255, 90, 90, 90));
    for (int x = 10; x < 20; ++x) mask.setPixel(x, y, argb(255, 200, 200, 200));
    mask.setPixel(20, y, kBlack);
  }
  ASSERT_TRUE(writePng(mask, file("greys.png")));
  ASSERT_TRUE(LoadNewMask(ws, file("greys.png")));
  SelectMaskBrush(ws, MaskButton::Fill);
  DensMaskMouseDown(ws, 2, 2);
  EXPECT_EQ(countColour(maskLayer(), kBlack), 21 * 10);
  EXPECT_EQ(maskLayer().pixel(25, 5), kWhite);
}

TEST_F(DensityMaskTest, UndoGoesBackOneStrokeAndASecondUndoChangesNothing) {
  usePicture(40, 30);
  EXPECT_FALSE(UndoDensMask(ws)) << "nothing to undo yet";
  stroke(5, 5, 30, 5);
  const Bitmap32 afterFirst = maskLayer();
  stroke(5, 20, 30, 20);
  ASSERT_NE(maskLayer(), afterFirst);
  EXPECT_TRUE(UndoDensMask(ws));
  EXPECT_EQ(maskLayer(), afterFirst);
  EXPECT_FALSE(UndoDensMask(ws));
  EXPECT_EQ(maskLayer(), afterFirst);

  // The first stroke on an untouched mask undoes back to white; clearing can be undone too.
  InitiateSmartMask(ws);
  stroke(5, 5, 30, 5);
  EXPECT_TRUE(UndoDensMask(ws));
  PrepareDensityMask(ws);
  EXPECT_EQ(countColour(maskLayer(), kBlack), 0);
  stroke(5, 5, 30, 5);
  const Bitmap32 painted = maskLayer();
  SelectMaskBrush(ws, MaskButton::Restart);
  EXPECT_EQ(countColour(maskLayer(), kBlack), 0);
  EXPECT_TRUE(UndoDensMask(ws));
  EXPECT_EQ(maskLayer(), painted);
}

TEST_F(DensityMaskTest, ALoadedMaskIsStretchedToThePictureAndMadeGrey) {
  usePicture(64, 32);
  Bitmap32 mask(10, 5, 0xFFFFFFFFu);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) mask.setPixel(x, y, 0xFF0000FFu);  // blue: intensity 20
  ASSERT_TRUE(writePng(mask, file("mask.png")));
  ASSERT_TRUE(LoadNewMask(ws, file("mask.png")));
  EXPECT_EQ(ws.MaskFile, file("mask.png"));
  ASSERT_EQ(maskLayer().width(), 64);
  ASSERT_EQ(maskLayer().height(), 32);
  EXPECT_EQ(ws.DensityMaskBitmap, maskLayer());
  EXPECT_EQ(maskLayer().pixel(5, 16), argb(255, 20, 20, 20));
  EXPECT_EQ(maskLayer().pixel(60, 16), kWhite);

  // A file that cannot be read changes nothing.
  const Bitmap32 before = maskLayer();
  std::ofstream(file("bad.jpg")) << "no picture";
  EXPECT_FALSE(LoadNewMask(ws, file("bad.jpg")));
  EXPECT_EQ(maskLayer(), before);
  EXPECT_EQ(ws.MaskFile, file("mask.png"));
}

TEST_F(DensityMaskTest, TheBlurredMaskStaysAlignedAndHasNoStripAtItsEdges) {
  // Black in the right third and the bottom third: the bottom-right corner is black at the
  // very edge, where a white frame cut off at (f, f) would leave a white strip.
  const int w = 1200, h = 800;
  Bitmap32 mask(w, h, kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x >= 800 || y >= 533) mask.setPixel(x, y, kBlack);
  for (int f : {1, 3, 10}) {
    SCOPED_TRACE(f);
    Bitmap32 blurred = mask;
    ASSERT_TRUE(BlurMask(blurred, f));
    ASSERT_EQ(blurred.width(), w);
    ASSERT_EQ(blurred.height(), h);
    EXPECT_LE(blueOf(blurred.pixel(w - 1, h - 1)), 10);
    EXPECT_LE(blueOf(blurred.pixel(w - 1, 0)), 10);
    EXPECT_GE(blueOf(blurred.pixel(0, 0)), 245);
    // Aligned: along a row in the white part, the level crosses half-way at the painted edge
    // (the blur is symmetric; the reduction rounds the edge to a multiple of f).
    int crossing = -1;
    for (int x = 0; x < w; ++x)
      if (blueOf(blurred.pixel(x, 200)) < 128) {
        crossing = x;
        break;
      }
    EXPECT_NEAR(crossing, 800, f + 2);
    // Grey everywhere, opaque.
    for (int x = 0; x < w; x += 7) {
      const Color32 c = blurred.pixel(x, 300);
      EXPECT_EQ(redOf(c), blueOf(c));
      EXPECT_EQ(alphaOf(c), 255);
    }
  }
}

TEST_F(DensityMaskTest, GainAndOffsetStretchTheLevels) {
  Bitmap32 b(3, 1);
  b.setPixel(0, 0, argb(255, 50, 50, 50));
  b.setPixel(1, 0, argb(255, 100, 100, 100));
  b.setPixel(2, 0, argb(255, 150, 150, 150));
  AdjustGainOffset(b);
  EXPECT_EQ(b.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.pixel(1, 0), argb(255, 128, 128, 128));  // 127.5 to even
  EXPECT_EQ(b.pixel(2, 0), kWhite);
  Bitmap32 flat(4, 4, 0xFF505050u);
  AdjustGainOffset(flat);
  EXPECT_EQ(flat, Bitmap32(4, 4, 0xFF505050u));
}

TEST_F(DensityMaskTest, SavingKeepsTheMaskInsideTheMasksFolder) {
  usePicture(32, 24);
  stroke(0, 0, 31, 23);
  Result<std::string> saved = SaveSmartMask(ws, "MySmartMask");
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(*saved, ws.folders.MasksFolder + "/MySmartMask.jpg");
  auto back = readImageFile(*saved);
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(back->width(), 32);
  EXPECT_LT(blueOf(back->pixel(16, 12)), 60);
  // The same name again replaces the file without asking.
  EXPECT_TRUE(SaveSmartMask(ws, "MySmartMask"));

  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../escape", "a/b", "..\\escape", "/tmp/x",
                                "line\nbreak", std::string(300, 'x')}) {
    SCOPED_TRACE(bad);
    Result<std::string> r = SaveSmartMask(ws, bad);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.message().empty());
  }
  // Nothing but the one good mask was written, here or above.
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(home.path())) {
    if (e.is_regular_file() && e.path().extension() == ".jpg") ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_TRUE(SaveSmartMask(ws, "name with spaces and ü"));
}

TEST_F(DensityMaskTest, TheViewShowsTheLayerOverThePictureAtOpacity220) {
  usePicture(4, 4, 0xFF000000u);
  const Bitmap32 white = densityMaskView(ws);
  EXPECT_EQ(white.pixel(1, 1), argb(255, 220, 220, 220));
  SelectMaskBrush(ws, MaskButton::Fill);
  DensMaskMouseDown(ws, 0, 0);
  EXPECT_EQ(densityMaskView(ws).pixel(1, 1), 0xFF000000u);
  // View coordinates to mask pixels: a view at 50% with the picture 10 pixels in.
  EXPECT_EQ(maskCoordinate(10, 10, 50), 0);
  EXPECT_EQ(maskCoordinate(31, 10, 50), 42);
  EXPECT_EQ(maskCoordinate(30.25, 10, 50), 40);  // 40.5 to even
}

}  // namespace
}  // namespace rw
