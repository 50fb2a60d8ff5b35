/*
 * Drives the automatic character run from end to end: a small made-up picture is saved as a PNG
 * and opened into a workspace, panel values are set, the run is started, and the tests read what
 * it left behind. A run leaves two records, the list of placed characters and the drawing layer of
 * the canvas, and both grow from run to run until they are cleared or a new picture is opened.
 * Panel values therefore have to be set before the start, and a test that compares separate runs
 * clears in between. Random choices come from the workspace's generator, so seeding it makes a run
 * repeatable.
 */
#include "engines/crazy_characters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/colors.h"
#include "engines/crazy_painting.h"
#include "engines/engine.h"
#include "output/pdf_export.h"
#include "platform/image_io.h"
#include "platform/utf.h"
#include "sources/picture_source.h"
#include "support/external_tools.h"
#include "support/files.h"
#include "support/run_contexts.h"
#include "support/test_home.h"

namespace rw {
namespace {

// Holds one workspace, text renderer and silent run context per test. GoogleTest builds a new
// fixture for each test, so no drawing or panel value carries over to the next.
class CrazyTest : public test::HomeTest {
 protected:
  void SetUp() override {
    ws.resolveFolders();
    ws.KeepPreview = false;
    // A fixed seed keeps the random sizes, angles and positions the same each time the tests are
    // run, so the bounds below cannot fail by chance.
    ws.random.seed(7);
  }

  // Goes through a real file because OpenPicture takes a path. The ASSERT macros leave only this
  // helper on failure, not the calling test, which then goes on without a picture.
  void open(const Bitmap32& picture) {
    const std::string path = (home.path() / "picture.png").string();
    ASSERT_TRUE(writePng(picture, path));
    ASSERT_TRUE(OpenPicture(ws, path));
  }
  void openGrey(int width, int height, int level = 128) {
    open(Bitmap32(width, height, argb(255, level, level, level)));
  }

  // A failed start is reported here and yields a default EngineRun, so callers can read the result
  // without checking it first.
  EngineRun start(const EngineOutputs& outputs = {}) {
    Result<EngineRun> run = StartCrazyArt(ws, silent, text, outputs);
    EXPECT_TRUE(run.isOk()) << run.message();
    return run ? *run : EngineRun{};
  }

  // Returns a reference to the live list, which later runs and clears change. A test that compares
  // two states must copy the entries first.
  const PlacedList& placed() { return ws.result(Engine::Crazy).placed; }
  const Bitmap32& drawing() { return ws.crazy.canvas.layer(CrazyState::kDrawingLayer); }
  // Blank means that each pixel is opaque white; a transparent or nearly white pixel already
  // counts as drawn on.
  bool drawingIsBlank() {
    return test::countColour(drawing(), 0xFFFFFFFFu) == static_cast<int>(drawing().pixelCount());
  }

