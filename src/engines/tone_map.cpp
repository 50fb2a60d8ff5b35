/*
 * Changes rasters in place to make tone maps: BuildToneMap turns the picture grey, spreads its
 * levels with Contrast and whitens the light ones with CastColorRange. The order matters, as the
 * level is compared with the tones after contrast.
 */
#include "engines/tone_map.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/numbers.h"

namespace rw {

void Contrast(Bitmap32& raster, int v) {
  const std::size_t n = raster.pixelCount();
  // An empty raster has no mean; the division by n below needs at least one pixel.
  if (n == 0) return;
  const Color32* p = raster.data();
  // Sums per channel fit in 64 bits for any raster that fits in memory.
  unsigned long long sum[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    sum[0] += redOf(p[i]);
    sum[1] += greenOf(p[i]);
    sum[2] += blueOf(p[i]);
  }
  const double k = v >= 0 ? v / 10.0 + 1.0 : 1.0 - std::sqrt(static_cast<double>(-v)) / 10.0;
  // The mapping of a channel depends only on its level: one table of 256 per channel.
  std::array<std::array<std::uint8_t, 256>, 3> table{};
  for (int ch = 0; ch < 3; ++ch) {
    const double m = static_cast<double>(sum[ch]) / static_cast<double>(n);
    for (int c = 0; c < 256; ++c) {
      // With mean 100 and v = 10, k is 2: level 130 becomes 160, while 30 gives -40 and is clamped
      // to 0.
      table[ch][c] = static_cast<std::uint8_t>(std::clamp(Round((c - m) * k + m), 0, 255));
    }
  }
  Color32* q = raster.data();
  for (std::size_t i = 0; i < n; ++i) {
    const Color32 c = q[i];
    q[i] = (c & 0xFF000000u) | (Color32(table[0][redOf(c)]) << 16) |
           (Color32(table[1][greenOf(c)]) << 8) | Color32(table[2][blueOf(c)]);
  }
}

void CastColorRange(Bitmap32& raster, Color32 begin, Color32 end, Color32 cast) {
  auto inRange = [](unsigned value, unsigned a, unsigned b) {
    return value >= std::min(a, b) && value <= std::max(a, b);
  };
  Color32* p = raster.data();
  const std::size_t n = raster.pixelCount();
  // The alpha of the cast colour is dropped, so each pixel can keep its own.
  const Color32 colour = cast & 0x00FFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    const Color32 c = p[i];
    if (inRange(redOf(c), redOf(begin), redOf(end)) &&
        inRange(greenOf(c), greenOf(begin), greenOf(end)) &&
        inRange(blueOf(c), blueOf(begin), blueOf(end))) {
      p[i] = (c & 0xFF000000u) | colour;
    }
  }
}

void BuildToneMap(Bitmap32& raster, int contrast, int level) {
  ConvertToGray(raster);
  Contrast(raster, contrast);
  // Level 200 whitens greys from 200 up; 0 or less whitens the whole map, and 255 or more changes
  // no tone.
  const unsigned t = static_cast<unsigned>(std::clamp(level, 0, 255));
  CastColorRange(raster, argb(255, t, t, t), 0xFFFFFFFFu, 0xFFFFFFFFu);
  Color32* p = raster.data();
  for (std::size_t i = 0; i < raster.pixelCount(); ++i) p[i] |= 0xFF000000u;
}

}  // namespace rw
