// Gaussian blur of a field of levels, separable, with the edge values repeated beyond the
// border: the density mask's fuzziness and the outline tracer's smoothing.
#pragma once

#include <vector>

namespace rw {

// Blurs `levels` (width x height, row by row) in place with a kernel of max(1, ceil(3 sigma))
// on each side.
void gaussianBlur(std::vector<double>& levels, int width, int height, double sigma);

}  // namespace rw
