/*
 * Blurs the rows into a scratch field and then its columns back into the input, so a pixel costs
 * two runs of 2 * radius + 1 samples instead of a square of them.
 */
#include "platform/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rw {

void gaussianBlur(std::vector<double>& levels, int width, int height, double sigma) {
  const int w = width, h = height;
  // Sigma 1.5 gives ceil(4.5) = 5, hence 11 weights.
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[static_cast<std::size_t>(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
    sum += kernel[static_cast<std::size_t>(i + radius)];
  }
  // Makes the weights add up to 1, so a constant field keeps its level.
  for (double& k : kernel) k /= sum;
  std::vector<double> tmp(levels.size());
  for (int y = 0; y < h; ++y) {
    const double* row = levels.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      double acc = 0;
      for (int i = -radius; i <= radius; ++i)
        acc += kernel[static_cast<std::size_t>(i + radius)] * row[std::clamp(x + i, 0, w - 1)];
      tmp[static_cast<std::size_t>(y) * w + x] = acc;
    }
  }
  // Reads tmp alone, so writing levels in place cannot feed blurred values back.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double acc = 0;
      for (int i = -radius; i <= radius; ++i)
        acc += kernel[static_cast<std::size_t>(i + radius)] *
               tmp[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
      levels[static_cast<std::size_t>(y) * w + x] = acc;
    }
  }
}

}  // namespace rw
