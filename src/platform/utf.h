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
// Windows-1252 (ANSI) text; the five bytes the code page leaves undefined keep their own
// values (U+0081, U+008D, U+008F, U+0090, U+009D), as Windows' own conversion does.
std::u32string fromWindows1252(std::string_view bytes);
// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view bytes);

}  // namespace rw
