// The pre-filters of the crazy characters' colour picture (FilterBox, strength IntensityBar).
#pragma once

#include <array>

#include "platform/bitmap32.h"

namespace rw {

enum class CrazyFilter { None = 0, Posterize = 1, Dither = 2, Photocopy = 3, Sharpen = 4 };

// Applies `filter` of strength n (1..8) in place; alpha bytes become 255.
void ApplyCrazyFilter(Bitmap32& picture, CrazyFilter filter, int n);

// The filters one by one.
// At most n colours (a median cut of the picture), spread by a 4 x 4 ordered dither.
void posterizeOrdered(Bitmap32& picture, int n);
// Black and white by Floyd-Steinberg error diffusion of the grey level.
void ditherFloydSteinberg(Bitmap32& picture);
// Black groups (8-connected) of at most n pixels become white.
void removeIsolatedBlack(Bitmap32& picture, int n);
// Each channel c becomes 255 x (c / 255)^(1 / gamma).
void gammaCorrect(Bitmap32& picture, double gamma);
// Per channel gradient magnitude of the Sobel operator, edges repeated, capped at 255.
void sobelEdges(Bitmap32& picture);
void negative(Bitmap32& picture);
// A 3 x 3 filter (row by row, divisor 1) per channel, edges repeated, clamped to 0..255.
void applyKernel3x3(Bitmap32& picture, const std::array<int, 9>& kernel);

}  // namespace rw
