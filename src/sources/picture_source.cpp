/*
 * Opens a picture in two stages. OpenPicture decodes the file, and adoptPicture flattens its
 * colours and builds the mask and the preview in local bitmaps. Only then does it move them into
 * the workspace, tell crazy and draw, and restart the density mask. thumbnailZoom supplies the
 * scale from which previewSize works out the preview's size.
 */
#include "sources/picture_source.h"

#include <algorithm>

#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/resample_linear.h"
#include "sources/density_mask.h"

namespace rw {

double thumbnailZoom(int width, int height) {
  if (width <= 0 || height <= 0) return 100.0;
  // The tightest limit wins: 864 x 324 gives min(100, 25, 50) = 25.
  return std::min({100.0, kThumbnailWidth * 100.0 / width, kThumbnailHeight * 100.0 / height});
}

void previewSize(int width, int height, int& previewWidth, int& previewHeight) {
  const double z = thumbnailZoom(width, height);
  // Dividing by 50 instead of 100 makes the preview twice the thumbnail's display size: 864 x 324
  // at 25 percent gives 432 x 162.
  previewWidth = std::max(1, Round(width * z / 50.0));
  previewHeight = std::max(1, Round(height * z / 50.0));
}

namespace {

Status adoptPicture(Workspace& ws, const std::string& path, Result<Bitmap32> decoded) {
  if (!decoded) return decoded.status();
  Bitmap32& picture = *decoded;
  const unsigned bg = kPictureBackgroundGrey & 0xFF;
  Color32* p = picture.data();
  const bool opaque = std::all_of(p, p + picture.pixelCount(),
                                  [](Color32 c) { return alphaOf(c) == 255; });
  // Everything that can fail happens before the workspace is touched.
  Bitmap32 alphaMask;
  Bitmap32 preview;
  try {
    if (!opaque) alphaMask.setSize(picture.width(), picture.height(), 0xFFFFFFFFu);
    Color32* m = alphaMask.data();
    for (std::size_t i = 0; !opaque && i < picture.pixelCount(); ++i) {
      const unsigned a = alphaOf(p[i]);
      // The mask was filled with white, so an opaque pixel already has its value.
      if (a == 255) continue;
      auto flatten = [&](unsigned c) {
        // Signed arithmetic is needed because a colour may be darker than the background: c = 0, a
        // = 128 gives 240 - 120 = 120.
        return bg + (static_cast<int>(c) - static_cast<int>(bg)) * static_cast<int>(a) / 255;
      };
      // The alpha byte keeps the mask's intensity, (61 a + 174 a + 21 a) shr 8 = a.
      p[i] = argb(a, flatten(redOf(p[i])), flatten(greenOf(p[i])), flatten(blueOf(p[i])));
      m[i] = argb(255, a, a, a);
    }
    if (ws.KeepPreview) {
      int pw = 0, ph = 0;
      previewSize(picture.width(), picture.height(), pw, ph);
      if (!resampleLinear(picture, preview, pw, ph)) {
        return Status::error("Not enough memory to open the picture '" + path + "'.");
      }
      Color32* v = preview.data();
      // The colours are already flattened, so the picture's alpha must not make the preview
      // transparent a second time.
      for (std::size_t i = 0; i < preview.pixelCount(); ++i) v[i] |= 0xFF000000u;
    }
  } catch (const std::bad_alloc&) {
    return Status::error("Not enough memory to open the picture '" + path + "'.");
  }
  ws.PictureFile = path;
  ws.AlphaMaskBitmap = std::move(alphaMask);
  ws.SourceBitmap = std::move(picture);
  ws.PreviewView = std::move(preview);
  // Every engine resamples its colour map from SourceBitmap when it starts; a copy made
  // here would only cost a picture's worth of memory.
  ws.ColorMapBitmap.release();
  ws.crazy.pictureOpened();
  ws.draw.pictureOpened();
  InitiateSmartMask(ws);
  return Status::ok();
}

}  // namespace

Status OpenPicture(Workspace& ws, const std::string& path, std::string* warning) {
  return adoptPicture(ws, path, readImageFile(path, warning));
}

}  // namespace rw
