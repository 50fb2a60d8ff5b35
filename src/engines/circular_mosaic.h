// The circular text mosaic: the running text laid along an Archimedean spiral around a
// chosen centre, every character coloured and sized by the picture under it and turned to
// follow the spiral; and the quick preview of that spiral over the picture's area.
#pragma once

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/text_mosaic.h"
#include "platform/bitmap32.h"
#include "platform/font.h"

namespace rw {

// Centre of the spiral as fractions of the raster's width and height.
struct CircleCentre {
  double x = 0.5;
  double y = 0.5;
};

struct CircularOutcome {
  bool completed = false;  // false when the run was cancelled
  int StepCount = 0;       // spiral steps taken, inside the picture or not
  int CharCount = 0;       // characters drawn
};

// The spiral engine. Draws on `result` (cleared by the caller), samples `colorMap` (already
// colour-corrected), appends to `placed`. The settings' circle values (density, kerning,
// upright characters) steer it; "Random chars" and "Keep words" do not apply.
//
// The first character's angle along the spiral is averaged with that of a character
// before it, which the text does not have: the engine takes the first character itself,
// so the run opens with the full angle of its first character rather than half of it.
CircularOutcome RenderCircularMosaic(Bitmap32& result, const ColorMap& colorMap,
                                     const MosaicInputs& in, CircleCentre centre,
                                     PlacedList& placed, RandomGenerator& random,
                                     TextRenderer& text, RunContext& run);

// Rotation of a character at spiral angle `angle` (radians), in tenths of a degree within
// 0..3599: the text runs along the spiral, its top towards the outside.
int spiralRotation(double angle);

// A cheap picture of where the spiral will run, at the source picture's scale: dots (or
// random characters with "Random chars") on white, with the panel's density, kerning and
// rotation, around ws.CircleCenterX/Y. Empty when there is no picture.
Bitmap32 DrawCirclePreview(Workspace& ws, TextRenderer& text);

}  // namespace rw
