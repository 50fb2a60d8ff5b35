/*
 * Turns the left button's press, moves and release into calls that draw on the workspace's canvas.
 * Whether a stroke is going on is read from ws.draw.penDown, so the view keeps no copy of its own.
 */
#include "gui/draw_canvas_view.h"

#include <QMouseEvent>

#include "app/workspace.h"
#include "engines/draw_canvas.h"
#include "gui/paint_cursors.h"

namespace rw {

DrawCanvasView::DrawCanvasView(Workspace& ws, QWidget* parent)
    : LayeredCanvasView(ws.draw.canvas, parent), ws_(ws) {
  setErasing(false);
}

void DrawCanvasView::setErasing(bool erasing) {
  erasing_ = erasing;
  setIdleCursor(paintCursor(erasing ? PaintCursor::Eraser : PaintCursor::Pencil));
}

bool DrawCanvasView::stroking() const { return ws_.draw.penDown; }

void DrawCanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return RasterViewer::mousePressEvent(event);
  if (!paintingAllowed() || stroking()) return;
  const QPoint p = canvasPoint(event->position());
  DrawImgEnMouseDown(ws_, p.x(), p.y());
  showChanges();
}

void DrawCanvasView::mouseMoveEvent(QMouseEvent* event) {
  if (stroking() && paintingAllowed()) {
    const QPoint p = canvasPoint(event->position());
    // Shift on the event counts beside erasing_, so the stroke erases even if setErasing() was not
    // told of the key.
    DrawImgEnMouseMove(ws_, p.x(), p.y(),
                       erasing_ || (event->modifiers() & Qt::ShiftModifier));
    showChanges();
  }
  RasterViewer::mouseMoveEvent(event);
}

void DrawCanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return RasterViewer::mouseReleaseEvent(event);
  // Permission to paint is not asked here, so a stroke can end even when painting has been
  // disallowed.
  DrawImgEnMouseUp(ws_);
}

}  // namespace rw
