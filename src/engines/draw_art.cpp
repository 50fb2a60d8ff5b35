/*
 * Matches the drawn lines against character shapes, cell by cell, and draws the winners as a text
 * picture. StartFindDrawLines makes sure of the canvas, empties ws.placed and lets RenderDrawArt
 * fill the text layer, the placed list and the rows. It then writes the files from those and
 * stores them as the Draw result. Matching uses ws.DrawFont, while the output uses the grid's
 * font, so the lines layer is first rescaled from one cell size to the other.
 */
#include "engines/draw_art.h"

#include <algorithm>
#include <cstdlib>

#include "engines/draw_canvas.h"
#include "engines/html_rows.h"
#include "platform/numbers.h"
#include "platform/resample.h"
#include "platform/utf.h"

namespace rw {

namespace {

constexpr int kWhiteDistance = 9 * 255;

std::u32string candidateCharacters(const Workspace& ws) {
  std::u32string s = toUtf32(ws.panel.text("SignEdit"));
  if (s.empty()) return std::u32string(kDrawFallbackCharacters);
  // The limit counts characters, not bytes, since the text is UTF-32 by now.
  if (s.size() > static_cast<std::size_t>(kDrawMaxCandidates)) s.resize(kDrawMaxCandidates);
  return s;
}

// The drawn lines as grey, every grid cell resampled to the size of a template cell.
Bitmap32 drawingAtTemplateScale(const Workspace& ws, int tw, int th) {
  const DrawState& d = ws.draw;
  Bitmap32 scaled;
  // Stretches the whole layer to the whole grid, so that cell (c, r) starts exactly at (c x tw, r
  // x th) even where the canvas is no exact multiple of the cell size.
  resampleLanczos(d.canvas.layer(DrawState::kLinesLayer), scaled, d.DrawColumns * tw,
                  d.DrawRows * th);
  return scaled;
}

}  // namespace

int drawInkThreshold(int sharpness) {
  // (100 - sharpness) x 2.55 x 9 in hundredths, so that the halves round as they should
  // (2065.5 is 2065.4999... in binary floating point).
  const int hundredths = (100 - sharpness) * 255 * 9;
  int whole = hundredths / 100;
  const int rest = hundredths % 100;
  // Halves go to the even number: sharpness 10 gives 206550 hundredths, hence 2066, while
  // sharpness 30 gives 160650, hence 1606.
  if (rest > 50 || (rest == 50 && whole % 2 != 0)) ++whole;
  return whole;
}

int nearestCandidate(const GlyphZones& cell, std::span<const GlyphZones> candidates) {
  // Starting at the limit with a strict comparison gives both the -1 for no match and the first
  // candidate among equals.
  int best = -1, bestDistance = kWhiteDistance;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    int distance = 0;
    for (int z = 0; z < 9; ++z) distance += std::abs(cell[z] - candidates[k][z]);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(k);
    }
  }
  return best;
}

