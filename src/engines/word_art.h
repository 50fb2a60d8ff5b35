// Word art: the picture rebuilt from whole words of the text (one word per line). Dark grid
// points of a grey tone map receive words whose size grows with the darkness and whose
// box fits the dark room to their right that no earlier word covers; light parts stay empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/engine_run.h"
#include "platform/bitmap32.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

// The Word page's sliders, read once at the start of a run.
struct WordArtSettings {
  int SizeFactor = 10;    // SizeBar3, tenths of the source size
  int BaseFontSize = 16;  // FontSizeBar3
  int FontChange = 8;     // FontChangeBar2, chance in tenths of a random face per word
  int Contrast = 0;       // ContrastBar2
  int Threshold = 100;    // ThresholdBar
  int Density = 50;       // DensityBar
  int LineDistance = 32;  // LineDistBar2

  static WordArtSettings fromPanel(const Panel& panel);
  // Percent chance of a word at a dark grid point: Round(DensityBar / 2).
  int chance() const;
  // Grid pitch in result pixels: Round(LineDistBar2 / 4).
  int gridStep() const;
  // Grey levels from this one up count as light: 255 - ThresholdBar.
  int level() const { return 255 - Threshold; }
};

// The fewest text lines word art works with; a shorter text is refused.
inline constexpr int kWordArtMinimumLines = 65;

// ReadBasicWordData: ResultBitmap sized Round(SizeBar3 / 10 x source) and cleared to the
// background colour. Gives the settings, the words' font (ArtFont at FontSizeBar3) and the
// size read-out "<text 71>: C x R" of an "M" grid.
struct WordArtPreparation {
  WordArtSettings settings;
  FontSpec font;
  std::string sizeReadout;
};
WordArtPreparation ReadBasicWordData(Workspace& ws, TextRenderer& text);

struct WordArtInputs {
  const WordArtSettings& settings;
  const std::vector<std::u32string>& lines;   // every line is one word
  const std::vector<int>& linesByLength;      // positions 1..last ordered by length
  const FontSpec& artFont;  // the words' face, style and colour; the dark-run rows' font
  int charAngle = 0;        // recorded with every word (0 outside movie rendering)
  // Every row restarts the random sequence, seeded from this value and the row: a row's
  // words do not depend on how many random numbers the rows above it drew, and a run with
  // the same seed repeats exactly.
  std::uint64_t runSeed = 0;
  bool reportProgress = true;
};

struct WordArtOutcome {
  bool completed = false;  // false when the run was cancelled
  int words = 0;
  // The face of every word written, in drawing order (the placed list does not keep it).
  std::vector<std::string> faces;
};

// The engine proper. `toneMap` (result size, grey): the box of every word written (its
// width and a gap, by its text height) is painted white in it, so no later grid point
// inside qualifies, and no later word reaches into it.
WordArtOutcome RenderWordArt(Bitmap32& result, Bitmap32& toneMap, const WordArtInputs& in,
                             PlacedList& placed, RandomGenerator& random, TextRenderer& text,
                             RunContext& run);

// The refusal of a text of fewer than 65 lines, if the text is one. The built-in sample text
// is never refused: word art writes the built-in word list in its place.
std::optional<std::string> WordArtDeclines(const Workspace& ws);

// The Start command of the Word page without its window steps. Declines a text of fewer than
// 65 lines (with language texts 244 and 246); refuses a missing picture and a picture file
// that can no longer be read (the tone map is decoded from the file again).
Result<EngineRun> StartWordArt(Workspace& ws, RunContext& run, TextRenderer& text,
                               const EngineOutputs& outputs);

// WordArtTuning: the read-outs of the contrast, threshold, density and line-distance
// sliders and the tone-map preview of the reduced picture (PreviewView, else the source).
struct WordArtTuningView {
  std::string LineDistLbl2;
  std::string ContrastLbl2;
  std::string ThresholdLbl;
  std::string DensityLbl;
  Bitmap32 preview;
};
WordArtTuningView WordArtTuning(const Workspace& ws);

}  // namespace rw