  Workspace ws;
  TextRenderer text;
  RunContext silent;
};

// --- Sizes, colours and shades ----------------------------------------------------------

struct SizeCase {
  const char* name;
  int variation, lumen;
  int smallest, largest;  // every size lies in [smallest, largest], both ends nearly reached
};

class CrazySizeTest : public CrazyTest, public ::testing::WithParamInterface<SizeCase> {};

// Both ends are checked from two sides: no size may pass the limit, and the extreme found must
// come within one point of it. A range that is too narrow fails just as one that is too wide does.
TEST_P(CrazySizeTest, SizesFollowTheVariation) {
  const SizeCase& c = GetParam();
  openGrey(200, 200);
  ws.panel.setValue("FontSizeBar4", 24);
  ws.panel.setValue("AmountBar", 100);
  ws.panel.setValue("SizeVariationBar", c.variation);
  ws.panel.setValue("SensitivityBar", c.lumen);
  start();
  // With few characters the random sizes might not come near both ends of the range, so the sample
  // has to be large before the extremes mean anything.
  ASSERT_GT(placed().PlacedCount(), 200u);
  int smallest = 1000, largest = 0;
  for (const TPlaced& p : placed().entries()) {
    smallest = std::min<int>(smallest, p.Size);
    largest = std::max<int>(largest, p.Size);
  }
  EXPECT_GE(smallest, c.smallest);
  EXPECT_LE(smallest, c.smallest + 1);
  EXPECT_LE(largest, c.largest);
  EXPECT_GE(largest, c.largest - 1);
}

// At 24 points, full variation alone runs from 12, half the size, to 47, just under twice the
// size. The last case needs a picture that is not at an extreme of brightness, which is why the
// test opens grey 128.
INSTANTIATE_TEST_SUITE_P(Crazy, CrazySizeTest,
                         ::testing::Values(SizeCase{"NoVariation", 0, 0, 24, 24},
                                           SizeCase{"FullVariation", 100, 0, 12, 47},
                                           // Grey 128 is Vb 50: d = 49 widens both ends.
                                           SizeCase{"FullVariationAndLumen", 100, 100, 9, 71}),
                         [](const auto& info) { return std::string(info.param.name); });

// A variation so small that both bounds come to 0 must not give a size of 0: each recorded
// character is 1 point instead.
TEST_F(CrazyTest, TinyVariationsStillDrawAtLeastOnePoint) {
  openGrey(60, 60);
  ws.panel.setValue("FontSizeBar4", 12);
  ws.panel.setValue("SizeVariationBar", 1);  // lo = hi = 0
  start();
  ASSERT_GT(placed().PlacedCount(), 0u);
  for (const TPlaced& p : placed().entries()) EXPECT_EQ(p.Size, 1);
}

TEST_F(CrazyTest, TheShadeIsRecordedBeforeItsCharacterBelowItInTheShadeColour) {
  openGrey(120, 120);
  ws.panel.setValue("FontSizeBar4", 40);
  ws.panel.setValue("CBShade", 1);
  ws.panel.setValue("RB1", 1);
  ws.panel.setValue("HSVBox", 0x0000FF);
  start();
  const auto& records = placed().entries();
  ASSERT_GE(records.size(), 2u);
  // The loop below reads records in pairs, shade first, so an odd count would make it read past
  // the end of the list.
  ASSERT_EQ(records.size() % 2, 0u);
  for (std::size_t i = 0; i < records.size(); i += 2) {
    const TPlaced& shade = records[i];
    const TPlaced& character = records[i + 1];
    EXPECT_EQ(shade.Color, ws.ShadowColor());
    EXPECT_EQ(character.Color, 0x0000FFu);  // the selected colour
    EXPECT_EQ(shade.Text, character.Text);
    EXPECT_EQ(shade.X, character.X);
    EXPECT_EQ(shade.Y, character.Y + 2);  // 5 percent of 40 points, straight below
  }
}

// Angles are recorded in tenths of a degree: 90 degrees is 900. The range includes -900 but not
// 900, and divisibility by 10 means that only whole degrees occur.
TEST_F(CrazyTest, PictureColoursAndCharactersAreRecordedCentredAtTheirPoints) {
  open(Bitmap32(80, 80, argb(255, 10, 120, 230)));
  ws.panel.setValue("AngleVariationBar", 50);
  start();
  ASSERT_GT(placed().PlacedCount(), 0u);
  bool turned = false;
  for (const TPlaced& p : placed().entries()) {
    EXPECT_EQ(p.Color, Color32ToColor(argb(255, 10, 120, 230)));
    ASSERT_EQ(p.Text.size(), 1u);
    EXPECT_GE(p.Text[0], U'!');
    EXPECT_LE(p.Text[0], U'}');
    EXPECT_GE(p.Angle, -900);  // w = 90 degrees
    EXPECT_LT(p.Angle, 900);
    EXPECT_EQ(p.Angle % 10, 0);
    turned = turned || p.Angle != 0;
    EXPECT_TRUE(p.X >= 0 && p.X < 80 && p.Y >= 0 && p.Y < 80);
  }
  // Without this, a run that ignored the angle setting and recorded 0 throughout would pass the
  // range checks above.
  EXPECT_TRUE(turned);
}

// --- Where the automatic run draws -------------------------------------------------------

TEST_F(CrazyTest, LimitsDecideWhichGridPointsAreDrawn) {
  openGrey(150, 100);
  // Reseeding and clearing on each call make runs differ only in their limits, so their lists can
  // be compared entry by entry. The lambda returns a copy, so an earlier result survives the next
  // clear.
  auto runWith = [&](int lum, int sat, bool invert) {
    ws.random.seed(3);
    ClearCrazyText(ws);
    ws.panel.setValue("LumLimitBar", lum);
    ws.panel.setValue("SatLimitBar", sat);
    ws.panel.setValue("InvertBox", invert ? 1 : 0);
    start();
    return placed().entries();
  };
  const PlacedEntries everywhere = runWith(0, 0, false);
  ASSERT_GT(everywhere.size(), 20u);
  for (const TPlaced& p : everywhere) EXPECT_TRUE(p.X >= 0 && p.X < 150 && p.Y >= 0 && p.Y < 100);
  // Limits of 100 hold every colour inside them: inverted, they draw just where 0 does.
  EXPECT_EQ(runWith(100, 100, true), everywhere);
  // Limits of 0 and 100 are mirror images under inversion: what draws everywhere in one setting
  // draws nothing in the other.
  EXPECT_TRUE(runWith(0, 0, true).empty());
  EXPECT_TRUE(runWith(100, 100, false).empty());
}

TEST_F(CrazyTest, TheLuminanceLimitKeepsCharactersOffTheDarkHalf) {
  Bitmap32 halves(200, 100, 0xFF000000u);
  for (int y = 0; y < 100; ++y) {
    for (int x = 100; x < 200; ++x) halves.setPixel(x, y, 0xFFFFFFFFu);
  }
  open(halves);
  ws.panel.setValue("LumLimitBar", 50);
  // Black and white both have saturation 0, so a saturation limit of 100 lets them through alike
  // and leaves the choice to luminance alone.
  ws.panel.setValue("SatLimitBar", 100);
  start();
  ASSERT_GT(placed().PlacedCount(), 10u);
  for (const TPlaced& p : placed().entries()) EXPECT_GE(p.X, 100);
  ws.panel.setValue("InvertBox", 1);
  // The first run's characters lie on the white half and would fail the next check if they stayed
  // in the list.
  ClearCrazyText(ws);
  start();
  ASSERT_GT(placed().PlacedCount(), 10u);
  for (const TPlaced& p : placed().entries()) EXPECT_LT(p.X, 100);
}

// Finding nowhere to draw is a normal end, not an error: the run reports completion and leaves
// list and layer untouched.
TEST_F(CrazyTest, AFullyTransparentPictureGetsNothing) {
  open(Bitmap32(100, 80, argb(0, 200, 30, 30)));
  const EngineRun run = start();
  EXPECT_TRUE(run.completed);
  EXPECT_EQ(placed().PlacedCount(), 0u);
  EXPECT_TRUE(drawingIsBlank());
}

// The counts are rounded, so a grid can reach slightly past the picture: 188 columns 16 pixels
// apart span 3008 for a width of 3000. Where less than one cell would fit, as with 128 points on
// 10 x 8 pixels, one cell takes the whole picture.
TEST_F(CrazyTest, TheGridKeepsOneColumnAndRowHoweverSparse) {
  struct Case {
    int w, h, b, d;
    CrazyGrid expected;
  };
  const Case cases[] = {
      {10, 8, 128, 5, {1, 1, 10, 8}},
      {3000, 2000, 24, 75, {188, 125, 16, 16}},
      {200, 100, 24, 100, {17, 8, 12, 12}},
  };
  for (const Case& c : cases) {
    const CrazyGrid g = crazyGrid(c.w, c.h, c.b, c.d);
    EXPECT_EQ(g.nx, c.expected.nx) << c.w;
    EXPECT_EQ(g.ny, c.expected.ny) << c.w;
    EXPECT_EQ(g.dx, c.expected.dx) << c.w;
    EXPECT_EQ(g.dy, c.expected.dy) << c.w;
  }
}

// One run may draw nothing, since the jitter can throw all four points off a 60 x 40 picture. The
// loop repeats with the generator's next numbers and stops at the first character placed.
TEST_F(CrazyTest, ATinyPictureWithALargeSparseFontStillDraws) {
  openGrey(60, 40);
  ws.panel.setValue("FontSizeBar4", 128);
  ws.panel.setValue("AmountBar", 5);
  // Each run tries the four corners of one cell, jittered by up to 255 pixels.
  for (int i = 0; i < 40 && placed().PlacedCount() == 0; ++i) ASSERT_TRUE(start().completed);
  ASSERT_GT(placed().PlacedCount(), 0u);
  for (const TPlaced& p : placed().entries()) EXPECT_TRUE(p.X >= 0 && p.X < 60 && p.Y >= 0 && p.Y < 40);
  EXPECT_FALSE(drawingIsBlank());
}

// --- The drawing across runs, strokes and Clear ------------------------------------------

TEST_F(CrazyTest, RunsAddToTheDrawingUntilItIsCleared) {
  openGrey(100, 100);
  ws.placed.RecordPlaced(1, 1, 0, U"x", 10, 0);  // another engine's list is not touched
  start();
  const PlacedEntries first = placed().entries();
  ASSERT_FALSE(first.empty());
  start();
  ASSERT_GT(placed().PlacedCount(), first.size());
  // The earlier entries must still stand at the front of the list, unchanged and in order; the
  // second run only appends.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), placed().entries().begin()));
  EXPECT_EQ(ws.ActiveEngine, Engine::Crazy);
  EXPECT_TRUE(ws.ResultMade);

  ClearCrazyText(ws);
  EXPECT_EQ(placed().PlacedCount(), 0u);
  EXPECT_TRUE(drawingIsBlank());
  EXPECT_FALSE(UndoCrazyDraw(ws));  // nothing from before the Clear comes back
  start();
  // The seed is not reset, so the count may differ a little from the first run. The margin of 50
  // allows for that but still fails if old characters had stayed.
  EXPECT_LE(placed().PlacedCount(), first.size() + 50);
  EXPECT_EQ(ws.placed.PlacedCount(), 1u);
}

TEST_F(CrazyTest, TheResultIsTheCanvasAsShownAndFollowsTheTransparency) {
  openGrey(100, 100, 200);
  start();
  EXPECT_EQ(ws.result(Engine::Crazy).picture, ws.crazy.canvas.composite());
  // A transparency of 75 percent leaves 25 percent of 255, which is 63.75 and rounds to 64.
  EXPECT_EQ(ws.crazy.canvas.opacity(CrazyState::kDrawingLayer), 64);  // TransBar 75
  ws.panel.setValue("TransBar", 0);
  TransBarChange(ws);
  // Opaque, the drawing hides the picture: the result shows the drawing's colours.
  const Bitmap32& shown = ws.result(Engine::Crazy).picture;
  for (int y = 0; y < 100; y += 7) {
    for (int x = 0; x < 100; x += 7) {
      EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFFu, drawing().pixel(x, y) & 0xFFFFFFu);
    }
  }
}

TEST_F(CrazyTest, ACancelledRunKeepsWhatItDrewAndCanRunAgain) {
  openGrey(200, 200);
  test::CancelAtEvent cancel(5);
  Result<EngineRun> run = StartCrazyArt(ws, cancel, text, {});
  ASSERT_TRUE(run.isOk());
  // Cancelling is not a failure: the result is ok and only its completed flag is false. The five
  // characters drawn by then stay, and the busy and mouse flags must be down again for the next
  // start.
  EXPECT_FALSE(run->completed);
  EXPECT_EQ(placed().PlacedCount(), 5u);
  EXPECT_FALSE(ws.crazy.CrazyMouseDown);
  EXPECT_FALSE(ws.crazy.CrazyRunBusy);
  EXPECT_FALSE(ws.EngineBusy);
  EXPECT_TRUE(start().completed);
  EXPECT_GT(placed().PlacedCount(), 5u);
}

TEST_F(CrazyTest, SeededRunsRepeat) {
  openGrey(120, 90);
  ws.panel.setValue("SizeVariationBar", 60);
  ws.panel.setValue("RB2", 1);
  start();
  const PlacedEntries first = placed().entries();
  ClearCrazyText(ws);
  // This is the seed from SetUp. The clear before it matters too, as the list would otherwise hold
  // both runs.
  ws.random.seed(7);
  start();
  EXPECT_EQ(placed().entries(), first);
}

TEST_F(CrazyTest, TheTempFileHoldsTheDrawingThatTheNextRunContinues) {
  openGrey(100, 100);
  std::filesystem::create_directories(ws.folders.TempFolder);
  EngineOutputs outputs;
  outputs.tempResultFile = tempResultPath(ws, *findEngine(Engine::Crazy));
  start(outputs);
  ASSERT_TRUE(ws.crazy.CrazyStarted);
  // A stroke after the run is written to the file as well, so the next run keeps it.
  CrazyImgEnMouseDown(ws, 50, 50);
  // One timer tick between press and release makes a stroke of a single character.
  StartDrawing(ws, text);
  CrazyImgEnMouseUp(ws);
  Result<Bitmap32> saved = readImageFile(*outputs.tempResultFile);
  ASSERT_TRUE(saved);
  ASSERT_EQ(*saved, drawing());
  // What is laid over the drawing layer (a texture) goes when the next run reloads it.
  ws.crazy.canvas.fillLayer(CrazyState::kDrawingLayer, 0xFFFF0000u);
  // A low amount keeps the second run to a few characters, so most pixels can be compared with the
  // saved file.
  ws.panel.setValue("AmountBar", 5);
  start(outputs);
  int kept = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) kept += drawing().pixel(x, y) == saved->pixel(x, y);
  }
  // At least 80 percent, more than 8000 of 10000 pixels, must match the file. Had the red fill
  // stayed, hardly any would, as the saved drawing holds none.
  EXPECT_GT(kept, 100 * 100 * 8 / 10);
}

