#include "platform/resample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#define RW_RESAMPLE_SSE2 1
#endif

#include "platform/cpu_features.h"
#include "platform/parallel.h"

namespace rw {
namespace {

double lanczos(double x) {
  x = std::fabs(x);
  if (x < 1e-12) return 1.0;
  if (x >= kLanczosRadius) return 0.0;
  const double px = std::numbers::pi * x;
  return kLanczosRadius * std::sin(px) * std::sin(px / kLanczosRadius) / (px * px);
}

// lanczos() for the arguments of one axis: an enlargement by a whole number meets the same few
// arguments at every output of a phase, so each is worked out once (the sines were a tenth of
// a 2x mosaic's main thread).
class LanczosMemo {
 public:
  double operator()(double x) {
    x = std::fabs(x);  // the kernel is even
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const std::size_t slot = (bits ^ (bits >> 29) ^ (bits >> 47)) & (kSlots - 1);
    if (!known_[slot] || arguments_[slot] != bits) {
      arguments_[slot] = bits;
      values_[slot] = lanczos(x);
      known_[slot] = true;
    }
    return values_[slot];
  }

 private:
  static constexpr std::size_t kSlots = 256;
  std::array<std::uint64_t, kSlots> arguments_{};
  std::array<double, kSlots> values_{};
  std::array<bool, kSlots> known_{};
};

// Fixed-point weights for one axis. Output i reads source samples start[i] ..
// start[i] + count[i] - 1; samples beyond the border are folded onto the edge sample,
// which is the same as clamping the sample coordinate. Each output's weights are padded
// to an even length (the extra weight is 0) so that the SIMD loops can take them in pairs.
// The horizontal pass uses float weights instead: its result is rounded to 8 bits for the
// intermediate rows, and fixed-point error there could flip that rounding, which the
// vertical pass would then magnify. It makes outputs two at a time, 2i and 2i + 1, over one
// window of source samples that covers both (pairStart, pairCount): at each tap pairWeights
// holds the first output's weight, then the second's, 0 outside an output's own window. The
// added terms are exact zeros at either end of an output's sum, which leave it as it was.
struct AxisWeights {
  int precision = 14;
  std::vector<int> start, count, offset;
  std::vector<std::int16_t> weights;
  std::vector<int> pairStart, pairCount, pairOffset;
  std::vector<float> pairWeights;
  int sourceEnd = 0;  // one past the last source sample the horizontal pass reads
  // An enlargement by a whole number, period = the factor, repeats the same float weights
  // for every period-th output, one source sample further on, everywhere but near the
  // edges: outputs [phaseFirst, phaseEnd). Phase p (output phaseFirst + p + k * period)
  // has phaseCount[p] weights from phaseOffset[p] on and starts at sample
  // phaseStart[p] + k. period is 0 when there is no such run.
  int period = 0;
  int phaseFirst = 0, phaseEnd = 0;
  std::vector<int> phaseStart, phaseCount, phaseOffset;
  std::vector<float> phaseWeights;

