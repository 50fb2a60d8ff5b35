// A PNG encoder that compresses bands of rows on several cores at once, for the large
// results the engines make. It writes the Up filter and codes runs of repeated bytes (the
// tokens of zlib's run-length strategy, the single-threaded fast level's choice) with its
// own deflate encoder, which is several times faster on art than a general one.
#pragma once

#include <cstdio>

#include "platform/bitmap32.h"

namespace rw {

// Writes the whole PNG (signature to IEND) to `out`; false when writing failed.
bool writePngParallel(const Bitmap32& bitmap, std::FILE* out, int dpi, bool withAlpha);

}  // namespace rw
