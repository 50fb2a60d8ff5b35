// Painting crazy characters with the mouse: what the window calls on mouse down, mouse move,
// every tick of its 20 ms painting timer, mouse up and key changes, in canvas pixels. The
// window keeps the timer running from mouse down to mouse up and repaints the part of the
// canvas that ws.crazy.canvas.takeDirty() names after every call.
#pragma once

#include <string>

#include "app/workspace.h"
#include "platform/font.h"
#include "platform/layered_canvas.h"

namespace rw {

// Canvas pixel under a view position: Round((view + scroll - image offset) / zoom x 100),
// zoom in percent.
int canvasCoordinate(int viewPosition, int scroll, int imageOffset, double zoomPercent);

// Mouse pressed at canvas pixel (x, y): starts a stroke with the current PaintTool (a new
// drawing empties the placed list first), takes the colours from the colour-corrected
// picture and saves the undo state.
void CrazyImgEnMouseDown(Workspace& ws, int x, int y);
// Mouse moved, pressed or not.
void CrazyImgEnMouseMove(Workspace& ws, int x, int y);
// One timer tick: a character (PaintTool 0), the eraser (1) or the path text (2).
void StartDrawing(Workspace& ws, TextRenderer& text);
// The eraser's step: a line in the background colour, FontSizeBar4 wide, from the last pen
// position to the current one. Erased characters stay in the placed list.
void EraseCharacter(Workspace& ws);
// Mouse released: the stroke ends, the result picture is brought up to date, and WordEdit
// offers the next line of the text.
void CrazyImgEnMouseUp(Workspace& ws);
// Ctrl+Z: the last stroke or automatic run undone, with its characters; only one step, so a
// second Ctrl+Z does nothing. False when there was nothing to undo.
bool UndoCrazyDraw(Workspace& ws);

// The keys the Crazy page listens to; Esc cancels a run in the window itself.
struct CrazyKeys {
  enum class Key { Other, PageUp, PageDown, Z };
  Key key = Key::Other;
  bool shift = false;
  bool ctrl = false;
};
enum class CrazyCursor { Pencil, Eraser, TextBeam };
// FormKeyDown on the Crazy page: chooses PaintTool (Shift the eraser, Ctrl+Shift the path
// text), steps WordEdit through the lines of the text (Page Up / Page Down) and undoes
// (Ctrl+Z). Gives the cursor for the canvas.
CrazyCursor CrazyKeyDown(Workspace& ws, const CrazyKeys& keys);
// FormKeyUp: back to the characters tool.
CrazyCursor CrazyKeyUp(Workspace& ws);

// SatLumHideImage: the read-outs of the two limits and the parts of the 70 x 70 pixel
// saturation-brightness square (saturation across, brightness down) that the limits
// exclude, for the window to shade. An empty rectangle is not drawn.
struct CrazyLimitsView {
  std::string LumLimitLbl;
  std::string SatLimitLbl;
  CanvasRect HSVImg_1;
  CanvasRect HSVImg_2;
};
CrazyLimitsView SatLumHideImage(const Workspace& ws);

}  // namespace rw