  // Output i's float weights, one every second float, over [start[i], start[i] + count[i]).
  const float* floatWeights(int i) const {
    return pairWeights.data() + pairOffset[i / 2] + (i & 1) + 2 * (start[i] - pairStart[i / 2]);
  }
};

// Finds the run of repeating weights of an enlargement by a whole number (see period).
void findPhases(AxisWeights& aw, int srcSize) {
  const int outputs = static_cast<int>(aw.start.size());
  if (srcSize <= 0 || outputs % srcSize != 0 || outputs / srcSize < 2) return;
  const int period = outputs / srcSize;
  // Whether output i + period repeats output i one sample further on.
  const auto repeats = [&aw](int i, int j) {
    if (aw.start[j] != aw.start[i] + 1 || aw.count[j] != aw.count[i]) return false;
    const float* a = aw.floatWeights(i);
    const float* b = aw.floatWeights(j);
    for (int k = 0; k < aw.count[i]; ++k) {
      if (std::memcmp(a + 2 * k, b + 2 * k, sizeof(float)) != 0) return false;
    }
    return true;
  };
  int lo = outputs / 2, hi = lo;  // outputs i in [lo, hi) repeat in i + period
  // A small enlargement (two outputs of one sample) has no output a period further on.
  while (lo > 0 && lo - 1 + period < outputs && repeats(lo - 1, lo - 1 + period)) --lo;
  while (hi + period < outputs && repeats(hi, hi + period)) ++hi;
  if (hi - lo < 8 * period) return;  // too short a run to be worth its own loop
  aw.period = period;
  aw.phaseFirst = lo;
  aw.phaseEnd = hi + period;
  for (int p = 0; p < period; ++p) {
    const int i = lo + p;
    aw.phaseStart.push_back(aw.start[i]);
    aw.phaseCount.push_back(aw.count[i]);
    aw.phaseOffset.push_back(static_cast<int>(aw.phaseWeights.size()));
    const float* w = aw.floatWeights(i);
    for (int k = 0; k < aw.count[i]; ++k) aw.phaseWeights.push_back(w[2 * k]);
  }
}

// Lays out the float weights of the horizontal pass by output pairs; output i's weights
// over [start, start + count) are exact[exactAt[i]] onwards.
void pairFloatWeights(AxisWeights& aw, const std::vector<double>& exact,
                      const std::vector<std::size_t>& exactAt) {
  const int outputs = static_cast<int>(aw.start.size());
  const std::size_t pairs = static_cast<std::size_t>(outputs + 1) / 2;
  aw.pairStart.resize(pairs);
  aw.pairCount.resize(pairs);
  aw.pairOffset.resize(pairs);
  std::size_t total = 0;
  for (int i = 0; i < outputs; i += 2) {
    const int second = std::min(i + 1, outputs - 1);  // an odd last output pairs with itself
    const int lo = std::min(aw.start[i], aw.start[second]);
    const int hi = std::max(aw.start[i] + aw.count[i], aw.start[second] + aw.count[second]);
    aw.pairStart[i / 2] = lo;
    aw.pairCount[i / 2] = hi - lo;
    aw.pairOffset[i / 2] = static_cast<int>(total);
    aw.sourceEnd = std::max(aw.sourceEnd, hi);
    total += 2 * static_cast<std::size_t>(hi - lo);
  }
  aw.pairWeights.assign(total, 0.0f);
  for (int i = 0; i < outputs; ++i) {
    // Each output's weights go to its own lane of its pair's taps, from its own start on.
    float* lane = aw.pairWeights.data() + aw.pairOffset[i / 2] + (i & 1) +
                  2 * static_cast<std::size_t>(aw.start[i] - aw.pairStart[i / 2]);
    for (int k = 0; k < aw.count[i]; ++k) lane[2 * k] = static_cast<float>(exact[exactAt[i] + k]);
  }
}

AxisWeights computeWeights(int srcSize, int dstSize) {
  const double scale = static_cast<double>(srcSize) / dstSize;
  const double filterScale = std::max(scale, 1.0);
  const double support = kLanczosRadius * filterScale;

  std::vector<int> first(dstSize);
  std::vector<int> taps(dstSize);
  std::vector<double> all;
  all.reserve(static_cast<std::size_t>(dstSize) * static_cast<std::size_t>(2 * std::ceil(support) + 1));
  double maxWeight = 0, maxAbsSum = 0;
  LanczosMemo kernel;
  for (int i = 0; i < dstSize; ++i) {
    const double center = (i + 0.5) * scale - 0.5;
    const auto lo = static_cast<std::int64_t>(std::ceil(center - support));
    const auto hi = static_cast<std::int64_t>(std::floor(center + support));
    const int a = static_cast<int>(std::clamp<std::int64_t>(lo, 0, srcSize - 1));
    const int b = static_cast<int>(std::clamp<std::int64_t>(hi, 0, srcSize - 1));
    const std::size_t base = all.size();
    all.resize(base + (b - a + 1), 0.0);
    double sum = 0;
    for (std::int64_t j = lo; j <= hi; ++j) {
      const double w = kernel((j - center) / filterScale);
      all[base + std::clamp<std::int64_t>(j, 0, srcSize - 1) - a] += w;
      sum += w;
    }
    if (std::fabs(sum) < 1e-9) {  // cannot happen with this kernel; keep a sane fallback
      std::fill(all.begin() + base, all.end(), 0.0);
      all[base + std::clamp(static_cast<int>(std::lround(center)), a, b) - a] = 1.0;
      sum = 1.0;
    }
    double absSum = 0;
    for (std::size_t k = base; k < all.size(); ++k) {
      all[k] /= sum;
      maxWeight = std::max(maxWeight, std::fabs(all[k]));
      absSum += std::fabs(all[k]);
    }
    maxAbsSum = std::max(maxAbsSum, absSum);
    first[i] = a;
    taps[i] = b - a + 1;
  }

  // As many fractional bits as int16 weights and int32 sums of 255 x weight allow: heavy
  // reductions spread the kernel over many small weights that need the extra bits.
  AxisWeights aw;
  int p = 22;
  while (p > 8 && (maxWeight * (1 << p) > 30000.0 || maxAbsSum * 255.0 * (1 << p) > 2.0e9)) --p;
  aw.precision = p;
  const int one = 1 << p;

  aw.start.resize(dstSize);
  aw.count.resize(dstSize);
  aw.offset.resize(dstSize);
  aw.weights.reserve(all.size() + static_cast<std::size_t>(dstSize));
  std::vector<std::size_t> exactAt(static_cast<std::size_t>(dstSize));  // each output's first in `all`
  std::vector<int> q;
  std::size_t src = 0;
  for (int i = 0; i < dstSize; ++i) {
    const int n = taps[i];
    const double* exact = all.data() + src;
    q.assign(n, 0);
    int total = 0, biggest = 0;
    for (int k = 0; k < n; ++k) {
      q[k] = static_cast<int>(std::lround(exact[k] * one));
      total += q[k];
      if (std::abs(q[k]) > std::abs(q[biggest])) biggest = k;
    }
    // Exact unit sum: a flat area keeps its value to the last bit.
    q[biggest] += one - total;
    int lo = 0, hi = n;
    while (lo < hi - 1 && q[lo] == 0) ++lo;
    while (hi - 1 > lo && q[hi - 1] == 0) --hi;
    aw.start[i] = first[i] + lo;
    aw.count[i] = hi - lo;
    aw.offset[i] = static_cast<int>(aw.weights.size());
    for (int k = lo; k < hi; ++k) aw.weights.push_back(static_cast<std::int16_t>(q[k]));
    if ((hi - lo) & 1) aw.weights.push_back(0);
    exactAt[static_cast<std::size_t>(i)] = src + static_cast<std::size_t>(lo);
    src += static_cast<std::size_t>(n);
  }
  pairFloatWeights(aw, all, exactAt);
  findPhases(aw, srcSize);
  return aw;
}

#if RW_RESAMPLE_SSE2
inline __m128i weightPair(const std::int16_t* w) {
  std::int32_t pair;
  std::memcpy(&pair, w, sizeof pair);
  return _mm_set1_epi32(pair);
}

inline Color32 packPixel(__m128i acc, int precision) {
  acc = _mm_srai_epi32(acc, precision);
  acc = _mm_packs_epi32(acc, acc);
  acc = _mm_packus_epi16(acc, acc);
  return static_cast<Color32>(_mm_cvtsi128_si32(acc));
}

// One channel-interleaved pixel pair (B0 B1 G0 G1 R0 R1 A0 A1 as 16-bit) for pmaddwd.
inline __m128i singlePixel(Color32 c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), zero);
  return _mm_unpacklo_epi16(v, zero);
}
#endif

