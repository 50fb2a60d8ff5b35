// Running the command-line tools some tests check our files with (poppler, librsvg,
// Inkscape), and reading back the pictures they draw.
#pragma once

#include <optional>
#include <string>

#include "platform/bitmap32.h"
#include "support/ink_box.h"

namespace rw::test {

// True when `tool` is on the PATH.
bool toolInstalled(const std::string& tool);
// Runs a shell command; its standard output when it exits 0, nothing otherwise.
std::optional<std::string> runTool(const std::string& command);
// `path` in single quotes for the shell.
std::string shellQuoted(const std::string& path);

}  // namespace rw::test
