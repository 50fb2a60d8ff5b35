/*
 * Shortens a dotted version number for display by counting its points.
 */
#include "app/version.h"

namespace rw {

std::string FormatVersionText(std::string_view version) {
  std::string major = version.empty() ? std::string() : std::string(1, version.front());
  std::string minor;
  std::string build;
  std::size_t points = 0;
  for (std::size_t i = 0; i < version.size(); ++i) {
    if (version[i] != '.') continue;
    ++points;
    // One character only, like the major number: "12.10.3.4567" becomes "v1.0 build 456".
    if (points == 2 && i > 0) minor = std::string(1, version[i - 1]);
    if (points == 3) build = std::string(version.substr(i + 1, 3));
  }
  return "v" + major + "." + minor + " build " + build;
}

}  // namespace rw
