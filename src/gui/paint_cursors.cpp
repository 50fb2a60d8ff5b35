/*
 * Paints three tool cursors with vector shapes on a transparent pixmap. paintCursor() picks the
 * drawing and the matching hot spot, and the drawing functions move the painter's origin so that
 * each tool can be described along its own axis. A change to a tool's position needs the same
 * change to its hot spot.
 */
#include "gui/paint_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace rw {

namespace {

constexpr int kSize = 32;

// A dark outline with a light rim keeps every cursor visible on light and dark pictures.
void outline(QPainter& p, const QPainterPath& shape, const QColor& fill) {
  p.setPen(QPen(QColor(255, 255, 255, 220), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(shape);
  // The dark line is 1.4 wide over a rim of 3.2, which leaves 0.9 of the rim visible outside the
  // shape.
  p.setPen(QPen(QColor(30, 30, 36), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(shape);
}

// The tools lie along the diagonal, their working end at the bottom left.
void drawPencil(QPainter& p) {
  // The origin becomes the pencil's tip, and the turn makes positive x run up to the right.
  p.translate(3, 29);
  p.rotate(-45);
  QPainterPath body;
  body.addRoundedRect(QRectF(9, -4, 22, 8), 1.5, 1.5);
  outline(p, body, QColor(246, 190, 52));
  QPainterPath band;
  band.addRect(QRectF(26, -4, 3, 8));
  outline(p, band, QColor(160, 160, 170));
  QPainterPath wood;
  wood.moveTo(0, 0);
  wood.lineTo(9, -4);
  wood.lineTo(9, 4);
  wood.closeSubpath();
  outline(p, wood, QColor(236, 212, 170));
  // The lead is drawn last and without a pen, so it covers the tip of the wood and adds no second
  // rim.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 30, 36));
  QPainterPath lead;
  lead.moveTo(0, 0);
  lead.lineTo(3.5, -1.6);
  lead.lineTo(3.5, 1.6);
  lead.closeSubpath();
  p.drawPath(lead);
}

void drawEraser(QPainter& p) {
  p.translate(6, 26);
  p.rotate(-45);
  QPainterPath rubber;
  rubber.addRoundedRect(QRectF(-2, -6, 12, 12), 2, 2);
  outline(p, rubber, QColor(240, 120, 140));
  QPainterPath sleeve;
  sleeve.addRoundedRect(QRectF(10, -6, 16, 12), 2, 2);
  outline(p, sleeve, QColor(70, 120, 210));
}

void drawBucket(QPainter& p) {
  // The drop is drawn before the painter is moved, so its lowest point, (4, 29), is also the hot
  // spot in pixmap coordinates.
  QPainterPath drop;
  drop.moveTo(4, 29);
  drop.cubicTo(1, 25, 3, 21, 5, 17);
  drop.cubicTo(7, 21, 9, 25, 4, 29);
  outline(p, drop, QColor(52, 140, 230));
  p.translate(18, 16);
  p.rotate(35);
  QPainterPath can;
  can.moveTo(-8, -7);
  can.lineTo(8, -7);
  can.lineTo(6, 9);
  can.lineTo(-6, 9);
  can.closeSubpath();
  outline(p, can, QColor(200, 205, 215));
  QPainterPath paint;
  paint.addEllipse(QPointF(0, -7), 8, 2.5);
  outline(p, paint, QColor(52, 140, 230));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(30, 30, 36), 1.4));
  // Qt counts arc angles in sixteenths of a degree: 180 * 16 is a half circle, here the upper half
  // as the handle.
  p.drawArc(QRectF(-7, -15, 14, 14), 0, 180 * 16);
}

}  // namespace

QCursor paintCursor(PaintCursor kind) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPoint hotSpot;
  switch (kind) {
    case PaintCursor::Pencil:
      drawPencil(p);
      hotSpot = {3, 28};
      break;
    case PaintCursor::Eraser:
      drawEraser(p);
      hotSpot = {6, 26};
      break;
    case PaintCursor::Bucket:
      drawBucket(p);
      hotSpot = {4, 29};
      break;
  }
  // Painting has to end before the pixmap is handed to the cursor.
  p.end();
  return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

}  // namespace rw
