// What the FFmpeg wrappers share: loading the libraries, their error codes as messages.
#pragma once

#include <string>

#include "platform/result.h"

namespace rw {

// Opens FFmpeg's libraries and binds their functions at the first call, with FFmpeg's own
// notes (encoder statistics, format hints) kept off the terminal: our callers report what
// matters. Every wrapper calls it before any other use; the reason when they cannot be loaded.
Status loadFfmpeg();

std::string ffmpegError(int code);

}  // namespace rw
