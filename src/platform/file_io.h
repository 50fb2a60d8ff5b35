// Whole-file reads and crash-safe writes.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace rw {

// Writes to a temporary file beside `path` and renames it over `path` only when everything
// was written, so a failure never leaves a half-written file or harms the old one.
Status writeFileAtomically(const std::string& path, std::string_view bytes);

// Lines joined with CR LF after every line, UTF-8 without a byte-order mark.
std::string joinCrLf(const std::u32string* lines, std::size_t count);

}  // namespace rw
