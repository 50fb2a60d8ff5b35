/*
 * The tests draw one text along a spiral and check the list of placed characters as well as the
 * pixels. The first group calls the spiral engine directly through a small fixture, so settings
 * are changed on its fields before render and the records are read after it. The second group goes
 * through StartTextMosaic or DrawCirclePreview with a Workspace, where the panel values choose the
 * spiral and the outcome lands in the workspace's result. Most checks rebuild the expected
 * geometry from each record's position, angle and size, with tolerances that absorb the rounding
 * to whole pixels.
 */
#include "engines/circular_mosaic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/colors.h"
#include "engines/glyph_helpers.h"
#include "platform/numbers.h"
#include "support/pixels.h"
#include "support/run_contexts.h"
#include "support/test_home.h"
#include "support/watchdog.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

using test::kWhite;
constexpr double kPi = std::numbers::pi;

// The second channel rises from 0 to 255 across the width and the third falls by the same amount,
// so the two are never both 255 and no pixel can be white; the blend test relies on that. With a
// width of 200, x = 100 gives 25500 / 199 = 128 and 127. The max keeps a one-pixel width from
// dividing by zero, and the last channel wraps to 0 at x + y = 256.
Bitmap32 gradient(int width, int height) {
  Bitmap32 b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned g = static_cast<unsigned>(x * 255 / std::max(1, width - 1));
      b.setPixel(x, y, argb(255, g, 255 - g, (x + y) & 255));
    }
  }
  return b;
}

// The spiral engine on its own, with a plain panel's settings.
struct Spiral {
  Spiral() {
    font.face = "Arial";
    font.size = 24;
    font.bold = true;
    lines = {U"Merry Christmas and a Happy New Year"};
  }

  // Settings, font and lines must be set before the call, because the ink table is measured from
  // the font here and the inputs are put together on the spot. The result is reset to white and
  // the placed list emptied, so a second call does not add to the first. The generator is not
  // reset, so a second call goes on from where the first left it. The default centre is the middle
  // of the picture, and a null context means the silent one.
  CircularOutcome render(const Bitmap32& colorMap, CircleCentre centre = {},
                         RunContext* context = nullptr) {
    ink = MeasureGlyphInk(text, font);
    result.setSize(colorMap.width(), colorMap.height(), kWhite);
    placed.clear();
    const MosaicInputs in{settings, lines, font, ink, mask, 0x00FFFFFF, true};
    RunContext& run = context != nullptr ? *context : silent;
    return RenderCircularMosaic(result, ColorMap(colorMap), in, centre, placed, random, text, run);
  }

  MosaicSettings settings;
  std::vector<std::u32string> lines;
  FontSpec font;
  GlyphInkTable ink{};
  Bitmap32 mask;
  Bitmap32 result;
  PlacedList placed;
  // The same starting value in every fixture lets two of them be compared record by record.
  RandomGenerator random{8};
  TextRenderer text;
  RunContext silent;
};

// Zero maps to 1800 tenths of a degree and the value falls as the angle rises: 1800 - angle * 1800
// / pi, brought into 0 to 3599. For -10.5 pi this is 1800 + 18900 = 20700, and taking off five
// turns of 3600 leaves 2700. The case of -pi comes to exactly 3600 and must wrap to 0.
TEST(SpiralRotation, FollowsTheSpiralWithinOneTurn) {
  struct Case {
    double angle;
    int tenths;
  };
  for (const Case c : {Case{0, 1800}, Case{-kPi / 2, 2700}, Case{kPi, 0}, Case{-2 * kPi, 1800},
                       Case{-10 * kPi - kPi / 2, 2700}, Case{-kPi, 0}}) {
    EXPECT_EQ(spiralRotation(c.angle), c.tenths) << c.angle;
  }
}

