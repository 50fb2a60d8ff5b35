// Textures: the texture list from TexturesFolder ("t_*.jpg"), the selected texture's
// preview, and laying an engine's result over the tiled texture.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// Fills TextureNames with the "t_*.jpg" files of TexturesFolder (names only, sorted; the
// "t_" and ".jpg" match in any letter case), or with one empty name when there is none;
// selects the first (TextureIndex 1, TextureBox 0) and runs TextureBoxChange.
void FillTextureList(Workspace& ws);
// The TextureBox items: each name without its extension.
std::vector<std::string> textureItems(const Workspace& ws);

// TextureBox, BlackWhiteBox or TextureSizeBar changed: TextureIndex follows TextureBox,
// TextureImage is decoded from the selected file (ConvertToGray with BlackWhiteBox) and
// TextureZoom becomes TextureSizeBar x 10 percent. A missing file changes nothing; a file
// that cannot be decoded changes nothing and returns why.
Status TextureBoxChange(Workspace& ws);

// Per colour channel F x Fa / 255 + B x (255 - Fa) / 255, each product rounded; opaque.
Color32 BlendReg(Color32 f, Color32 b);

// The texture blend: the texture scaled to TextureSizeBar tenths (Lanczos) is tiled from the
// top-left corner over a canvas the size of `result`, and the result is laid over it with
// opacity `transBar` (255 shows the result alone, 0 the texture alone).
Result<Bitmap32> ApplyTextureToResult(const Bitmap32& result, const Bitmap32& texture,
                                      int sizeBar, int transBar);

// The textured picture of an engine's result, always made again from the untextured result
// file it left (`file`, "" for a page without one) so that repeated use does not stack
// textures; an empty raster when there is nothing to texture. No texture loaded is an error.
Result<Bitmap32> textureResultFile(Workspace& ws, const std::string& file);

}  // namespace rw
