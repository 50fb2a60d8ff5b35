// What the FFmpeg wrappers share: the library's error codes as messages, and its logging.
#pragma once

#include <string>

namespace rw {

std::string ffmpegError(int code);

// FFmpeg's own notes (encoder statistics, format hints) stay off the terminal; our callers
// report what matters. Called before any other use of the libraries.
void quietFfmpeg();

}  // namespace rw
