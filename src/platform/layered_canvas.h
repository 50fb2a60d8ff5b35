// LayeredCanvas: a stack of same-sized layers shown as one picture, with an undo buffer, a
// round pen and flood fill. It is the painting view of the crazy characters, the draw art and
// the density mask.
#pragma once

#include <deque>
#include <vector>

#include "platform/bitmap32.h"

namespace rw {

// Canvas pixels from (left, top) up to, not including, (right, bottom).
struct CanvasRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool operator==(const CanvasRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
CanvasRect unite(const CanvasRect& a, const CanvasRect& b);

// How a visible layer combines with what lies under it, per colour channel: s is the layer's
// channel, d the one under it, o the layer's opacity (0..255); the quotient rounds to nearest.
//   Normal:  (s x o + d x (255 - o)) / 255
//   Darkest: (min(s, d) x o + d x (255 - o)) / 255
// Hidden layers are skipped. Under the bottom layer lies opaque white. A layer's alpha byte
// is ignored (aliased text marks its pixels with it), and the composite is opaque.
enum class LayerMode { Normal, Darkest };

class LayeredCanvas {
 public:
  // Keeps at most `undoDepth` snapshots; 0 keeps none.
  explicit LayeredCanvas(int layerCount = 0, int undoDepth = 1);

  // Sizes every layer to width x height, filled with `fill`, keeping the layer settings. The
  // undo buffer is emptied: its snapshots no longer fit.
  void reset(int width, int height, Color32 fill);
  // Frees the pixels and the undo buffer; the layer settings stay.
  void release();

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  int layerCount() const { return static_cast<int>(layers_.size()); }

  // Layer settings. An index outside the stack is ignored; reads of it give the defaults
  // (visible, opacity 255, Normal) and an empty raster.
  void setVisible(int index, bool visible);
  bool visible(int index) const;
  void setOpacity(int index, int opacity);  // clamped to 0..255
  int opacity(int index) const;
  void setMode(int index, LayerMode mode);
  LayerMode mode(int index) const;
  const Bitmap32& layer(int index) const;

  // The layer that the pen, the fills and the undo snapshots work on.
  void setCurrentLayer(int index);
  int currentLayer() const { return current_; }

  // Replaces a layer's pixels; refused (false) unless they have the canvas size.
  bool setLayer(int index, Bitmap32 pixels);
  void fillLayer(int index, Color32 color);
  // Writable pixels for drawing the canvas does not do itself (text); the caller changes
  // nothing outside `changed`, which is marked for the next dirty composite. Null for an
  // index outside the stack.
  Bitmap32* editLayer(int index, CanvasRect changed);

  // Snapshot of the current layer; when the buffer is full the oldest snapshot goes.
  void saveUndo();
  // Puts the last snapshot back into its layer; false when there is none.
  bool undo();
  void clearUndo();
  int undoCount() const { return static_cast<int>(undo_.size()); }

  // The pen draws on the current layer. A line covers every pixel whose centre lies within
  // width / 2 of the segment (so its ends are round; width below 1 counts as 1); pixels
  // outside the canvas are skipped. lineTo moves the pen to its end point.
  void setPen(int width, Color32 color);
  void moveTo(int x, int y);
  void lineTo(int x, int y);

  // Flood fills of the current layer, 4-connected, span by span (no recursion). Colours are
  // compared by red, green and blue. A point outside the canvas fills nothing.
  // The region of the clicked pixel's colour becomes `color`.
  void floodFill(int x, int y, Color32 color);
  // Every pixel reachable from (x, y) without crossing `border` becomes `border`.
  void fillToBorder(int x, int y, Color32 border);

  // The whole picture, into `out` (resized to the canvas).
  void composite(Bitmap32& out) const;
  Bitmap32 composite() const;
  // Only `area` of `out`, which holds an earlier composite; an `out` of another size gets the
  // whole picture instead.
  void compositeRect(Bitmap32& out, CanvasRect area) const;
  // The part of the picture changed since the last call (pixels or layer settings).
  CanvasRect takeDirty();

  bool operator==(const LayeredCanvas&) const = default;

 private:
  struct Layer {
    Bitmap32 pixels;
    bool visible = true;
    int opacity = 255;
    LayerMode mode = LayerMode::Normal;
    bool operator==(const Layer&) const = default;
  };
  struct Snapshot {
    int layer = 0;
    Bitmap32 pixels;
    bool operator==(const Snapshot&) const = default;
  };

  bool valid(int index) const { return index >= 0 && index < layerCount(); }
  void markDirty(CanvasRect area);
  void markAllDirty() { markDirty({0, 0, width_, height_}); }
  template <typename Inside>
  void spanFill(int x, int y, Color32 color, Inside inside);

  int width_ = 0;
  int height_ = 0;
  std::vector<Layer> layers_;
  int current_ = 0;
  int undoDepth_ = 1;
  std::deque<Snapshot> undo_;
  int penWidth_ = 1;
  Color32 penColor_ = 0xFF000000u;
  int penX_ = 0;
  int penY_ = 0;
  CanvasRect dirty_;
};

}  // namespace rw
