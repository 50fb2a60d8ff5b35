// Conversions between the core's values and Qt's.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <string>
#include <string_view>

#include "platform/bitmap32.h"

namespace rw {

inline QString qs(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ss(const QString& text) { return text.toStdString(); }

// The raster as an opaque picture: glyph pixels carry alpha 0 by design, which a viewer
// must not show as holes.
QImage toQImage(const Bitmap32& raster);
// A picture as an opaque raster.
Bitmap32 toBitmap(const QImage& image);

inline QColor fromWinColor(WinColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}
inline WinColor toWinColor(const QColor& c) {
  return static_cast<WinColor>(c.red()) | (static_cast<WinColor>(c.green()) << 8) |
         (static_cast<WinColor>(c.blue()) << 16);
}

}  // namespace rw
