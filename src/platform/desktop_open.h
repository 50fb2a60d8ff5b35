// Opening a file or folder with the desktop's default program.
#pragma once

#include <string>

#include "platform/result.h"

namespace rw {

// Starts `xdg-open` with the path as its single argument, without a shell, and does not wait
// for the program it starts. Fails only when xdg-open itself cannot be started.
Status openWithDesktop(const std::string& path);

}  // namespace rw
