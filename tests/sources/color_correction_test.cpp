/*
 * Checks the colour correction at three levels: the pixel arithmetic, the panel sliders that feed
 * it, and the preview that shows its result. AdjustBrightnessContrastSaturation changes a raster
 * in place, so the tests keep a copy and compare against it. PreProcess reads the three sliders
 * and must give the same raster as a direct call with the translated values. PreProcessBarChange
 * does this on a copy of the workspace's preview. Most of the tests share levelsRaster() as their
 * input.
 */
#include "sources/color_correction.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "app/random.h"
#include "app/readouts.h"

namespace rw {
namespace {

using Rgb = std::array<int, 3>;

// One pixel through the adjustment, with an alpha that must survive it.
Rgb adjusted(Rgb rgb, int brightness, int contrast, int saturation, int alpha = 255) {
  Bitmap32 raster(1, 1, argb(alpha, rgb[0], rgb[1], rgb[2]));
  AdjustBrightnessContrastSaturation(raster, brightness, contrast, saturation);
  const Color32 c = raster.pixel(0, 0);
  EXPECT_EQ(alphaOf(c), alpha);
  return {redOf(c), greenOf(c), blueOf(c)};
}

// A raster holding every level in every channel, with varied alpha.
Bitmap32 levelsRaster() {
  // The fixed seed makes each call build the same raster, which lets a test call it again to start
  // afresh.
  Bitmap32 raster(256, 4);
  RandomGenerator random(5);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Each row holds all 256 levels in each colour channel. Red rises and blue falls with x, and
      // because 7 is odd, x * 7 + y takes every value modulo 256 once.
      raster.setPixel(x, y, argb(random(256), x, (x * 7 + y) & 255, 255 - x));
    }
  }
  return raster;
}

// One pixel, the three amounts applied to it, and the colour that must result.
struct AdjustCase {
  const char* name;
  Rgb in;
  int brightness;
  int contrast;
  int saturation;
  Rgb expected;
};

TEST(AdjustBrightnessContrastSaturationTest, KnownPixels) {
  // For saturation +50 the mean of 200, 100 and 50 is 350 div 3 = 116. Each channel moves half its
  // distance further away: 200 + 42 = 242, 100 - 8 = 92 and 50 - 33 = 17.
  const AdjustCase cases[] = {
      // Saturation moves each channel away from (or towards) the mean (R + G + B) div 3.
      {"saturation +50", {200, 100, 50}, 0, 0, 50, {242, 92, 17}},
      {"saturation -50", {200, 100, 50}, 0, 0, -50, {158, 108, 83}},
      {"saturation -100 is grey", {200, 100, 50}, 0, 0, -100, {116, 116, 116}},
      {"saturation +500 clamps", {10, 20, 30}, 0, 0, 500, {0, 20, 80}},
      {"saturation keeps grey", {77, 77, 77}, 0, 0, 300, {77, 77, 77}},
      // Brightness 100 doubles a level (2v - 1) and clamps at 255.
      {"brightness +100", {100, 128, 200}, 100, 0, 0, {199, 255, 255}},
      {"brightness +100 keeps black", {0, 0, 0}, 100, 0, 0, {0, 0, 0}},
      {"brightness -50 halves", {100, 0, 255}, -50, 0, 0, {50, 0, 128}},
      {"brightness -64", {255, 0, 1}, -64, 0, 0, {92, 0, 1}},
      // Contrast stretches about 170.
      {"contrast +50", {100, 200, 170}, 0, 50, 0, {71, 212, 170}},
      {"contrast +100 acts as 99", {169, 171, 168}, 0, 100, 0, {106, 234, 43}},
      {"contrast +100 clamps", {172, 0, 255}, 0, 100, 0, {255, 0, 255}},
      {"contrast -80 flattens", {0, 255, 100}, 0, -80, 0, {117, 196, 148}},
      // Saturation first, then brightness, then contrast.
      {"all three", {200, 100, 50}, 100, 50, 50, {255, 188, 0}},
  };
  // The last case depends on the order of the steps. Saturation gives 242, 92, 17; brightness
  // makes that 255, 183, 33; contrast stretches it about 170 to 255, 188, 0, with clamping at both
  // ends.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(adjusted(c.in, c.brightness, c.contrast, c.saturation), c.expected);
  }
}

