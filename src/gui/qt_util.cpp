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

}  // namespace rw
