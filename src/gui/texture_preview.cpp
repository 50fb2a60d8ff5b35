/*
 * Keeps a texture, a zoom and an opacity and paints the widget from them; both setters only store
 * values and ask for a repaint.
 */
#include "gui/texture_preview.h"

#include <QPainter>
#include <algorithm>

namespace rw {

TexturePreview::TexturePreview(QWidget* parent) : QWidget(parent) {
  setObjectName("TextureImg");
  setFixedHeight(120);
  setMinimumWidth(160);
}

void TexturePreview::setTexture(const QImage& texture, int zoomPercent) {
  texture_ = texture;
  // At least 1 percent, so the painter's scale never becomes zero.
  zoom_ = std::max(1, zoomPercent);
  update();
}

void TexturePreview::setOpacity(int opacity) {
  opacity_ = std::clamp(opacity, 0, 255);
  update();
}

void TexturePreview::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!texture_.isNull()) {
    painter.setOpacity(opacity_ / 255.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(zoom_ / 100.0, zoom_ / 100.0);
    painter.drawImage(0, 0, texture_);
    // Back to widget pixels, or the frame below would be scaled with the texture.
    painter.resetTransform();
    painter.setOpacity(1.0);
  }
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace rw