TEST(AdjustBrightnessContrastSaturationTest, ContrastOneHundredEqualsNinetyNine) {
  Bitmap32 a = levelsRaster();
  Bitmap32 b = a;
  // The stretch is already steep at 99, where a level of 171 lands on 234, a move of 64 for a
  // distance of 1.
  AdjustBrightnessContrastSaturation(a, 0, 100, 0);
  AdjustBrightnessContrastSaturation(b, 0, 99, 0);
  EXPECT_EQ(a, b);
}

TEST(AdjustBrightnessContrastSaturationTest, NegativeContrastPullsEveryLevelTowards170) {
  Bitmap32 raster = levelsRaster();
  const Bitmap32 before = raster;
  AdjustBrightnessContrastSaturation(raster, 0, -80, 0);
  for (std::size_t i = 0; i < raster.pixelCount(); ++i) {
    // The shifts pick red, green and blue; alpha, in the top eight bits, is left out.
    for (const int shift : {16, 8, 0}) {
      const int was = static_cast<int>((before.data()[i] >> shift) & 255);
      const int now = static_cast<int>((raster.data()[i] >> shift) & 255);
      ASSERT_LE(std::abs(now - 170), std::abs(was - 170)) << i;
      // The bounds are the images of the extreme levels: 0 moves up to 117 and 255 moves down to
      // 196, so the other levels lie between them.
      ASSERT_GE(now, 117);
      ASSERT_LE(now, 196);
    }
  }
}

TEST(AdjustBrightnessContrastSaturationTest, NoAdjustmentChangesNothingAndAlphaIsAlwaysKept) {
  Bitmap32 raster = levelsRaster();
  const Bitmap32 before = raster;
  AdjustBrightnessContrastSaturation(raster, 0, 0, 0);
  EXPECT_EQ(raster, before);

  // Transparency is part of the picture: the correction changes colour only.
  AdjustBrightnessContrastSaturation(raster, 60, -40, 80);
  // The colours must have changed first; otherwise the alpha check below would also pass for a
  // call that did nothing.
  EXPECT_NE(raster, before);
  for (std::size_t i = 0; i < raster.pixelCount(); ++i) {
    ASSERT_EQ(alphaOf(raster.data()[i]), alphaOf(before.data()[i])) << i;
  }
}

TEST(AdjustBrightnessContrastSaturationTest, EmptyRasterIsFine) {
  Bitmap32 empty;
  // Strong amounts are used so that the call cannot return early merely because there is nothing
  // to adjust.
  AdjustBrightnessContrastSaturation(empty, 100, 100, 500);
  EXPECT_TRUE(empty.empty());
}

TEST(PreProcessTest, AllSlidersAtZeroLeaveTheRasterUntouched) {
  Panel panel;
  Bitmap32 raster = levelsRaster();
  const Bitmap32 before = raster;
  PreProcess(raster, panel);
  EXPECT_EQ(raster, before);
}

TEST(PreProcessTest, PositiveSaturationActsFiveTimesStronger) {
  Panel panel;
  panel.setValue("SaturationBar", 20);
  Bitmap32 raster = levelsRaster();
  Bitmap32 expected = raster;
  // `literal` takes the slider's 20 at face value. The result must equal the raster made with 5 *
  // 20 = 100 and differ from this one.
  Bitmap32 literal = raster;
  PreProcess(raster, panel);
  AdjustBrightnessContrastSaturation(expected, 0, 0, 100);
  AdjustBrightnessContrastSaturation(literal, 0, 0, 20);
  EXPECT_EQ(raster, expected);
  EXPECT_NE(raster, literal);

  // Below zero the slider value is used as it is.
  panel.setValue("SaturationBar", -20);
  // The raster is built anew because PreProcess has already changed it.
  raster = levelsRaster();
  expected = raster;
  PreProcess(raster, panel);
  AdjustBrightnessContrastSaturation(expected, 0, 0, -20);
  EXPECT_EQ(raster, expected);
}

