// The text mosaic: the source text laid over the enlarged picture in rows, every character
// coloured and sized by the picture under it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/color_map.h"
#include "engines/engine_run.h"
#include "engines/glyph_helpers.h"
#include "engines/raster_helpers.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

enum class ColourEngine { Normal, Emboss, Blend };

// The panel values one run reads, taken once at its start.
struct MosaicSettings {
  int BaseFontSize = 16;
  int LineDistance = 38;
  int SizeFactor = 10;
  int Chaoticness = 0;
  int Dynamics = 0;
  int KernPercent = 0;
  int FontChange = 0;
  int MatchEngine = 0;  // 0 luminance, 1 dynamic, 2 fixed, 3 density mask
  int MaskRange = 3;
  bool DynamicWords = false;
  bool RandomChars = false;
  bool KeepWords = false;
  bool HighQuality = true;
  ColourEngine colourEngine = ColourEngine::Normal;
  int CharAngle = 0;
  // The spiral ("Circle settings").
  bool Circular = false;
  int CircleDensity = 20;  // radial step = BaseFontSize / CircleDensity
  int CircleKerning = 0;   // percent added to 100 along the spiral
  bool DontRotate = false;

  static MosaicSettings fromPanel(const Panel& panel);
  // Round(MosKernBar / 100 * BaseFontSize); a fifth of that for the density mask.
  int kerning() const;
};

// What the row engine leaves besides the raster.
struct LineMosaicOutcome {
  bool completed = false;  // false when the run was cancelled
  int CharCount = 0;
  int RowCount = 0;
  int Columns = 0;
  // One entry per row; after a complete run the three statistics lines come first.
  std::vector<std::u32string> RowTexts;
};

// Everything the row engine draws with, besides the two rasters.
struct MosaicInputs {
  const MosaicSettings& settings;
  const std::vector<std::u32string>& lines;
  const FontSpec& artFont;
  const GlyphInkTable& ink;
  const Bitmap32& densityMask;  // read by match engine 3; empty counts as white
  WinColor backgroundColor;
  bool reportProgress;  // still runs report rows; the movie renderer does not
  // When set, `result` is sized but not filled yet: the engine fills it with this colour
  // as the drawing reaches its rows, and whole before it returns.
  std::optional<Color32> fillResult = std::nullopt;
};

// The row engine. Draws on `result` (filled by the caller unless in.fillResult says
// otherwise), samples `colorMap` (already colour-corrected), appends to `placed`.
LineMosaicOutcome RenderLineMosaic(Bitmap32& result, const ColorMap& colorMap,
                                   const MosaicInputs& in, PlacedList& placed,
                                   RandomGenerator& random, TextRenderer& text, RunContext& run);

// How a mosaic character is put on the raster once its size and place are known.
enum class GlyphPose {
  Upright,         // top-left at the draw point; anti-aliased in the cell colour with HQBox
  UprightAliased,  // top-left at the draw point, always aliased
  Rotated,         // centred on the draw point, turned by the angle
};

struct GlyphPlacement {
  int DrawX = 0;
  int DrawY = 0;
  int CharSize = 16;
  // The line Emboss stands its enlarged character on: DrawY becomes Round(standLine - size).
  double standLine = 0.0;
  GlyphPose pose = GlyphPose::Upright;
  int angle = 0;  // tenths of a degree, clockwise; used by Rotated
};

// The per-character steps the row and the spiral engine share: the size factor, the font
// reset with its random face change, the free-space fit, the colour engines' drawing and the
// placed record. Holds the result raster's font, whose face changes persist for the run.
class MosaicGlyphs {
 public:
  MosaicGlyphs(Bitmap32& result, const MosaicInputs& in, PlacedList& placed,
               RandomGenerator& random, TextRenderer& text);

  // The row engine's Blend keeps an aliased copy of every glyph here for its weights.
  void setBlendScratch(Bitmap32* scratch) { scratch_ = scratch; }

  // (2 - Lightness / 170) * (1 + DynamicBar / 20), in single precision.
  float sizeFactor(int lightness) const;
  // Round(BaseFontSize * sizeFactorL): the luminance size.
  int luminanceSize(float sizeFactorL) const;
  // Font size back to BaseFontSize, then the random font change when it is on.
  void beginCharacter(const std::u32string& current);
  // The "Dynamic" size: free space above (x, y), scaled by the dynamics.
  int fitSize(int x, int y, char32_t character);
  // Draws the character by the colour engine and records it.
  void paint(const std::u32string& current, const CellSample& cell, float sizeFactorL,
             GlyphPlacement at);

  const FontSpec& font() const { return font_; }

 private:
  void draw(Bitmap32& target, const std::u32string& s, const GlyphPlacement& at, Color32 color,
            bool antialiased);

  Bitmap32& result_;
  const MosaicInputs& in_;
  const MosaicSettings& s_;
  PlacedList& placed_;
  RandomGenerator& random_;
  TextRenderer& text_;
  FontSpec font_;
  Bitmap32* scratch_ = nullptr;
};

// Character size from the density mask under the pen.
int DensityScaledSize(int x, int y, int baseFontSize, int maskRange, int resultWidth,
                      int resultHeight, const Bitmap32& densityMask);

// The Blend post-pass: light glyphs take the picture inside their shape.
void BlendWithColorMap(Bitmap32& result, const ColorMap& colorMap);

// The whole Start command of the mosaic page, without its window steps: reads the panel,
// prepares the rasters and the text, renders, blends, writes the requested files (the row
// text file only after a full run) and gives the work rasters back. The mosaic, its placed
// list and its rows become the text mosaic's result. Refuses to start while another run is
// busy, without text, or without a picture.
Result<EngineRun> StartTextMosaic(Workspace& ws, RunContext& run, TextRenderer& text,
                                  const EngineOutputs& outputs);

}  // namespace rw
