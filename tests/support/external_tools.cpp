/*
 * Runs command lines through the shell and reports their outcome by exit status, with a helper
 * that quotes paths for them.
 */
#include "support/external_tools.h"

#include <cstdio>
#include <cstdlib>

namespace rw::test {

bool toolInstalled(const std::string& tool) {
  return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

std::optional<std::string> runTool(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

std::string shellQuoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) {
    // No escape works inside single quotes, so the quote is closed, escaped and reopened: a'b
    // becomes 'a'\''b'.
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace rw::test
