// The draw art's canvas (ws.draw, app/draw_state.h): its layers, the character grid, the
// pen and the one-step undo. The window calls these on its controls and mouse events and
// repaints what ws.draw.canvas.takeDirty() names; the command line fills the drawn lines
// from a picture of strokes or from the picture's traced outlines.
#pragma once

#include <string>

#include "app/workspace.h"
#include "platform/bitmap32.h"
#include "platform/font.h"

namespace rw {

// The grid font: Courier New at the FontSizeBar5 size, bold, in the art font's colour. Its
// "M" is the grid cell and its "m" the cell of the result characters.
FontSpec drawGridFont(const Workspace& ws);

// UpdateDrawLayers: every layer sized to the picture, all but the picture white, the
// picture layer at its DrawTransBar opacity, the undo step gone, then DrawGrid.
void UpdateDrawLayers(Workspace& ws, TextRenderer& text);
// Rebuilds the canvas when it does not match the picture; false when there is no picture.
bool ensureDrawCanvas(Workspace& ws, TextRenderer& text);
// DrawGrid: the grey grid of "M" cells on the grid layer at opacity 128, DrawColumns and
// DrawRows for the picture. A call while one runs returns at once.
void DrawGrid(Workspace& ws, TextRenderer& text);
// "Grid size: C x R" for the read-out under the draw panel.
std::string drawGridReadout(const Workspace& ws);

// ClearDrawnLines: drawn lines and characters gone, the picture stays.
void ClearDrawnLines(Workspace& ws, TextRenderer& text);
// SetGridFontSize: the pen width follows the font size (a quarter of it), and the grid
// changes, which clears the drawing.
void SetGridFontSize(Workspace& ws, TextRenderer& text);
// ShowLayers: the grid, character and line layers shown as their check boxes say.
void ShowLayers(Workspace& ws);
// The picture layer's opacity follows DrawTransBar (0..100 on the layer's 0..255 scale).
void DrawTransBarChange(Workspace& ws);

// The pen, in canvas pixels. Mouse down saves the undo step, shows the lines layer and
// starts a black stroke PenThickBar wide; a move while pressed draws a line to the new
// point, white (erasing) while `erase` is set; mouse up ends the stroke.
void DrawImgEnMouseDown(Workspace& ws, int x, int y);
void DrawImgEnMouseMove(Workspace& ws, int x, int y, bool erase);
void DrawImgEnMouseUp(Workspace& ws);
// Ctrl+Z: the last stroke undone; the undo step is used up, so a second call does nothing.
// False when there was nothing to undo.
bool UndoLineDraw(Workspace& ws);

// SignEditKeyDown: the candidate characters as a key press leaves them before it takes
// effect: at most 100 characters, and never empty.
std::string SignEditKeyDown(const std::string& characters);

// The drawn lines replaced by a picture of dark strokes on light ground, stretched to the
// canvas and taken as grey; one undo step brings the old lines back.
void setDrawnLines(Workspace& ws, const Bitmap32& strokes);
// The picture's outlines traced into the drawn lines, PenThickBar wide, at the scale of the
// grid; one undo step brings the old lines back. False when there is no picture.
bool TraceOutlines(Workspace& ws, TextRenderer& text);

}  // namespace rw
