// Lanczos resampling of a raster in place: the windowed-sinc kernel (radius 3) applied
// separably, the whole source rectangle mapped onto the whole destination.
#pragma once

#include <memory>

#include "platform/bitmap32.h"

namespace rw {

inline constexpr int kLanczosRadius = 3;

// Resamples all four channels independently (no premultiplication), each result rounded
// and clamped to 0..255; samples beyond the border repeat the edge pixel. When reducing,
// the kernel widens with the scale so that the picture is filtered, not decimated.
// A size <= 0 empties the raster; the same size leaves it untouched; an empty source
// becomes a raster of the new size filled with 0.
// Returns false, leaving the raster as it was, only when memory runs out.
bool resampleLanczos(Bitmap32& raster, int newWidth, int newHeight);
// The same from a source that stays as it is into `destination`, without copying the source
// first.
bool resampleLanczos(const Bitmap32& source, Bitmap32& destination, int newWidth, int newHeight);

// The rows of that resampled raster one at a time, each exactly the row resampleLanczos
// gives, without making the others: for readers that only look at some rows of a large
// enlargement. The horizontally resampled source rows a row is made from stay in a small
// ring, so rows read in order resample each source row once. The source must outlive it.
class LanczosRows {
 public:
  // Both sizes must be at least 1.
  LanczosRows(const Bitmap32& source, int newWidth, int newHeight);
  // A maker of the same rows with a ring of its own, sharing the weights: for another thread.
  LanczosRows(const LanczosRows& other);
  ~LanczosRows();
  LanczosRows& operator=(const LanczosRows&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Writes row y (0 <= y < height) to out, width pixels.
  void makeRow(int y, Color32* out);

 private:
  struct Impl;
  int width_;
  int height_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rw
