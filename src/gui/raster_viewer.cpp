/*
 * Draws one image at a chosen scale and lets the mouse pan it. The pan position lives in the two
 * scroll bars, not in a field: imageOrigin() turns their values, the scale and the viewport size
 * into the corner that painting, zooming and Ctrl-clicks work from. A new image, scale or viewport
 * size goes through updateScrollBars(), so the ranges match the scaled picture before the next
 * paint. A drag only moves the bars, and their change brings the repaint through
 * scrollContentsBy().
 */
#include "gui/raster_viewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/readouts.h"

namespace rw {

RasterViewer::RasterViewer(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::StyledPanel);
  // Move events arrive only while a button is held, so plain hovering never reaches
  // mouseMoveEvent().
  viewport()->setMouseTracking(false);
  background_ = palette().color(QPalette::Mid);
  updateCursor();
}

void RasterViewer::setImage(QImage image) {
  image_ = std::move(image);
  updateScrollBars();
  updateCursor();
  viewport()->update();
}

void RasterViewer::setScale(float scale) {
  // Keep the raster point in the middle of the view where it was.
  const QPoint origin = imageOrigin();
  // The raster point in the middle of the view has to be worked out with the old scale_. With a
  // viewport 800 wide, scale 1 and the bar at 100, cx is (400 + 100) / 1 = 500; at scale 2 the bar
  // then goes to 500 * 2 - 400 = 600.
  const double cx = (viewport()->width() / 2.0 - origin.x()) / static_cast<double>(scale_);
  const double cy = (viewport()->height() / 2.0 - origin.y()) / static_cast<double>(scale_);
  scale_ = std::clamp(scale, 0.01f, 50.0f);
  // The ranges come first: setValue() clamps to the current range and would cut the new position
  // short when zooming in.
  updateScrollBars();
  horizontalScrollBar()->setValue(
      static_cast<int>(std::lround(cx * static_cast<double>(scale_) - viewport()->width() / 2.0)));
  verticalScrollBar()->setValue(
      static_cast<int>(std::lround(cy * static_cast<double>(scale_) - viewport()->height() / 2.0)));
  updateCursor();
  viewport()->update();
}

float RasterViewer::fitScale() const {
  return rw::fitScale(viewport()->width(), viewport()->height(), image_.width(), image_.height());
}

void RasterViewer::setBackground(const QColor& colour) {
  background_ = colour;
  viewport()->update();
}

void RasterViewer::setIdleCursor(const QCursor& cursor) {
  idleCursor_ = cursor;
  updateCursor();
}

void RasterViewer::setPlaceholderText(const QString& text) {
  placeholder_ = text;
  viewport()->update();
}

QPoint RasterViewer::imageOrigin() const {
  const int w = static_cast<int>(std::lround(image_.width() * static_cast<double>(scale_)));
  const int h = static_cast<int>(std::lround(image_.height() * static_cast<double>(scale_)));
  // A picture narrower than the view is centred, so 400 pixels in 600 start at x = 100. Otherwise
  // the bar's value is how far the corner lies beyond the left edge.
  const int x = w < viewport()->width() ? (viewport()->width() - w) / 2
                                        : -horizontalScrollBar()->value();
  const int y = h < viewport()->height() ? (viewport()->height() - h) / 2
                                         : -verticalScrollBar()->value();
  return {x, y};
}

void RasterViewer::updateScrollBars() {
  const int w = static_cast<int>(std::lround(image_.width() * static_cast<double>(scale_)));
  const int h = static_cast<int>(std::lround(image_.height() * static_cast<double>(scale_)));
  const QSize view = viewport()->size();
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
  // The range is just the part that does not fit, and 0 when the whole width is visible.
  horizontalScrollBar()->setRange(0, std::max(0, w - view.width()));
  verticalScrollBar()->setRange(0, std::max(0, h - view.height()));
}

void RasterViewer::updateCursor() {
  // Above 100% the picture is larger than its pixels and can be moved by hand.
  if (dragging_) {
    viewport()->setCursor(Qt::SizeAllCursor);
  } else if (idleCursor_) {
    viewport()->setCursor(*idleCursor_);
  } else {
    viewport()->setCursor(hasImage() && scale_ > 1.0f ? Qt::OpenHandCursor : Qt::ArrowCursor);
  }
}

void RasterViewer::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), background_);
  if (image_.isNull()) {
    if (!placeholder_.isEmpty()) {
      QColor ink = background_.lightness() > 128 ? background_.darker(170) : background_.lighter(190);
      p.setPen(ink);
      p.drawText(viewport()->rect().adjusted(24, 24, -24, -24),
                 Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
    }
    return;
  }
  const QPoint origin = imageOrigin();
  const QRectF target(origin, QSizeF(image_.width() * static_cast<double>(scale_),
                                     image_.height() * static_cast<double>(scale_)));
  // Smooth when shrinking so small characters stay legible; crisp pixels when enlarging.
  p.setRenderHint(QPainter::SmoothPixmapTransform, scale_ < 1.0f);
  p.drawImage(target, image_);
}

void RasterViewer::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

// The corner is read from the bars at paint time, so the offsets are not needed.
void RasterViewer::scrollContentsBy(int, int) { viewport()->update(); }

void RasterViewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() != panButton_) return QAbstractScrollArea::mousePressEvent(event);
  if ((event->modifiers() & Qt::ControlModifier) && hasImage()) {
    const QPoint origin = imageOrigin();
    const QPointF pos = event->position();
    // Distance from the corner over the drawn width: 200 pixels in on a raster 400 wide at scale 2
    // gives 0.25. The hasImage() test keeps the divisor from being zero.
    const double fx = (pos.x() - origin.x()) / image_.width() / static_cast<double>(scale_);
    const double fy = (pos.y() - origin.y()) / image_.height() / static_cast<double>(scale_);
    emit centreChosen(fx, fy);
    return;
  }
  dragging_ = true;
  lastMouse_ = event->position().toPoint();
  updateCursor();
}

void RasterViewer::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint pos = event->position().toPoint();
  // The picture follows the hand: 10 pixels to the left add 10 to the bar, which stops at the end
  // of its range.
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (lastMouse_.x() - pos.x()));
  verticalScrollBar()->setValue(verticalScrollBar()->value() + (lastMouse_.y() - pos.y()));
  lastMouse_ = pos;
}

void RasterViewer::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go of another button during a drag leaves the drag running.
  if (event->button() != panButton_) return QAbstractScrollArea::mouseReleaseEvent(event);
  dragging_ = false;
  updateCursor();
}

}  // namespace rw
