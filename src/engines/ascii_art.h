// ASCII art: the picture rebuilt from printable characters chosen by ink coverage, or from
// block and shade glyphs, with a plain-text and a coloured HTML result.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/engine_run.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

struct CoverageEntry {
  int value = 0;     // 0..255 after normalisation
  char32_t code = 0; // 33..126
};
// Positions 1..94 live at indexes 0..93.
using CoverageTable = std::array<CoverageEntry, 94>;

// How much of a cell every printable character inks, in the font made bold, sorted by
// ascending coverage.
CoverageTable MeasureCharacterCoverage(TextRenderer& text, const FontSpec& font);

// A position 1..94 of the table for a darkness 0..255, with the variance's random term.
int PickAsciiCharacter(const CoverageTable& table, int darkness, int variance, int coverage,
                       RandomGenerator& random);

// PickAsciiCharacter for a whole grid: the position for every draw and darkness is worked out
// once, so that a cell costs one draw and one lookup.
class AsciiCharacterPicker {
 public:
  AsciiCharacterPicker(const CoverageTable& table, int variance, int coverage);
  // When `take`, one draw of `random` as PickAsciiCharacter takes; otherwise no draw and a
  // position to ignore.
  int pickIf(bool take, int darkness, RandomGenerator& random) const {
    return positions_[static_cast<std::size_t>(random.drawIf(take, kDraws) * 256 + darkness)];
  }

 private:
  static constexpr int kDraws = 100;
  std::vector<std::uint8_t> positions_;  // by draw, then darkness
};

// The seven 8 x 16 cells of block and shade glyphs, black on white, 56 x 16 pixels.
const Bitmap32& BlockGlyphStrip();

struct AsciiSettings {
  int SizeFactor = 10;
  int FontSize = 16;
  int Coverage = 25;
  int Variance = 35;
  int CutOff = 10;
  bool Blocks = false;
  bool TypeWriter = false;
  bool BlackWhiteHtml = false;
  bool Compensate = false;
  bool AvoidAngleBrackets = false;  // " Open in internet browser" is checked
  bool HighQuality = true;

  static AsciiSettings fromPanel(const Panel& panel);
};

// Everything the two renderers read besides the rasters.
struct AsciiInputs {
  const AsciiSettings& settings;
  const Panel& panel;  // colour correction sliders
  const FontSpec& font;
  const CoverageTable& coverage;
  int charAngle = 0;
  int chaoticness = 0;
  bool reportProgress = true;
  // When only the text results are wanted, no glyph is drawn or recorded and the result
  // raster may be empty; the grid still follows resultWidth x resultHeight.
  bool drawPicture = true;
  int resultWidth = 0;
  int resultHeight = 0;
  // Each cell takes its draws from its own place in the generator's sequence, counted from
  // where the run starts it, so that a cell keeps its letter whatever other cells draw.
  bool drawsPerCell = false;
};

// The rows of a run. With an `htmlSink`, HTML rows go there as they are made and are not
// kept: a coloured HTML result runs to megabytes, which cost more to keep than to write.
struct AsciiLines {
  std::vector<std::string> text;
  std::vector<std::string> html;
  std::function<void(std::string_view)> htmlSink;
  int columns = 0;
  int rows = 0;

  void addHtml(std::string line);
};

// Character mode: draws on `result` (cleared, sized), appends rows to `lines` and records.
void RenderAsciiCharacters(Bitmap32& result, const Bitmap32& source, const AsciiInputs& in,
                           AsciiLines& lines, PlacedList& placed, RandomGenerator& random,
                           TextRenderer& text, RunContext& run);
// The cell of one character of a run: the width of "M" and the text height of its font in
// character mode, the glyph cell of the block strip in block mode.
struct AsciiCell {
  int width = 1;
  int height = 1;
};
inline constexpr AsciiCell kBlockCell{8, 16};

// The columns and rows of cells over a result of width x height: fewer rows with
// CBCompensate.
struct AsciiGrid {
  int columns = 0;
  int rows = 0;
};
AsciiGrid asciiGrid(const AsciiSettings& settings, AsciiCell cell, int width, int height);

// Block mode: resizes `result` to the grid of block cells, appends HTML rows only.
void RenderAsciiBlocks(Bitmap32& result, const Bitmap32& source, const AsciiInputs& in,
                       AsciiLines& lines, RunContext& run);
AsciiCell asciiCellFor(const AsciiSettings& settings, const FontSpec& artFont,
                       TextRenderer& text);

// The whole Start command of the ASCII page without its window steps. Its picture, placed
// list, text and HTML rows become the ASCII art's result.
Result<EngineRun> StartASCIIArt(Workspace& ws, RunContext& run, TextRenderer& text,
                                const EngineOutputs& outputs);

}  // namespace rw
