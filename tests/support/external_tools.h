// Running the command-line tools some tests check our files with (poppler, librsvg,
// Inkscape), and reading back the pictures they draw.
#pragma once

#include <optional>
#include <string>

#include "platform/bitmap32.h"

namespace rw::test {

// True when `tool` is on the PATH.
bool toolInstalled(const std::string& tool);
// Runs a shell command; its standard output when it exits 0, nothing otherwise.
std::optional<std::string> runTool(const std::string& command);
// `path` in single quotes for the shell.
std::string shellQuoted(const std::string& path);

// The rectangle that holds every pixel of `picture` matching `ink`; empty when none.
struct InkBox {
  int left = 0;
  int top = 0;
  int right = -1;  // inclusive
  int bottom = -1;
  bool empty() const { return right < left; }
  double centreX() const { return (left + right + 1) / 2.0; }
  double centreY() const { return (top + bottom + 1) / 2.0; }
};
template <typename Match>
InkBox inkBox(const Bitmap32& picture, Match ink) {
  InkBox box{picture.width(), picture.height(), -1, -1};
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (!ink(picture.pixel(x, y))) continue;
      if (x < box.left) box.left = x;
      if (x > box.right) box.right = x;
      if (y < box.top) box.top = y;
      if (y > box.bottom) box.bottom = y;
    }
  }
  return box;
}

}  // namespace rw::test
