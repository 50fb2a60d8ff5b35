// The texts of the parameter panel's read-outs and of the status bar, and the small
// calculations behind them (font size / line distance coupling, the traffic-light limits,
// the memory estimate, the mosaic size estimate, the fit zoom). No widget code: the window
// shows what these return.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/language_texts.h"

namespace rw {

// How a slider's position becomes the value part of its read-out.
enum class ReadoutFormat {
  Integer,           // ": %d"
  Tenths,            // ": %3.1f" of position / 10 (no "x")
  TenthsTimes,       // ": %2.1fx" of position / 10
  DoubledPercent,    // ": %d%" of 2 * position
  Percent,           // ": %d%"
  Degrees,           // ": %d°"
  DegreesFrom180,    // ": %d°" of position - 180
  Of255Percent,      // ": %1.0f%" of position / 2.55
  Squared,           // ": %d x %d", position twice
  ThresholdPercent,  // ": %2.0f%" of (position - 20) / 2.15
  DensityPercent,    // ": %2.0f%" of (position - 10) / 0.9
  BrightnessCurve,   // ": %d%" of Round(-0.0041 B^2 + 1.3022 B)
  ContrastCurve,     // ": %d%" of Round(-0.0014 C^2 + 1.1389 C)
};

struct ReadoutDef {
  const char* control;  // slider name in the panel table
  const char* label;    // the read-out label's name
  int prefix;           // language text number
  ReadoutFormat format;
};

// Every slider read-out, in the order one refresh rebuilds them.
std::span<const ReadoutDef> readoutTable();
const ReadoutDef* findReadout(std::string_view control);

// ": 1.0", ": 38", ": 70%", ...
std::string formatReadoutValue(ReadoutFormat format, int position);
// The prefix text followed by the formatted value.
std::string readoutText(const ReadoutDef& def, int position, const LanguageTexts& texts);

// Line distance that follows a new font size: Round(size * 1.2) for the "Fixed" match engine
// (list item 2), Round(size * 1.6) for the others, with single-precision factors.
int coupledLineDistance(int fontSize, int matchIndex);
// The smallest line distance a font size allows (font size div 2).
int lineDistanceMinimum(int fontSize);

// The traffic lights judging the font size against the result height.
enum class Led { None, Red, Yellow, Green };
struct LedLimits {
  float red;
  float green;
};
LedLimits ledLimits(int resultHeight);
// Result height Round(sourceHeight * sizeBar / 10); at most one lamp, none at a limit.
Led UpdateLEDs(int sourceHeight, int sizeBar, int fontSize);

// Memory estimate of the next result in MB (three bytes per pixel), single precision.
float EstimatedMB(int width, int height, int sizePosition);
// " Size: 54 Mb" and its sibling formats, `prefix` being the language text.
std::string sizePanelText(std::string_view prefix, float estimatedMB);

// Columns and rows of the next mosaic, "C x R". `mWidth` is the text width of "M" in the
// art face at the mosaic font size. A pen advance of zero or less counts as one pixel (the
// engine never moves the pen by less), and an empty picture gives "0 x 0".
std::string MosaicSizeEstimate(int sizeBar, int sourceWidth, int sourceHeight, int mWidth,
                               int kerning, int lineDistance);
// Round(single(sizeBar2 / 10 * sourceWidth / fontSizeBar2)).
int estimatedCharsPerLine(int sizeBar2, int sourceWidth, int fontSizeBar2);

// " d mmmm yyyy   hh:mm", with the month's full name in the language shown.
std::string DatePanelText(int day, std::string_view monthName, int year, int hour, int minute);
// Round(characters * 5.75) pixels.
int DatePanelWidth(std::string_view text);
// " used / available MB".
std::string RamPanelText(int usedMB, int availableMB);

// "Arial 24 pnt".
std::string FontLabelText(std::string_view face, int points);
// "20%".
std::string ZoomLabelText(int zoomPercent);

// Scale at which a result fits a viewer, with a small margin (0.95); 0 when either is empty.
float fitScale(int viewWidth, int viewHeight, int resultWidth, int resultHeight);
// The zoom slider position for a scale, kept within its range 5..200.
int zoomBarPosition(float scale);

// The numbers of the read-outs "Brightness: n%", "Contrast: n%", "Saturation: n%": curves
// that map each slider's ends to -100 and 100.
int brightnessPercent(int brightnessBar);  // Round(-0.0041 B^2 + 1.3022 B)
int contrastPercent(int contrastBar);      // Round(-0.0014 C^2 + 1.1389 C)
int saturationPercent(int saturationBar);  // the position itself

}  // namespace rw
