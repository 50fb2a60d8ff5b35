// SVG documents drawn into a raster by librsvg: the last step of reading the metafile
// formats, which are turned into SVG first.
#pragma once

#include <string>
#include <string_view>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// Where the document's user units land in the picture: (u, v) goes to
// (x + scale * u, y + scale * v).
struct SvgPlacement {
  double x = 0;
  double y = 0;
  double scale = 1;
};

// Draws `svg` into a width x height picture of opaque white paper, placed as `placement`
// says. The document may not load anything from outside itself. `name` labels the messages.
Result<Bitmap32> rasteriseSvg(std::string_view svg, int width, int height,
                              const SvgPlacement& placement, const std::string& name);

}  // namespace rw
