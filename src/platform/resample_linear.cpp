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
  std::vector<int> start, count;
  std::vector<std::int32_t> weights;  // count[i] weights per output, back to back
  std::vector<std::size_t> offset;
};

constexpr int kShift = 16;

Axis computeAxis(int src, int dst) {
  Axis a;
  a.start.resize(dst);
  a.count.resize(dst);
  a.offset.resize(dst);
  const double scale = static_cast<double>(src) / dst;
  const double support = std::max(1.0, scale);
  std::vector<double> w;
  for (int i = 0; i < dst; ++i) {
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
    a.weights[a.offset[i] + largest] += (1 << kShift) - total;
  }
  return a;
}

std::uint8_t toLevel(std::int64_t v) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>((v + (1 << (kShift - 1))) >> kShift, 0, 255));
}

}  // namespace

bool resampleLinear(Bitmap32& raster, int newWidth, int newHeight) {
  try {
    if (newWidth <= 0 || newHeight <= 0) {
      raster.release();
      return true;
    }
    if (raster.width() == newWidth && raster.height() == newHeight) return true;
    if (raster.empty()) {
      raster.setSize(newWidth, newHeight, 0);
      return true;
    }
    const int sw = raster.width(), sh = raster.height();
    const Axis ax = computeAxis(sw, newWidth);
    const Axis ay = computeAxis(sh, newHeight);
    // Horizontal pass into newWidth x sh, then vertical into the result.
    Bitmap32 mid(newWidth, sh);
    for (int y = 0; y < sh; ++y) {
      const Color32* src = raster.row(y);
      Color32* dst = mid.row(y);
      for (int x = 0; x < newWidth; ++x) {
        std::int64_t acc[4] = {0, 0, 0, 0};
        const std::int32_t* w = ax.weights.data() + ax.offset[x];
        const Color32* s = src + ax.start[x];
        for (int k = 0; k < ax.count[x]; ++k) {
          const Color32 c = s[k];
          acc[0] += std::int64_t(w[k]) * (c & 255);
          acc[1] += std::int64_t(w[k]) * ((c >> 8) & 255);
          acc[2] += std::int64_t(w[k]) * ((c >> 16) & 255);
          acc[3] += std::int64_t(w[k]) * (c >> 24);
        }
        dst[x] = Color32(toLevel(acc[0])) | Color32(toLevel(acc[1])) << 8 |
                 Color32(toLevel(acc[2])) << 16 | Color32(toLevel(acc[3])) << 24;
      }
    }
    Bitmap32 out(newWidth, newHeight);
    std::vector<std::int64_t> acc(static_cast<std::size_t>(newWidth) * 4);
    for (int y = 0; y < newHeight; ++y) {
      std::fill(acc.begin(), acc.end(), 0);
      const std::int32_t* w = ay.weights.data() + ay.offset[y];
      for (int k = 0; k < ay.count[y]; ++k) {
        const Color32* s = mid.row(ay.start[y] + k);
        const std::int64_t wk = w[k];
        for (int x = 0; x < newWidth; ++x) {
          const Color32 c = s[x];
          std::int64_t* a = acc.data() + 4 * x;
          a[0] += wk * (c & 255);
          a[1] += wk * ((c >> 8) & 255);
          a[2] += wk * ((c >> 16) & 255);
          a[3] += wk * (c >> 24);
        }
      }
      Color32* dst = out.row(y);
      for (int x = 0; x < newWidth; ++x) {
        const std::int64_t* a = acc.data() + 4 * x;
        dst[x] = Color32(toLevel(a[0])) | Color32(toLevel(a[1])) << 8 |
                 Color32(toLevel(a[2])) << 16 | Color32(toLevel(a[3])) << 24;
      }
    }
    raster = std::move(out);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace rw
