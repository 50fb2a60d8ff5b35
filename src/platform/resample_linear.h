// The fast linear filter: resampling with a triangle kernel (bilinear when enlarging, an
// area-weighted average when reducing), separable, the whole source mapped onto the whole
// destination. Used where speed matters more than sharpness: thumbnails and masks.
#pragma once

#include "platform/bitmap32.h"

namespace rw {

// All four channels independently, each result rounded; samples beyond the border repeat
// the edge pixel. A size <= 0 empties the raster; the same size leaves it untouched; an empty
// source becomes a raster of the new size filled with 0. Returns false (raster unchanged)
// only when memory runs out.
bool resampleLinear(Bitmap32& raster, int newWidth, int newHeight);
// The same from a source that stays as it is, without copying it first.
bool resampleLinear(const Bitmap32& source, Bitmap32& destination, int newWidth, int newHeight);

}  // namespace rw
