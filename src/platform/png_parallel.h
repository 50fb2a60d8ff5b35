// A PNG encoder that compresses bands of rows on several cores at once, for the large
// results the engines make. It writes the Up filter with zlib's run-length strategy, the
// same choice as the single-threaded fast level.
#pragma once

#include <cstdio>

#include "platform/bitmap32.h"

namespace rw {

// Writes the whole PNG (signature to IEND) to `out`; false when writing failed.
bool writePngParallel(const Bitmap32& bitmap, std::FILE* out, int dpi, bool withAlpha);

}  // namespace rw
