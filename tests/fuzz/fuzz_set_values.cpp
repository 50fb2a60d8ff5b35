// libFuzzer target: "--set NAME=VALUE" parsing for every kind of control. The input is
// "NAME=VALUE" lines; each must leave the control inside its range or be refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/panel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  rw::Panel panel;
  while (!input.empty()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, eq);
    std::string warning;
    if (!panel.assign(name, line.substr(eq + 1), &warning)) continue;
    const int v = panel.value(name);
    if (v < panel.minimum(name) || v > panel.maximum(name)) __builtin_trap();
  }
  return 0;
}
