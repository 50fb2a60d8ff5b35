#include "gui/qt_util.h"

#include <cstring>

namespace rw {

QImage toQImage(const Bitmap32& raster) {
  if (raster.empty()) return {};
  QImage image(raster.width(), raster.height(), QImage::Format_RGB32);
  if (image.isNull()) return {};
  // Format_RGB32 is 0xffRRGGBB per pixel, the same layout as Color32; its alpha byte is
  // ignored when painting.
  for (int y = 0; y < raster.height(); ++y) {
    std::memcpy(image.scanLine(y), raster.row(y),
                static_cast<std::size_t>(raster.width()) * sizeof(Color32));
  }
  return image;
}

Bitmap32 toBitmap(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  Bitmap32 out(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* src = reinterpret_cast<const Color32*>(rgb.constScanLine(y));
    Color32* dst = out.row(y);
    for (int x = 0; x < rgb.width(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
  return out;
}

}  // namespace rw