// With the fixed sizes the characters stand exactly on the spiral points (rounded), and the
// recorded rotation gives the spiral angle up to whole turns: radius = 5 x step x |angle|.
TEST(CircularMosaic, DefaultStepLaysTurnsAbout25PixelsApart) {
  Spiral s;
  s.settings.MatchEngine = 2;
  const CircularOutcome o = s.render(Bitmap32(400, 400, argb(255, 90, 90, 90)));
  ASSERT_TRUE(o.completed);
  ASSERT_GT(s.placed.PlacedCount(), 200u);
  const double step = 16.0 / 20.0;  // BaseFontSize / CircRadBar
  const double turn = 2 * kPi * 5 * step;
  EXPECT_NEAR(turn, 25.1, 0.05);
  int outerTurn = 0;
  for (const TPlaced& p : s.placed.entries()) {
    ASSERT_GE(p.Angle, 0);
    ASSERT_LT(p.Angle, 3600);
    const double dx = p.X - 200.0;
    const double dy = p.Y - 200.0;
    const double r = std::hypot(dx, dy);
    const double a = kPi - p.Angle * kPi / 1800.0;  // the spiral angle, up to whole turns
    EXPECT_NEAR(dx, r * std::sin(a), 1.5) << p.X << "," << p.Y;
    EXPECT_NEAR(dy, r * std::cos(a), 1.5) << p.X << "," << p.Y;
    // The spiral runs towards negative angles, so -a is the way travelled within the current turn,
    // and fmod keeps the sign of its input, hence the correction. The radius then tells which turn
    // it is: at 2700 tenths a is -pi / 2 and psi 1.57, so a radius of 56.5 gives (56.5 / 4 - 1.57)
    // / 6.28, which rounds to turn 2. Feeding k back in must reproduce the radius.
    double psi = std::fmod(-a, 2 * kPi);
    if (psi < 0) psi += 2 * kPi;
    const int k = static_cast<int>(std::lround((r / (5 * step) - psi) / (2 * kPi)));
    EXPECT_NEAR(r, 5 * step * (psi + 2 * kPi * k), 1.2) << p.X << "," << p.Y;
    outerTurn = std::max(outerTurn, k);
  }
  EXPECT_GE(outerTurn, 7);  // a 400-pixel square holds about eight turns
}

TEST(CircularMosaic, KerningScalesTheAngleEachCharacterTakes) {
  // Characters inside a fixed radius: their number goes with 1 / (1 + kerning / 100).
  auto inside = [](int kerning) {
    Spiral s;
    s.settings.MatchEngine = 2;
    s.settings.CircleKerning = kerning;
    s.lines = {U"ooooooooooooooooooo"};
    s.render(Bitmap32(400, 400, argb(255, 90, 90, 90)));
    int n = 0;
    // A radius of 150 stays clear of the picture's edge at 200, so no character is missing from
    // the count because it fell outside.
    for (const TPlaced& p : s.placed.entries()) n += std::hypot(p.X - 200.0, p.Y - 200.0) < 150;
    return n;
  };
  // Held as a double so that the ratios below are not integer divisions. A kerning of -50 halves
  // the angle per character and doubles the count; 100 doubles the angle and halves it.
  const double plain = inside(0);
  ASSERT_GT(plain, 100);
  EXPECT_NEAR(inside(-50) / plain, 2.0, 0.2);
  EXPECT_NEAR(inside(100) / plain, 0.5, 0.05);
}

TEST(CircularMosaic, CentreInACornerStillCoversThePicture) {
  Spiral s;
  s.settings.MatchEngine = 2;
  const CircularOutcome o = s.render(Bitmap32(300, 200, argb(255, 90, 90, 90)), {0.0, 0.0});
  ASSERT_TRUE(o.completed);
  bool farCorner = false;
  double farthest = 0;
  for (const TPlaced& p : s.placed.entries()) {
    // Within 45 pixels of the right edge and 30 of the bottom, the corner opposite the centre.
    farCorner |= p.X > 255 && p.Y > 170;
    farthest = std::max(farthest, std::hypot(p.X, p.Y));
  }
  EXPECT_TRUE(farCorner);
  // The spiral ends at the diagonal (the last step may reach a few pixels beyond).
  EXPECT_LE(farthest, std::hypot(300.0, 200.0) + 5.0);
  // Three quarters of every turn fall outside the picture.
  EXPECT_GT(o.StepCount, 2 * o.CharCount);
  EXPECT_EQ(s.placed.PlacedCount(), static_cast<std::size_t>(o.CharCount));
}

