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

// A block's coefficients that the 2 x 2 transform reads, rows 0, 1, 3, 5 and 7 in natural
// column order (columns 2, 4 and 6 stay 0), and a sixth row that takes the padding words.
struct DenseBlock {
  alignas(16) std::array<std::int16_t, 48> rows;
};

// Where a coefficient at a position in natural order goes in a DenseBlock. Position 0 only
// comes from padding words (the DC is written first and apart): the sixth row takes them.
constexpr std::array<std::uint8_t, 64> denseIndexes() {
  constexpr std::array<int, 8> kRowSlot = {0, 1, -1, 2, -1, 3, -1, 4};
  std::array<std::uint8_t, 64> indexes{};
  for (std::size_t p = 0; p < 64; ++p) {
    const int slot = kRowSlot[p / 8];
    indexes[p] = static_cast<std::uint8_t>(p == 0 || slot < 0 ? 40 : slot * 8 + static_cast<int>(p % 8));
  }
  return indexes;
}
constexpr std::array<std::uint8_t, 64> kDenseIndex = denseIndexes();

// Masks that keep the first 0..4 of four words.
const __m128i kFirstWords[5] = {_mm_setr_epi32(0, 0, 0, 0), _mm_setr_epi32(-1, 0, 0, 0), _mm_setr_epi32(-1, -1, 0, 0),
                                _mm_setr_epi32(-1, -1, -1, 0), _mm_setr_epi32(-1, -1, -1, -1)};

// A block from its words (DC first, shifted by `dcShift`); gives the end of its words.
const std::uint32_t* gatherBlock(const std::uint32_t* p, std::uint32_t dcShift, DenseBlock& block) {
  // Six stores written out: as a loop the compiler makes a call of memset of them.
  auto* rows = reinterpret_cast<__m128i*>(block.rows.data());
  const __m128i zero = _mm_setzero_si128();
  _mm_store_si128(rows, zero);
  _mm_store_si128(rows + 1, zero);
  _mm_store_si128(rows + 2, zero);
  _mm_store_si128(rows + 3, zero);
  _mm_store_si128(rows + 4, zero);
  _mm_store_si128(rows + 5, zero);
  block.rows[0] = static_cast<std::int16_t>(*p++ + dcShift);
  // Four words at a time, those past the block's closing 0 masked to 0, which the sixth row
  // takes: most blocks end within four, and a loop ending at a different word each time
  // would mispredict its end. The memory of the words has room for the three past the last.
  for (;;) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int zeros = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, zero)));
    const int count = zeros != 0 ? __builtin_ctz(static_cast<unsigned>(zeros)) : 4;
    alignas(16) std::array<std::uint32_t, 4> words;
    _mm_store_si128(reinterpret_cast<__m128i*>(words.data()), _mm_and_si128(four, kFirstWords[count]));
    for (const std::uint32_t w : words) block.rows[kDenseIndex[w >> 16]] = static_cast<std::int16_t>(w);
    p += count;
    if (zeros != 0) return p + 1;
  }
}

// The quantisation table's rows 0, 1, 3, 5 and 7 in natural order.
struct DenseQuant {
  __m128i rows[5];
};

DenseQuant denseQuant(const JQUANT_TBL& table) {
  DenseQuant quant;
  for (std::size_t slot = 0; slot < 5; ++slot) {
    const std::size_t row = slot == 0 ? 0 : 2 * slot - 1;
    alignas(16) std::array<std::int16_t, 8> values;
    for (std::size_t c = 0; c < 8; ++c) values[c] = static_cast<std::int16_t>(table.quantval[row * 8 + c]);
    quant.rows[slot] = _mm_load_si128(reinterpret_cast<const __m128i*>(values.data()));
  }
  return quant;
}

