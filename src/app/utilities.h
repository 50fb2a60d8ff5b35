// Small conversions shared by the project, settings and movie code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/bitmap32.h"

namespace rw {

// Windows colour -> "1" followed by red, green, blue as three decimal digits each
// (pure red gives 1255000000).
std::int64_t ColorToCode(WinColor color);
// Inverse of ColorToCode on the decimal text: digits 2-4 red, 5-7 green, 8-10 blue.
// Text that does not have that shape decodes what it can and treats the rest as 0.
WinColor CodeToColor(std::string_view decimalText);

// The path or name without the extension (from the last "."; a dot inside a folder name
// does not count).
std::string NameWithoutExtension(std::string_view path);

// A media position in 100-nanosecond units as "HH:MM:SS,CC".
std::string FormatMediaTime(std::int64_t position);

std::string BoolToDigit(bool value);
bool DigitToBool(std::string_view text);  // only "1" is true
bool ByteIsOne(std::int64_t value);

// Menu caption of numbered entries (recent files, projects, languages): "%d.  %s".
std::string numberedCaption(int number, std::string_view text);

// printf-style text of any length.
template <typename... Args>
std::string formatted(const char* pattern, Args... args) {
  const int n = std::snprintf(nullptr, 0, pattern, args...);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, pattern, args...);
  return out;
}

// 1-based position of the last occurrence of `needle`, 0 when none.
std::size_t LastPos(std::string_view needle, std::string_view haystack);

}  // namespace rw
