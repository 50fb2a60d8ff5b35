/*
 * Reduces a grey picture to a small field of brightness values, marks the points where the
 * brightness changes sharply, and turns neighbouring marked points into line segments in the full
 * picture's pixels. traceEdges drives the stages in a fixed order: blurred, thinnedGradient,
 * edgePoints, then the joining. Each stage returns a new array of the same reduced size, so the
 * index y * w + x means the same point in all of them. Nothing is kept between calls.
 */
#include "engines/edge_trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/gaussian_blur.h"
#include "platform/resample.h"

namespace rw {

namespace {

constexpr double kPointsPerCell = 4.0;
// Measured in points of the reduced picture: with cells 12 pixels wide one point covers 3 pixels,
// so the blur spreads over about 3.6 pixels of the original.
constexpr double kBlurSigma = 1.2;
// The strongest fifth of the thinned edge points start outlines; points down to half that
// strength continue them.
constexpr double kStrongFraction = 0.2;
constexpr double kWeakRatio = 0.5;
constexpr int kShortestOutline = 8;  // points

// A row-major grid of doubles that starts at 0; thinnedGradient relies on that for the points it
// skips. at() does no range check.
struct Field {
  int w = 0;
  int h = 0;
  std::vector<double> v;
  Field(int width, int height) : w(width), h(height), v(static_cast<std::size_t>(width) * height) {}
  double& at(int x, int y) { return v[static_cast<std::size_t>(y) * w + x]; }
  double at(int x, int y) const { return v[static_cast<std::size_t>(y) * w + x]; }
  // Repeats the border outwards, so an evenly coloured picture shows no gradient at its rim. The
  // field must hold at least one point, since std::clamp needs a range that is not empty.
  double clamped(int x, int y) const {
    return at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
  }
};

Field blurred(const Bitmap32& grey) {
  Field field(grey.width(), grey.height());
  for (int y = 0; y < field.h; ++y) {
    for (int x = 0; x < field.w; ++x) field.at(x, y) = redOf(grey.pixel(x, y));
  }
  gaussianBlur(field.v, field.w, field.h, kBlurSigma);
  return field;
}

// Gradient strength where it peaks across the edge, 0 elsewhere.
Field thinnedGradient(const Field& g) {
  Field magnitude(g.w, g.h), direction(g.w, g.h), thin(g.w, g.h);
  for (int y = 0; y < g.h; ++y) {
    for (int x = 0; x < g.w; ++x) {
      const double gx = (g.clamped(x + 1, y - 1) + 2 * g.clamped(x + 1, y) + g.clamped(x + 1, y + 1)) -
                       (g.clamped(x - 1, y - 1) + 2 * g.clamped(x - 1, y) + g.clamped(x - 1, y + 1));
      const double gy = (g.clamped(x - 1, y + 1) + 2 * g.clamped(x, y + 1) + g.clamped(x + 1, y + 1)) -
                       (g.clamped(x - 1, y - 1) + 2 * g.clamped(x, y - 1) + g.clamped(x + 1, y - 1));
      magnitude.at(x, y) = std::hypot(gx, gy);
      direction.at(x, y) = std::atan2(gy, gx);
    }
  }
  // Neighbours across the edge for the four quantised gradient directions.
  constexpr std::array<std::array<int, 2>, 4> kAcross = {{{1, 0}, {1, 1}, {0, 1}, {-1, 1}}};
  for (int y = 0; y < g.h; ++y) {
    for (int x = 0; x < g.w; ++x) {
      const double m = magnitude.at(x, y);
      if (m <= 0) continue;
      double angle = direction.at(x, y) * 4.0 / 3.141592653589793;  // in eighths of a turn
      // Opposite gradients share one axis, so the lower half turn is folded onto the upper. A
      // gradient pointing straight up gives -2, then 2, which is {0, 1}; an angle of 3.7 rounds to
      // 4 and the remainder brings it back to {1, 0}.
      if (angle < 0) angle += 4.0;
      const auto& d = kAcross[static_cast<std::size_t>(std::lround(angle)) % 4];
      // The comparison is strict on one side only: of two equally strong neighbours across an edge
      // exactly one can stay, where two strict tests would lose both and two loose ones would
      // leave a double line.
      if (m >= magnitude.clamped(x + d[0], y + d[1]) && m > magnitude.clamped(x - d[0], y - d[1])) {
        thin.at(x, y) = m;
      }
    }
  }
  return thin;
}

// Edge points: strong ones and the weak ones connected to them, in outlines long enough.
std::vector<std::uint8_t> edgePoints(const Field& thin) {
  std::vector<double> strengths;
  for (double m : thin.v) {
    if (m > 0) strengths.push_back(m);
  }
  std::vector<std::uint8_t> edge(thin.v.size(), 0);
  if (strengths.empty()) return edge;
  // With 100 strengths this is index 80, leaving 20 values from there up. The index stays below
  // the size for any non-empty list, so *nth can be read.
  const auto nth = strengths.begin() +
                   static_cast<std::ptrdiff_t>(strengths.size() * (1.0 - kStrongFraction));
  std::nth_element(strengths.begin(), nth, strengths.end());
  // A flat picture has only faint noise: some contrast must be there to call it an edge.
  const double strong = std::max(*nth, 40.0);
  const double weak = strong * kWeakRatio;

  // Kept apart from `edge` so that an outline dropped for its length is still not walked again.
  // Marking a point when it is pushed, not when it is popped, puts it on the stack at most once.
  std::vector<std::uint8_t> seen(thin.v.size(), 0);
  std::vector<int> outline, stack;
  for (int start = 0; start < static_cast<int>(thin.v.size()); ++start) {
    if (seen[start] || thin.v[start] < strong) continue;
    outline.clear();
    stack.assign(1, start);
    seen[start] = 1;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      outline.push_back(p);
      const int px = p % thin.w, py = p / thin.w;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = px + dx, y = py + dy;
          if (x < 0 || y < 0 || x >= thin.w || y >= thin.h) continue;
          const int q = y * thin.w + x;
          if (seen[q] || thin.v[q] < weak) continue;
          seen[q] = 1;
          stack.push_back(q);
        }
      }
    }
    if (static_cast<int>(outline.size()) < kShortestOutline) continue;
    for (int p : outline) edge[p] = 1;
  }
  return edge;
}

}  // namespace

