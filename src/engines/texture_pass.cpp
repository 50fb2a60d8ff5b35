/*
 * Textures the active engine's result from its temp file and stores it, either through the
 * engine's own takeTextured or as its result picture.
 */
#include "engines/texture_pass.h"

#include "engines/engine.h"
#include "sources/textures.h"

namespace rw {

Result<bool> ApplyTexture(Workspace& ws) {
  const EngineDef* def = findEngine(ws.ActiveEngine);
  if (def == nullptr || def->tempFile == nullptr) return false;
  Result<Bitmap32> textured = textureResultFile(ws, tempResultPath(ws, *def));
  if (!textured) return textured.status();
  // An empty picture leaves the stored result untouched.
  if (textured->empty()) return false;
  if (def->takeTextured != nullptr) return def->takeTextured(ws, std::move(*textured));
  ws.result(def->id).picture = std::move(*textured);
  return true;
}

}  // namespace rw
