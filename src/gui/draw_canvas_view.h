// The draw art's canvas view (DrawImgEn): the faint picture, the grid, the characters and the
// drawn lines, drawn on with the left mouse button (erasing while Shift is held).
#pragma once

#include "gui/layered_canvas_view.h"

namespace rw {

class Workspace;

class DrawCanvasView : public LayeredCanvasView {
  Q_OBJECT
 public:
  explicit DrawCanvasView(Workspace& ws, QWidget* parent = nullptr);

  // Shift pressed or released anywhere in the window: the eraser or the pencil.
  void setErasing(bool erasing);
  bool stroking() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Workspace& ws_;
  bool erasing_ = false;
};

}  // namespace rw