TEST(CircularMosaic, UprightCharactersAreAnchoredTopLeftAndRecordAngleZero) {
  Spiral s;
  s.settings.DontRotate = true;
  const Bitmap32 map = gradient(240, 180);
  s.render(map);
  ASSERT_GT(s.placed.PlacedCount(), 50u);
  // Drawing the records upright and aliased at their top-left points gives the result.
  Bitmap32 redrawn(240, 180, kWhite);
  // Characters may overlap, so they are redrawn in the order of the records; another order could
  // leave a different one on top.
  for (const TPlaced& p : s.placed.entries()) {
    EXPECT_EQ(p.Angle, 0);
    FontSpec f = s.font;
    f.size = p.Size;
    f.color = p.Color;
    s.text.drawAliased(redrawn, f, p.X, p.Y, p.Text);
  }
  EXPECT_EQ(redrawn, s.result);

  // The counterpart without DontRotate shows that the zeros above come from the setting and that
  // the same map otherwise gives many angles.
  Spiral turned;
  turned.render(map);
  std::set<int> angles;
  for (const TPlaced& p : turned.placed.entries()) angles.insert(p.Angle);
  EXPECT_GT(angles.size(), 50u);
}

TEST(CircularMosaic, MatchEngine3WithoutChaosIsLuminanceStandingOnThePoint) {
  const Bitmap32 map = gradient(260, 200);
  Spiral luminance;
  luminance.render(map);
  Spiral chaos;
  chaos.settings.MatchEngine = 3;
  chaos.settings.Chaoticness = 0;
  chaos.render(map);
  FontSpec m = luminance.font;
  m.size = 16;
  const int mh = luminance.text.textHeight(m);
  // The counts must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(luminance.placed.PlacedCount(), chaos.placed.PlacedCount());
  ASSERT_GT(chaos.placed.PlacedCount(), 50u);
  std::set<int> sizes;
  for (std::size_t i = 0; i < chaos.placed.PlacedCount(); ++i) {
    const TPlaced& a = luminance.placed[i];
    const TPlaced& b = chaos.placed[i];
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Text, b.Text);
    EXPECT_EQ(a.Size, b.Size);
    EXPECT_EQ(a.Angle, b.Angle);
    EXPECT_EQ(a.Color, b.Color);
    // Round(Mh + Y - size) against Round(Y).
    EXPECT_NEAR(a.Y - b.Y, mh - a.Size, 1) << i;
    sizes.insert(a.Size);
  }
  EXPECT_GT(sizes.size(), 3u);  // the gradient gives luminance sizes
}

TEST(CircularMosaic, ChaosOfMatchEngine3DisplacesTheCharacters) {
  const Bitmap32 map = gradient(260, 200);
  Spiral calm;
  calm.settings.MatchEngine = 3;
  calm.render(map);
  Spiral shaken;
  shaken.settings.MatchEngine = 3;
  shaken.settings.Chaoticness = 12;
  shaken.render(map);
  // Chaos moves characters but neither adds nor drops any, so equal indexes mean the same step of
  // the spiral.
  ASSERT_EQ(calm.placed.PlacedCount(), shaken.placed.PlacedCount());
  int moved = 0;
  for (std::size_t i = 0; i < calm.placed.PlacedCount(); ++i) {
    // DrawX = Round(12 + X - H / 20 * size), H < 6: never left of X - 0.25 size + 12.
    const int dx = shaken.placed[i].X - calm.placed[i].X;
    EXPECT_LE(dx, 13);
    // At size 16 the largest pull to the left is 5 / 20 * 16 = 4, so dx lies between 7 and 13; the
    // extra pixel at both ends is for rounding.
    EXPECT_GE(dx, 12 - Round(5 / 20.0 * shaken.placed[i].Size) - 1);
    moved += dx != 0 || shaken.placed[i].Y != calm.placed[i].Y;
  }
  EXPECT_GT(moved, 0);
}

TEST(CircularMosaic, CancelStopsAtTheCurrentStep) {
  Spiral s;
  test::CancelAtPosition cancelAt(40);
  const CircularOutcome o = s.render(gradient(300, 300), {}, &cancelAt);
  EXPECT_FALSE(o.completed);
  EXPECT_EQ(o.StepCount, 40);
  EXPECT_EQ(s.placed.PlacedCount(), static_cast<std::size_t>(o.CharCount));
  EXPECT_GT(o.CharCount, 0);
  ASSERT_FALSE(cancelAt.positions.empty());
  // A cancelled run still puts the progress back to 0 at its end.
  EXPECT_EQ(cancelAt.positions.back(), 0);
  ASSERT_EQ(cancelAt.maxima.size(), 1u);
  EXPECT_EQ(cancelAt.maxima[0], 278);  // 300 x 300 / (18 x 18), "M" being 18 wide at 16 points
}

