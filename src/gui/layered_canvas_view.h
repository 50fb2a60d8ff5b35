// A view of a layered canvas (the crazy characters' and the draw art's): the composite of its
// layers, zoomable like the result viewers and moved with the right mouse button, repainted
// only where the canvas changed. The pages built on it add the painting.
// Its image() changes in place while painting: keep a copy() to compare with later.
#pragma once

#include <functional>

#include "gui/raster_viewer.h"
#include "platform/bitmap32.h"
#include "platform/layered_canvas.h"

namespace rw {

class LayeredCanvasView : public RasterViewer {
  Q_OBJECT
 public:
  explicit LayeredCanvasView(LayeredCanvas& canvas, QWidget* parent = nullptr);

  // Painting touches the workspace, which an engine's thread owns while it runs.
  void setPaintingAllowed(std::function<bool()> allowed) { allowed_ = std::move(allowed); }
  // The whole canvas shown again (a new picture, a finished run, a cleared drawing).
  void showCanvas();
  // Only the part of the canvas changed since the last look.
  void showChanges();

 protected:
  bool paintingAllowed() const { return allowed_(); }
  // The canvas pixel under a position in the view.
  QPoint canvasPoint(const QPointF& viewPosition) const;

 private:
  bool showingComposite() const;

  LayeredCanvas& canvas_;
  std::function<bool()> allowed_ = [] { return true; };
  // The picture on screen; the viewer's image shares its pixels, so a changed rectangle
  // costs only its own compositing and repaint.
  Bitmap32 composite_;
};

}  // namespace rw