inline Color32 clampPixel(const std::int32_t acc[4], int precision) {
  Color32 out = 0;
  for (int c = 0; c < 4; ++c) {
    const int v = std::clamp(acc[c] >> precision, 0, 255);
    out |= static_cast<Color32>(v) << (8 * c);
  }
  return out;
}

// The source row a horizontal pass reads, each pixel's channels in float and each twice,
// B B G G and R R A A: multiplied by a weight pair, one pixel serves both outputs of a pair.
class SpreadRow {
 public:
  const float* spread(const Color32* s, int n) {
    if (values_.size() < 8 * static_cast<std::size_t>(n)) values_.resize(8 * static_cast<std::size_t>(n));
    float* out = values_.data();
#if RW_RESAMPLE_SSE2
    static const bool sse2 = cpuHasSse2();
    if (sse2) {
      for (int i = 0; i < n; ++i, out += 8) {
        const __m128 bgra = _mm_cvtepi32_ps(singlePixel(s[i]));
        _mm_storeu_ps(out, _mm_unpacklo_ps(bgra, bgra));
        _mm_storeu_ps(out + 4, _mm_unpackhi_ps(bgra, bgra));
      }
      return values_.data();
    }
#endif
    for (int i = 0; i < n; ++i, out += 8) {
      for (int ch = 0; ch < 4; ++ch) out[2 * ch] = out[2 * ch + 1] = static_cast<float>((s[i] >> (8 * ch)) & 255);
    }
    return values_.data();
  }

  // The row in four planes of floats, B, G, R and A, `stride` apart: for the phase loops,
  // which read eight neighbouring samples of one channel at once. `opaque` tells whether
  // every pixel of the row has alpha 255.
  const float* planes(const Color32* s, int n, std::size_t& stride, bool& opaque);

 private:
  std::vector<float> values_;
};

#if RW_RESAMPLE_SSE2
// Returns whether every pixel has alpha 255.
__attribute__((target("avx2"))) bool spreadPlanesAvx2(const Color32* s, int n, float* out,
                                                      std::size_t stride) {
  const __m256i low = _mm256_set1_epi32(255);
  __m256i all = _mm256_set1_epi32(-1);
  Color32 allTail = 0xFFFFFFFFu;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    all = _mm256_and_si256(all, v);
    _mm256_storeu_ps(out + i, _mm256_cvtepi32_ps(_mm256_and_si256(v, low)));
    _mm256_storeu_ps(out + stride + i, _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 8), low)));
    _mm256_storeu_ps(out + 2 * stride + i, _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 16), low)));
    _mm256_storeu_ps(out + 3 * stride + i, _mm256_cvtepi32_ps(_mm256_srli_epi32(v, 24)));
  }
  for (; i < n; ++i) {
    allTail &= s[i];
    for (int ch = 0; ch < 4; ++ch) out[ch * stride + i] = static_cast<float>((s[i] >> (8 * ch)) & 255);
  }
  const __m256i alphas = _mm256_srli_epi32(all, 24);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, low)) == -1 && (allTail >> 24) == 255;
}

