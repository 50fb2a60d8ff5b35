// The colour map the mosaic engines sample: the picture at the result's size, colour
// corrected. An engine looks at a few points of every character cell, so a map that has to
// be enlarged is made row by row as rows are first read, never as a whole raster.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/bitmap32.h"
#include "platform/resample.h"

namespace rw {

class ColorMap {
 public:
  using PixelCorrection = std::function<void(Color32* pixels, std::size_t count)>;

  // The picture itself, read in place; it must outlive the map.
  explicit ColorMap(const Bitmap32& picture);
  // `picture` resampled (Lanczos) to width x height, each row then passed through `correct`
  // when one is given. Rows are exactly those of the whole resampled and corrected raster.
  ColorMap(const Bitmap32& picture, int width, int height, PixelCorrection correct);
  ~ColorMap();
  ColorMap(const ColorMap&) = delete;
  ColorMap& operator=(const ColorMap&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Starts making these rows (ascending) on another core, ahead of the reader, so that the
  // reader's core only draws. Does nothing for a map that is the picture itself, nor for a
  // small one, which is made sooner than a thread starts.
  void makeAhead(std::vector<int> rows);

  // Row y, 0 <= y < height; made on first use. One reading thread at a time.
  const Color32* row(int y) const {
    const Color32* r = rows_[static_cast<std::size_t>(y)].load(std::memory_order_acquire);
    return r != nullptr ? r : rowNotYetMade(y);
  }
  Color32 pixel(int x, int y) const { return row(y)[x]; }

 private:
  struct Maker;
  const Color32* rowNotYetMade(int y) const;

  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<std::atomic<const Color32*>[]> rows_;
  std::unique_ptr<Maker> maker_;
};

}  // namespace rw
