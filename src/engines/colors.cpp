#include "engines/colors.h"


namespace rw {

std::string ColorToHex(WinColor c) {
  // Called once per character of an HTML result; formatting through printf is too slow.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(6, '0');
  const unsigned channels[3] = {c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu};
  for (int i = 0; i < 3; ++i) {
    out[2 * i] = kDigits[channels[i] >> 4];
    out[2 * i + 1] = kDigits[channels[i] & 15];
  }
  return out;
}

std::string Color32ToHex(Color32 c) { return ColorToHex(Color32ToColor(c)); }

}  // namespace rw
