// The density mask: a grey layer, the size of the source picture, that the user paints or
// loads over the picture to steer the character size of the text mosaic (black keeps the
// full size, white shrinks). It is layer 1 of the Workspace's DensMask canvas, over the
// picture in layer 0 (an empty canvas is an untouched white mask); PrepareDensityMask turns
// it into the DensityMaskBitmap the engine reads.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// The mask layer is shown over the picture with this opacity (of 255).
inline constexpr int kMaskLayerOpacity = 220;

// The stock masks that come with the program (MasksFolder, ".jpg").
inline constexpr std::array<std::string_view, 10> kStockMaskNames = {
    "EyeMask", "WomanMask", "ManMask", "SpiralMask", "WaveMask",
    "DiamondMask", "RollMask", "CrossMask", "BandMask", "BallMask"};

enum class MaskButton { Pen, Eraser, Fill, Restart };

// A picture was opened: the layer starts again from white, no undo, the pencil selected.
void InitiateSmartMask(Workspace& ws);

// The canvas built now for the picture (it is otherwise built at the first change), so a
// view can show it; false without a picture.
bool ensureDensMask(Workspace& ws);

// The four tool buttons: PaintTool 0 pencil, 1 eraser, 2 bucket; Restart clears the layer to
// white (an undoable step) and selects the pencil.
void SelectMaskBrush(Workspace& ws, MaskButton button);

// The mask pixel under a point of the fitted view: Round((X - offset) / zoom x 100).
int maskCoordinate(double viewCoordinate, double imageOffset, double zoomPercent);

// Painting, in mask pixels. Mouse down saves the undo step, then fills (the bucket: every
// pixel reachable without crossing black turns black) or starts a stroke; moves draw
// round-ended lines of width MaskBar, black (pencil) or white (eraser), from the pen.
void DensMaskMouseDown(Workspace& ws, int x, int y);
void DensMaskMouseMove(Workspace& ws, int x, int y);
void DensMaskMouseUp(Workspace& ws);
// Back to the layer before the last stroke; a second call has nothing left to undo.
// Returns whether anything changed.
bool UndoDensMask(Workspace& ws);

// Loads any decodable picture as the mask: grey, stretched to the source picture's size,
// into the layer and into DensityMaskBitmap; MaskFile becomes `path`. A file that cannot be
// read changes nothing.
Status LoadNewMask(Workspace& ws, const std::string& path);

// A name typed for "Save smart mask" must stay a plain file name inside MasksFolder: not
// empty, not "." or "..", without "/" , "\" or control characters, and short enough.
Status validateMaskName(std::string_view name);
// Saves the layer as MasksFolder/name.jpg (replacing a file of that name); returns the path.
Result<std::string> SaveSmartMask(Workspace& ws, std::string_view name);

// Before a text mosaic with the density-mask match engine: DensityMaskBitmap becomes the
// layer, blurred by FuzzyBar (BlurMask) when that is above 0.
void PrepareDensityMask(Workspace& ws);

// Shrinks the mask f times, blurs it with radius f, stretches its levels to the full range
// and scales it back to exactly its own size. The blur repeats the edge pixels instead of
// reading a white frame, so the result stays aligned with the painted mask, has no strip
// to cut away and no white rim. Returns false (mask unchanged) only when memory runs out.
bool BlurMask(Bitmap32& mask, int f);
// Automatic gain and offset: the darkest level becomes 0 and the lightest 255, linearly,
// the same mapping on every colour channel. A flat picture stays as it is.
void AdjustGainOffset(Bitmap32& raster);

// What the mask view shows: the picture with the layer over it at kMaskLayerOpacity.
Bitmap32 densityMaskView(const Workspace& ws);

}  // namespace rw
