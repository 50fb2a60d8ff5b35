#include "platform/glyph_image.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>

#include "platform/cpu_features.h"
#endif

namespace rw {
namespace {

#if defined(__SSE2__)
// (v + 127) / 255 in each 16-bit lane, exactly, for v <= 255 * 255: with t = v + 127,
// t / 255 = (t + 1 + (t >> 8)) >> 8 for every t below 65535.
inline __m128i divide255Rounded(__m128i v) {
  const __m128i t = _mm_add_epi16(v, _mm_set1_epi16(127));
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}

// blendOver for two pixels in 16-bit lanes, each with its weight in all four of its lanes.
inline __m128i blendTwo(__m128i dst, __m128i color, __m128i weight) {
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), weight);
  return divide255Rounded(
      _mm_add_epi16(_mm_mullo_epi16(color, weight), _mm_mullo_epi16(dst, inverse)));
}

// One row of an opaque colour over `row`, four pixels at a time: coverage 0 gives the pixel
// back and 255 the colour, so every pixel takes the same arithmetic as blendOver.
void paintOpaqueRow(Color32* row, const std::uint8_t* cov, int count, Color32 color) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i colorWide = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    std::uint32_t four;
    std::memcpy(&four, cov + i, 4);
    if (four == 0) continue;
    __m128i w = _mm_cvtsi32_si128(static_cast<int>(four));
    w = _mm_unpacklo_epi8(w, w);
    w = _mm_unpacklo_epi16(w, w);  // each coverage byte in its pixel's four bytes
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i low = blendTwo(_mm_unpacklo_epi8(dst, zero), colorWide, _mm_unpacklo_epi8(w, zero));
    const __m128i high = blendTwo(_mm_unpackhi_epi8(dst, zero), colorWide, _mm_unpackhi_epi8(w, zero));
    const __m128i blended = _mm_packus_epi16(low, high);
    const __m128i out = _mm_or_si128(_mm_andnot_si128(alphaMask, blended), _mm_and_si128(alphaMask, dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), out);
  }
  for (; i < count; ++i) {
    if (cov[i] != 0) row[i] = blendOver(row[i], color, cov[i], row[i] & 0xFF000000u);
  }
}

__attribute__((target("avx2"))) inline __m256i divide255Rounded(__m256i v) {
  const __m256i t = _mm256_add_epi16(v, _mm256_set1_epi16(127));
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(1)), _mm256_srli_epi16(t, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i blendFour(__m256i dst, __m256i color,
                                                         __m256i weight) {
  const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), weight);
  return divide255Rounded(
      _mm256_add_epi16(_mm256_mullo_epi16(color, weight), _mm256_mullo_epi16(dst, inverse)));
}

// Rows of coverage (`count` pixels each, at `covStride` bytes from one to the next) painted
// in an opaque colour over rows of the target, `rowStride` pixels apart.
void paintOpaqueRows(Color32* row, std::size_t rowStride, const std::uint8_t* cov,
                     std::size_t covStride, int count, int rows, Color32 color) {
  for (int r = 0; r < rows; ++r, row += rowStride, cov += covStride) {
    paintOpaqueRow(row, cov, count, color);
  }
}

// The same eight pixels at a time, the constants set up once for the whole glyph. Runs of
// full coverage, the inside of most strokes, take the colour straight away: blending with
// weight 255 gives exactly the colour.
__attribute__((target("avx2"))) void paintOpaqueRowsAvx2(Color32* row, std::size_t rowStride,
                                                         const std::uint8_t* cov,
                                                         std::size_t covStride, int count,
                                                         int rows, Color32 color) {
  if (count < 8) {
    // Legacy SSE code run while the upper halves of the AVX registers are in use costs
    // hundreds of cycles a call on some processors.
    _mm256_zeroupper();
    paintOpaqueRows(row, rowStride, cov, covStride, count, rows, color);
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colorWide = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), zero);
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i colorOnly = _mm256_set1_epi32(static_cast<int>(color & 0x00FFFFFFu));
  const auto paintEight = [&](Color32* at, std::uint64_t eight) __attribute__((target("avx2"))) {
    __m256i* place = reinterpret_cast<__m256i*>(at);
    const __m256i dst = _mm256_loadu_si256(place);
    if (eight == ~std::uint64_t{0}) {
      _mm256_storeu_si256(place, _mm256_or_si256(colorOnly, _mm256_and_si256(alphaMask, dst)));
      return;
    }
    __m128i w = _mm_cvtsi64_si128(static_cast<long long>(eight));
    w = _mm_unpacklo_epi8(w, w);
    // Each coverage byte in its pixel's four bytes: pixels 0-3 in the low half, 4-7 high.
    const __m256i weights = _mm256_set_m128i(_mm_unpackhi_epi16(w, w), _mm_unpacklo_epi16(w, w));
    const __m256i low = blendFour(_mm256_unpacklo_epi8(dst, zero), colorWide,
                                  _mm256_unpacklo_epi8(weights, zero));
    const __m256i high = blendFour(_mm256_unpackhi_epi8(dst, zero), colorWide,
                                   _mm256_unpackhi_epi8(weights, zero));
    const __m256i blended = _mm256_packus_epi16(low, high);
    _mm256_storeu_si256(place, _mm256_or_si256(_mm256_andnot_si256(alphaMask, blended),
                                               _mm256_and_si256(alphaMask, dst)));
  };
  const int whole = count & ~7;
  // The last few pixels of a row: its last eight again, those already painted with coverage
  // 0, which leaves them as they are.
  const int left = count - whole;
  const std::uint64_t lastMask = left == 0 ? 0 : ~std::uint64_t{0} << (8 * (8 - left));
  for (int r = 0; r < rows; ++r, row += rowStride, cov += covStride) {
    for (int i = 0; i < whole; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, cov + i, 8);
      if (eight != 0) paintEight(row + i, eight);
    }
    std::uint64_t eight;
    std::memcpy(&eight, cov + count - 8, 8);
    eight &= lastMask;
    if (eight != 0) paintEight(row + count - 8, eight);
  }
}
#endif

}  // namespace

void paintCoverage(Bitmap32& target, const GlyphImage& img, int x0, int y0, Color32 color) {
  const unsigned colorAlpha = alphaOf(color);
#if defined(__SSE2__)
  if (colorAlpha == 255) {
    const int cStart = std::max(0, -x0);
    const int cEnd = std::min(img.width, target.width() - x0);
    const int rStart = std::max(0, -y0);
    const int rEnd = std::min(img.height, target.height() - y0);
    static const auto paintRows = cpuHasAvx2() ? paintOpaqueRowsAvx2 : paintOpaqueRows;
    if (rStart < rEnd && cStart < cEnd) {
      paintRows(target.row(y0 + rStart) + x0 + cStart, static_cast<std::size_t>(target.width()),
                img.coverage.data() + static_cast<std::size_t>(rStart) * img.width + cStart,
                static_cast<std::size_t>(img.width), cEnd - cStart, rEnd - rStart, color);
    }
    return;
  }
#endif
  blit(target, img, x0, y0, [color, colorAlpha](Color32 dst, unsigned cov) {
    // Most glyph pixels are fully covered; they need no blending.
    if (cov == 255 && colorAlpha == 255) return (dst & 0xFF000000u) | (color & 0xFFFFFFu);
    const unsigned w = colorAlpha == 255 ? cov : (cov * colorAlpha + 127) / 255;
    return blendOver(dst, color, w, dst & 0xFF000000u);
  });
}

}  // namespace rw
