// The source picture: decoding a file into SourceBitmap, AlphaMaskBitmap and PreviewView.
#pragma once

#include <string>

#include "app/workspace.h"
#include "platform/image_io.h"
#include "platform/result.h"

namespace rw {

// The grey that transparent parts of a picture are flattened onto (the viewers' background).
inline constexpr WinColor kPictureBackgroundGrey = 0xF0F0F0;

// The thumbnail's display area; the picture is fitted into it, never enlarged.
inline constexpr int kThumbnailWidth = 216;
inline constexpr int kThumbnailHeight = 162;

// Opens `path` (PNG, JPEG, BMP, ICO, TIFF, EMF, WMF; the content decides) as the source picture:
// - SourceBitmap: the colours flattened onto kPictureBackgroundGrey where the picture is
//   transparent, the picture's own alpha in the alpha bytes (255 without alpha);
// - AlphaMaskBitmap: the alpha as a grey picture, but left EMPTY for a fully opaque
//   picture, which stands for pure white and saves a picture's worth of memory;
// - ColorMapBitmap is released: every engine builds it from SourceBitmap at its start;
// - PreviewView: the picture reduced for the thumbnail (previewSize);
// - the density mask starts again from white (InitiateSmartMask).
// A file that cannot be decoded leaves the workspace exactly as it was and returns why; one
// that was read although damaged says so in `warning`, when given.
Status OpenPicture(Workspace& ws, const std::string& path, std::string* warning = nullptr);

// The thumbnail's zoom in percent for a picture of w x h (fitted, shrink only).
double thumbnailZoom(int width, int height);
// PreviewView's size: Round(W x Z / 50) by Round(H x Z / 50), at least 1 x 1.
void previewSize(int width, int height, int& previewWidth, int& previewHeight);

}  // namespace rw
