// The crazy characters' canvas view (CrazyImgEn): the drawing over its picture, painted on
// with the left mouse button while its 20 ms timer ticks.
#pragma once

#include <QTimer>

#include "engines/crazy_painting.h"
#include "gui/layered_canvas_view.h"

namespace rw {

class TextRenderer;
class Workspace;

class CrazyCanvasView : public LayeredCanvasView {
  Q_OBJECT
 public:
  CrazyCanvasView(Workspace& ws, TextRenderer& text, QWidget* parent = nullptr);

  void setTool(CrazyCursor cursor);
  bool stroking() const { return ticks_.isActive(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void tick();

  Workspace& ws_;
  TextRenderer& text_;
  QTimer ticks_;  // CrazyTimer
};

}  // namespace rw
