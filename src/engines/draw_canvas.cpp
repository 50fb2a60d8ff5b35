/*
 * Builds and edits the layered draw canvas: the picture, the character grid, the drawn lines and
 * the text. UpdateDrawLayers starts it afresh at the size of SourceBitmap and ends with DrawGrid,
 * which works out the cell size and the column and row counts that the matching and the tracing
 * use. Pen strokes, set pictures and traced outlines all go to the lines layer after saving an
 * undo state. Visibility, opacity and pen width are read from the panel.
 */
#include "engines/draw_canvas.h"

#include <algorithm>
#include <cstdio>

#include "engines/edge_trace.h"
#include "platform/numbers.h"
#include "platform/resample.h"
#include "platform/utf.h"
#include "sources/color_correction.h"

namespace rw {

namespace {

constexpr Color32 kWhite = 0xFFFFFFFFu;
constexpr Color32 kBlack = 0xFF000000u;
constexpr Color32 kGridGrey = 0xFF7F7F7Fu;
constexpr int kGridOpacity = 128;
constexpr int kMaxCandidates = 100;
constexpr std::string_view kRefill = "\\|/-_=+o";
// Index of the read-out's label in LanguageText.
constexpr int kMosaicSizeText = 71;

void drawGridLines(Bitmap32& raster, int columns, int rows, int w, int h) {
  // Counts to `rows` inclusive for the closing line. The counts are rounded, so that line can lie
  // outside: height 100 with cells of 18 gives 6 rows, and 6 x 18 = 108 is skipped.
  for (int r = 0; r <= rows; ++r) {
    const int y = r * h;
    if (y >= raster.height()) break;
    std::fill_n(raster.row(y), raster.width(), kGridGrey);
  }
  for (int c = 0; c <= columns; ++c) {
    const int x = c * w;
    if (x >= raster.width()) break;
    for (int y = 0; y < raster.height(); ++y) raster.row(y)[x] = kGridGrey;
  }
}

// Takes its picture by value, so the caller's copy keeps its colours.
Bitmap32 toGrey(Bitmap32 picture) {
  ConvertToGray(picture);
  return picture;
}

}  // namespace

// The grid's cells and the characters drawn into them both take their size from this font, which
// keeps them in step.
FontSpec drawGridFont(const Workspace& ws) {
  FontSpec font;
  font.face = "Courier New";
  font.size = ws.panel.value("FontSizeBar5");
  font.bold = true;
  font.color = ws.ArtFont.color;
  return font;
}

// Discards the lines and text drawn so far. The reset comes first because the layers need the new
// size, and DrawGrid last because it measures the canvas.
void UpdateDrawLayers(Workspace& ws, TextRenderer& text) {
  DrawState& d = ws.draw;
  const int w = ws.SourceBitmap.width(), h = ws.SourceBitmap.height();
  d.canvas.reset(w, h, kWhite);
  d.canvas.setLayer(DrawState::kPictureLayer, ws.SourceBitmap);
  for (int layer = DrawState::kGridLayer; layer < DrawState::kLayerCount; ++layer) {
    // With the darker pixel winning, a layer's white lets the layers below show through and black
    // strokes stay on top.
    d.canvas.setMode(layer, LayerMode::Darkest);
  }
  DrawTransBarChange(ws);
  ShowLayers(ws);
  d.canvas.setCurrentLayer(DrawState::kLinesLayer);
  d.penDown = false;
  DrawGrid(ws, text);
}

bool ensureDrawCanvas(Workspace& ws, TextRenderer& text) {
  if (ws.SourceBitmap.empty()) return false;
  const LayeredCanvas& canvas = ws.draw.canvas;
  // A canvas of the right size is kept, with the lines on it.
  if (canvas.width() != ws.SourceBitmap.width() || canvas.height() != ws.SourceBitmap.height()) {
    UpdateDrawLayers(ws, text);
  }
  return true;
}

void DrawGrid(Workspace& ws, TextRenderer& text) {
  DrawState& d = ws.draw;
  // gridBusy turns away a nested call while the grid is being rebuilt.
  if (d.gridBusy || d.canvas.empty()) return;
  d.gridBusy = true;
  const FontSpec font = drawGridFont(ws);
  // At least 1, since both sizes are divisors below.
  d.cellWidth = std::max(1, text.textWidth(font, U"M"));
  d.cellHeight = std::max(1, text.textHeight(font));
  const int w = d.canvas.width(), h = d.canvas.height();
  // Rounded, not cut off: width 648 with cells of 10 gives 65 columns, the last one reaching past
  // the edge.
  d.DrawColumns = Round(static_cast<double>(w) / d.cellWidth);
  d.DrawRows = Round(static_cast<double>(h) / d.cellHeight);
  Bitmap32 grid(w, h, kWhite);
  drawGridLines(grid, d.DrawColumns, d.DrawRows, d.cellWidth, d.cellHeight);
  d.canvas.setLayer(DrawState::kGridLayer, std::move(grid));
  d.canvas.setOpacity(DrawState::kGridLayer, kGridOpacity);
  d.gridBusy = false;
}

std::string drawGridReadout(const Workspace& ws) {
  char buffer[48];
  // Two numbers of at most 11 characters and the fixed text need 28 bytes with the terminator, so
  // 48 suffice.
  std::snprintf(buffer, sizeof buffer, ": %d x %d", ws.draw.DrawColumns, ws.draw.DrawRows);
  return ws.LanguageText[kMosaicSizeText] + buffer;
}

void ClearDrawnLines(Workspace& ws, TextRenderer& text) {
  if (!ws.SourceBitmap.empty()) UpdateDrawLayers(ws, text);
}

void SetGridFontSize(Workspace& ws, TextRenderer& text) {
  // A quarter of the font size, so size 24 gives a pen of 6. The rebuild is needed because the new
  // font changes the cells.
  ws.panel.setValue("PenThickBar", Round(ws.panel.value("FontSizeBar5") / 4.0));
  ClearDrawnLines(ws, text);
}

void ShowLayers(Workspace& ws) {
  LayeredCanvas& canvas = ws.draw.canvas;
  canvas.setVisible(DrawState::kGridLayer, ws.panel.checked("GridLayerBox"));
  canvas.setVisible(DrawState::kTextLayer, ws.panel.checked("TextLayerBox"));
  canvas.setVisible(DrawState::kLinesLayer, ws.panel.checked("DrawLayerBox"));
}

void DrawTransBarChange(Workspace& ws) {
  ws.draw.canvas.setOpacity(DrawState::kPictureLayer, ws.panel.value("DrawTransBar"));
}

void DrawImgEnMouseDown(Workspace& ws, int x, int y) {
  DrawState& d = ws.draw;
  if (d.canvas.empty()) return;
  // A draw art run leaves the text layer current, so the lines layer is chosen again before the
  // undo state is saved and the stroke begins.
  d.canvas.setCurrentLayer(DrawState::kLinesLayer);
  d.canvas.saveUndo();
  // Box and layer are switched on together, so a stroke on a hidden layer shows and the panel
  // agrees with it.
  ws.panel.setValue("DrawLayerBox", 1);
  d.canvas.setVisible(DrawState::kLinesLayer, true);
  d.canvas.setPen(ws.panel.value("PenThickBar"), kBlack);
  d.canvas.moveTo(x, y);
  d.penDown = true;
}

void DrawImgEnMouseMove(Workspace& ws, int x, int y, bool erase) {
  DrawState& d = ws.draw;
  if (!d.penDown) return;
  // Set on every move, so the width and the eraser can change within a stroke. Erasing paints
  // white, which the Darkest mode treats as nothing drawn.
  d.canvas.setPen(ws.panel.value("PenThickBar"), erase ? kWhite : kBlack);
  d.canvas.lineTo(x, y);
}

void DrawImgEnMouseUp(Workspace& ws) { ws.draw.penDown = false; }

bool UndoLineDraw(Workspace& ws) {
  DrawState& d = ws.draw;
  // Refused during a stroke, whose undo state is still in use.
  if (d.penDown) return false;
  const bool undone = d.canvas.undo();
  // One step only: a second undo finds nothing and returns false.
  d.canvas.clearUndo();
  return undone;
}

std::string SignEditKeyDown(const std::string& characters) {
  std::u32string s = toUtf32(characters);
  if (s.empty()) return std::string(kRefill);
  // Counted in characters, so the cut never splits a UTF-8 sequence; shorter input comes back
  // unchanged.
  if (s.size() > static_cast<std::size_t>(kMaxCandidates)) {
    s.resize(kMaxCandidates);
    return toUtf8(s);
  }
  return characters;
}

void setDrawnLines(Workspace& ws, const Bitmap32& strokes) {
  DrawState& d = ws.draw;
  if (d.canvas.empty() || strokes.empty()) return;
  Bitmap32 lines = toGrey(strokes);
  // Scaled to the canvas without regard to the strokes' own proportions, so that the layer fits.
  resampleLanczos(lines, d.canvas.width(), d.canvas.height());
  d.canvas.setCurrentLayer(DrawState::kLinesLayer);
  d.canvas.saveUndo();
  d.canvas.setLayer(DrawState::kLinesLayer, std::move(lines));
}

bool TraceOutlines(Workspace& ws, TextRenderer& text) {
  if (!ensureDrawCanvas(ws, text)) return false;
  DrawState& d = ws.draw;
  // Needs the canvas first, because building it sets cellWidth.
  const std::vector<EdgeSegment> segments = traceEdges(toGrey(ws.SourceBitmap), d.cellWidth);
  d.canvas.setCurrentLayer(DrawState::kLinesLayer);
  // Saved before the layer is wiped, so that an undo brings back the lines the outlines replace.
  d.canvas.saveUndo();
  d.canvas.fillLayer(DrawState::kLinesLayer, kWhite);
  d.canvas.setPen(ws.panel.value("PenThickBar"), kBlack);
  for (const EdgeSegment& s : segments) {
    // Each segment starts with its own move, so separate segments are not joined by a line.
    d.canvas.moveTo(s.x0, s.y0);
    d.canvas.lineTo(s.x1, s.y1);
  }
  ws.panel.setValue("DrawLayerBox", 1);
  d.canvas.setVisible(DrawState::kLinesLayer, true);
  return true;
}

}  // namespace rw
