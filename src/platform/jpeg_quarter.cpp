#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/jpeg_entropy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rw {

#if defined(__SSE2__)
namespace {

// The odd part's fixed-point weights (13 fraction bits) for rows, and for columns, 1, 3, 5
// and 7; rows and columns 2, 4 and 6 take no part at this size.
constexpr std::array<std::int32_t, 8> kOddWeight = {0, 29692, 0, -10426, 0, 6967, 0, -5906};
// Columns 0, 1, 3, 5 and 7 as 0..4.
constexpr std::array<int, 8> kColumnSlot = {0, 1, 0, 2, 0, 3, 0, 4};

// A block's terms by column (0, 1, 3, 5, 7 in lanes 0..4): the even one from row 0 and the
// sum of the odd ones from rows 1, 3, 5 and 7.
struct BlockTerms {
  alignas(16) std::array<std::int32_t, 8> even;
  alignas(16) std::array<std::int32_t, 8> odd;
};

// The terms of one block from its words (DC first, shifted by `dcShift`), with `quant` the
// quantisation table in natural order; gives the end of its words. As in the SSE2 code,
// dequantised values keep 16 bits and the sums wrap at 32.
const std::uint32_t* gatherTerms(const std::uint32_t* p, std::uint32_t dcShift, const std::int16_t* quant,
                                 BlockTerms& terms) {
  terms.even.fill(0);
  terms.odd.fill(0);
  const auto dequantised = [quant](std::uint32_t value, unsigned position) -> std::int32_t {
    return static_cast<std::int16_t>(static_cast<std::int16_t>(value) * quant[position]);
  };
  terms.even[0] = dequantised(*p++ + dcShift, 0) * 32768;
  // Four words at a time, those past the block's closing 0 taken as 0, which adds nothing:
  // most blocks end within four, and a loop ending at a different word each time would
  // mispredict its end. The words are followed by at least four more in their memory.
  for (;;) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int zeros = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, _mm_setzero_si128())));
    const int count = zeros != 0 ? __builtin_ctz(static_cast<unsigned>(zeros)) : 4;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t w = i < count ? p[i] : 0;
      const unsigned position = w >> 16, row = position >> 3;
      const auto slot = static_cast<std::size_t>(kColumnSlot[position & 7]);
      const std::int32_t z = dequantised(w, position);
      terms.even[slot] += static_cast<std::int32_t>(row == 0) * z * 32768;
      terms.odd[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(terms.odd[slot]) +
                                                  static_cast<std::uint32_t>(z * kOddWeight[row]));
    }
    p += count;
    if (zeros != 0) return p + 1;
  }
}

// A block's 2 x 2 samples from its terms into `row0[0..1]` and `row1[0..1]`, as the SSE2
// code makes them: pass-one results saturated to 16 bits where pass two multiplies them,
// samples saturated to -128..127 before they are centred.
void transformBlock(const BlockTerms& terms, std::uint8_t* row0, std::uint8_t* row1) {
  const __m128i round1 = _mm_set1_epi32(1 << 12);
  const __m128i evenLow = _mm_load_si128(reinterpret_cast<const __m128i*>(terms.even.data()));
  const __m128i evenHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(terms.even.data() + 4));
  const __m128i oddLow = _mm_load_si128(reinterpret_cast<const __m128i*>(terms.odd.data()));
  const __m128i oddHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(terms.odd.data() + 4));
  // Pass one: row 0 (a) and row 1 (b) of each column.
  const __m128i aLow = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(evenLow, oddLow), round1), 13);
  const __m128i aHigh = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(evenHigh, oddHigh), round1), 13);
  const __m128i bLow = _mm_srai_epi32(_mm_add_epi32(_mm_sub_epi32(evenLow, oddLow), round1), 13);
  const __m128i bHigh = _mm_srai_epi32(_mm_add_epi32(_mm_sub_epi32(evenHigh, oddHigh), round1), 13);
  // Pass two: the odd columns of both rows, saturated, weighted and summed in pairs.
  const __m128i aOdd = _mm_or_si128(_mm_srli_si128(aLow, 4), _mm_slli_si128(aHigh, 12));
  const __m128i bOdd = _mm_or_si128(_mm_srli_si128(bLow, 4), _mm_slli_si128(bHigh, 12));
  const __m128i weights = _mm_setr_epi16(29692, -10426, 6967, -5906, 29692, -10426, 6967, -5906);
  const __m128i pairs = _mm_madd_epi16(_mm_packs_epi32(aOdd, bOdd), weights);
  const __m128i oddSums = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
  const __m128i evens = _mm_slli_epi32(_mm_shuffle_epi32(_mm_unpacklo_epi32(aLow, bLow), _MM_SHUFFLE(1, 1, 0, 0)), 15);
  const __m128i sums = _mm_add_epi32(evens, oddSums), differences = _mm_sub_epi32(evens, oddSums);
  // Row 0's two samples, then row 1's.
  __m128i samples = _mm_unpacklo_epi64(_mm_unpacklo_epi32(sums, differences), _mm_unpackhi_epi32(sums, differences));
  samples = _mm_srai_epi32(_mm_add_epi32(samples, _mm_set1_epi32(1 << 19)), 20);
  samples = _mm_packs_epi16(_mm_packs_epi32(samples, samples), samples);
  const auto four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_add_epi8(samples, _mm_set1_epi8(-128))));
  std::memcpy(row0, &four, 2);
  const std::uint32_t lower = four >> 16;
  std::memcpy(row1, &lower, 2);
}

