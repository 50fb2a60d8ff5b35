// Brightness, contrast and saturation correction of an engine's colour reference.
#pragma once

#include "app/panel.h"
#include "platform/bitmap32.h"

namespace rw {

// Integer adjustment in place; every intermediate level is clamped to 0..255. Alpha is kept.
void AdjustBrightnessContrastSaturation(Bitmap32& raster, int brightness, int contrast,
                                        int saturation);

// Applies the Tools panel's colour correction to `raster`; with all three sliders at 0 the
// raster is left untouched. The saturation slider acts five times stronger above 0.
void PreProcess(Bitmap32& raster, const Panel& panel);

}  // namespace rw
