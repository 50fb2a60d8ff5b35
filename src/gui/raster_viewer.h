// A zoomable, pannable view of one result raster: the mosaic, ASCII, word and text viewers.
#pragma once

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QPoint>

#include <optional>

namespace rw {

class RasterViewer : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit RasterViewer(QWidget* parent = nullptr);

  void setImage(QImage image);
  const QImage& image() const { return image_; }
  bool hasImage() const { return !image_.isNull(); }

  // Screen pixels per raster pixel.
  void setScale(float scale);
  float scale() const { return scale_; }
  // The scale at which the whole raster fits the visible area, with a small margin.
  float fitScale() const;

  void setBackground(const QColor& colour);
  // The mouse button that moves the picture (left by default; a painting view frees it).
  void setPanButton(Qt::MouseButton button) { panButton_ = button; }
  // The cursor while the picture is not being moved, instead of the arrow and open hand.
  void setIdleCursor(const QCursor& cursor);
  void setPlaceholderText(const QString& text);

  // Where the raster's top-left corner is drawn, in viewport pixels.
  QPoint imageOrigin() const;

 signals:
  // Ctrl-click: the point as fractions of the raster's width and height.
  void centreChosen(double fx, double fy);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void updateScrollBars();
  void updateCursor();

  QImage image_;
  float scale_ = 1.0f;
  QColor background_;
  QString placeholder_;
  bool dragging_ = false;
  Qt::MouseButton panButton_ = Qt::LeftButton;
  std::optional<QCursor> idleCursor_;
  QPoint lastMouse_;
};

}  // namespace rw
