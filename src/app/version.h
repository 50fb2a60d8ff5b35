// The program's version and the short form the About window shows.
#pragma once

#include <string>
#include <string_view>

namespace rw {

inline constexpr std::string_view kProgramVersion = "5.0.0.74";
inline constexpr std::string_view kProgramName = "Runeweave Pro";

// "5.0.0.74" -> "v5.0 build 74": the first character (major), the character before the
// second point (minor) and up to three characters after the third point (build). Versions
// with fewer points give what they have, never reading past the text.
std::string FormatVersionText(std::string_view version);

}  // namespace rw
