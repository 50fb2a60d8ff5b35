// TIFF pictures on libtiff.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// 24-bit RGB TIFF (alpha dropped), deflate-compressed, with `dpi` as its resolution. Written
// whole or not at all.
Status writeTiff(const Bitmap32& bitmap, const std::string& path, int dpi = 300);

// Any TIFF libtiff can turn into RGBA (the first page); opaque when the file has no alpha,
// and not premultiplied when it has. Pictures over kMaxImagePixels are refused before any
// pixel memory is taken.
Result<Bitmap32> readTiff(const std::string& path);
// The same from an open stream of `size` bytes (a file or memory); `path` labels messages.
Result<Bitmap32> readTiffStream(FILE* file, std::uint64_t size, const std::string& path);

}  // namespace rw
