// Project files: a named snapshot of the parameter panel (the 62 project values and the art
// font's face and style) as an INI file "<name>.mpr" in the projects folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/utilities.h"
#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// Writes Var1..Var80 of section "Project" and the "Font" section. Entries 63..80 are written
// back as they were read; other keys already in the file are kept.
Status WriteProject(const Workspace& ws, const std::string& path);

// Applies a project to the panel in key order (sliders clamp, groups keep one member down)
// and takes over the art font's face and style; its size stays. A missing key keeps the
// control's current value; garbage, binary or huge files read as best they can.
Status ReadProject(Workspace& ws, const std::string& path);

// "%s %d pnt": the art font label.
std::string artFontLabel(const FontSpec& font);

// The file a typed project name is saved as. The name must stay inside the projects
// folder: empty names, "." and "..", and names with a path separator are refused.
Result<std::string> projectPathFor(const Workspace& ws, const std::string& name);

// The "Save project" flow: asks for a name (nothing = cancelled), refuses names that would
// leave the projects folder (the message goes to `refused` and the name is asked again),
// asks before overwriting (no = ask for a name again), writes, and brings `projects` up to
// date. Gives the saved file name, or nothing when the user cancelled.
struct SaveProjectDialogs {
  std::function<std::optional<std::string>()> askName;
  std::function<bool(const std::string& path)> confirmOverwrite;
  std::function<void(const std::string& message)> refused;
};
Result<std::optional<std::string>> SaveProjectFile(Workspace& ws, const SaveProjectDialogs& dialogs,
                                                   std::vector<std::string>& projects);

// Project file names (with extension, without folder) in the projects folder, sorted; every
// project is listed, however many there are.
std::vector<std::string> listProjects(const Workspace& ws);

// The entry to load at start-up: "Default.mpr" when present (exact case), else the first.
int defaultProjectIndex(const std::vector<std::string>& projects);

// Records the codec in use as Var60 of Default.mpr, touching no other key.
Status SelectCodec(const Workspace& ws, int codecNumber);

// Copies the shipped Default.mpr into the projects folder when it is missing there.
Status installDefaultProject(const Workspace& ws);


}  // namespace rw