// Only the phase loops read planes, and they run where the processor has AVX2.
const float* SpreadRow::planes(const Color32* s, int n, std::size_t& stride, bool& opaque) {
  stride = static_cast<std::size_t>(n);
  if (values_.size() < 4 * stride) values_.resize(4 * stride);
  opaque = spreadPlanesAvx2(s, n, values_.data(), stride);
  return values_.data();
}

// Output i of the horizontal pass from the planes, summed in the same order as every other
// form of the pass, so that it gives the very same pixel.
Color32 horizontalPixel(const float* planes, std::size_t stride, int i, const AxisWeights& aw) {
  const float* w = aw.floatWeights(i);
  Color32 out = 0;
  for (int ch = 0; ch < 4; ++ch) {
    const float* sample = planes + ch * stride + aw.start[i];
    float acc = 0.0f;
    for (int k = 0; k < aw.count[i]; ++k) acc += sample[k] * w[2 * k];
    // Half up, as the vector forms: truncating towards zero is right for the values that
    // are not clamped to 0.
    const int v = std::clamp(static_cast<int>(acc + 0.5f), 0, 255);
    out |= static_cast<Color32>(v) << (8 * ch);
  }
  return out;
}
#endif

#if RW_RESAMPLE_SSE2
// Rounds a pair's sums half up (values below zero truncate towards it and are clamped
// anyway) and stores the pixels: both, or only the first when `both` is false.
inline void storePair(__m128 bg, __m128 ra, Color32* d, bool both) {
  const __m128 half = _mm_set1_ps(0.5f);
  __m128i v = _mm_packs_epi32(_mm_cvttps_epi32(_mm_add_ps(bg, half)),
                              _mm_cvttps_epi32(_mm_add_ps(ra, half)));
  // B0 B1 G0 G1 R0 R1 A0 A1 -> B0 G0 R0 A0 B1 G1 R1 A1
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
  v = _mm_packus_epi16(v, v);
  if (both) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
  } else {
    *d = static_cast<Color32>(_mm_cvtsi128_si32(v));
  }
}

// The pairs' sums in one 8-lane register. Multiplies and adds stay separate instructions
// (no fused multiply-add), so every sum is the same as in the 4-lane form.
__attribute__((target("avx2"))) void horizontalPairsAvx2(const float* source, Color32* d, int dstW,
                                                         const AxisWeights& aw) {
  const int pairs = static_cast<int>(aw.pairStart.size());
  for (int p = 0; p < pairs; ++p) {
    const float* px = source + 8 * static_cast<std::size_t>(aw.pairStart[p]);
    const float* w = aw.pairWeights.data() + aw.pairOffset[p];
    const int n = aw.pairCount[p];
    __m256 acc = _mm256_setzero_ps();
#pragma GCC unroll 4
    for (int k = 0; k < n; ++k, px += 8) {
      const __m256 pair = _mm256_castsi256_ps(
          _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + 2 * k))));
      acc = _mm256_add_ps(acc, _mm256_mul_ps(_mm256_loadu_ps(px), pair));
    }
    storePair(_mm256_castps256_ps128(acc), _mm256_extractf128_ps(acc, 1), d + 2 * p, 2 * p + 1 < dstW);
  }
}

void horizontalPairsSse2(const float* source, Color32* d, int dstW, const AxisWeights& aw) {
  const int pairs = static_cast<int>(aw.pairStart.size());
  for (int p = 0; p < pairs; ++p) {
    const float* px = source + 8 * static_cast<std::size_t>(aw.pairStart[p]);
    const float* w = aw.pairWeights.data() + aw.pairOffset[p];
    const int n = aw.pairCount[p];
    __m128 bg = _mm_setzero_ps(), ra = _mm_setzero_ps();  // B0 B1 G0 G1, R0 R1 A0 A1
    for (int k = 0; k < n; ++k, px += 8) {
      const __m128 pair = _mm_castsi128_ps(_mm_shuffle_epi32(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + 2 * k)), _MM_SHUFFLE(1, 0, 1, 0)));
      bg = _mm_add_ps(bg, _mm_mul_ps(_mm_loadu_ps(px), pair));
      ra = _mm_add_ps(ra, _mm_mul_ps(_mm_loadu_ps(px + 4), pair));
    }
    storePair(bg, ra, d + 2 * p, 2 * p + 1 < dstW);
  }
}


