/*
 * Turns mouse and key events into strokes on the crazy drawing layer. Mouse down prepares the
 * colour source, the pen position and the undo state; moves merely update PenX and PenY, and the
 * timer ticks do the drawing or erasing there. Mouse up ends the stroke, refreshes the result
 * picture and saves the layer. Undo relies on the list length noted at mouse down to drop the
 * stroke's characters together with its pixels.
 */
#include "engines/crazy_painting.h"

#include <algorithm>

#include "app/readouts.h"
#include "engines/colors.h"
#include "engines/crazy_characters.h"
#include "engines/engine.h"
#include "platform/numbers.h"
#include "platform/utf.h"
#include "sources/color_correction.h"

namespace rw {

namespace {

std::string crazyTempFile(const Workspace& ws) {
  return tempResultPath(ws, *findEngine(Engine::Crazy));
}

// An index outside the text leaves WordEdit as it is.
void showWordEditLine(Workspace& ws) {
  const int index = ws.crazy.WordEditIndex;
  if (index >= 0 && index <= ws.TextLastIndex()) {
    ws.panel.setText("WordEdit", toUtf8(ws.TextLines[static_cast<std::size_t>(index)]));
  }
}

}  // namespace

int canvasCoordinate(int viewPosition, int scroll, int imageOffset, double zoomPercent) {
  if (zoomPercent <= 0) return 0;
  // View 100, scroll 50 and offset 10 at 200 percent give 140 / 200 x 100 = 70.
  return Round((viewPosition + scroll - imageOffset) / zoomPercent * 100.0);
}

void CrazyImgEnMouseDown(Workspace& ws, int x, int y) {
  CrazyState& cz = ws.crazy;
  if (!ensureCrazyCanvas(ws)) return;
  if (!cz.CrazyDrawingActive) {
    crazyPlaced(ws).clear();
    cz.CrazyDrawingActive = true;
  }
  cz.CrazyMouseDown = true;
  // The colour correction works on this view, so SourceBitmap keeps its own colours.
  cz.CrazySourceView = ws.SourceBitmap;
  PreProcess(cz.CrazySourceView, ws.panel);
  ws.PenX = x;
  ws.PenY = y;
  cz.canvas.setCurrentLayer(CrazyState::kDrawingLayer);
  cz.canvas.moveTo(x, y);
  // The undo state and the list length are taken together, before anything is drawn, so that an
  // undo brings both back to the same moment.
  cz.canvas.saveUndo();
  cz.placedAtUndo = crazyPlaced(ws).PlacedCount();
  changeFontByChance(ws, ws.panel.value("FontChangeBar3"));
}

void CrazyImgEnMouseMove(Workspace& ws, int x, int y) {
  ws.PenX = x;
  ws.PenY = y;
}

void StartDrawing(Workspace& ws, TextRenderer& text) {
  if (ws.PaintTool == 1) {
    EraseCharacter(ws);
    return;
  }
  DrawCrazyCharacter(ws, text, CrazySettings::fromPanel(ws.panel), ws.PaintTool);
  // A switch to the eraser mid-stroke erases from here, not from where the stroke began.
  ws.crazy.canvas.moveTo(ws.PenX, ws.PenY);
}

void EraseCharacter(Workspace& ws) {
  CrazyState& cz = ws.crazy;
  // Ticks outside a stroke erase nothing.
  if (!cz.CrazyMouseDown || cz.canvas.empty()) return;
  cz.canvas.setCurrentLayer(CrazyState::kDrawingLayer);
  // The background colour rather than white: the drawing's own paper.
  cz.canvas.setPen(ws.panel.value("FontSizeBar4"), ColorToColor32(ws.BackgroundColor()));
  cz.canvas.lineTo(ws.PenX, ws.PenY);
}

void CrazyImgEnMouseUp(Workspace& ws) {
  CrazyState& cz = ws.crazy;
  ws.PaintTool = 0;
  cz.PathStep = 0;
  cz.PathCharIndex = 1;
  cz.CrazyMouseDown = false;
  cz.WordEditIndex = cz.WordEditIndex + 1 > ws.TextLastIndex() ? 0 : cz.WordEditIndex + 1;
  showWordEditLine(ws);
  refreshCrazyResult(ws);
  keepCrazyTempFile(ws, crazyTempFile(ws));
}

bool UndoCrazyDraw(Workspace& ws) {
  CrazyState& cz = ws.crazy;
  if (!cz.canvas.undo()) return false;
  // Allows one step only, since placedAtUndo remembers a single length.
  cz.canvas.clearUndo();
  crazyPlaced(ws).truncate(cz.placedAtUndo);
  // Mouse up moved on by a line; stepping back offers the earlier line again.
  if (cz.WordEditIndex > 0) {
    --cz.WordEditIndex;
    showWordEditLine(ws);
  }
  refreshCrazyResult(ws);
  keepCrazyTempFile(ws, crazyTempFile(ws));
  return true;
}

CrazyCursor CrazyKeyDown(Workspace& ws, const CrazyKeys& keys) {
  CrazyState& cz = ws.crazy;
  // Each key press starts from the characters tool, and the modifiers below override it.
  ws.PaintTool = 0;
  CrazyCursor cursor = CrazyCursor::Pencil;
  if (keys.key == CrazyKeys::Key::PageUp || keys.key == CrazyKeys::Key::PageDown) {
    const int step = keys.key == CrazyKeys::Key::PageUp ? -1 : 1;
    // Unlike mouse up, paging stops at the ends. The inner max keeps the clamp's upper bound from
    // falling below 0 when the text has no lines.
    cz.WordEditIndex = std::clamp(cz.WordEditIndex + step, 0, std::max(0, ws.TextLastIndex()));
    showWordEditLine(ws);
  }
  if (keys.shift) {
    ws.PaintTool = 1;
    cursor = CrazyCursor::Eraser;
  }
  if (keys.ctrl && keys.key == CrazyKeys::Key::Z) UndoCrazyDraw(ws);
  // Tested after Shift alone, because it has to replace the eraser chosen there.
  if (keys.ctrl && keys.shift) {
    ws.PaintTool = 2;
    cursor = CrazyCursor::TextBeam;
  }
  return cursor;
}

CrazyCursor CrazyKeyUp(Workspace& ws) {
  ws.PaintTool = 0;
  return CrazyCursor::Pencil;
}

CrazyLimitsView SatLumHideImage(const Workspace& ws) {
  CrazyLimitsView view;
  auto readout = [&](const char* control) {
    const ReadoutDef* def = findReadout(control);
    return def != nullptr ? readoutText(*def, ws.panel.value(control), ws.LanguageText)
                          : std::string();
  };
  view.LumLimitLbl = readout("LumLimitBar");
  view.SatLimitLbl = readout("SatLimitBar");
  const int lum = ws.panel.value("LumLimitBar"), sat = ws.panel.value("SatLimitBar");
  // One percent is 0.7 pixels. Limits of 30 for brightness and 50 for saturation give top 49 and
  // height 21, so the rectangle is (0, 49, 35, 70), or (35, 49, 70, 70) when inverted.
  const int top = Round((100 - lum) * 0.7), height = Round(lum * 0.7);
  if (ws.panel.checked("InvertBox")) {
    const int left = Round(sat * 0.7);
    view.HSVImg_2 = {left, top, left + Round((100 - sat) * 0.7), top + height};
  } else {
    view.HSVImg_1 = {0, top, Round(sat * 0.7), top + height};
  }
  return view;
}

}  // namespace rw
