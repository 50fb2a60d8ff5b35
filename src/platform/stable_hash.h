// A hash that is the same in every build and on every machine, for names of cache files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace rw {

// FNV-1a of the bytes, as 16 hexadecimal digits.
inline std::string stableHash(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace rw
