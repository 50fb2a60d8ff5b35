#include "sources/picture_source.h"

#include <algorithm>

#include "platform/image_io.h"

namespace rw {

Status OpenPicture(Workspace& ws, const std::string& path) {
  Result<Bitmap32> decoded = readImageFile(path);
  if (!decoded) return decoded.status();
  Bitmap32& picture = *decoded;
  const unsigned bg = kPictureBackgroundGrey & 0xFF;
  Color32* p = picture.data();
  const bool opaque = std::all_of(p, p + picture.pixelCount(),
                                  [](Color32 c) { return alphaOf(c) == 255; });
  // An opaque picture's mask would be plain white; it stays empty instead (see Workspace).
  Bitmap32 alphaMask;
  if (!opaque) alphaMask.setSize(picture.width(), picture.height(), 0xFFFFFFFFu);
  Color32* m = alphaMask.data();
  for (std::size_t i = 0; !opaque && i < picture.pixelCount(); ++i) {
    const unsigned a = alphaOf(p[i]);
    if (a == 255) continue;
    auto flatten = [&](unsigned c) { return bg + (static_cast<int>(c) - static_cast<int>(bg)) * static_cast<int>(a) / 255; };
    p[i] = argb(a, flatten(redOf(p[i])), flatten(greenOf(p[i])), flatten(blueOf(p[i])));
    m[i] = argb(255, a, a, a);
  }
  ws.PictureFile = path;
  ws.AlphaMaskBitmap = std::move(alphaMask);
  ws.SourceBitmap = std::move(picture);
  // Every engine resamples its colour map from SourceBitmap when it starts; a copy made
  // here would only cost a picture's worth of memory.
  ws.ColorMapBitmap.release();
  return Status::ok();
}

}  // namespace rw
