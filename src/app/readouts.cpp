/*
 * Turns slider positions and run figures into the short texts, limits and estimates that the
 * interface shows. A table ties each slider to its label, to the number of its prefix text and to
 * a format; readoutText joins that prefix to the formatted value. The other functions are
 * independent calculations on their arguments and keep no state between calls, so they can be
 * called in any order.
 */
#include "app/readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/utilities.h"
#include "platform/numbers.h"
#include "platform/utf.h"

namespace rw {
namespace {

using enum ReadoutFormat;

// clang-format off
constexpr ReadoutDef kReadouts[] = {
    // The mosaic, ASCII, word, crazy, draw and tools sliders, in the order of one refresh.
    {"SizeBar",           "SizeLbl",           113, Tenths},
    {"LineDistBar",       "LineDistLbl",       100, Integer},
    {"FontSizeBar",       "FontSizeLbl",        49, Integer},
    {"ChaoticBar",        "ChaoticLbl",         32, Integer},
    {"DynamicBar",        "DynamicLbl",         44, Integer},
    {"MosKernBar",        "KernLbl2",           34, Integer},
    {"DivBar",            "DivLbl",             56, Squared},
    {"FontSizeBar2",      "FontSizeLbl2",       49, Integer},
    {"SizeBar2",          "SizeLbl2",          113, Tenths},
    {"VarianceBar",       "VarianceLbl",       124, DoubledPercent},
    {"CoverBar",          "CoverLbl",           39, DoubledPercent},
    {"FontChangeBar",     "FontChangeLbl",      46, Integer},
    {"CutOffBar",         "CutOffLbl",          40, Percent},
    {"FontSizeBar3",      "FontSizeLbl3",       49, Integer},
    {"SizeBar3",          "SizeLbl3",          113, Tenths},
    {"FontChangeBar2",    "FontChangeLbl2",     46, Integer},
    {"FontSizeBar4",      "FontSizeLbl4",       49, Integer},
    {"FontAngleBar",      "FontAngleLbl",       45, Degrees},
    {"SizeVariationBar",  "SizeVariationLbl",  116, Percent},
    {"AngleVariationBar", "AngleVariationLbl",  30, Percent},
    {"SensitivityBar",    "SensitivityLbl",    112, Percent},
    {"FontChangeBar3",    "FontChangeLbl3",     46, Integer},
    {"AmountBar",         "AmountLbl",          29, Percent},
    {"IntensityBar",      "IntensityLbl",       59, Integer},
    {"KernBar",           "KernLbl",            34, Integer},
    {"PenThickBar",       "PenThickLbl",       107, Integer},
    {"CutOffBar2",        "CutOffLbl2",         41, Integer},
    {"TextureTransBar",   "TextureTransLbl",    66, Of255Percent},
    {"TextureSizeBar",    "TextureSizeLbl",    117, TenthsTimes},
    {"ShadeAngleBar",     "ShadeAngleLbl",      23, DegreesFrom180},
    {"ShadeSizeBar",      "ShadeSizeLbl",        7, Percent},
    // Read-outs that their own pages refresh: circle, word art, crazy limits, draw grid,
    // text art sizes, colour correction and the density-mask tools.
    {"CircRadBar",        "CircRadLbl",         35, Integer},
    {"CircKernBar",       "CircKernLbl",        34, Integer},
    {"LineDistBar2",      "LineDistLbl2",      100, Integer},
    {"ContrastBar2",      "ContrastLbl2",       37, Percent},
    {"ThresholdBar",      "ThresholdLbl",       40, ThresholdPercent},
    {"DensityBar",        "DensityLbl",         29, DensityPercent},
    {"LumLimitBar",       "LumLimitLbl",       102, Percent},
    {"SatLimitBar",       "SatLimitLbl",       110, Percent},
    {"FontSizeBar5",      "FontSizeLbl5",       49, Integer},
    {"MacroSizeBar",      "MacroSizeLbl",       49, Integer},
    {"MicroSizeBar",      "MicroSizeLbl",       49, Integer},
    {"BrightnessBar",     "BrightnessLbl",      31, BrightnessCurve},
    {"ContrastBar",       "ContrastLbl",        37, ContrastCurve},
    {"SaturationBar",     "SaturationLbl",     111, Percent},
    {"MaskRangeBar",      "Label3",            184, Integer},
    {"MaskBar",           "Label75",           185, Integer},
    {"FuzzyBar",          "FuzzyLbl",          186, Integer},
};
// clang-format on


}  // namespace

std::span<const ReadoutDef> readoutTable() { return kReadouts; }

// Searches the table in order for an exact name. The pointer refers to static data and stays
// valid; an unknown control gives nullptr, which callers must check for.
const ReadoutDef* findReadout(std::string_view control) {
  for (const ReadoutDef& d : kReadouts) {
    if (control == d.control) return &d;
  }
  return nullptr;
}

std::string formatReadoutValue(ReadoutFormat f, int p) {
  switch (f) {
    case Integer: return formatted(": %d", p);
    case Tenths: return formatted(": %3.1f", p / 10.0);
    case TenthsTimes: return formatted(": %2.1fx", p / 10.0);
    case DoubledPercent: return formatted(": %d%%", 2 * p);
    case Percent: return formatted(": %d%%", p);
    case Degrees: return formatted(": %d\xC2\xB0", p);
    // Moves the zero to the middle: position 180 shows 0 degrees and 90 shows -90.
    case DegreesFrom180: return formatted(": %d\xC2\xB0", p - 180);
    case Of255Percent: return formatted(": %1.0f%%", p / 2.55);
    case Squared: return formatted(": %d x %d", p, p);
    // Maps positions 20 to 235 onto 0 to 100%, as 215 / 2.15 = 100.
    case ThresholdPercent: return formatted(": %2.0f%%", (p - 20) / 2.15);
    // Maps positions 10 to 100 onto 0 to 100%, as 90 / 0.9 = 100.
    case DensityPercent: return formatted(": %2.0f%%", (p - 10) / 0.9);
    case BrightnessCurve: return formatted(": %d%%", brightnessPercent(p));
    case ContrastCurve: return formatted(": %d%%", contrastPercent(p));
  }
  return {};
}

// The colon belongs to the formatted value, not to the language text: SizeBar at 25 gives text 113
// followed by ": 2.5".
std::string readoutText(const ReadoutDef& def, int position, const LanguageTexts& texts) {
  return texts[def.prefix] + formatReadoutValue(def.format, position);
}

int coupledLineDistance(int fontSize, int matchIndex) {
  // Size 10 gives a distance of 12 for match index 2 and 16 for any other index.
  const float factor = matchIndex == 2 ? 1.2f : 1.6f;
  return Round(static_cast<double>(fontSize) * static_cast<double>(factor));
}

int lineDistanceMinimum(int fontSize) { return fontSize / 2; }

// Both limits grow with the logarithm of the height: 1000 gives about 6.4 and 10.1. The logarithm
// needs a positive height, so other heights get limits below any real font size, which UpdateLEDs
// reports as green.
LedLimits ledLimits(int resultHeight) {
  if (resultHeight <= 0) return {-72.0f, -70.0f};
  const double ln = std::log(static_cast<double>(resultHeight));
  return {static_cast<float>(ln * 10.287 - 64.694), static_cast<float>(ln * 10.687 - 63.694)};
}

Led UpdateLEDs(int sourceHeight, int sizeBar, int fontSize) {
  // The size bar counts tenths, so a source 500 high at position 20 is judged as 1000 high. Font
  // size 6 is then red, 8 yellow and 11 green.
  const int h = Round(static_cast<double>(sourceHeight) * sizeBar / 10.0);
  const LedLimits limits = ledLimits(h);
  const float f = static_cast<float>(fontSize);
  if (f < limits.red) return Led::Red;
  if (f > limits.green) return Led::Green;
  if (f > limits.red && f < limits.green) return Led::Yellow;
  // The comparisons are strict, so a size exactly on a limit lights nothing.
  return Led::None;
}

// The scale applies to both width and height, at three bytes a pixel: 1024 x 1024 at position 20
// gives 2 * 2 * 3 = 12 MB. Working in floating point keeps large pictures from overflowing an int.
float EstimatedMB(int width, int height, int sizePosition) {
  const float s = static_cast<float>(sizePosition / 10.0);
  return static_cast<float>(s * (width * s / 1024.0) * height / 1024.0 * 3.0);
}

std::string sizePanelText(std::string_view prefix, float mb) {
  const std::string p(prefix);
  // The tests run from the largest threshold down, so their order matters. A value exactly on a
  // threshold takes the next smaller form: 1000 shows as "1000 Mb", while 1500 shows as "1.50 Gb".
  if (mb > 10000) return formatted(" %s: %3.1f Gb", p.c_str(), mb / 1000.0);
  if (mb > 1000) return formatted(" %s: %3.2f Gb", p.c_str(), mb / 1000.0);
  if (mb > 10) return formatted(" %s: %3.0f Mb", p.c_str(), static_cast<double>(mb));
  return formatted(" %s: %3.1f Mb", p.c_str(), static_cast<double>(mb));
}

std::string MosaicSizeEstimate(int sizeBar, int sourceWidth, int sourceHeight, int mWidth,
                               int kerning, int lineDistance) {
  if (sourceWidth <= 0 || sourceHeight <= 0) return "0 x 0";
  // Negative kerning can cancel the character width, so the advance is held at 1 or more to keep
  // the division valid.
  const int advance = std::max(1, mWidth + kerning);
  // One cell is taken off each direction: at position 10, a width of 800 with an advance of 8
  // gives 100 - 1 = 99 columns. Tiny pictures could fall below zero, hence the clamp when
  // formatting.
  const int columns = Round(sizeBar / 10.0 * sourceWidth / advance - 1);
  const int rows = Round(sizeBar / 10.0 * sourceHeight / std::max(1, lineDistance) - 1);
  return formatted("%d x %d", std::max(0, columns), std::max(0, rows));
}

int estimatedCharsPerLine(int sizeBar2, int sourceWidth, int fontSizeBar2) {
  if (fontSizeBar2 <= 0) return 0;
  return Round(static_cast<float>(sizeBar2 / 10.0 * sourceWidth / fontSizeBar2));
}

std::string DatePanelText(int day, std::string_view monthName, int year, int hour, int minute) {
  return formatted(" %d %s %04d   %02d:%02d", day, std::string(monthName).c_str(), year, hour,
                   minute);
}

int DatePanelWidth(std::string_view text) {
  // Counts code points rather than UTF-8 bytes, so an accented month name does not widen the
  // panel; 20 characters give 115.
  return Round(static_cast<double>(toUtf32(text).size()) * 5.75);
}

std::string RamPanelText(int usedMB, int availableMB) {
  return formatted(" %d / %d MB", usedMB, availableMB);
}

std::string FontLabelText(std::string_view face, int points) {
  return std::string(face) + formatted(" %d pnt", points);
}

std::string ZoomLabelText(int zoomPercent) { return formatted("%d%%", zoomPercent); }

float fitScale(int viewWidth, int viewHeight, int resultWidth, int resultHeight) {
  if (viewWidth <= 0 || viewHeight <= 0 || resultWidth <= 0 || resultHeight <= 0) return 0.0f;
  const double sx = static_cast<double>(viewWidth) / resultWidth;
  const double sy = static_cast<double>(viewHeight) / resultHeight;
  // The smaller ratio makes both sides fit, and 0.95 leaves a margin: a 1600 x 1000 result in an
  // 800 x 600 view gives 0.5 * 0.95 = 0.475.
  return static_cast<float>(std::min(sx, sy) * 0.95);
}

// Clamping also covers fitScale's 0 for empty sizes, which becomes position 5.
int zoomBarPosition(float scale) { return std::clamp(Round(scale * 100.0), 5, 200); }

// The curve is not monotonic: 100 gives 89, and it peaks near 159 before falling again.
int brightnessPercent(int b) { return Round(-0.0041 * b * b + 1.3022 * b); }
int contrastPercent(int c) { return Round(-0.0014 * c * c + 1.1389 * c); }
int saturationPercent(int s) { return s; }

}  // namespace rw
