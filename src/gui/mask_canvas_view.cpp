/*
 * Turns left-button mouse events into strokes on the workspace's density mask and keeps the canvas
 * scaled to the view. A press starts a stroke, moves continue it while PaintDragging is set, and
 * the release ends it through DensMaskMouseUp. Other buttons go on to RasterViewer.
 */
#include "gui/mask_canvas_view.h"

#include <QMouseEvent>

#include "app/workspace.h"
#include "gui/paint_cursors.h"
#include "sources/density_mask.h"

namespace rw {

MaskCanvasView::MaskCanvasView(Workspace& ws, QWidget* parent)
    : LayeredCanvasView(ws.DensMask, parent), ws_(ws) {
  showTool();
}

void MaskCanvasView::showTool() {
  static constexpr PaintCursor kCursors[] = {PaintCursor::Pencil, PaintCursor::Eraser,
                                             PaintCursor::Bucket};
  // PaintTool is an index into kCursors, so a value outside 0 to 2, say 3, falls back to the
  // pencil.
  setIdleCursor(paintCursor(kCursors[ws_.PaintTool >= 0 && ws_.PaintTool <= 2 ? ws_.PaintTool : 0]));
}

void MaskCanvasView::showMask() {
  showCanvas();
  fit();
}

void MaskCanvasView::fit() {
  if (const float s = fitScale(); s > 0.0f) setScale(s);
}

void MaskCanvasView::resizeEvent(QResizeEvent* event) {
  LayeredCanvasView::resizeEvent(event);
  fit();
}

void MaskCanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return RasterViewer::mousePressEvent(event);
  if (!paintingAllowed() || ws_.PaintDragging) return;
  // Read before the press is handled: a mask that was empty gets the whole canvas and a new fit,
  // an existing one just its changes.
  const bool wasEmpty = ws_.DensMask.empty();
  const QPoint p = canvasPoint(event->position());
  DensMaskMouseDown(ws_, p.x(), p.y());
  if (wasEmpty) return showMask();
  showChanges();
}

void MaskCanvasView::mouseMoveEvent(QMouseEvent* event) {
  if (ws_.PaintDragging && paintingAllowed()) {
    const QPoint p = canvasPoint(event->position());
    DensMaskMouseMove(ws_, p.x(), p.y());
    showChanges();
  }
  RasterViewer::mouseMoveEvent(event);
}

void MaskCanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return RasterViewer::mouseReleaseEvent(event);
  // Not held back by paintingAllowed(), so a stroke can still end when painting was disallowed
  // midway.
  DensMaskMouseUp(ws_);
}

}  // namespace rw
