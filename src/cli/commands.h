// The subcommands of the runeweave tool. Each returns the process exit code.
#pragma once

#include <string>
#include <vector>

#include "app/placed_list.h"

namespace rw {

int runMosaicCommand(const std::vector<std::string>& args);
int runAsciiCommand(const std::vector<std::string>& args);
int runWordCommand(const std::vector<std::string>& args);
int runTextArtCommand(const std::vector<std::string>& args);

// Prints "runeweave: message" on stderr and gives the failure exit code.
int fail(const std::string& message);
void warnIfPlacedListFull(const PlacedList& placed);

}  // namespace rw
