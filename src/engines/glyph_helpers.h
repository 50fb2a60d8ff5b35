// Glyph measurements and drawing shared by the art engines: where glyphs ink vertically,
// rotated text about its centre, picking a word by width, nine-zone glyph signatures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/random.h"
#include "platform/bitmap32.h"
#include "platform/font.h"
#include "platform/layered_canvas.h"

namespace rw {

struct GlyphInk {
  int Top = 0;     // first inked row from the top, counted from 1; 0 when none
  int Bottom = 0;  // the same from the bottom row upward
};
using GlyphInkTable = std::array<GlyphInk, 127>;  // indexed by character code, 32..126 used

GlyphInkTable MeasureGlyphInk(TextRenderer& text, const FontSpec& font);

// A string centred on (cx, cy), turned clockwise by `angle` tenths of a degree. The standard
// path draws aliased and nudges right angles by 0.1 degree; the high-quality path draws
// anti-aliased at exactly the angle.
void DrawRotatedText(Bitmap32& raster, TextRenderer& text, const FontSpec& font, int angle, int cx,
                     int cy, bool highQuality, std::u32string_view s, bool italic, bool bold);

// Top-left point at which text of size w x h turned by `radians` is centred on (cx, cy).
struct Point {
  int x = 0;
  int y = 0;
};
Point rotatedTopLeft(double cx, double cy, double radians, int w, int h);

// Which whole-degree test decides that an angle is a right angle, to be nudged by 0.1
// degree: truncation on bitmap and PDF canvases, rounding on metafile canvases.
enum class RightAngleTest { Trunc, Round };

struct CanvasTextOrigin {
  int x = 0;  // top-left point of the turned text
  int y = 0;
  int angle = 0;  // tenths of a degree, after the right-angle nudge
};

// The arithmetic of DrawRotatedCanvasText: text of w x h pixels centred on (cx, cy), turned
// clockwise by `angle` tenths of a degree about the returned top-left point.
CanvasTextOrigin rotatedCanvasTextOrigin(int angle, int cx, int cy, int w, int h,
                                         RightAngleTest test);

// DrawRotatedCanvasText on a raster: `s` centred on (cx, cy), turned by `angle` tenths,
// drawn aliased in the font's colour with the bitmap canvas's right-angle test. Returns the
// pixels it may have touched (clipped to the raster).
CanvasRect DrawRotatedCanvasText(Bitmap32& raster, TextRenderer& text, const FontSpec& font,
                               int angle, int cx, int cy, std::u32string_view s, bool italic,
                               bool bold);

// A word of about `targetWidth` pixels: lines of `lines` taken in the order of
// `linesByLength` (positions 1..last), with some randomness around the fitting position.
std::u32string PickWordByWidth(const std::vector<std::u32string>& lines,
                               const std::vector<int>& linesByLength, int targetWidth,
                               TextRenderer& text, const FontSpec& font, RandomGenerator& random);

// A word no wider than `maxWidth`: one of the widest that fit, in the order of
// `linesByLength`; empty when even the shortest is too wide.
std::u32string PickWordWithin(const std::vector<std::u32string>& lines,
                              const std::vector<int>& linesByLength, int maxWidth,
                              TextRenderer& text, const FontSpec& font, RandomGenerator& random);

using GlyphZones = std::array<std::uint16_t, 9>;
// Mean brightness 0..255 of each zone of a glyph cell in a 3 x 3 grid of zones: columns 0-2,
// 3-5, 6+ and rows 0-5, 6-10, 11+ of a 9 x 17 cell, in proportion for other cell sizes.
GlyphZones GlyphZoneSignature(const Bitmap32& glyph);
// The signature of every character of `characters`, drawn black on white in `font` on a cell
// the size of "m".
std::vector<GlyphZones> BuildGlyphZoneTable(TextRenderer& text, const FontSpec& font,
                                            std::u32string_view characters);

}  // namespace rw
