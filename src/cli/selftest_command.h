// runeweave selftest: the soak tester of every engine (or of those named), without a screen.
#pragma once

#include <string>
#include <vector>

namespace rw {

// The usage lines of the command.
extern const char* const kSelfTestUsage;

int runSelfTestCommand(const std::vector<std::string>& args);

}  // namespace rw