__attribute__((target("avx2"))) inline __m256i roundedHalfUp(__m256 sums) {
  return _mm256_cvttps_epi32(_mm256_add_ps(sums, _mm256_set1_ps(0.5f)));
}

// Eight outputs of phase p of the repeating run, `along` samples from its first ones: their
// weights are the same, and their samples neighbours in each plane. In an opaque row `alpha`
// is the phase's alpha, the same for every output, and the alpha plane is not read.
template <bool kOpaque>
__attribute__((target("avx2"))) inline __m256i phasePixels(const float* planes, std::size_t stride,
                                                           const AxisWeights& aw, int p, int along,
                                                           __m256i alpha) {
  // B0..3 G0..3 R0..3 A0..3 in each half -> four pixels B G R A.
  const __m256i toPixels = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                            0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const float* w = aw.phaseWeights.data() + aw.phaseOffset[p];
  const float* b = planes + aw.phaseStart[p] + along;
  const float* g = b + stride;
  const float* r = g + stride;
  const float* a = r + stride;
  __m256 sb = _mm256_setzero_ps(), sg = sb, sr = sb, sa = sb;
  for (int k = 0; k < aw.phaseCount[p]; ++k) {
    const __m256 wk = _mm256_broadcast_ss(w + k);
    sb = _mm256_add_ps(sb, _mm256_mul_ps(_mm256_loadu_ps(b + k), wk));
    sg = _mm256_add_ps(sg, _mm256_mul_ps(_mm256_loadu_ps(g + k), wk));
    sr = _mm256_add_ps(sr, _mm256_mul_ps(_mm256_loadu_ps(r + k), wk));
    if constexpr (!kOpaque) sa = _mm256_add_ps(sa, _mm256_mul_ps(_mm256_loadu_ps(a + k), wk));
  }
  if constexpr (!kOpaque) alpha = roundedHalfUp(sa);
  const __m256i bg = _mm256_packs_epi32(roundedHalfUp(sb), roundedHalfUp(sg));
  const __m256i ra = _mm256_packs_epi32(roundedHalfUp(sr), alpha);
  return _mm256_shuffle_epi8(_mm256_packus_epi16(bg, ra), toPixels);
}

// The most phases whose opaque alpha is worked out once: enough for enlargements to 16x.
constexpr int kOpaquePeriods = 16;

// The repeating run of a whole-number enlargement, eight outputs of each phase at a time.
// Returns the first output of the run left to make.
template <bool kOpaque>
__attribute__((target("avx2"))) int horizontalPhasesAvx2(const float* planes, std::size_t stride,
                                                         Color32* d, const AxisWeights& aw) {
  const int period = aw.period;
  // In an opaque row each phase's alpha is its weights times 255, summed in the same order
  // as sample by sample: the very same value, worked out once.
  __m256i alphas[kOpaquePeriods] = {};
  if constexpr (kOpaque) {
    const __m256 full = _mm256_set1_ps(255.0f);
    for (int p = 0; p < period; ++p) {
      const float* w = aw.phaseWeights.data() + aw.phaseOffset[p];
      __m256 sa = _mm256_setzero_ps();
      for (int k = 0; k < aw.phaseCount[p]; ++k) {
        sa = _mm256_add_ps(sa, _mm256_mul_ps(full, _mm256_broadcast_ss(w + k)));
      }
      alphas[p] = roundedHalfUp(sa);
    }
  }
  int i = aw.phaseFirst;
  for (; i + 8 * period <= aw.phaseEnd; i += 8 * period) {
    const int along = (i - aw.phaseFirst) / period;
    if (period == 2) {  // the usual doubling: outputs interleaved in registers
      const __m256i even = phasePixels<kOpaque>(planes, stride, aw, 0, along, alphas[0]);
      const __m256i odd = phasePixels<kOpaque>(planes, stride, aw, 1, along, alphas[1]);
      const __m256i low = _mm256_unpacklo_epi32(even, odd);   // outputs 0-3 | 8-11
      const __m256i high = _mm256_unpackhi_epi32(even, odd);  // outputs 4-7 | 12-15
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_permute2x128_si256(low, high, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), _mm256_permute2x128_si256(low, high, 0x31));
      continue;
    }
    for (int p = 0; p < period; ++p) {
      // Periods beyond kOpaquePeriods come only without opaque alphas, and never read them.
      const __m256i alpha = alphas[kOpaque ? p : 0];
      alignas(32) Color32 pixels[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(pixels),
                         phasePixels<kOpaque>(planes, stride, aw, p, along, alpha));
      for (int j = 0; j < 8; ++j) d[i + p + period * j] = pixels[j];
    }
  }
  return i;
}
#endif

