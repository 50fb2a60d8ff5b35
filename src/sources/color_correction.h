// Brightness, contrast and saturation correction of an engine's colour reference.
#pragma once

#include <cstddef>
#include <functional>

#include "app/panel.h"
#include "app/workspace.h"
#include "platform/bitmap32.h"

namespace rw {

// Integer adjustment in place; every intermediate level is clamped to 0..255. Alpha is kept.
void AdjustBrightnessContrastSaturation(Bitmap32& raster, int brightness, int contrast,
                                        int saturation);
void AdjustBrightnessContrastSaturation(Color32* pixels, std::size_t count, int brightness,
                                        int contrast, int saturation);

// The value a saturation slider position passes to the adjustment: five times stronger above 0.
int effectiveSaturation(int saturationBar);


// The live preview of the colour correction: with `reset` the three sliders go back to 0
// first. Returns PreviewView corrected by the sliders; PreviewView itself never changes,
// so moving the sliders back to 0 gives the picture as loaded.
Bitmap32 PreProcessBarChange(Workspace& ws, bool reset);

// Applies the Tools panel's colour correction to `raster`; with all three sliders at 0 the
// raster is left untouched. The saturation slider acts five times stronger above 0.
void PreProcess(Bitmap32& raster, const Panel& panel);
// The same correction for a run of pixels at a time, as the panel stands now; empty when the
// sliders are all at 0.
std::function<void(Color32* pixels, std::size_t count)> PreProcessPixels(const Panel& panel);
// Every pixel becomes (21 R + 71 G + 8 B) div 100 in all three channels; alpha is kept.
void ConvertToGray(Bitmap32& raster);

// True when PreProcess would leave every raster untouched.
bool colorCorrectionIsNeutral(const Panel& panel);

}  // namespace rw
