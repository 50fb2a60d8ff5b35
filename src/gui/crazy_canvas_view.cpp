/*
 * Turns left-button input into strokes on the canvas. A press begins the stroke and starts the
 * timer, moves pass on the pen position, and each tick draws through StartDrawing until the
 * release. The running timer doubles as the stroke flag that stroking() reports, so stopping it is
 * what ends a stroke for this view.
 */
#include "gui/crazy_canvas_view.h"

#include <QMouseEvent>

#include "app/workspace.h"
#include "engines/crazy_characters.h"
#include "gui/paint_cursors.h"

namespace rw {

namespace {

constexpr int kTickMs = 20;

}  // namespace

CrazyCanvasView::CrazyCanvasView(Workspace& ws, TextRenderer& text, QWidget* parent)
    : LayeredCanvasView(ws.crazy.canvas, parent), ws_(ws), text_(text) {
  // The pen follows the mouse between presses too, so a stroke starts where the cursor is.
  viewport()->setMouseTracking(true);
  setTool(CrazyCursor::Pencil);
  ticks_.setInterval(kTickMs);
  connect(&ticks_, &QTimer::timeout, this, &CrazyCanvasView::tick);
}

// Changes the idle cursor alone; the chosen tool is not stored here.
void CrazyCanvasView::setTool(CrazyCursor cursor) {
  switch (cursor) {
    case CrazyCursor::Pencil: setIdleCursor(paintCursor(PaintCursor::Pencil)); break;
    case CrazyCursor::Eraser: setIdleCursor(paintCursor(PaintCursor::Eraser)); break;
    case CrazyCursor::TextBeam: setIdleCursor(Qt::IBeamCursor); break;
  }
}

void CrazyCanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return RasterViewer::mousePressEvent(event);
  if (!paintingAllowed() || stroking()) return;
  const QPoint p = canvasPoint(event->position());
  CrazyImgEnMouseDown(ws_, p.x(), p.y());
  if (!ws_.crazy.CrazyMouseDown) return;  // no picture, no canvas
  ticks_.start();
  showChanges();
}

void CrazyCanvasView::mouseMoveEvent(QMouseEvent* event) {
  if (paintingAllowed()) {
    const QPoint p = canvasPoint(event->position());
    CrazyImgEnMouseMove(ws_, p.x(), p.y());
  }
  RasterViewer::mouseMoveEvent(event);
}

void CrazyCanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return RasterViewer::mouseReleaseEvent(event);
  if (!stroking()) return;
  // Stopped before the permission check, so no tick outlives the button even when painting has
  // been disallowed meanwhile.
  ticks_.stop();
  if (!paintingAllowed()) return;
  CrazyImgEnMouseUp(ws_);
  showChanges();
  // The eraser or text cursor therefore lasts for one completed stroke.
  setTool(CrazyCursor::Pencil);
}

void CrazyCanvasView::tick() {
  // Permission can go away in mid-stroke; stopping the timer also clears stroking(), so a later
  // press can start afresh.
  if (!paintingAllowed()) {
    ticks_.stop();
    return;
  }
  StartDrawing(ws_, text_);
  showChanges();
}

}  // namespace rw
