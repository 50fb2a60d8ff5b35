// Outlines of a picture as pen strokes: an edge detector (blur, gradient, thinning to one
// pixel, two thresholds with hysteresis) run at the scale of the draw grid, so that the
// strokes follow the shapes a character cell can show rather than every texture.
#pragma once

#include <vector>

#include "platform/bitmap32.h"

namespace rw {

struct EdgeSegment {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

// The outlines of a grey picture (its red channel is read) as short segments between
// neighbouring edge points, in the picture's pixels. The edges are found on the picture
// reduced so that a grid cell `cellWidth` pixels wide is four points wide; outlines shorter
// than a couple of cells are dropped as noise.
std::vector<EdgeSegment> traceEdges(const Bitmap32& grey, int cellWidth);

}  // namespace rw