std::vector<EdgeSegment> traceEdges(const Bitmap32& grey, int cellWidth) {
  std::vector<EdgeSegment> segments;
  if (grey.empty()) return segments;
  // Never below 1, so the picture is not enlarged: a cell of 12 pixels gives 3, one of 3 pixels
  // gives 1 instead of 0.75.
  const double scale = std::max(1.0, std::max(1, cellWidth) / kPointsPerCell);
  const int w = std::max(1, static_cast<int>(std::lround(grey.width() / scale)));
  const int h = std::max(1, static_cast<int>(std::lround(grey.height() / scale)));
  Bitmap32 small;
  if (!resampleLanczos(grey, small, w, h)) return segments;
  const Field thin = thinnedGradient(blurred(small));
  const std::vector<std::uint8_t> edge = edgePoints(thin);

  // Taken from the rounded sizes rather than from `scale`: 100 pixels at scale 3 become 33 points,
  // each 3.03 pixels wide, so the points still span the whole width.
  const double sx = static_cast<double>(grey.width()) / w, sy = static_cast<double>(grey.height()) / h;
  auto px = [&](int x) { return static_cast<int>(std::lround((x + 0.5) * sx)); };
  auto py = [&](int y) { return static_cast<int>(std::lround((y + 0.5) * sy)); };
  // Each pair of neighbouring points once: to the right, and to the three below.
  constexpr std::array<std::array<int, 2>, 4> kForward = {{{1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!edge[static_cast<std::size_t>(y) * w + x]) continue;
      bool joined = false;
      for (const auto& d : kForward) {
        const int nx = x + d[0], ny = y + d[1];
        if (nx < 0 || nx >= w || ny >= h || !edge[static_cast<std::size_t>(ny) * w + nx]) continue;
        segments.push_back({px(x), py(y), px(nx), py(ny)});
        joined = true;
      }
      // Reached by a point with no neighbour ahead of it, such as the lowest end of an outline;
      // its segment starts and ends at the same place.
      if (!joined) segments.push_back({px(x), py(y), px(x), py(y)});
    }
  }
  return segments;
}

}  // namespace rw
