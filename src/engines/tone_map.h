// Grey tone maps for word art: grey conversion, contrast about the channel means and the
// casting of a colour range to one colour. The engine and its preview build the same map.
#pragma once

#include "platform/bitmap32.h"
#include "sources/color_correction.h"

namespace rw {


// Every colour channel c becomes Round((c - m) * k + m), clamped to 0..255, where m is the
// channel's mean over the whole raster and k = v / 10 + 1 for v >= 0, 1 - sqrt(-v) / 10 for
// v < 0 (-100 flattens to the mean, 100 stretches eleven times). Alpha is kept.
void Contrast(Bitmap32& raster, int v);

// Every pixel whose red, green and blue each lie between those of `begin` and `end`
// (inclusive, in either order) takes the colour of `cast`; alpha is kept.
void CastColorRange(Bitmap32& raster, Color32 begin, Color32 end, Color32 cast);

// The word-art tone map in place: grey, contrast, every level from `level` up cast to white,
// and opaque (the map is read as grey levels; the picture's alpha plays no part).
void BuildToneMap(Bitmap32& raster, int contrast, int level);

}  // namespace rw
