// The crazy characters' canvas view (CrazyImgEn): the drawing over its picture, zoomable like
// the result viewers, painted on with the left mouse button and moved with the right one.
// Its image() changes in place while painting: keep a copy() to compare with later.
#pragma once

#include <QTimer>

#include <functional>

#include "engines/crazy_painting.h"
#include "gui/raster_viewer.h"
#include "platform/bitmap32.h"

namespace rw {

class TextRenderer;
class Workspace;

class CrazyCanvasView : public RasterViewer {
  Q_OBJECT
 public:
  CrazyCanvasView(Workspace& ws, TextRenderer& text, QWidget* parent = nullptr);

  // Painting touches the workspace, which an engine's thread owns while it runs.
  void setPaintingAllowed(std::function<bool()> allowed) { allowed_ = std::move(allowed); }
  // The whole canvas shown again (a new picture, a finished run, a cleared drawing).
  void showCanvas();
  // Only the part of the canvas changed since the last look.
  void showChanges();
  void setTool(CrazyCursor cursor);
  bool stroking() const { return ticks_.isActive(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPoint canvasPoint(const QPointF& viewPosition) const;
  bool showingComposite() const;
  void tick();

  Workspace& ws_;
  TextRenderer& text_;
  std::function<bool()> allowed_ = [] { return true; };
  // The picture on screen; the viewer's image shares its pixels, so a changed rectangle
  // costs only its own compositing and repaint.
  Bitmap32 composite_;
  QTimer ticks_;  // CrazyTimer
};

}  // namespace rw
