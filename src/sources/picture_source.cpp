#include "sources/picture_source.h"

#include "platform/image_io.h"

namespace rw {

Status OpenPicture(Workspace& ws, const std::string& path) {
  Result<Bitmap32> decoded = readImageFile(path);
  if (!decoded) return decoded.status();
  Bitmap32& picture = *decoded;
  const unsigned bg = kPictureBackgroundGrey & 0xFF;
  Bitmap32 alphaMask(picture.width(), picture.height(), 0xFFFFFFFFu);
  Color32* p = picture.data();
  Color32* m = alphaMask.data();
  for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
    const unsigned a = alphaOf(p[i]);
    if (a == 255) continue;
    auto flatten = [&](unsigned c) { return bg + (static_cast<int>(c) - static_cast<int>(bg)) * static_cast<int>(a) / 255; };
    p[i] = argb(a, flatten(redOf(p[i])), flatten(greenOf(p[i])), flatten(blueOf(p[i])));
    m[i] = argb(255, a, a, a);
  }
  ws.PictureFile = path;
  ws.AlphaMaskBitmap = std::move(alphaMask);
  ws.SourceBitmap = std::move(picture);
  ws.ColorMapBitmap = ws.SourceBitmap;
  return Status::ok();
}

}  // namespace rw
