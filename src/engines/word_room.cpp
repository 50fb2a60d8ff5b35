/*
 * Answers how wide a word may be at a point, from two records: a dark map copied out of the tone
 * map once, at construction, and the boxes added through cover. White painted into the tone map
 * later does not reach the dark map, so it is cover that keeps later words out of earlier ones.
 * Boxes are filed by bands of rows, so a query reads just the bands its rows touch.
 */
#include "engines/word_room.h"

#include <algorithm>
#include <numeric>

#include "engines/colors.h"

namespace rw {

namespace {
constexpr int kBandRows = 32;
}

WordRoom::WordRoom(const Bitmap32& toneMap, int level)
    : width_(toneMap.width()),
      height_(toneMap.height()),
      darkByColumn_(static_cast<std::size_t>(width_) * height_),
      bands_(static_cast<std::size_t>(height_ / kBandRows + 1)) {
  for (int y = 0; y < height_; ++y) {
    const Color32* row = toneMap.row(y);
    for (int x = 0; x < width_; ++x) {
      darkByColumn_[static_cast<std::size_t>(x) * height_ + y] = blueOf(row[x]) < level;
    }
  }
}

// Exactly half is enough: 5 dark rows of 10 pass, 5 of 11 do not. The caller must have checked the
// column and rows.
bool WordRoom::darkEnough(int x, int y0, int y1) const {
  const std::uint8_t* column = darkByColumn_.data() + static_cast<std::size_t>(x) * height_;
  const int dark = std::accumulate(column + y0, column + y1, 0);
  return 2 * dark >= y1 - y0;
}

int WordRoom::firstCoveredColumn(int x, int y0, int y1, int limit) const {
  for (int band = y0 / kBandRows; band <= (y1 - 1) / kBandRows; ++band) {
    for (const Box& b : bands_[static_cast<std::size_t>(band)]) {
      if (b.y1 <= y0 || b.y0 >= y1 || b.x1 <= x) continue;
      // A box that already spans x yields x itself, which makes the width 0.
      limit = std::min(limit, std::max(x, b.x0));
    }
  }
  return limit;
}

int WordRoom::widthAt(int x, int y, int height) const {
  if (x < 0 || y < 0 || height <= 0 || y + height > height_ || x >= width_) return 0;
  const int end = firstCoveredColumn(x, y, y + height, width_);
  int column = x;
  while (column < end && darkEnough(column, y, y + height)) ++column;
  return column - x;
}

int WordRoom::firstFreeRow(int x, int y) const {
  // A move can land inside another box or band, so the search restarts from the new row. It may
  // end at height_ or below, where widthAt gives 0.
  for (bool moved = true; moved && y < height_;) {
    moved = false;
    for (const Box& b : bands_[static_cast<std::size_t>(y / kBandRows)]) {
      if (b.x0 <= x && x < b.x1 && b.y0 <= y && y < b.y1) {
        y = b.y1;
        moved = true;
        break;
      }
    }
  }
  return y;
}

void WordRoom::cover(int x0, int y0, int x1, int y1) {
  // Rows become band indexes and must be clamped; columns are merely compared. Rows 30 to 69 go
  // into bands 0, 1 and 2.
  y0 = std::max(0, y0);
  y1 = std::min(height_, y1);
  if (x1 <= x0 || y1 <= y0) return;
  for (int band = y0 / kBandRows; band <= (y1 - 1) / kBandRows; ++band) {
    bands_[static_cast<std::size_t>(band)].push_back({x0, y0, x1, y1});
  }
}

}  // namespace rw
