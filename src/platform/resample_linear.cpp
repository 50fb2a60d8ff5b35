/*
 * Resamples a raster with a triangle kernel in two passes. The weights of both axes are computed
 * once, then each source row is resampled horizontally into an intermediate raster, and each
 * output row is a weighted sum of rows of that raster. Both passes round to 8 bits a channel. The
 * result is built apart and moved into the destination last, so running out of memory during the
 * passes leaves the destination as it was.
 */
#include "platform/resample_linear.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace rw {
namespace {

// Weights of one axis in 16-bit fixed point summing to exactly 1 << 16 per output.
struct Axis {
  // Output i reads source pixels start[i] to start[i] + count[i] - 1, its weights beginning at
  // weights[offset[i]].
  std::vector<int> start, count;
  std::vector<std::int32_t> weights;  // count[i] weights per output, back to back
  std::vector<std::size_t> offset;
};

constexpr int kShift = 16;

// Needs src of at least 1, since indices are clamped to 0..src - 1. Reducing 4 to 2, output 0 has
// centre 0.5 and support 2: pixels -1 to 2 weigh 0.25, 0.75, 0.75, 0.25; folding -1 onto 0 gives
// 1, 0.75, 0.25, stored as 32768, 24576, 8192.
Axis computeAxis(int src, int dst) {
  Axis a;
  a.start.resize(dst);
  a.count.resize(dst);
  a.offset.resize(dst);
  const double scale = static_cast<double>(src) / dst;
  // At least one source pixel, so enlarging still blends neighbours; reducing widens the kernel
  // with the scale.
  const double support = std::max(1.0, scale);
  std::vector<double> w;
  for (int i = 0; i < dst; ++i) {
    // Pixel centres lie at half units, so both rasters share their outer edges, not their first
    // centres.
    const double center = (i + 0.5) * scale - 0.5;
    const int lo = static_cast<int>(std::ceil(center - support));
    const int hi = static_cast<int>(std::floor(center + support));
    w.clear();
    double sum = 0;
    const int first = std::clamp(lo, 0, src - 1);
    const int last = std::clamp(hi, 0, src - 1);
    w.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    for (int j = lo; j <= hi; ++j) {
      const double weight = std::max(0.0, 1.0 - std::fabs(j - center) / support);
      w[static_cast<std::size_t>(std::clamp(j, 0, src - 1) - first)] += weight;
      sum += weight;
    }
    a.start[i] = first;
    a.count[i] = last - first + 1;
    a.offset[i] = a.weights.size();
    // Fixed point with the rounding error put on the largest weight, so a flat area stays flat.
    std::int32_t total = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
      const auto q = static_cast<std::int32_t>(std::lround(w[k] / sum * (1 << kShift)));
      a.weights.push_back(q);
      total += q;
      if (w[k] > w[largest]) largest = k;
    }
    // Three equal thirds round to 21845 each, 65535 together; one of them then becomes 21846.
    a.weights[a.offset[i] + largest] += (1 << kShift) - total;
  }
  return a;
}

// Adding half of 1 << 16 before the shift rounds to nearest: 100.5 becomes 101.
Color32 level(std::uint32_t v) { return std::min<Color32>(255, (v + (1u << (kShift - 1))) >> kShift); }

Color32 pack(std::uint32_t b, std::uint32_t g, std::uint32_t r, std::uint32_t a) {
  return level(b) | level(g) << 8 | level(r) << 16 | level(a) << 24;
}

}  // namespace

bool resampleLinear(const Bitmap32& raster, Bitmap32& destination, int newWidth, int newHeight) {
  try {
    if (newWidth <= 0 || newHeight <= 0) {
      destination.release();
      return true;
    }
    if (raster.width() == newWidth && raster.height() == newHeight) {
      destination = raster;
      return true;
    }
    // Must precede computeAxis, which has no pixel to clamp to when a source side is 0.
    if (raster.empty()) {
      destination.setSize(newWidth, newHeight, 0);
      return true;
    }
    const int sw = raster.width(), sh = raster.height();
    const Axis ax = computeAxis(sw, newWidth);
    const Axis ay = computeAxis(sh, newHeight);
    // Horizontal pass into newWidth x sh, then vertical into the result. Weights sum to
    // 1 << 16 and levels are at most 255, so 32-bit sums never overflow.
    Bitmap32 mid(newWidth, sh);
    for (int y = 0; y < sh; ++y) {
      const Color32* src = raster.row(y);
      Color32* dst = mid.row(y);
      for (int x = 0; x < newWidth; ++x) {
        std::uint32_t b = 0, g = 0, r = 0, a = 0;
        const std::int32_t* w = ax.weights.data() + ax.offset[x];
        const Color32* s = src + ax.start[x];
        for (int k = 0, n = ax.count[x]; k < n; ++k) {
          const Color32 c = s[k];
          const auto wk = static_cast<std::uint32_t>(w[k]);
          b += wk * (c & 255);
          g += wk * ((c >> 8) & 255);
          r += wk * ((c >> 16) & 255);
          a += wk * (c >> 24);
        }
        dst[x] = pack(b, g, r, a);
      }
    }
    Bitmap32 out;
    out.setSizeUnfilled(newWidth, newHeight);  // every pixel is written below
    std::vector<const Color32*> rows;
    for (int y = 0; y < newHeight; ++y) {
      const std::int32_t* w = ay.weights.data() + ay.offset[y];
      const int n = ay.count[y];
      rows.resize(static_cast<std::size_t>(n));
      // start and count were clamped to the source height, so each of these rows exists in mid.
      for (int k = 0; k < n; ++k) rows[static_cast<std::size_t>(k)] = mid.row(ay.start[y] + k);
      Color32* dst = out.row(y);
      for (int x = 0; x < newWidth; ++x) {
        std::uint32_t b = 0, g = 0, r = 0, a = 0;
        for (int k = 0; k < n; ++k) {
          const Color32 c = rows[static_cast<std::size_t>(k)][x];
          const auto wk = static_cast<std::uint32_t>(w[k]);
          b += wk * (c & 255);
          g += wk * ((c >> 8) & 255);
          r += wk * ((c >> 16) & 255);
          a += wk * (c >> 24);
        }
        dst[x] = pack(b, g, r, a);
      }
    }
    destination = std::move(out);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool resampleLinear(Bitmap32& raster, int newWidth, int newHeight) {
  // Equal sizes of 0 or less still go on, to take the emptying path.
  if (newWidth == raster.width() && newHeight == raster.height() && newWidth > 0 && newHeight > 0) {
    return true;
  }
  Bitmap32 out;
  if (!resampleLinear(raster, out, newWidth, newHeight)) return false;
  raster = std::move(out);
  return true;
}

}  // namespace rw
