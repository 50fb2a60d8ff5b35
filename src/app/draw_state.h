// The draw art's canvas: a white base, a faint copy of the picture, the character grid, the
// characters the last run found and the lines the user drew. engines/draw_canvas.h changes it;
// the window shows the canvas and forwards the pen to it.
#pragma once

#include "platform/layered_canvas.h"

namespace rw {

struct DrawState {
  static constexpr int kBaseLayer = 0;
  static constexpr int kPictureLayer = 1;
  static constexpr int kGridLayer = 2;
  static constexpr int kTextLayer = 3;
  static constexpr int kLinesLayer = 4;
  static constexpr int kLayerCount = 5;

  // One undo step, taken at every mouse press: only the last stroke can be undone.
  LayeredCanvas canvas{kLayerCount, 1};

  int DrawColumns = 0;
  int DrawRows = 0;
  // The grid cell: the size of "M" in the grid font.
  int cellWidth = 0;
  int cellHeight = 0;

  bool gridBusy = false;  // DrawGrid runs once at a time
  bool penDown = false;

  // A new picture ends the drawing: the canvas is rebuilt at the next use.
  void pictureOpened() {
    canvas.release();
    DrawColumns = DrawRows = 0;
    penDown = false;
  }
};

}  // namespace rw
