/*
 * Draws the art as SVG, one cairo document per tile. SaveAsSvg reads the panel and lets saveTiles
 * settle the names; writeSvgTiles cuts the tiles and gives writeFileSet a callback that draws one
 * of them into the open stream.
 */
#include "output/svg_export.h"

#include "output/cairo_text_canvas.h"
#include "output/emf_export.h"
#include "platform/cairo_canvas.h"

namespace rw {

Status writeSvgTiles(const VectorArt& art, int divisions, int fontSizeBar,
                     const std::vector<std::string>& files, RunContext* run) {
  const std::vector<Tile> tiles = metafileTiles(art.width, art.height, divisions, fontSizeBar);
  // The callback uses one index for both lists, so their lengths must agree before any file is
  // opened.
  if (tiles.size() != files.size()) return Status::error("one file name per tile is needed");
  TextRenderer metrics;
  ExportProgress progress(run, tiles.size(), art.placed ? art.placed->PlacedCount() : 0);
  return writeFileSet(files, "SVG file", [&](std::size_t index, std::FILE* out) -> Status {
    const Tile& tile = tiles[index];
    // Sizes are raised to 1 so that an empty result still gives a page with an area.
    Result<std::unique_ptr<CairoCanvas>> page =
        CairoCanvas::createSvg(out, std::max(1, tile.width), std::max(1, tile.height));
    if (!page) return page.status();
    CairoTextCanvas canvas(**page, metrics);
    if (Status s = drawTile(canvas, art, tile, RightAngleTest::Round, metrics, progress, index);
        !s) {
      return s;
    }
    // Its status is returned so that an error at the end of the document fails the whole set.
    return (*page)->finish();
  });
}

Result<std::vector<std::string>> SaveAsSvg(const Workspace& ws, int width, int height,
                                           const std::string& chosen, RunContext* run) {
  const int divisions = ws.panel.value("DivBar");
  const int fontSizeBar = ws.panel.value("FontSizeBar");
  const VectorArt art = vectorArt(ws, width, height);
  return saveTiles(ws, chosen, ".svg", divisions, [&](const std::vector<std::string>& files) {
    return writeSvgTiles(art, divisions, fontSizeBar, files, run);
  });
}

}  // namespace rw
