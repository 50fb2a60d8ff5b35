// The exports' text canvas on a cairo page (PDF or SVG): the art font's face file from the
// raster's font lookup, so both draw the same face.
#pragma once

#include <memory>
#include <string>

#include "output/vector_export.h"
#include "platform/cairo_canvas.h"
#include "platform/font.h"

namespace rw {

class CairoTextCanvas : public TextCanvas {
 public:
  CairoTextCanvas(CairoCanvas& page, TextRenderer& metrics) : page_(page), metrics_(metrics) {}
  Status fill(int width, int height, WinColor color) override;
  Status text(const TextRun& run) override;

 private:
  CairoCanvas& page_;
  TextRenderer& metrics_;
  bool haveFont_ = false;
  FontSpec style_;  // face and style of the font set last
};

}  // namespace rw
