// Metafile export: the placed characters redrawn as text records of an enhanced metafile,
// whole or cut into n x n tiles for posters. Each record belongs to exactly one tile; a
// margin on the right and at the bottom leaves room for text that runs over the tile's edge.
#pragma once

#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "output/vector_export.h"
#include "platform/result.h"

namespace rw {

inline constexpr const char* kMetafileCreator = "Created with Runeweave Pro";
inline constexpr const char* kMetafileTitle = "Text Mosaic";

// The n x n tiles of a width x height result, each with a margin of twice the font size
// slider (a tile's frame is round(W / n + M) x round(H / n + M) pixels).
std::vector<Tile> metafileTiles(int width, int height, int divisions, int fontSizeBar);

// Writes tile k to files[k - 1], all or none.
Status writeMetafileTiles(const VectorArt& art, int divisions, int fontSizeBar,
                          const std::vector<std::string>& files, RunContext* run = nullptr);

// The save command after its dialog and confirmation: n from DivBar, M from FontSizeBar,
// the art of the workspace for a width x height result (0 x 0 on pages without one), the
// files named from `chosen` without its extension ("base.emf" or "base_1.emf" ...).
// Gives the files written; on failure or cancel none is written.
Result<std::vector<std::string>> SaveAsMetaFile(const Workspace& ws, int width, int height,
                                                const std::string& chosen,
                                                RunContext* run = nullptr);

}  // namespace rw
