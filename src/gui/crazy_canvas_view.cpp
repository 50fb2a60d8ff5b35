#include "gui/crazy_canvas_view.h"

#include <QMouseEvent>

#include <cmath>

#include "app/workspace.h"
#include "engines/crazy_characters.h"
#include "gui/paint_cursors.h"

namespace rw {

namespace {

constexpr int kTickMs = 20;

}  // namespace

CrazyCanvasView::CrazyCanvasView(Workspace& ws, TextRenderer& text, QWidget* parent)
    : RasterViewer(parent), ws_(ws), text_(text) {
  setPanButton(Qt::RightButton);
  // The pen follows the mouse between presses too, so a stroke starts where the cursor is.
  viewport()->setMouseTracking(true);
  setTool(CrazyCursor::Pencil);
  ticks_.setInterval(kTickMs);
  connect(&ticks_, &QTimer::timeout, this, &CrazyCanvasView::tick);
}

void CrazyCanvasView::showCanvas() {
  LayeredCanvas& canvas = ws_.crazy.canvas;
  (void)canvas.takeDirty();
  if (canvas.empty()) {
    composite_.release();
    setImage({});
    return;
  }
  canvas.composite(composite_);
  setImage(QImage(reinterpret_cast<const uchar*>(composite_.data()), composite_.width(),
                  composite_.height(), composite_.width() * 4, QImage::Format_RGB32));
}

bool CrazyCanvasView::showingComposite() const {
  // A run's result or preview may have replaced the shared picture meanwhile.
  return hasImage() && image().constBits() == reinterpret_cast<const uchar*>(composite_.data()) &&
         composite_.width() == ws_.crazy.canvas.width() &&
         composite_.height() == ws_.crazy.canvas.height();
}

void CrazyCanvasView::showChanges() {
  if (!showingComposite()) return showCanvas();
  const CanvasRect dirty = ws_.crazy.canvas.takeDirty();
  if (dirty.empty()) return;
  ws_.crazy.canvas.compositeRect(composite_, dirty);
  const QPoint origin = imageOrigin();
  const double s = scale();
  // One pixel more on each side covers the smoothing of a shrunken picture.
  const QRect onScreen(static_cast<int>(std::floor(origin.x() + dirty.left * s)) - 1,
                       static_cast<int>(std::floor(origin.y() + dirty.top * s)) - 1,
                       static_cast<int>(std::ceil((dirty.right - dirty.left) * s)) + 3,
                       static_cast<int>(std::ceil((dirty.bottom - dirty.top) * s)) + 3);
  viewport()->update(onScreen);
}

void CrazyCanvasView::setTool(CrazyCursor cursor) {
  switch (cursor) {
    case CrazyCursor::Pencil: setIdleCursor(paintCursor(PaintCursor::Pencil)); break;
    case CrazyCursor::Eraser: setIdleCursor(paintCursor(PaintCursor::Eraser)); break;
    case CrazyCursor::TextBeam: setIdleCursor(Qt::IBeamCursor); break;
  }
}

QPoint CrazyCanvasView::canvasPoint(const QPointF& viewPosition) const {
  // imageOrigin() already holds the scrolling, so the scroll term is 0.
  const QPoint origin = imageOrigin();
  const double zoom = scale() * 100.0;
  const QPoint view = viewPosition.toPoint();
  return {canvasCoordinate(view.x(), 0, origin.x(), zoom),
          canvasCoordinate(view.y(), 0, origin.y(), zoom)};
}

void CrazyCanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return RasterViewer::mousePressEvent(event);
  if (!allowed_() || stroking()) return;
  const QPoint p = canvasPoint(event->position());
  CrazyImgEnMouseDown(ws_, p.x(), p.y());
  if (!ws_.crazy.CrazyMouseDown) return;  // no picture, no canvas
  ticks_.start();
  showChanges();
}

void CrazyCanvasView::mouseMoveEvent(QMouseEvent* event) {
  if (allowed_()) {
    const QPoint p = canvasPoint(event->position());
    CrazyImgEnMouseMove(ws_, p.x(), p.y());
  }
  RasterViewer::mouseMoveEvent(event);
}

void CrazyCanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return RasterViewer::mouseReleaseEvent(event);
  if (!stroking()) return;
  ticks_.stop();
  if (!allowed_()) return;
  CrazyImgEnMouseUp(ws_);
  showChanges();
  setTool(CrazyCursor::Pencil);
}

void CrazyCanvasView::tick() {
  if (!allowed_()) {
    ticks_.stop();
    return;
  }
  StartDrawing(ws_, text_);
  showChanges();
}

}  // namespace rw