TEST(CircularMosaic, TextWithoutAdvanceStillEnds) {
  Spiral s;
  s.lines = {U"\u200B\u200B"};
  FontSpec m = s.font;
  m.size = 16;
  // The case needs a character of zero width at the size the engine measures with; a font that
  // gives it a width would test nothing here.
  if (s.text.textWidth(m, U"\u200B") != 0) GTEST_SKIP() << "the fonts give U+200B an advance";
  test::Watchdog watchdog(60);
  const CircularOutcome o = s.render(Bitmap32(120, 120, argb(255, 90, 90, 90)));
  EXPECT_TRUE(o.completed);
}

TEST(CircularMosaic, SkippedCellsKeepTheCharacterForTheNextPosition) {
  // The left half is transparent: the text continues where the spiral comes back.
  Spiral s;
  s.settings.MatchEngine = 2;
  Bitmap32 map(300, 300, argb(255, 90, 90, 90));
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 150; ++x) map.setPixel(x, y, 0);
  }
  s.lines = {U"abcdefghij"};
  s.render(map);
  // Up to the inscribed circle every step lies inside the picture (outside steps would
  // pass characters over).
  std::u32string written;
  for (const TPlaced& p : s.placed.entries()) {
    // The radius grows along the spiral, so the first record beyond 140 ends the part that lies
    // surely within the inscribed circle of 150.
    if (std::hypot(p.X - 150.0, p.Y - 150.0) > 140) break;
    written += p.Text;
  }
  ASSERT_GT(written.size(), 40u);
  // A space joins the end of the line to its next start, so index 10 is the space and index 11 is
  // "a" again. A character lost over the transparent half would shift everything after it.
  const std::u32string cycle = U"abcdefghij ";
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], cycle[i % cycle.size()]);
}

// ---- Through the Start command --------------------------------------------------------

class CircularStartTest : public test::HomeTest {
 protected:
  CircularStartTest() {
    ws.resolveFolders();
    ws.random.seed(99);
    const fs::path path = home.path() / "t.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // run reads it. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << "Happy New Year\r\nFrohes neues Jahr\r\n";
    ws.TextFile = path.string();
    ws.SourceBitmap = gradient(200, 160);
    ws.panel.setValue("CircBox", 1);
  }
  Workspace ws;
  TextRenderer text;
};

TEST_F(CircularStartTest, ALinkAtTheTemporaryNameIsReplacedNotWrittenThrough) {
  const fs::path victim = home.path() / "victim.txt";
  std::ofstream(victim, std::ios::binary) << "keep me";
  EngineOutputs outputs;
  outputs.tempResultFile = (home.path() / "mosa32~.bmp").string();
  fs::create_symlink(victim, *outputs.tempResultFile);
  test::RecordingRun run;
  ASSERT_TRUE(StartTextMosaic(ws, run, text, outputs).isOk());
  // This check has to come first in meaning: is_regular_file follows links, so it would also hold
  // for a link that still pointed at the victim.
  EXPECT_FALSE(fs::is_symlink(*outputs.tempResultFile));
  EXPECT_TRUE(fs::is_regular_file(*outputs.tempResultFile));
  std::ifstream in(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

TEST_F(CircularStartTest, RunsTheSpiralWithoutRowsOrStatistics) {
  EngineOutputs outputs;
  outputs.rowTextFile = (home.path() / "rows.txt").string();
  outputs.tempResultFile = (home.path() / "mosa32~.bmp").string();
  test::RecordingRun run;
  // A row text of an earlier row run must not survive as this run's rows.
  ws.result(Engine::TextMosaic).rowTexts = {U"Number of characters: 1"};
  const Result<EngineRun> r = StartTextMosaic(ws, run, text, outputs);
  ASSERT_TRUE(r.isOk()) << r.message();
  const EngineResult& result = ws.result(Engine::TextMosaic);
  EXPECT_TRUE(r->completed);
  EXPECT_TRUE(result.rowTexts.empty());
  EXPECT_TRUE(r->sizeReadout.empty());
  EXPECT_FALSE(fs::exists(*outputs.rowTextFile));
  EXPECT_TRUE(fs::exists(*outputs.tempResultFile));
  EXPECT_GT(result.placed.PlacedCount(), 20u);
  EXPECT_EQ(ws.placed.PlacedCount(), 0u);  // the working list went to the result
  EXPECT_EQ(result.picture.width(), 200);
  bool spiralStatus = false;
  for (const std::string& s : run.statuses) spiralStatus |= s == "Writing the circular text...";
  EXPECT_TRUE(spiralStatus);
  EXPECT_FALSE(ws.EngineBusy);
  EXPECT_TRUE(ws.ResultMade);
}

TEST_F(CircularStartTest, TheCentreComesFromTheWorkspace) {
  // The centre is given as fractions of the picture: 0.25 * 200 = 50 and 0.75 * 160 = 120.
  ws.CircleCenterX = 0.25;
  ws.CircleCenterY = 0.75;
  ws.panel.setValue("MatchBox", 2);
  RunContext silent;
  ASSERT_TRUE(StartTextMosaic(ws, silent, text, {}).isOk());
  const PlacedList& placed = ws.result(Engine::TextMosaic).placed;
  ASSERT_GT(placed.PlacedCount(), 0u);
  // The first character stands next to the centre (50, 120).
  const TPlaced& first = placed[0];
  EXPECT_LT(std::hypot(first.X - 50.0, first.Y - 120.0), 16.0);
}

TEST_F(CircularStartTest, BlendGivesEveryDrawnPixelThePicture) {
  ws.panel.setValue("BlendBtn", 1);
  RunContext silent;
  const Result<EngineRun> r = StartTextMosaic(ws, silent, text, {});
  ASSERT_TRUE(r.isOk()) << r.message();
  const Bitmap32& mosaic = ws.result(Engine::TextMosaic).picture;
  ASSERT_EQ(mosaic.width(), 200);
  ASSERT_EQ(mosaic.height(), 160);
  const Bitmap32 picture = gradient(200, 160);
  int fromPicture = 0;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 200; ++x) {
      const Color32 p = mosaic.pixel(x, y);
      // White is the untouched background, since the gradient has no white pixel. The exact
      // comparison also rules out edge pixels mixed with the background.
      if (p == kWhite) continue;
      EXPECT_EQ(p, picture.pixel(x, y)) << x << "," << y;
      ++fromPicture;
    }
  }
  EXPECT_GT(fromPicture, 500);
}

