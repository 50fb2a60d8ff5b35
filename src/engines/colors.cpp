/*
 * Turns colours into hex text and into saturation and brightness on 0..99.
 */
#include "engines/colors.h"

#include <algorithm>

#include "platform/numbers.h"

namespace rw {

// Red sits in the lowest byte, so shifting by 0, 8, 16 yields RRGGBB: 0x00112233 gives "332211".
char* writeColorHex(char* out, WinColor c) {
  // Called once per character of an HTML result; formatting through printf is too slow.
  for (int shift : {0, 8, 16}) out = std::copy_n(kHexDigitPairs[(c >> shift) & 0xFFu].data(), 2, out);
  return out;
}

void appendColorHex(std::string& out, WinColor c) {
  char digits[6];
  out.append(digits, writeColorHex(digits, c));
}

std::string ColorToHex(WinColor c) {
  std::string out;
  appendColorHex(out, c);
  return out;
}

std::string Color32ToHex(Color32 c) { return ColorToHex(Color32ToColor(c)); }

// For 200, 100, 50 the channels scale to 78, 39, 19, so V = 78 and S = 59 * 99 / 78 = 74.
Hsv99 hsv99Of(Color32 c) {
  auto scaled = [](int level) { return Round(level / 255.0 * 99.0); };
  const int r = scaled(redOf(c)), g = scaled(greenOf(c)), b = scaled(blueOf(c));
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  return {mx == 0 ? 0 : (mx - mn) * 99 / mx, mx};
}

}  // namespace rw
