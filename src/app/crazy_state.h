// The crazy characters' drawing: the two-layer canvas and the working state of its automatic
// runs and mouse strokes. The engine's functions (engines/crazy_*.h) change it; the window
// shows the canvas and forwards mouse, timer and key events to them.
#pragma once

#include <cstddef>

#include "platform/bitmap32.h"
#include "platform/layered_canvas.h"

namespace rw {

struct CrazyState {
  static constexpr int kPictureLayer = 0;
  static constexpr int kDrawingLayer = 1;

  // Layer 0 the picture, layer 1 the drawing (BackgroundColor where nothing is drawn, its
  // opacity from TransBar); one undo step: an undo empties the list, so only the last
  // stroke or run can ever be undone, and more steps would only hold full-size copies.
  LayeredCanvas canvas{2, 1};
  // The colours are taken from here: the picture, colour-corrected and pre-filtered.
  Bitmap32 CrazySourceView;

  bool CrazyDrawingActive = false;  // the result's placed list belongs to this drawing
  bool CrazyStarted = false;        // an automatic run saved the drawing to its temp file
  bool CrazyRunBusy = false;
  bool CrazyMouseDown = false;      // characters are drawn only while it is set

  // Text along the mouse path.
  int PathLastX = 0;
  int PathLastY = 0;
  int PathStep = 0;       // timer ticks of the current stroke
  int PathCharIndex = 1;  // 1-based, the next character of WordEdit
  int WordEditIndex = 0;  // the TextLines line WordEdit shows

  int ShadowOffsetX = 0;
  int ShadowOffsetY = 0;

  // Length of the result's placed list when the undo state was saved, so that undoing a
  // stroke also takes its characters out of the exports.
  std::size_t placedAtUndo = 0;

  // A new picture ends the drawing: the canvas is rebuilt at the next use.
  void pictureOpened() {
    canvas.release();
    CrazySourceView.release();
    CrazyStarted = false;
    CrazyDrawingActive = false;
  }
};

}  // namespace rw