void horizontalPairsScalar(const float* source, Color32* d, int dstW, const AxisWeights& aw) {
  const int pairs = static_cast<int>(aw.pairStart.size());
  for (int p = 0; p < pairs; ++p) {
    const float* px = source + 8 * static_cast<std::size_t>(aw.pairStart[p]);
    const float* w = aw.pairWeights.data() + aw.pairOffset[p];
    float acc[8] = {};
    for (int k = 0; k < aw.pairCount[p]; ++k, px += 8)
      for (int c = 0; c < 8; ++c) acc[c] += px[c] * w[2 * k + (c & 1)];
    for (int o = 0; o < (2 * p + 1 < dstW ? 2 : 1); ++o) {
      Color32 out = 0;
      for (int c = 0; c < 4; ++c)
        out |= static_cast<Color32>(std::clamp(std::floor(acc[2 * c + o] + 0.5f), 0.0f, 255.0f)) << (8 * c);
      d[2 * p + o] = out;
    }
  }
}

void horizontalPairs(const float* source, Color32* d, int dstW, const AxisWeights& aw) {
  using Pairs = void (*)(const float*, Color32*, int, const AxisWeights&);
  static const Pairs pairs = [] {
#if RW_RESAMPLE_SSE2
    if (simdLevel() == SimdLevel::Avx2) return Pairs{horizontalPairsAvx2};
    if (simdLevel() == SimdLevel::Sse2) return Pairs{horizontalPairsSse2};
#endif
    return Pairs{horizontalPairsScalar};
  }();
  pairs(source, d, dstW, aw);
}

void horizontalRow(const Color32* s, Color32* d, int dstW, const AxisWeights& aw, SpreadRow& row) {
#if RW_RESAMPLE_SSE2
  static const bool phases = simdLevel() == SimdLevel::Avx2;
  if (phases && aw.period > 0) {
    std::size_t stride = 0;
    bool opaque = false;
    const float* planes = row.planes(s, aw.sourceEnd, stride, opaque);
    for (int i = 0; i < aw.phaseFirst; ++i) d[i] = horizontalPixel(planes, stride, i, aw);
    const int rest = opaque && aw.period <= kOpaquePeriods
                         ? horizontalPhasesAvx2<true>(planes, stride, d, aw)
                         : horizontalPhasesAvx2<false>(planes, stride, d, aw);
    for (int i = rest; i < dstW; ++i) d[i] = horizontalPixel(planes, stride, i, aw);
    return;
  }
#endif
  horizontalPairs(row.spread(s, aw.sourceEnd), d, dstW, aw);
}

#if RW_RESAMPLE_SSE2
// The vertical pass eight pixels at a time, the same integer sums as four at a time; returns
// the first pixel left to make.
__attribute__((target("avx2"))) int verticalEightsAvx2(const Color32* const* rows,
                                                       const std::int16_t* w, int n, int p,
                                                       Color32* d, int width) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i rounding = _mm256_set1_epi32(1 << (p - 1));
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    // Pixels 0|4, 1|5, 2|6 and 3|7 in the two halves.
    __m256i acc0 = rounding, acc1 = rounding, acc2 = rounding, acc3 = rounding;
    for (int k = 0; k < n; k += 2) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + x));
      std::int32_t pair;
      std::memcpy(&pair, w + k, sizeof pair);
      const __m256i wv = _mm256_set1_epi32(pair);
      const __m256i lo = _mm256_unpacklo_epi8(a, b);
      const __m256i hi = _mm256_unpackhi_epi8(a, b);
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wv));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wv));
      acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wv));
      acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wv));
    }
    const __m256i p01 = _mm256_packs_epi32(_mm256_srai_epi32(acc0, p), _mm256_srai_epi32(acc1, p));
    const __m256i p23 = _mm256_packs_epi32(_mm256_srai_epi32(acc2, p), _mm256_srai_epi32(acc3, p));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(p01, p23));
  }
  return x;
}
#endif

#if RW_RESAMPLE_SSE2
// The vertical pass four pixels at a time from pixel x on.
void verticalRowSse2(const Color32* const* rows, const std::int16_t* w, int n, int p, Color32* d,
                     int width, int x) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rounding = _mm_set1_epi32(1 << (p - 1));
  for (; x + 4 <= width; x += 4) {
    __m128i acc0 = rounding, acc1 = rounding, acc2 = rounding, acc3 = rounding;
    for (int k = 0; k < n; k += 2) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + x));
      const __m128i wv = weightPair(w + k);
      const __m128i lo = _mm_unpacklo_epi8(a, b);
      const __m128i hi = _mm_unpackhi_epi8(a, b);
      acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wv));
      acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wv));
      acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wv));
      acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wv));
    }
    const __m128i p01 = _mm_packs_epi32(_mm_srai_epi32(acc0, p), _mm_srai_epi32(acc1, p));
    const __m128i p23 = _mm_packs_epi32(_mm_srai_epi32(acc2, p), _mm_srai_epi32(acc3, p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(p01, p23));
  }
  for (; x < width; ++x) {
    __m128i acc = rounding;
    for (int k = 0; k < n; ++k)
      acc = _mm_add_epi32(acc, _mm_madd_epi16(singlePixel(rows[k][x]),
                                              _mm_set1_epi32(static_cast<std::uint16_t>(w[k]))));
    d[x] = packPixel(acc, p);
  }
}
#endif