TEST_F(CrazyTest, ANewPictureStartsANewDrawing) {
  openGrey(100, 100);
  start();
  ASSERT_GT(placed().PlacedCount(), 0u);
  openGrey(100, 100, 30);
  EXPECT_FALSE(ws.crazy.CrazyStarted);
  ws.panel.setValue("AmountBar", 5);
  start();
  // Only the new run's characters: the old ones are not on the new canvas.
  EXPECT_LE(placed().PlacedCount(), 4u);
  // Level 30 is 1E in hexadecimal, so the picture layer shows the second picture and not the first
  // one's 128.
  EXPECT_EQ(ws.crazy.canvas.layer(CrazyState::kPictureLayer).pixel(5, 5) & 0xFFFFFFu, 0x1E1E1Eu);
}

// --- Exports ----------------------------------------------------------------------------

TEST_F(CrazyTest, APdfOfTheDrawingHoldsItsCharactersAsText) {
  if (!test::toolInstalled("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  openGrey(160, 120);
  ws.panel.setValue("AmountBar", 20);
  start();
  ASSERT_GT(placed().PlacedCount(), 3u);
  const std::string file = (home.path() / "crazy.pdf").string();
  ASSERT_TRUE(SavePDF(ws, 160, 120, file));
  std::string extracted =
      test::runTool("pdftotext -raw " + test::shellQuoted(file) + " - 2>/dev/null").value_or("");
  // The tool adds spaces, line breaks and form feeds of its own. Removing them loses nothing,
  // since the drawn characters run from '!' to '}' and include no blank.
  std::erase_if(extracted, [](char c) { return c == '\n' || c == ' ' || c == '\f'; });
  std::string expected;
  for (const TPlaced& p : placed().entries()) expected += toUtf8(p.Text);
  // The order of extraction need not be the order of placing, so both strings are sorted and
  // compared as collections of characters, repeats included.
  std::sort(extracted.begin(), extracted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(extracted, expected);
}

}  // namespace
}  // namespace rw
