#include "engines/color_map.h"

namespace rw {

ColorMap::ColorMap(const Bitmap32& picture)
    : width_(picture.width()), height_(picture.height()),
      rows_(static_cast<std::size_t>(height_)) {
  for (int y = 0; y < height_; ++y) rows_[static_cast<std::size_t>(y)] = picture.row(y);
}

ColorMap::ColorMap(const Bitmap32& picture, int width, int height, PixelCorrection correct)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      rows_(static_cast<std::size_t>(height_)), correct_(std::move(correct)) {
  if (!empty()) resampled_ = std::make_unique<LanczosRows>(picture, width_, height_);
}

ColorMap::ColorMap(ColorMap&&) noexcept = default;
ColorMap::~ColorMap() = default;

const Color32* ColorMap::makeRow(int y) const {
  auto row = std::make_unique_for_overwrite<Color32[]>(static_cast<std::size_t>(width_));
  resampled_->makeRow(y, row.get());
  if (correct_) correct_(row.get(), static_cast<std::size_t>(width_));
  const Color32* made = row.get();
  made_.push_back(std::move(row));
  rows_[static_cast<std::size_t>(y)] = made;
  return made;
}

}  // namespace rw
