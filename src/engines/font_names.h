// The fixed list of face names the engines choose random fonts from.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/random.h"

namespace rw {

inline constexpr std::array<std::string_view, 19> FontNames = {
    "Arial",           "Black Chancery",       "Book Antiqua",   "Bookman Old Style",
    "Century Gothic",  "Comic Sans MS",        "Courier New",    "Garamond",
    "Georgia",         "Lucinda Console",      "Microsoft Sans Serif", "Palatino Linotype",
    "Sylfaen",         "Tahoma",               "Thickhead",      "Times New Roman",
    "Trebuchet MS",    "Typewriter",           "Verdana"};

// Random choices never take the last entry.
inline constexpr int kRandomFontChoices = 18;

inline std::string randomFontFace(RandomGenerator& random) {
  return std::string(FontNames[static_cast<std::size_t>(random(kRandomFontChoices))]);
}

}  // namespace rw
