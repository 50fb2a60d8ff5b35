// Raster operations shared by the art engines: sampling the colour map under a character
// cell, free-space fitting, stamping glyphs and the emboss kernel.
#pragma once

#include <array>
#include <vector>

#include "engines/color_map.h"
#include "engines/glyph_helpers.h"
#include "platform/bitmap32.h"

namespace rw {

struct CellSample {
  int Lightness = 0;     // 0..255
  Color32 CellColor = 0; // opaque
  bool Skip = false;     // the cell is (nearly) transparent
};

// Colour and lightness under one character cell from 24 points of the colour map.
CellSample SampleCell(const ColorMap& colorMap, int x, int y, int cellWidth, int cellHeight,
                      WinColor backgroundColor);
// The colour-map rows SampleCell reads for cells of this height whose tops lie at 0, rowStep,
// 2 rowStep, ... above `bottom`: ascending, each once.
std::vector<int> SampledRows(int cellHeight, int rowStep, int bottom);

// How large a character at (x, y) may grow upward into free space, in points.
struct FitInput {
  int x = 0;
  int y = 0;
  char32_t character = U' ';
  int baseFontSize = 16;
  int lineDistance = 38;
  int textHeight = 1;  // text height of the character at baseFontSize
};
int DynamicFitSize(const Bitmap32& result, const GlyphInkTable& ink, const FitInput& in);

// Copies every non-white pixel of `glyph` into `target` at (x, y) as a flat grey, alpha 0.
void StampGlyph(int x, int y, int grey, Bitmap32& target, const Bitmap32& glyph);

// The 3 x 3 emboss filter of strength a, row by row, divisor 1.
std::array<int, 9> EmbossKernel(int a);

}  // namespace rw
