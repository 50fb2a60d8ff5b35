// Where a test picture is inked: the rectangle around every pixel that matches.
#pragma once

#include <algorithm>

#include "platform/bitmap32.h"

namespace rw::test {

struct InkBox {
  int left = 0;
  int top = 0;
  int right = -1;   // inclusive
  int bottom = -1;  // inclusive
  int count = 0;    // matching pixels
  bool empty() const { return count == 0; }
  int width() const { return empty() ? 0 : right - left + 1; }
  int height() const { return empty() ? 0 : bottom - top + 1; }
  double centreX() const { return (left + right + 1) / 2.0; }
  double centreY() const { return (top + bottom + 1) / 2.0; }
};

template <typename Match>
InkBox inkBox(const Bitmap32& picture, Match ink) {
  InkBox box{picture.width(), picture.height(), -1, -1, 0};
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (!ink(picture.pixel(x, y))) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  return box;
}

// A pixel whose darkest channel is below half: ink on paper, anti-aliased edges aside.
inline bool isDark(Color32 c) { return std::min({redOf(c), greenOf(c), blueOf(c)}) < 128; }

// The dark ink inside a width x height region of `picture` (beyond its edges counts as
// paper), in the region's coordinates.
inline InkBox inkIn(const Bitmap32& picture, int left, int top, int width, int height) {
  Bitmap32 part(width, height, 0xFFFFFFFFu);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) part.setPixel(x, y, picture.pixelOr(left + x, top + y, ~0u));
  }
  return inkBox(part, isDark);
}

// How many pixels are exactly `colour`.
inline int countColour(const Bitmap32& picture, Color32 colour) {
  int n = 0;
  for (std::size_t i = 0; i < picture.pixelCount(); ++i) n += picture.data()[i] == colour;
  return n;
}

// Pixels that differ from the paper colour.
inline InkBox inkOf(const Bitmap32& picture, Color32 paper = 0xFFFFFFFFu) {
  return inkBox(picture, [paper](Color32 c) { return c != paper; });
}

}  // namespace rw::test
