// Draw art: the lines drawn on the draw canvas turned into characters. Every cell of the grid
// that holds enough ink gets the candidate character whose shape (the mean brightness of nine
// zones) is nearest to the ink in the cell.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/engine_run.h"
#include "engines/glyph_helpers.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

// The candidates when SignEdit is empty.
inline constexpr std::u32string_view kDrawFallbackCharacters = U"\\|/-_*^";
inline constexpr int kDrawMaxCandidates = 100;

// A cell whose zones add up to less than this gets a character: Round((100 - sharpness) x
// 2.55 x 9).
int drawInkThreshold(int sharpness);

// The candidate nearest to `cell` by the sum of the zones' differences; among equals the
// first. -1 when none comes below the distance of white to black in every zone.
int nearestCandidate(const GlyphZones& cell, std::span<const GlyphZones> candidates);

struct DrawArtLines {
  std::vector<std::string> text;
  std::vector<std::string> html;
};

// RenderDrawArt: the lines layer matched cell by cell; the characters are drawn on the text
// layer (the source size, white ground) and recorded in ws.placed, the rows appended to
// `lines`. The canvas must be built (ensureDrawCanvas).
void RenderDrawArt(Workspace& ws, TextRenderer& text, DrawArtLines& lines);

// A textured result from "Apply" replaces the characters' layer, which is what the temporary
// file holds, even while the pen is on the drawn lines; the result picture too. False when
// it does not fit the canvas.
bool takeTexturedDrawArt(Workspace& ws, Bitmap32&& textured);

// StartFindDrawLines: one draw art run on the canvas as it stands (built for the picture
// when it is not yet); its result is the text layer, with the text and HTML rows.
Result<EngineRun> StartFindDrawLines(Workspace& ws, RunContext& run, TextRenderer& text,
                                     const EngineOutputs& outputs);

}  // namespace rw
