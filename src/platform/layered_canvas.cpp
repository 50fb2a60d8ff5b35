/*
 * Keeps a stack of equally sized layers and blends them from the bottom up into one opaque
 * picture. The pen and the fills write into the current layer and grow a single dirty rectangle,
 * which takeDirty hands over and empties, so a caller can refresh that part through compositeRect.
 * Changing a layer setting marks the whole canvas. reset gives the canvas its size and has to come
 * before drawing. saveUndo copies the current layer before it is changed, and undo moves the copy
 * back.
 */
#include "platform/layered_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace rw {
namespace {

constexpr Color32 kRgb = 0x00FFFFFFu;
constexpr Color32 kOpaque = 0xFF000000u;

// round(x / 255) for 0 <= x <= 255 x 255; a quotient never falls on a half, as 255 is odd.
// Every step stays within 16 bits, which lets the compiler blend eight channels at once.
inline std::uint8_t div255(std::uint16_t x) {
  // Adding 128 rounds, and x + (x >> 8) stands in for the division by 255. The largest input,
  // 65025, becomes 65153, then 65153 + 254 = 65407, which still fits 16 bits and gives 255. Near
  // the first rounding step, 127 gives 0 and 128 gives 1.
  x = static_cast<std::uint16_t>(x + 128);
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(x + (x >> 8)) >> 8);
}

// The blends work on the bytes of a row; each byte is one channel, and the alpha byte is
// overwritten afterwards, so plain byte loops do.
void blendNormal(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t n,
                 unsigned o) {
  // The two weights add up to 255, so the sum is at most 255 x 255, the limit of div255. With s =
  // 200, d = 100 and o = 128 it is 25600 + 12700 = 38300, which gives 150.
  const auto opacity = static_cast<std::uint16_t>(o), rest = static_cast<std::uint16_t>(255 - o);
  for (std::size_t i = 0; i < n; ++i)
    d[i] = div255(static_cast<std::uint16_t>(s[i] * opacity + d[i] * rest));
}

void blendDarkest(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t n,
                  unsigned o) {
  // At full opacity the general formula comes to min(s, d) x 255 / 255, so the plain minimum gives
  // the same bytes without the multiplications.
  if (o == 255) {
    for (std::size_t i = 0; i < n; ++i) d[i] = std::min(s[i], d[i]);
    return;
  }
  const auto opacity = static_cast<std::uint16_t>(o), rest = static_cast<std::uint16_t>(255 - o);
  for (std::size_t i = 0; i < n; ++i)
    d[i] = div255(static_cast<std::uint16_t>(std::min(s[i], d[i]) * opacity + d[i] * rest));
}

// An empty result becomes the all-zero rectangle. On a canvas 100 wide, a rectangle from 120 to
// 150 would otherwise end up with left 120 and right 100.
CanvasRect clip(CanvasRect r, int width, int height) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width);
  r.bottom = std::min(r.bottom, height);
  return r.empty() ? CanvasRect{} : r;
}

}  // namespace