// Eight pixels from planes of Y, Cb and Cr to BGRA, in the 16-bit steps of the AVX2 code.
void convertEight(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, Color32* out) {
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), centre = _mm_set1_epi16(128);
  const auto widened = [&zero](const std::uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  const __m128i luma = widened(y);
  const __m128i blue = _mm_sub_epi16(widened(cb), centre), red = _mm_sub_epi16(widened(cr), centre);
  // B - Y = 1.772 Cb as 2 Cb - 0.228 Cb, and R - Y = 1.402 Cr as Cr + 0.402 Cr, each
  // fraction taken from the high half of a doubled product and rounded.
  __m128i blueTerm = _mm_mulhi_epi16(_mm_add_epi16(blue, blue), _mm_set1_epi16(-14942));
  blueTerm = _mm_add_epi16(_mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(blueTerm, one), 1), blue), blue);
  __m128i redTerm = _mm_mulhi_epi16(_mm_add_epi16(red, red), _mm_set1_epi16(26345));
  redTerm = _mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(redTerm, one), 1), red);
  // G - Y = -0.344 Cb + 0.286 Cr - Cr.
  const __m128i greenWeights = _mm_setr_epi16(-22554, 18734, -22554, 18734, -22554, 18734, -22554, 18734);
  const __m128i half = _mm_set1_epi32(1 << 15);
  const __m128i greenLow = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(blue, red), greenWeights), half), 16);
  const __m128i greenHigh = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(blue, red), greenWeights), half), 16);
  const __m128i greenTerm = _mm_sub_epi16(_mm_packs_epi32(greenLow, greenHigh), red);
  const __m128i b = _mm_packus_epi16(_mm_add_epi16(luma, blueTerm), zero);
  const __m128i g = _mm_packus_epi16(_mm_add_epi16(luma, greenTerm), zero);
  const __m128i r = _mm_packus_epi16(_mm_add_epi16(luma, redTerm), zero);
  const __m128i blueGreen = _mm_unpacklo_epi8(b, g);
  const __m128i redAlpha = _mm_unpacklo_epi8(r, _mm_set1_epi8(-1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(blueGreen, redAlpha));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(blueGreen, redAlpha));
}

}  // namespace

bool JpegCoefficients::canWriteQuarter() { return true; }

void JpegCoefficients::writeQuarter(const jpeg_decompress_struct& cinfo, Bitmap32& out, int first,
                                    int last) const {
  std::array<std::array<std::int16_t, 64>, 3> quant{};
  for (std::size_t i = 0; i < 3; ++i) {
    const JQUANT_TBL& table = *cinfo.quant_tbl_ptrs[cinfo.comp_info[i].quant_tbl_no];
    for (std::size_t k = 0; k < 64; ++k) quant[i][k] = static_cast<std::int16_t>(table.quantval[k]);
  }
  const int width = out.width(), height = out.height();
  // Two rows of samples of each component, a whole MCU row wide and then some, so that
  // every conversion reads eight.
  const std::size_t stride = 2 * static_cast<std::size_t>(mcusPerRow_) + 8;
  std::vector<std::uint8_t> planes(3 * 2 * stride);
  const auto plane = [&](std::size_t component, std::size_t row) { return planes.data() + (2 * component + row) * stride; };
  // A row's terms are all gathered before any is transformed: a transform right after its
  // terms are stored would wait for the stores to reach the cache.
  std::vector<BlockTerms> terms(3 * static_cast<std::size_t>(mcusPerRow_));
  for (int my = first; my < last; ++my) {
    for (std::uint64_t mx = 0; mx < mcusPerRow_; ++mx) {
      const std::uint64_t index = static_cast<std::uint64_t>(my) * mcusPerRow_ + mx;
      const std::uint32_t* p;
      std::array<std::uint32_t, 4> shift{};
      if (index < fromFirst_) {
        p = firstWords_ + firstStarts_[index];
      } else {
        p = secondWords_ + secondStarts_[secondFirst_ + index - fromFirst_];
        shift = dcShift_;
      }
      for (std::size_t b = 0; b < 3; ++b) p = gatherTerms(p, shift[b], quant[b].data(), terms[3 * mx + b]);
    }
    for (std::size_t mx = 0; mx < mcusPerRow_; ++mx) {
      for (std::size_t b = 0; b < 3; ++b)
        transformBlock(terms[3 * mx + b], plane(b, 0) + 2 * mx, plane(b, 1) + 2 * mx);
    }
    for (std::size_t r = 0; r < 2 && 2 * my + static_cast<int>(r) < height; ++r) {
      Color32* row = out.row(2 * my + static_cast<int>(r));
      int x = 0;
      for (; x + 8 <= width; x += 8) convertEight(plane(0, r) + x, plane(1, r) + x, plane(2, r) + x, row + x);
      if (x < width) {
        Color32 tail[8];
        convertEight(plane(0, r) + x, plane(1, r) + x, plane(2, r) + x, tail);
        std::copy(tail, tail + (width - x), row + x);
      }
    }
  }
}

#else

bool JpegCoefficients::canWriteQuarter() { return false; }

void JpegCoefficients::writeQuarter(const jpeg_decompress_struct&, Bitmap32&, int, int) const {}

#endif

}  // namespace rw
