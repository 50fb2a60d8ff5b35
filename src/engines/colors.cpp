#include "engines/colors.h"

#include <cstdio>

namespace rw {

std::string ColorToHex(WinColor c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", c & 0xFFu, (c >> 8) & 0xFFu,
                (c >> 16) & 0xFFu);
  return buffer;
}

std::string Color32ToHex(Color32 c) { return ColorToHex(Color32ToColor(c)); }

}  // namespace rw
