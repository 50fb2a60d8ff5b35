// Presets: projects shipped with the program (every ".mpr" of the shipped Projects folder
// but Default) whose settings make each engine draw a recognisable picture. A preset is read
// as a project, so it sets only the controls it names; the shipped ones name every project
// value of their engine's page and the art font.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// The preset names (file names without ".mpr"), sorted.
std::vector<std::string> presetNames(const std::string& shippedDataFolder);

// The names as a reader sees them: "a, b, c", or "(none installed)".
std::string presetList(const std::string& shippedDataFolder);

// The file of a preset; an unknown name is an error that lists the known ones.
Result<std::string> presetPath(const std::string& shippedDataFolder, const std::string& name);

// Applies a preset to the panel and the art font, as ReadProject applies a project.
Status ApplyPreset(Workspace& ws, const std::string& name);

}  // namespace rw
