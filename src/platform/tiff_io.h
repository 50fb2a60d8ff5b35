// TIFF pictures on libtiff.
#pragma once

#include <string>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// 24-bit RGB TIFF (alpha dropped), deflate-compressed, with `dpi` as its resolution. Written
// whole or not at all.
Status writeTiff(const Bitmap32& bitmap, const std::string& path, int dpi = 300);

// Any TIFF libtiff can turn into RGBA (the first page); opaque when the file has no alpha.
Result<Bitmap32> readTiff(const std::string& path);

}  // namespace rw
