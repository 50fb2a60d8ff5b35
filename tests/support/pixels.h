// Colours and raster comparisons that many tests use.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "platform/bitmap32.h"

namespace rw::test {

inline constexpr Color32 kWhite = 0xFFFFFFFFu;
inline constexpr Color32 kBlack = 0xFF000000u;

// An opaque grey of `level` (0..255) in all three channels.
inline constexpr Color32 grey(unsigned level) {
  return 0xFF000000u | (level << 16) | (level << 8) | level;
}

// The largest difference of any channel (alpha included) between two rasters of one size.
inline int maxChannelDifference(const Bitmap32& a, const Bitmap32& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.pixelCount(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      worst = std::max(worst, std::abs(static_cast<int>((a.data()[i] >> shift) & 255) -
                                       static_cast<int>((b.data()[i] >> shift) & 255)));
    }
  }
  return worst;
}

}  // namespace rw::test
