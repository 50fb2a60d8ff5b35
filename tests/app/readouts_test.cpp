/*
 * Checks the texts and small calculations shown beside the controls and in the status bar. The
 * functions under test take plain numbers and return text, a number or a lamp colour, so most
 * tests are tables of input and expected output without a panel or window. Slider readouts go
 * through a lookup by control name and then a format; the remaining tests call one function each,
 * mostly at limits and rounding edges.
 */
#include "app/readouts.h"

#include <gtest/gtest.h>

#include <string>

#include "app/version.h"

namespace rw {
namespace {

TEST(ReadoutsTest, SliderFormatsFollowTheirTable) {
  struct Case {
    const char* control;
    int position;
    const char* value;
  };
  // The position is rarely the value shown. SizeBar counts tenths, VarianceBar doubles (35 gives
  // 70%), ShadeAngleBar subtracts 180, and TextureTransBar is a share of 255 (166 gives 65%).
  // BrightnessBar scales each side on its own, so 128 and -64 both mean a full 100%. The bytes C2
  // B0 are the degree sign in UTF-8.
  const Case cases[] = {
      {"SizeBar", 10, ": 1.0"},          {"SizeBar", 25, ": 2.5"},
      {"SizeBar", 160, ": 16.0"},        {"LineDistBar", 38, ": 38"},
      {"MosKernBar", -25, ": -25"},      {"DivBar", 3, ": 3 x 3"},
      {"VarianceBar", 35, ": 70%"},      {"CoverBar", 25, ": 50%"},
      {"CutOffBar", 10, ": 10%"},        {"FontAngleBar", -180, ": -180\xC2\xB0"},
      {"ShadeAngleBar", 180, ": 0\xC2\xB0"}, {"ShadeAngleBar", 0, ": -180\xC2\xB0"},
      {"TextureTransBar", 166, ": 65%"}, {"TextureTransBar", 255, ": 100%"},
      {"TextureSizeBar", 10, ": 1.0x"},  {"TextureSizeBar", 25, ": 2.5x"},
      {"ThresholdBar", 20, ":  0%"},     {"ThresholdBar", 235, ": 100%"},
      {"DensityBar", 100, ": 100%"},     {"BrightnessBar", 128, ": 100%"},
      {"BrightnessBar", -64, ": -100%"}, {"ContrastBar", 100, ": 100%"},
      {"ContrastBar", -80, ": -100%"},   {"SaturationBar", -100, ": -100%"},
  };
  for (const Case& c : cases) {
    const ReadoutDef* def = findReadout(c.control);
    // findReadout returns null for an unknown control, so this has to stop the test before def is
    // used.
    ASSERT_NE(def, nullptr) << c.control;
    EXPECT_EQ(formatReadoutValue(def->format, c.position), c.value)
        << c.control << " at " << c.position;
  }
}

TEST(ReadoutsTest, ReadoutTextIsLanguagePrefixAndValue) {
  LanguageTexts texts;
  texts.set(113, "Size multiplier");
  // The literal is split before the final e because a hex escape takes every hex digit that
  // follows, and e is one of them.
  texts.set(49, "Schriftgr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(readoutText(*findReadout("SizeBar"), 10, texts), "Size multiplier: 1.0");
  EXPECT_EQ(readoutText(*findReadout("FontSizeBar4"), 24, texts),
            "Schriftgr\xC3\xB6\xC3\x9F" "e: 24");
  EXPECT_EQ(findReadout("FontSizeBar4")->label, std::string("FontSizeLbl4"));
  EXPECT_EQ(findReadout("NoSuchBar"), nullptr);
}

// The expected values fit a factor of 1.2 for style 2 and 1.6 for the others, rounded to the
// nearest whole: 16 gives 25.6, so 26, and 19.2, so 19. The minimum is half the font size, with 5
// giving 2.
TEST(ReadoutsTest, LineDistanceFollowsFontSizeWithSinglePrecisionFactors) {
  EXPECT_EQ(coupledLineDistance(16, 0), 26);
  EXPECT_EQ(coupledLineDistance(16, 2), 19);
  EXPECT_EQ(coupledLineDistance(20, 0), 32);
  EXPECT_EQ(coupledLineDistance(20, 1), 32);
  EXPECT_EQ(coupledLineDistance(20, 2), 24);
  EXPECT_EQ(coupledLineDistance(20, 3), 32);
  EXPECT_EQ(coupledLineDistance(256, 0), 410);  // above LineDistBar's range; the panel clamps
  EXPECT_EQ(lineDistanceMinimum(40), 20);
  EXPECT_EQ(lineDistanceMinimum(5), 2);
}

// The first argument is the picture height and the second the multiplier in tenths, so 500 and 20
// make a result 1000 high. Against its limits of 6.37 and 10.13, size 6 is red, 7 and 10 are
// yellow and 11 is green.
TEST(ReadoutsTest, TrafficLightsAtTheLimits) {
  const LedLimits limits = ledLimits(1000);
  EXPECT_NEAR(limits.red, 6.37, 0.01);
  EXPECT_NEAR(limits.green, 10.13, 0.01);
  // A 1000 pixel high result from a 500 pixel picture at 2.0x.
  EXPECT_EQ(UpdateLEDs(500, 20, 16), Led::Green);
  EXPECT_EQ(UpdateLEDs(500, 20, 8), Led::Yellow);
  EXPECT_EQ(UpdateLEDs(500, 20, 5), Led::Red);
  EXPECT_EQ(UpdateLEDs(500, 20, 10), Led::Yellow);
  EXPECT_EQ(UpdateLEDs(500, 20, 11), Led::Green);
  EXPECT_EQ(UpdateLEDs(500, 20, 6), Led::Red);
  EXPECT_EQ(UpdateLEDs(500, 20, 7), Led::Yellow);
  // No picture: both limits negative, only green.
  EXPECT_EQ(ledLimits(0).red, -72.0f);
  EXPECT_EQ(ledLimits(0).green, -70.0f);
  EXPECT_EQ(UpdateLEDs(0, 10, 5), Led::Green);
  // A height whose limit is a whole number would light nothing at that size; make sure no
  // size ever lights two lamps and a lamp lights whenever the size is off both limits.
  for (int h = 1; h < 5000; h += 37) {
    for (int f = 5; f <= 256; ++f) {
      const Led led = UpdateLEDs(h, 10, f);
      const LedLimits l = ledLimits(h);
      if (static_cast<float>(f) != l.red && static_cast<float>(f) != l.green) {
        EXPECT_NE(led, Led::None) << h << " " << f;
      }
    }
  }
}

TEST(ReadoutsTest, SizePanelFormats) {
  // 2000 x 1500 at 2.5x is 5000 x 3750 pixels; at 3 bytes each, divided by 1048576, that is 53.64.
  const float mb = EstimatedMB(2000, 1500, 25);
  EXPECT_NEAR(mb, 53.64, 0.01);
  EXPECT_EQ(sizePanelText("Size", mb), " Size:  54 Mb");
  // 4.25 is held exactly in binary, so the tie goes to the even digit and prints 4.2.
  EXPECT_EQ(sizePanelText("Size", 4.25f), " Size: 4.2 Mb");
  EXPECT_EQ(sizePanelText("Size", 10.0f), " Size: 10.0 Mb");
  // The unit is chosen before rounding, so 999.6 prints as 1000 Mb. Gigabytes are counted as 1000
  // Mb: 1234 gives 1.23.
  EXPECT_EQ(sizePanelText("Size", 999.6f), " Size: 1000 Mb");
  EXPECT_EQ(sizePanelText("Size", 1234.0f), " Size: 1.23 Gb");
  EXPECT_EQ(sizePanelText("Size", 12345.0f), " Size: 12.3 Gb");
  EXPECT_EQ(sizePanelText("", 0.0f), " : 0.0 Mb");
  EXPECT_FLOAT_EQ(EstimatedMB(1024, 1024, 10), 3.0f);
  EXPECT_FLOAT_EQ(EstimatedMB(0, 0, 160), 0.0f);
}

TEST(ReadoutsTest, MosaicSizeEstimate) {
  // 512 x 512 at 1.0x, "M" 13 pixels wide, line distance 26: 512/13-1 = 38.4, 512/26-1 = 18.7.
  EXPECT_EQ(MosaicSizeEstimate(10, 512, 512, 13, 0, 26), "38 x 19");
  // At 2.0x the result is 1024 wide and each character takes 13 + 3 = 16 pixels, so 1024/16 - 1 =
  // 63. For the lines, 1024/26 - 1 = 38.4, shown as 38.
  EXPECT_EQ(MosaicSizeEstimate(20, 512, 512, 13, 3, 26), "63 x 38");
  // Kerning is raw pixels here; an advance of zero or less counts as one pixel.
  EXPECT_EQ(MosaicSizeEstimate(10, 100, 100, 5, -25, 38), "99 x 2");
  EXPECT_EQ(MosaicSizeEstimate(10, 0, 0, 13, 0, 38), "0 x 0");
  EXPECT_EQ(MosaicSizeEstimate(10, 10, 10, 13, 0, 38), "0 x 0");
  EXPECT_EQ(estimatedCharsPerLine(10, 1280, 16), 80);
  EXPECT_EQ(estimatedCharsPerLine(10, 1280, 0), 0);
}

TEST(ReadoutsTest, StatusBarTexts) {
  const std::string date = DatePanelText(7, "March", 2025, 9, 5);
  EXPECT_EQ(date, " 7 March 2025   09:05");
  EXPECT_EQ(DatePanelWidth(date), 121);  // 21 characters
  // A 20-character date text is 115 pixels wide.
  const std::string twenty = DatePanelText(1, "June", 2024, 12, 30);
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(DatePanelWidth(twenty), 115);
  // The umlaut takes two bytes, so this text has 21 bytes but 20 characters. Counting bytes would
  // give 121, as each character adds 6 pixels.
  EXPECT_EQ(DatePanelWidth(" 1 M\xC3\xA4rz 2024   12:30"), 115);  // characters, not bytes
  EXPECT_EQ(DatePanelText(31, "December", 1999, 23, 59), " 31 December 1999   23:59");
  EXPECT_EQ(DatePanelText(16, "Dezember", 2026, 4, 27), " 16 Dezember 2026   04:27");
  EXPECT_EQ(RamPanelText(120, 7800), " 120 / 7800 MB");
  EXPECT_EQ(FontLabelText("Arial", 24), "Arial 24 pnt");
  EXPECT_EQ(ZoomLabelText(95), "95%");
}

TEST(ReadoutsTest, FitScaleAndZoomBar) {
  // The smaller of the two ratios wins, less a margin of 5%: 1000/2000 x 0.95 = 0.475, against
  // 0.76 for the height.
  EXPECT_FLOAT_EQ(fitScale(1000, 800, 2000, 1000), 0.475f);
  // A result smaller than the viewer is enlarged.
  EXPECT_NEAR(fitScale(1000, 800, 100, 100), 7.6f, 1e-5);
  EXPECT_EQ(fitScale(0, 800, 100, 100), 0.0f);
  EXPECT_EQ(fitScale(1000, 800, 0, 0), 0.0f);
  EXPECT_EQ(zoomBarPosition(0.475f), 47);  // the single-precision scale is just below 0.475
  // The bar runs from 5 to 200 percent: 760 is cut to 200 and 1 is raised to 5.
  EXPECT_EQ(zoomBarPosition(7.6f), 200);
  EXPECT_EQ(zoomBarPosition(0.01f), 5);
}

TEST(VersionTest, FormatVersionText) {
  EXPECT_EQ(FormatVersionText(kProgramVersion), "v5.0 build 74");
  // The build number is cut to three digits, so 1234 shows as 123. Short or empty versions leave
  // the fixed words standing with gaps and do not fail.
  EXPECT_EQ(FormatVersionText("6.1.2.1234"), "v6.1 build 123");
  EXPECT_EQ(FormatVersionText("5.0"), "v5. build ");
  EXPECT_EQ(FormatVersionText(""), "v. build ");
}

}  // namespace
}  // namespace rw