// One output row from n source rows; rows[n] must be valid too when n is odd (its
// weight is the padding 0).
void verticalRow(const Color32* const* rows, const std::int16_t* w, int n, int p, Color32* d,
                 int width) {
#if RW_RESAMPLE_SSE2
  static const SimdLevel level = simdLevel();
  if (level != SimdLevel::Scalar) {
    verticalRowSse2(rows, w, n, p, d, width,
                    level == SimdLevel::Avx2 ? verticalEightsAvx2(rows, w, n, p, d, width) : 0);
    return;
  }
#endif
  for (int x = 0; x < width; ++x) {
    std::int32_t acc[4] = {1 << (p - 1), 1 << (p - 1), 1 << (p - 1), 1 << (p - 1)};
    for (int k = 0; k < n; ++k) {
      const Color32 c = rows[k][x];
      for (int ch = 0; ch < 4; ++ch) acc[ch] += w[k] * static_cast<int>((c >> (8 * ch)) & 255);
    }
    d[x] = clampPixel(acc, p);
  }
}

int threadsFor(int rows, std::int64_t work) {
  // Small jobs stay on the calling thread, where waking helpers would cost more than it
  // saves.
  if (work < (1 << 18)) return 1;
  return std::max(1, std::min(parallel::threads(), rows));
}

// Runs fn(firstRow, endRow) on `threads` contiguous chunks of [0, rows).
void forRowChunks(int rows, int threads, const std::function<void(int, int)>& fn) {
  const auto chunk = static_cast<std::size_t>((rows + threads - 1) / threads);
  parallel::forChunks(static_cast<std::size_t>(rows), chunk, [&fn](std::size_t y0, std::size_t y1) {
    fn(static_cast<int>(y0), static_cast<int>(y1));
  });
}

// The weights of both axes, made once and shared by every row maker of one resampling.
struct ResampleWeights {
  bool horizontal = false, vertical = false;  // whether the axis changes size
  // The float horizontal pass costs most: it runs on whichever side has fewer rows, after the
  // vertical pass when the height shrinks (ASCII art reads a photo of thousands of rows as a
  // grid of a hundred), before it otherwise.
  bool verticalFirst = false;
  AxisWeights hw, vw;
  int maxTaps = 0;

  ResampleWeights(int w, int h, int newWidth, int newHeight)
      : horizontal(w > 0 && h > 0 && newWidth != w), vertical(w > 0 && h > 0 && newHeight != h),
        verticalFirst(horizontal && vertical && newHeight < h) {
    if (horizontal) hw = computeWeights(w, newWidth);
    if (vertical) {
      vw = computeWeights(h, newHeight);
      maxTaps = *std::max_element(vw.count.begin(), vw.count.end());
    }
  }
};

// Makes output rows one at a time from a source and the shared weights.
struct RowMaker {
  const Bitmap32& source;
  std::shared_ptr<const ResampleWeights> weights;
  int width;
  int ringRows = 0;
  std::vector<Color32> ring;
  std::vector<int> tags;                // the source row each ring slot holds, -1 for none
  std::vector<const Color32*> taps;     // one more than the tallest kernel
  std::vector<Color32> across;          // a vertically resampled row at the source's width
  SpreadRow spread;

  RowMaker(const Bitmap32& src, std::shared_ptr<const ResampleWeights> w, int newWidth)
      : source(src), weights(std::move(w)), width(newWidth) {
    if (weights->vertical) {
      taps.resize(static_cast<std::size_t>(weights->maxTaps) + 1);
      if (weights->verticalFirst) {
        across.resize(static_cast<std::size_t>(source.width()));
      } else if (weights->horizontal) {
        ringRows = std::min(source.height(), weights->maxTaps + 2);
        ring.resize(static_cast<std::size_t>(ringRows) * width);
        tags.assign(static_cast<std::size_t>(ringRows), -1);
      }
    }
  }

  // Source row r, resampled horizontally when the width changes.
  const Color32* sourceRow(int r) {
    if (!weights->horizontal) return source.row(r);
    const int slot = r % ringRows;
    Color32* line = ring.data() + static_cast<std::size_t>(slot) * width;
    if (tags[slot] != r) {
      horizontalRow(source.row(r), line, width, weights->hw, spread);
      tags[slot] = r;
    }
    return line;
  }

