// Conversions between the two colour forms: ARGB 0xAARRGGBB for rasters and Windows
// colours 0x00BBGGRR for fonts, settings and the placed list.
#pragma once

#include <array>
#include <string>

#include "platform/bitmap32.h"

namespace rw {

// The two upper-case hex digits of every byte: colours are written as hex for every cell of
// an HTML result.
inline constexpr std::array<std::array<char, 2>, 256> kHexDigitPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (unsigned n = 0; n < 256; ++n) pairs[n] = {kDigits[n >> 4], kDigits[n & 15]};
  return pairs;
}();

constexpr Color32 ColorToColor32(WinColor c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr WinColor Color32ToColor(Color32 c) {
  return ((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16);
}

// Six upper-case hex digits RRGGBB.
std::string ColorToHex(WinColor c);
// The six digits of ColorToHex, appended to `out`.
void appendColorHex(std::string& out, WinColor c);
// The same six digits written at `out`; returns the end.
char* writeColorHex(char* out, WinColor c);
std::string Color32ToHex(Color32 c);

// Lightness of the HSL model on 0..255.
constexpr int lightnessOf(Color32 c) {
  const int r = redOf(c), g = greenOf(c), b = blueOf(c);
  const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return (mx + mn) >> 1;
}

// Saturation and brightness of a colour with every channel first scaled to 0..99
// (Round(c / 255 x 99)): V the largest, S = (largest - smallest) x 99 div largest.
struct Hsv99 {
  int S = 0;
  int V = 0;
};
Hsv99 hsv99Of(Color32 c);

}  // namespace rw
