// The data that comes with the program and belongs in the user's folders: the textures
// (TexturesFolder) and the stock density masks (MasksFolder).
#pragma once

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// Copies every shipped texture ("t_*.jpg" of Textures/) and stock mask (".jpg" of Masks/)
// that the user's folder lacks, creating the folders as needed. A file of the same name is
// never replaced, whatever it holds. Called at start-up by the program and by the command
// line before it looks a texture up by name.
Status InstallShippedData(const Workspace& ws);

}  // namespace rw
