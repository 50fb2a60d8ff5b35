/*
 * Paints the panel and play icons on transparent pixmaps, in the ink colour the caller passes.
 */
#include "gui/window_parts.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include "gui/qt_util.h"

namespace rw {

QIcon panelIcon(const char* glyph, const QColor& ink) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f("DejaVu Sans");
  const QString text = QString::fromUtf8(glyph);
  // Two characters such as "Aa" are drawn at 17 pixels, a single one such as "W" at 22.
  f.setPixelSize(text.size() > 1 ? 17 : 22);
  f.setBold(true);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, text);
  // Painting has to end before the pixmap is handed to the icon.
  p.end();
  return QIcon(pm);
}

QString trimmed(const std::string& s) { return qs(s).trimmed(); }

QIcon playIcon(const QColor& ink) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
  p.end();
  return QIcon(pm);
}

}  // namespace rw