// The empty cases have to be sorted out first: taking the minimum with an all-zero rectangle would
// stretch {5, 5, 6, 6} to {0, 0, 6, 6}.
CanvasRect unite(const CanvasRect& a, const CanvasRect& b) {
  if (a.empty()) return b.empty() ? CanvasRect{} : b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

LayeredCanvas::LayeredCanvas(int layerCount, int undoDepth)
    : layers_(static_cast<std::size_t>(std::max(0, layerCount))),
      undoDepth_(std::max(0, undoDepth)) {}

void LayeredCanvas::reset(int width, int height, Color32 fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  for (Layer& l : layers_) l.pixels.setSize(width_, height_, fill);
  undo_.clear();
  // Cleared before marking, since markDirty only adds to the rectangle: one left from a larger
  // canvas would reach past the new edges.
  dirty_ = {};
  markAllDirty();
}

void LayeredCanvas::release() {
  for (Layer& l : layers_) l.pixels.release();
  undo_.clear();
  width_ = height_ = 0;
  dirty_ = {};
}

void LayeredCanvas::setVisible(int index, bool visible) {
  if (!valid(index) || layers_[index].visible == visible) return;
  layers_[index].visible = visible;
  markAllDirty();
}

bool LayeredCanvas::visible(int index) const {
  return valid(index) ? layers_[index].visible : true;
}

void LayeredCanvas::setOpacity(int index, int opacity) {
  // Clamped before the comparison, so that 300 on a layer already at 255 counts as no change. The
  // blends rely on the range, as 255 - o would wrap for a larger value.
  opacity = std::clamp(opacity, 0, 255);
  if (!valid(index) || layers_[index].opacity == opacity) return;
  layers_[index].opacity = opacity;
  markAllDirty();
}

int LayeredCanvas::opacity(int index) const { return valid(index) ? layers_[index].opacity : 255; }

void LayeredCanvas::setMode(int index, LayerMode mode) {
  if (!valid(index) || layers_[index].mode == mode) return;
  layers_[index].mode = mode;
  markAllDirty();
}

LayerMode LayeredCanvas::mode(int index) const {
  return valid(index) ? layers_[index].mode : LayerMode::Normal;
}

const Bitmap32& LayeredCanvas::layer(int index) const {
  // Static, so that the reference returned for an invalid index stays valid after the call.
  static const Bitmap32 none;
  return valid(index) ? layers_[index].pixels : none;
}

void LayeredCanvas::setCurrentLayer(int index) {
  if (valid(index)) current_ = index;
}

bool LayeredCanvas::setLayer(int index, Bitmap32 pixels) {
  // compositeRect reads the layers' rows with the canvas's width and height, so a raster of
  // another size must not get in.
  if (!valid(index) || pixels.width() != width_ || pixels.height() != height_) return false;
  layers_[index].pixels = std::move(pixels);
  markAllDirty();
  return true;
}

void LayeredCanvas::fillLayer(int index, Color32 color) {
  if (!valid(index)) return;
  layers_[index].pixels.clear(color);
  markAllDirty();
}

Bitmap32* LayeredCanvas::editLayer(int index, CanvasRect changed) {
  if (!valid(index)) return nullptr;
  // The area is marked before the caller has drawn, so the drawing has to be done before the next
  // takeDirty and composite, or the change is missed.
  markDirty(changed);
  return &layers_[index].pixels;
}

void LayeredCanvas::saveUndo() {
  // The test for depth 0 also protects the code below: an empty buffer would count as full, and
  // front() would be called on an empty deque.
  if (undoDepth_ == 0 || !valid(current_)) return;
  Snapshot shot;
  if (static_cast<int>(undo_.size()) == undoDepth_) {
    // Reuse the oldest snapshot's memory: a stroke at a time must not allocate a layer.
    shot = std::move(undo_.front());
    undo_.pop_front();
  }
  shot.layer = current_;
  shot.pixels = layers_[current_].pixels;
  undo_.push_back(std::move(shot));
}

bool LayeredCanvas::undo() {
  if (undo_.empty()) return false;
  // The snapshot goes back into the layer it was taken from, which need not be the current one;
  // the current layer stays selected.
  Snapshot shot = std::move(undo_.back());
  undo_.pop_back();
  if (!valid(shot.layer)) return false;
  layers_[shot.layer].pixels = std::move(shot.pixels);
  markAllDirty();
  return true;
}

void LayeredCanvas::clearUndo() { undo_.clear(); }

void LayeredCanvas::setPen(int width, Color32 color) {
  penWidth_ = std::max(1, width);
  penColor_ = color;
}

void LayeredCanvas::moveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void LayeredCanvas::lineTo(int x, int y) {
  const int x0 = penX_, y0 = penY_;
  // The pen moves even when nothing can be drawn, so a chain of lineTo calls keeps its position.
  penX_ = x;
  penY_ = y;
  if (!valid(current_) || empty()) return;
  Bitmap32& raster = layers_[current_].pixels;
  const double r = penWidth_ / 2.0;
  // The small addition keeps pixels lying exactly on the radius despite rounding. A pen of width 2
  // has radius 1, so a horizontal line at y = 5 covers rows 4 to 6.
  const double r2 = r * r + 1e-9;
  // 64-bit, so that adding a wide pen's radius to a far coordinate cannot overflow before the rows
  // are limited to the canvas.
  const long long pad = static_cast<long long>(std::ceil(r));
  const int top = static_cast<int>(std::max<long long>(0, std::min(y0, y) - pad));
  const int bottom = static_cast<int>(std::min<long long>(height_ - 1, std::max(y0, y) + pad));
  const double dx = static_cast<double>(x) - x0, dy = static_cast<double>(y) - y0;
  const double len2 = dx * dx + dy * dy;
  // Squared distance from a pixel centre to the nearest point of the segment.
  auto distance2 = [&](int px, int py) {
    // t is the position of the nearest point along the segment, 0 at the start and 1 at the end. A
    // segment of no length takes t = 0, which avoids dividing by 0 and draws a round dot.
    double t =
        len2 > 0
            ? ((px - static_cast<double>(x0)) * dx + (py - static_cast<double>(y0)) * dy) / len2
            : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return ex * ex + ey * ey;
  };
  CanvasRect changed;
  for (int py = top; py <= bottom; ++py) {
    // Along a row the distance is convex, so the covered pixels form one run around the
    // nearest pixel: find that, then walk out to both ends.
    double nearest;
    // A row the segment crosses is nearest at the crossing: from (0, 0) to (10, 5), row 2 gives x
    // = 4. Beyond the segment, or when it is horizontal, the end closer in y is taken, the start
    // on a tie.
    if (dy != 0 && py >= std::min(y0, y) && py <= std::max(y0, y)) {
      nearest = x0 + (py - static_cast<double>(y0)) * dx / dy;
    } else {
      nearest =
          std::abs(py - static_cast<double>(y0)) <= std::abs(py - static_cast<double>(y)) ? x0 : x;
    }
    // If the nearest point lies off the canvas, the edge pixel is the closest one left, as the
    // distance grows steadily away from the minimum.
    nearest = std::clamp(nearest, 0.0, static_cast<double>(width_ - 1));
    const int lo = static_cast<int>(std::floor(nearest));
    const int hi = std::min(lo + 1, width_ - 1);
    // The closest pixel is one of the two around the exact position. If even that one is too far,
    // the row has no covered pixel.
    const int start = distance2(hi, py) < distance2(lo, py) ? hi : lo;
    if (distance2(start, py) > r2) continue;
    int left = start, right = start;
    while (left > 0 && distance2(left - 1, py) <= r2) --left;
    while (right < width_ - 1 && distance2(right + 1, py) <= r2) ++right;
    std::fill(raster.row(py) + left, raster.row(py) + right + 1, penColor_);
    changed = unite(changed, {left, py, right + 1, py + 1});
  }
  markDirty(changed);
}

// `inside` must be false for `color`; otherwise filled runs would keep seeding each other and the
// loop would not end.
template <typename Inside>
void LayeredCanvas::spanFill(int x, int y, Color32 color, Inside inside) {
  if (!valid(current_)) return;
  Bitmap32& raster = layers_[current_].pixels;
  if (!raster.contains(x, y) || !inside(raster.pixel(x, y))) return;
  // Seeds are the first pixel of a run still to fill. A filled pixel is no longer inside,
  // so a run reached twice is skipped, and no visited map is needed.
  std::vector<std::pair<int, int>> seeds;
  seeds.emplace_back(x, y);
  CanvasRect changed;
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    Color32* row = raster.row(sy);
    if (!inside(row[sx])) continue;
    int lx = sx, rx = sx;
    while (lx > 0 && inside(row[lx - 1])) --lx;
    while (rx < width_ - 1 && inside(row[rx + 1])) ++rx;
    std::fill(row + lx, row + rx + 1, color);
    changed = unite(changed, {lx, sy, rx + 1, sy + 1});
    // Looks for open runs above and below the filled span, adding one seed for each: with pixels
    // 2, 3 and 5 open, seeds go in at 2 and 5. A run that starts left of lx is still filled whole,
    // as its seed walks out both ways.
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height_) continue;
      const Color32* next = raster.row(ny);
      bool inRun = false;
      for (int i = lx; i <= rx; ++i) {
        const bool open = inside(next[i]);
        if (open && !inRun) seeds.emplace_back(i, ny);
        inRun = open;
      }
    }
  }
  markDirty(changed);
}

