// Conversions between UTF-8 (files, command line, settings) and UTF-32 (one element per
// character, which is how the engines index text).
#pragma once

#include <string>
#include <string_view>

namespace rw {

// Invalid sequences become U+FFFD, so hostile bytes never break the caller's indexing.
std::u32string toUtf32(std::string_view utf8);
std::string toUtf8(std::u32string_view text);
std::string toUtf8(char32_t c);
// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view bytes);

}  // namespace rw
