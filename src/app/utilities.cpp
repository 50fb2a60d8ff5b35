/*
 * Converts colours, paths, media times, flags and captions to and from their text forms. The
 * functions keep no state and report no errors; input that does not fit gives a fallback such as 0
 * or the unchanged text.
 */
#include "app/utilities.h"

#include <cstdio>

namespace rw {

std::int64_t ColorToCode(WinColor color) {
  const std::int64_t r = color & 0xFF;
  const std::int64_t g = (color >> 8) & 0xFF;
  const std::int64_t b = (color >> 16) & 0xFF;
  // The leading 1 keeps the code at ten digits, so each component has a fixed place: red 30, green
  // 20, blue 10 give 1030020010.
  return 1'000'000'000 + r * 1'000'000 + g * 1'000 + b;
}

WinColor CodeToColor(std::string_view text) {
  // A non-digit makes the whole component 0, but text that ends early keeps the digits read: "125"
  // gives red 25. The cap at 255 stops a value from spilling into the next colour's byte.
  auto component = [&](std::size_t from) {
    unsigned value = 0;
    for (std::size_t i = from; i < from + 3 && i < text.size(); ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return 0u;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value > 255 ? 255u : value;
  };
  return component(1) | (component(4) << 8) | (component(7) << 16);
}

std::string NameWithoutExtension(std::string_view path) {
  const auto dot = path.rfind('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::string(path);
  }
  return std::string(path.substr(0, dot));
}

std::string FormatMediaTime(std::int64_t position) {
  // 100,000 units make a hundredth of a second, the rest is cut off: 36,615,000,000 gives
  // "01:01:01,50".
  const std::int64_t centis = position / 100000;
  const std::int64_t seconds = centis / 100;
  const std::int64_t minutes = seconds / 60;
  const std::int64_t hours = minutes / 60;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld,%02lld",
                static_cast<long long>(hours), static_cast<long long>(minutes % 60),
                static_cast<long long>(seconds % 60), static_cast<long long>(centis % 100));
  return buffer;
}

std::string BoolToDigit(bool value) { return value ? "1" : "0"; }
bool DigitToBool(std::string_view text) { return text == "1"; }
bool ByteIsOne(std::int64_t value) { return value == 1; }

std::string numberedCaption(int number, std::string_view text) {
  return std::to_string(number).append(".  ").append(text);
}

std::size_t LastPos(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  const auto at = haystack.rfind(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace rw