void LayeredCanvas::floodFill(int x, int y, Color32 color) {
  if (!valid(current_) || !layers_[current_].pixels.contains(x, y)) return;
  const Color32 region = layers_[current_].pixels.pixel(x, y) & kRgb;
  if (region == (color & kRgb)) return;  // already that colour: nothing would stop the fill
  spanFill(x, y, color, [region](Color32 c) { return (c & kRgb) == region; });
}

void LayeredCanvas::fillToBorder(int x, int y, Color32 border) {
  // Filling with the border colour itself is what makes filled pixels stop the fill. A start on a
  // border pixel changes nothing.
  const Color32 stop = border & kRgb;
  spanFill(x, y, border, [stop](Color32 c) { return (c & kRgb) != stop; });
}

void LayeredCanvas::composite(Bitmap32& out) const {
  // The size has to match before the call below, because compositeRect calls back here when it
  // differs. The pixels can stay unfilled, as the full area overwrites them.
  if (out.width() != width_ || out.height() != height_) out.setSizeUnfilled(width_, height_);
  compositeRect(out, {0, 0, width_, height_});
}

Bitmap32 LayeredCanvas::composite() const {
  Bitmap32 out;
  composite(out);
  return out;
}

void LayeredCanvas::compositeRect(Bitmap32& out, CanvasRect area) const {
  if (out.width() != width_ || out.height() != height_) {
    composite(out);
    return;
  }
  area = clip(area, width_, height_);
  if (area.empty()) return;
  // Everything under the topmost opaque normal layer is hidden: start from it.
  int base = -1;
  for (int i = layerCount() - 1; i >= 0; --i) {
    const Layer& l = layers_[i];
    if (l.visible && l.mode == LayerMode::Normal && l.opacity == 255) {
      base = i;
      break;
    }
  }
  // With no opaque base the index is -1, so this starts at layer 0, over white. Layers of opacity
  // 0 would leave the bytes as they are and are left out.
  std::vector<const Layer*> above;
  for (int i = base + 1; i < layerCount(); ++i) {
    if (layers_[i].visible && layers_[i].opacity > 0) above.push_back(&layers_[i]);
  }
  const int n = area.right - area.left;
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(Color32);
  for (int y = area.top; y < area.bottom; ++y) {
    Color32* o = out.row(y) + area.left;
    if (base >= 0) {
      std::memcpy(o, layers_[base].pixels.row(y) + area.left, bytes);
    } else {
      std::fill(o, o + n, 0xFFFFFFFFu);
    }
    auto* d = reinterpret_cast<std::uint8_t*>(o);
    for (const Layer* l : above) {
      const auto* s = reinterpret_cast<const std::uint8_t*>(l->pixels.row(y) + area.left);
      const auto opacity = static_cast<unsigned>(l->opacity);
      if (l->mode == LayerMode::Normal) {
        blendNormal(d, s, bytes, opacity);
      } else {
        blendDarkest(d, s, bytes, opacity);
      }
    }
    for (int i = 0; i < n; ++i) o[i] |= kOpaque;
  }
}

CanvasRect LayeredCanvas::takeDirty() { return std::exchange(dirty_, CanvasRect{}); }

// Clipping first keeps dirty_ inside the canvas. There is one rectangle for separate changes too:
// marking the single pixels (0, 0) and (90, 90) gives {0, 0, 91, 91}.
void LayeredCanvas::markDirty(CanvasRect area) {
  dirty_ = unite(dirty_, clip(area, width_, height_));
}

}  // namespace rw