TEST_F(CircularStartTest, CancelShowsThePartialSpiral) {
  EngineOutputs outputs;
  outputs.tempResultFile = (home.path() / "mosa32~.bmp").string();
  test::CancelAtPosition cancelAt(30);
  const Result<EngineRun> r = StartTextMosaic(ws, cancelAt, text, outputs);
  // Cancelling is not an error: the run returns a value whose completed flag is false, and the
  // partial picture and its records are still delivered.
  ASSERT_TRUE(r.isOk()) << r.message();
  EXPECT_FALSE(r->completed);
  EXPECT_TRUE(fs::exists(*outputs.tempResultFile));
  const EngineResult& result = ws.result(Engine::TextMosaic);
  EXPECT_NE(result.picture, Bitmap32(200, 160, kWhite));
  EXPECT_GT(result.placed.PlacedCount(), 0u);
  // A step places at most one character, and skipped steps place none, so 30 is an upper bound.
  EXPECT_LE(result.placed.PlacedCount(), 30u);
  EXPECT_FALSE(ws.EngineBusy);
}

TEST_F(CircularStartTest, PreviewShowsTheSpiralAtTheSourceScale) {
  const Bitmap32 preview = DrawCirclePreview(ws, text);
  ASSERT_EQ(preview.width(), 200);
  ASSERT_EQ(preview.height(), 160);
  int inked = 0;
  for (std::size_t i = 0; i < preview.pixelCount(); ++i) {
    const Color32 p = preview.data()[i];
    EXPECT_EQ(alphaOf(p), 255);  // a picture for the viewer
    inked += p != kWhite;
  }
  EXPECT_GT(inked, 100);

  // The smallest font at the largest multiplier would be a size of 0 and a step of 0.
  ws.panel.setValue("FontSizeBar", 5);
  ws.panel.setValue("SizeBar", 160);
  ws.panel.setValue("CircRotBox", 1);
  ws.panel.setValue("RandCharBox", 1);
  // A step of 0 would keep the spiral from growing outwards, so the watchdog guards against a loop
  // without end.
  test::Watchdog watchdog(60);
  EXPECT_EQ(DrawCirclePreview(ws, text).width(), 200);

  ws.SourceBitmap.release();
  // Without a source picture the preview is an empty bitmap.
  EXPECT_TRUE(DrawCirclePreview(ws, text).empty());
}

}  // namespace
}  // namespace rw
