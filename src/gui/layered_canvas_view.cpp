#include "gui/layered_canvas_view.h"

#include <cmath>

#include "engines/crazy_painting.h"

namespace rw {

LayeredCanvasView::LayeredCanvasView(LayeredCanvas& canvas, QWidget* parent)
    : RasterViewer(parent), canvas_(canvas) {
  setPanButton(Qt::RightButton);
}

void LayeredCanvasView::showCanvas() {
  (void)canvas_.takeDirty();
  if (canvas_.empty()) {
    composite_.release();
    setImage({});
    return;
  }
  canvas_.composite(composite_);
  setImage(QImage(reinterpret_cast<const uchar*>(composite_.data()), composite_.width(),
                  composite_.height(), composite_.width() * 4, QImage::Format_RGB32));
}

bool LayeredCanvasView::showingComposite() const {
  // A run's result or preview may have replaced the shared picture meanwhile.
  return hasImage() && image().constBits() == reinterpret_cast<const uchar*>(composite_.data()) &&
         composite_.width() == canvas_.width() && composite_.height() == canvas_.height();
}

void LayeredCanvasView::showChanges() {
  if (!showingComposite()) return showCanvas();
  const CanvasRect dirty = canvas_.takeDirty();
  if (dirty.empty()) return;
  canvas_.compositeRect(composite_, dirty);
  const QPoint origin = imageOrigin();
  const double s = scale();
  // One pixel more on each side covers the smoothing of a shrunken picture.
  const QRect onScreen(static_cast<int>(std::floor(origin.x() + dirty.left * s)) - 1,
                       static_cast<int>(std::floor(origin.y() + dirty.top * s)) - 1,
                       static_cast<int>(std::ceil((dirty.right - dirty.left) * s)) + 3,
                       static_cast<int>(std::ceil((dirty.bottom - dirty.top) * s)) + 3);
  viewport()->update(onScreen);
}

QPoint LayeredCanvasView::canvasPoint(const QPointF& viewPosition) const {
  // imageOrigin() already holds the scrolling, so the scroll term is 0.
  const QPoint origin = imageOrigin();
  const double zoom = scale() * 100.0;
  const QPoint view = viewPosition.toPoint();
  return {canvasCoordinate(view.x(), 0, origin.x(), zoom),
          canvasCoordinate(view.y(), 0, origin.y(), zoom)};
}

}  // namespace rw