TEST(PreProcessTest, PassesBrightnessAndContrastUnchanged) {
  Panel panel;
  panel.setValue("BrightnessBar", -30);
  panel.setValue("ContrastBar", 45);
  panel.setValue("SaturationBar", 10);
  Bitmap32 raster = levelsRaster();
  Bitmap32 expected = raster;
  PreProcess(raster, panel);
  // Only saturation is translated, from 10 to 50; -30 and 45 arrive as set.
  AdjustBrightnessContrastSaturation(expected, -30, 45, 50);
  EXPECT_EQ(raster, expected);
}

TEST(ColourReadoutTest, SliderEndsReadPlusAndMinusOneHundredPercent) {
  // {position, percent}: the ends, zero, and a middle value.
  const std::pair<int, int> brightness[] = {{128, 100}, {-64, -100}, {0, 0}, {50, 55}};
  // The middle values show that the scale is not linear: 50 out of 128 would be 39 percent, but
  // the readout gives 55.
  for (auto [b, percent] : brightness) EXPECT_EQ(brightnessPercent(b), percent) << b;
  const std::pair<int, int> contrast[] = {{100, 100}, {-80, -100}, {0, 0}, {50, 53}};
  for (auto [c, percent] : contrast) EXPECT_EQ(contrastPercent(c), percent) << c;
  EXPECT_EQ(saturationPercent(-100), -100);
  EXPECT_EQ(saturationPercent(100), 100);
  // What the saturation slider passes on: five times its value above 0.
  EXPECT_EQ(effectiveSaturation(20), 100);
  EXPECT_EQ(effectiveSaturation(-20), -20);
  // The slider's upper end, 100, thus becomes the +500 used in the pixel cases above.
  EXPECT_EQ(effectiveSaturation(100), 500);
  EXPECT_EQ(effectiveSaturation(0), 0);
}

TEST(PreProcessBarChangeTest, CorrectsACopyOfThePreviewAndRestoreResetsIt) {
  Workspace ws;
  ws.PreviewView = levelsRaster();
  // Kept as the reference for both the preview itself and the pictures returned later.
  const Bitmap32 loaded = ws.PreviewView;

  ws.panel.setValue("BrightnessBar", 40);
  ws.panel.setValue("SaturationBar", 10);
  // With false the sliders are used as they stand. Contrast was not touched, so it enters the
  // expected picture as 0, and saturation 10 counts as 50.
  const Bitmap32 shown = PreProcessBarChange(ws, false);
  Bitmap32 expected = loaded;
  AdjustBrightnessContrastSaturation(expected, 40, 0, 50);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(ws.PreviewView, loaded) << "the preview copy itself never changes";

  // Moving the sliders back shows the picture as loaded; so does "Restore".
  ws.panel.setValue("BrightnessBar", 0);
  ws.panel.setValue("SaturationBar", 0);
  // Each call starts from PreviewView and not from the picture last shown, so corrections do not
  // pile up and zero sliders give back the loaded picture.
  EXPECT_EQ(PreProcessBarChange(ws, false), loaded);
  ws.panel.setValue("ContrastBar", -80);
  ws.panel.setValue("SaturationBar", -100);
  // With true the slider values just set are discarded: the loaded picture comes back and all
  // three sliders return to 0.
  EXPECT_EQ(PreProcessBarChange(ws, true), loaded);
  EXPECT_EQ(ws.panel.value("BrightnessBar"), 0);
  EXPECT_EQ(ws.panel.value("ContrastBar"), 0);
  EXPECT_EQ(ws.panel.value("SaturationBar"), 0);
}

}  // namespace
}  // namespace rw