// A block's 2 x 2 samples into `row0[0..1]` and `row1[0..1]`, step for step as the SSE2 code
// makes them: dequantised values kept to 16 bits, 32-bit sums that wrap, pass-one results
// saturated to 16 bits where pass two multiplies them, samples saturated to -128..127
// before they are centred.
void transformBlock(const DenseBlock& block, const DenseQuant& quant, std::uint8_t* row0, std::uint8_t* row1) {
  const auto* in = reinterpret_cast<const __m128i*>(block.rows.data());
  const __m128i z0 = _mm_mullo_epi16(_mm_load_si128(in), quant.rows[0]);
  const __m128i z1 = _mm_mullo_epi16(_mm_load_si128(in + 1), quant.rows[1]);
  const __m128i z3 = _mm_mullo_epi16(_mm_load_si128(in + 2), quant.rows[2]);
  const __m128i z5 = _mm_mullo_epi16(_mm_load_si128(in + 3), quant.rows[3]);
  const __m128i z7 = _mm_mullo_epi16(_mm_load_si128(in + 4), quant.rows[4]);
  const __m128i weights13 = _mm_setr_epi16(29692, -10426, 29692, -10426, 29692, -10426, 29692, -10426);
  const __m128i weights57 = _mm_setr_epi16(6967, -5906, 6967, -5906, 6967, -5906, 6967, -5906);
  const __m128i highWords = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
  // Pass one, odd part: column 0 in lane 0, and columns 1, 3, 5, 7.
  const __m128i oddColumn0 = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(z1, z3), weights13),
                                           _mm_madd_epi16(_mm_unpacklo_epi16(z5, z7), weights57));
  const __m128i oddColumns = _mm_add_epi32(
      _mm_madd_epi16(_mm_or_si128(_mm_srli_epi32(z1, 16), _mm_and_si128(z3, highWords)), weights13),
      _mm_madd_epi16(_mm_or_si128(_mm_srli_epi32(z5, 16), _mm_and_si128(z7, highWords)), weights57));
  // Even part: row 0, shifted up by 15.
  const __m128i evenColumn0 = _mm_srai_epi32(_mm_slli_epi32(z0, 16), 1);
  const __m128i evenColumns = _mm_srai_epi32(_mm_and_si128(z0, highWords), 1);
  const __m128i round1 = _mm_set1_epi32(1 << 12);
  const auto descaled = [&round1](__m128i v) { return _mm_srai_epi32(_mm_add_epi32(v, round1), 13); };
  // Row 0 (a) and row 1 (b) of the columns.
  const __m128i a0 = descaled(_mm_add_epi32(evenColumn0, oddColumn0));
  const __m128i b0 = descaled(_mm_sub_epi32(evenColumn0, oddColumn0));
  const __m128i aOdd = descaled(_mm_add_epi32(evenColumns, oddColumns));
  const __m128i bOdd = descaled(_mm_sub_epi32(evenColumns, oddColumns));
  // Pass two: the odd columns of both rows, saturated, weighted and summed in pairs.
  const __m128i weights = _mm_setr_epi16(29692, -10426, 6967, -5906, 29692, -10426, 6967, -5906);
  const __m128i pairs = _mm_madd_epi16(_mm_packs_epi32(aOdd, bOdd), weights);
  const __m128i oddSums = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
  const __m128i evens = _mm_slli_epi32(_mm_shuffle_epi32(_mm_unpacklo_epi32(a0, b0), _MM_SHUFFLE(1, 1, 0, 0)), 15);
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
  std::array<DenseQuant, 3> quant;
  for (std::size_t i = 0; i < 3; ++i) quant[i] = denseQuant(*cinfo.quant_tbl_ptrs[cinfo.comp_info[i].quant_tbl_no]);
  const int width = out.width(), height = out.height();
  // Two rows of samples of each component, a whole MCU row wide and then some, so that
  // every conversion reads eight.
  const std::size_t stride = 2 * static_cast<std::size_t>(mcusPerRow_) + 8;
  std::vector<std::uint8_t> planes(3 * 2 * stride);
  const auto plane = [&](std::size_t component, std::size_t row) { return planes.data() + (2 * component + row) * stride; };
  // A row's blocks are all gathered before any is transformed: a transform right after its
  // block is stored would wait for the stores to reach the cache.
  std::vector<DenseBlock> blocks(3 * static_cast<std::size_t>(mcusPerRow_));
  for (int my = first; my < last; ++my) {
    for (std::uint64_t mx = 0; mx < mcusPerRow_; ++mx) {
      std::array<std::uint32_t, 4> shift;
      const std::uint32_t* p = mcuWords(static_cast<std::uint64_t>(my) * mcusPerRow_ + mx, shift);
      for (std::size_t b = 0; b < 3; ++b) p = gatherBlock(p, shift[layout_.component[b]], blocks[3 * mx + b]);
    }
    for (std::size_t mx = 0; mx < mcusPerRow_; ++mx) {
      for (std::size_t b = 0; b < 3; ++b)
        transformBlock(blocks[3 * mx + b], quant[b], plane(b, 0) + 2 * mx, plane(b, 1) + 2 * mx);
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
