/*
 * Paints the saturation and brightness range of one hue and shades up to two excluded rectangles
 * over it. The setters store their values and request a repaint, which rebuilds the whole square.
 */
#include "gui/crazy_limit_square.h"

#include <QPainter>

namespace rw {

CrazyLimitSquare::CrazyLimitSquare(QWidget* parent) : QWidget(parent) {
  // One extra pixel on each side holds the frame.
  setFixedSize(kSide + 2, kSide + 2);
}

void CrazyLimitSquare::setHue(const QColor& colour) {
  // A grey has no hue of its own; red shows the square's meaning best.
  hue_ = colour.hsvHue() < 0 ? 0 : colour.hsvHue();
  update();
}

void CrazyLimitSquare::setExcluded(const CanvasRect& first, const CanvasRect& second) {
  first_ = first;
  second_ = second;
  update();
}

void CrazyLimitSquare::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.translate(1, 1);
  QImage square(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    // Dividing by kSide - 1 reaches both ends exactly: row 0 gives 255 and row 69 gives 0.
    const int value = 255 - y * 255 / (kSide - 1);
    for (int x = 0; x < kSide; ++x) {
      square.setPixel(x, y, QColor::fromHsv(hue_, x * 255 / (kSide - 1), value).rgb());
    }
  }
  p.drawImage(0, 0, square);
  for (const CanvasRect& r : {first_, second_}) {
    if (r.empty()) continue;
    const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
    p.fillRect(area, QColor(40, 40, 48, 170));
    p.fillRect(area, QBrush(QColor(255, 255, 255, 90), Qt::BDiagPattern));
  }
  p.setPen(palette().color(QPalette::Mid));
  p.setBrush(Qt::NoBrush);
  // The outline runs from -1 to 70, just outside the square's pixels 0 to 69.
  p.drawRect(-1, -1, kSide + 1, kSide + 1);
}

}  // namespace rw
