// "Save reelwoven movie": the rendered movie copied from its temporary file to the user's.
#pragma once

#include <string>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// ".avi" is appended unless the name already ends in exactly ".avi" (x.AVI becomes x.AVI.avi).
std::string movieSaveName(const std::string& chosen);

// Copies the rendered movie to movieSaveName(chosen), after the folder check, and then
// deletes it when it is the temporary movie; the output player's movie becomes the saved
// one. Gives the path written. When the copy fails the rendered movie stays, and the
// message says where it is.
Result<std::string> SaveReelwovenMovie(Workspace& ws, const std::string& chosen);

}  // namespace rw
