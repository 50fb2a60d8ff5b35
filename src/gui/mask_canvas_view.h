// The density mask's view (DensMask): the picture with the mask over it, always fitted to the
// window, painted with the left mouse button by the tool the mask panel has chosen.
#pragma once

#include "gui/layered_canvas_view.h"

namespace rw {

class Workspace;

class MaskCanvasView : public LayeredCanvasView {
  Q_OBJECT
 public:
  explicit MaskCanvasView(Workspace& ws, QWidget* parent = nullptr);

  // The cursor of the tool in ws.PaintTool.
  void showTool();
  // The whole canvas again, fitted to the view.
  void showMask();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void fit();

  Workspace& ws_;
};

}  // namespace rw
