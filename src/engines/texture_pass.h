// "Apply" of the texture group: the result of the active engine laid over the tiled texture.
#pragma once

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// ApplyTexture: textures the active engine's result, made again each time from the
// untextured copy its last run left in TempFolder, so that textures never stack and a new
// run (or "Apply" at full opacity) shows the result without one. True when the result
// changed; false when there is nothing to texture (no such file, a page without results, a
// drawing that is not the file's). No texture loaded, or a file that cannot be read, is an
// error.
Result<bool> ApplyTexture(Workspace& ws);

}  // namespace rw
