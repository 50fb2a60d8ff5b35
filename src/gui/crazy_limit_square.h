// The saturation-brightness square beside the crazy characters' limits (70 x 70 pixels,
// saturation across, brightness down): the colours of HSVBox's hue, with the part the
// limits keep from the automatic run shaded.
#pragma once

#include <QColor>
#include <QWidget>

#include "platform/layered_canvas.h"

namespace rw {

class CrazyLimitSquare : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSide = 70;

  explicit CrazyLimitSquare(QWidget* parent = nullptr);
  void setHue(const QColor& colour);
  // HSVImg_1 and HSVImg_2: the excluded parts in square pixels; empty ones are not drawn.
  void setExcluded(const CanvasRect& first, const CanvasRect& second);
  const CanvasRect& excluded(int index) const { return index == 0 ? first_ : second_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int hue_ = 0;
  CanvasRect first_;
  CanvasRect second_;
};

}  // namespace rw
