#include "platform/bitmap32.h"

#include <algorithm>

namespace rw {

Bitmap32::Bitmap32(int width, int height, Color32 fill) { setSize(width, height, fill); }

void Bitmap32::setSize(int width, int height, Color32 fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
  if (pixels_.capacity() > pixels_.size() * 2 + 1024) pixels_.shrink_to_fit();
}

void Bitmap32::clear(Color32 fill) { std::fill(pixels_.begin(), pixels_.end(), fill); }

void Bitmap32::release() {
  width_ = height_ = 0;
  std::vector<Color32>().swap(pixels_);
}

}  // namespace rw
