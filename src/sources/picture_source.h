// The source picture: decoding a file into SourceBitmap, AlphaMaskBitmap and ColorMapBitmap.
#pragma once

#include <string>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// The grey that transparent parts of a picture are flattened onto (the viewers' background).
inline constexpr WinColor kPictureBackgroundGrey = 0xF0F0F0;

// Opens `path` as the source picture. A file that cannot be decoded leaves the workspace
// exactly as it was and returns the reason.
Status OpenPicture(Workspace& ws, const std::string& path);

}  // namespace rw
