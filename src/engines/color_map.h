// The colour map the mosaic engines sample: the picture at the result's size, colour
// corrected. An engine looks at a few points of every character cell, so a map that has to
// be enlarged is made row by row as rows are first read, never as a whole raster.
#pragma once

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
  ColorMap(ColorMap&&) noexcept;
  ~ColorMap();

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Row y, 0 <= y < height; made on first use. Not for several threads at once.
  const Color32* row(int y) const {
    const Color32* r = rows_[static_cast<std::size_t>(y)];
    return r != nullptr ? r : makeRow(y);
  }
  Color32 pixel(int x, int y) const { return row(y)[x]; }

 private:
  const Color32* makeRow(int y) const;

  int width_ = 0;
  int height_ = 0;
  mutable std::vector<const Color32*> rows_;
  mutable std::vector<std::unique_ptr<Color32[]>> made_;
  std::unique_ptr<LanczosRows> resampled_;
  PixelCorrection correct_;
};

}  // namespace rw
