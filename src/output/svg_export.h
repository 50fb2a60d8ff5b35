// SVG export: the metafile export's tiles as SVG documents drawn through cairo, for the
// programs that do not read metafiles. Same tiles, margin, background and rotation rules;
// text becomes glyph outlines, so every viewer shows the art font.
#pragma once

#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "output/vector_export.h"
#include "platform/result.h"

namespace rw {

// Writes tile k of the metafile tiling to files[k - 1], all or none.
Status writeSvgTiles(const VectorArt& art, int divisions, int fontSizeBar,
                     const std::vector<std::string>& files, RunContext* run = nullptr);

// The save command after its dialog: n from DivBar, the margin from FontSizeBar, the files
// named from `chosen` without its extension ("base.svg" or "base_1.svg" ...). Gives the
// files written; on failure or cancel none is written.
Result<std::vector<std::string>> SaveAsSvg(const Workspace& ws, int width, int height,
                                           const std::string& chosen, RunContext* run = nullptr);

}  // namespace rw