void RenderDrawArt(Workspace& ws, TextRenderer& text, DrawArtLines& lines) {
  DrawState& d = ws.draw;
  const std::u32string characters = candidateCharacters(ws);
  // Entry k has to belong to characters[k], because the index of the best template picks the
  // character to draw.
  const std::vector<GlyphZones> templates = BuildGlyphZoneTable(text, ws.DrawFont, characters);
  // At least 1, so that the cell bitmap is never empty.
  const int tw = std::max(1, text.textWidth(ws.DrawFont, U"m"));
  const int th = std::max(1, text.textHeight(ws.DrawFont));
  const Bitmap32 drawing = drawingAtTemplateScale(ws, tw, th);

  const FontSpec font = drawGridFont(ws);
  const int ow = text.textWidth(font, U"m"), oh = text.textHeight(font);
  Bitmap32 output(d.canvas.width(), d.canvas.height(), 0xFFFFFFFFu);
  const int threshold = drawInkThreshold(ws.panel.value("CutOffBar2"));

  Bitmap32 cell(tw, th);
  for (int r = 0; r < d.DrawRows; ++r) {
    std::u32string line;
    for (int c = 0; c < d.DrawColumns; ++c) {
      for (int y = 0; y < th; ++y) {
        std::copy_n(drawing.row(r * th + y) + c * tw, tw, cell.row(y));
      }
      const GlyphZones zones = GlyphZoneSignature(cell);
      int sum = 0;
      for (int z = 0; z < 9; ++z) sum += zones[z];
      const int best = nearestCandidate(zones, templates);
      // The zones hold brightness, so a high sum means little ink. A white cell adds up to 9 x 255
      // = 2295, which is the threshold at sharpness 0, and so stays blank. The space keeps later
      // characters of the row in their columns.
      if (sum >= threshold || best < 0) {
        line += U' ';
        continue;
      }
      const std::u32string_view glyph(&characters[static_cast<std::size_t>(best)], 1);
      line += glyph;
      text.drawAliased(output, font, c * ow, r * oh, glyph);
      // The colour the picture shows, so that the vector exports draw what it shows.
      ws.placed.RecordPlaced(c * ow, r * oh, 0, std::u32string(glyph), font.size, font.color);
    }
    lines.text.push_back(toUtf8(line));
    lines.html.push_back(toUtf8(line));
  }
  d.canvas.setLayer(DrawState::kTextLayer, std::move(output));
  d.canvas.setCurrentLayer(DrawState::kTextLayer);
}

bool takeTexturedDrawArt(Workspace& ws, Bitmap32&& textured) {
  // The layer gets a copy, because the bitmap is moved into the result afterwards; on a refusal
  // the result picture stays as it was.
  if (!ws.draw.canvas.setLayer(DrawState::kTextLayer, textured)) return false;
  ws.result(Engine::Draw).picture = std::move(textured);
  return true;
}

Result<EngineRun> StartFindDrawLines(Workspace& ws, RunContext& run, TextRenderer& text,
                                     const EngineOutputs& outputs) {
  return runExclusively(ws, Result<EngineRun>(busyRefusal()),
                        "Not enough memory for draw art of this size.",
                        [&]() -> Result<EngineRun> {
    if (!ensureDrawCanvas(ws, text)) return Status::error("Open a picture first.");
    ws.ActiveEngine = Engine::Draw;
    // RenderDrawArt appends to the list, so characters of an earlier run have to go first.
    ws.placed.clear();
    run.setStatus(ws.LanguageText[247]);
    DrawArtLines lines;
    // Step 1 comes before the rendering and step 2 after it, so the rows land between what the two
    // add. The cast keeps the fraction of the cell's proportions: 18 / 10 gives 1.8, not 1.
    PrepareHTMLPad(lines.html, 1, ws.HtmlTextColor(), ws.BackgroundColor(), ws.draw.DrawColumns,
                   static_cast<double>(ws.draw.cellHeight) / ws.draw.cellWidth);
    RenderDrawArt(ws, text, lines);
    PrepareHTMLPad(lines.html, 2, ws.HtmlTextColor(), ws.BackgroundColor(), 0, 0);

    const Bitmap32& art = ws.draw.canvas.layer(DrawState::kTextLayer);
    RunFiles files;
    files.picture(art, outputs.tempResultFile);
    files.lines(lines.text, outputs.textResultFile);
    files.lines(lines.html, outputs.htmlResultFile);
    EngineRun out;
    out.completed = true;
    out.warning = files.warning();
    out.sizeReadout = drawGridReadout(ws);
    // `art` refers to the canvas layer, so the result gets a copy and the layer stays.
    keepResult(ws, Engine::Draw, outputs.drawPicture ? Bitmap32(art) : Bitmap32());
    EngineResult& result = ws.result(Engine::Draw);
    // Moved only now, since the files above were written from these rows.
    result.textLines = std::move(lines.text);
    result.htmlLines = std::move(lines.html);
    ws.ResultMade = true;
    return out;
  });
}

}  // namespace rw