  void makeRow(int y, Color32* out) {
    const ResampleWeights& rw = *weights;
    if (source.empty()) {
      std::fill(out, out + width, Color32{0});
    } else if (!rw.vertical) {
      if (rw.horizontal) {
        horizontalRow(source.row(y), out, width, rw.hw, spread);
      } else {
        std::copy(source.row(y), source.row(y) + width, out);
      }
    } else if (rw.verticalFirst) {
      const int n = rw.vw.count[y];
      for (int k = 0; k < n; ++k) taps[k] = source.row(rw.vw.start[y] + k);
      taps[n] = taps[n - 1];
      verticalRow(taps.data(), rw.vw.weights.data() + rw.vw.offset[y], n, rw.vw.precision,
                  across.data(), source.width());
      horizontalRow(across.data(), out, width, rw.hw, spread);
    } else {
      const int n = rw.vw.count[y];
      for (int k = 0; k < n; ++k) taps[k] = sourceRow(rw.vw.start[y] + k);
      taps[n] = taps[n - 1];
      verticalRow(taps.data(), rw.vw.weights.data() + rw.vw.offset[y], n, rw.vw.precision, out,
                  width);
    }
  }
};

}  // namespace

struct LanczosRows::Impl : RowMaker {
  using RowMaker::RowMaker;
};

LanczosRows::LanczosRows(const Bitmap32& source, int newWidth, int newHeight)
    : width_(newWidth), height_(newHeight),
      impl_(std::make_unique<Impl>(
          source,
          std::make_shared<const ResampleWeights>(source.width(), source.height(), newWidth,
                                                  newHeight),
          newWidth)) {}

LanczosRows::LanczosRows(const LanczosRows& other)
    : width_(other.width_), height_(other.height_),
      impl_(std::make_unique<Impl>(other.impl_->source, other.impl_->weights, other.width_)) {}

LanczosRows::~LanczosRows() = default;

void LanczosRows::makeRow(int y, Color32* out) { impl_->makeRow(y, out); }

bool resampleLanczos(const Bitmap32& raster, Bitmap32& destination, int newWidth, int newHeight) {
  if (newWidth <= 0 || newHeight <= 0) {
    destination.release();
    return true;
  }
  const int w = raster.width(), h = raster.height();
  try {
    if (w == newWidth && h == newHeight) {
      destination = raster;
      return true;
    }
    if (raster.empty()) {
      destination = Bitmap32(newWidth, newHeight, 0);
      return true;
    }
    // A pass along an axis whose size does not change would be an exact copy: skip it.
    const auto weights = std::make_shared<const ResampleWeights>(w, h, newWidth, newHeight);
    const int threads = threadsFor(newHeight, std::int64_t{newWidth} * newHeight);
    Bitmap32 out;
    out.setSizeUnfilled(newWidth, newHeight);  // every pixel is written below
    // Each thread keeps the horizontally resampled source rows that its output rows need in
    // a small ring, instead of a whole newWidth x height intermediate raster: fresh memory is
    // expensive to touch, and the ring stays in cache. When the kernel is so tall that the
    // rings would outgrow the full intermediate, use that instead.
    const bool ringsFit = !weights->horizontal || !weights->vertical || weights->verticalFirst ||
                          std::int64_t{std::min(h, weights->maxTaps + 2)} * threads < h;
    if (ringsFit) {
      forRowChunks(newHeight, threads, [&](int y0, int y1) {
        RowMaker rows(raster, weights, newWidth);
        for (int y = y0; y < y1; ++y) rows.makeRow(y, out.row(y));
      });
      destination = std::move(out);
      return true;
    }

    Bitmap32 mid;
    mid.setSizeUnfilled(newWidth, h);  // every pixel is written below
    forRowChunks(h, threadsFor(h, std::int64_t{newWidth} * h), [&](int y0, int y1) {
      SpreadRow spread;
      for (int y = y0; y < y1; ++y) horizontalRow(raster.row(y), mid.row(y), newWidth, weights->hw, spread);
    });
    const auto verticalOnly = std::make_shared<const ResampleWeights>(newWidth, h, newWidth, newHeight);
    forRowChunks(newHeight, threads, [&](int y0, int y1) {
      RowMaker rows(mid, verticalOnly, newWidth);
      for (int y = y0; y < y1; ++y) rows.makeRow(y, out.row(y));
    });
    destination = std::move(out);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool resampleLanczos(Bitmap32& raster, int newWidth, int newHeight) {
  if (newWidth == raster.width() && newHeight == raster.height() && newWidth > 0 && newHeight > 0) {
    return true;
  }
  Bitmap32 out;
  if (!resampleLanczos(raster, out, newWidth, newHeight)) return false;
  raster = std::move(out);
  return true;
}

}  // namespace rw
