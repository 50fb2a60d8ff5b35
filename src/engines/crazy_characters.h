// Crazy characters: random characters scattered over the picture on a drawing layer, each
// sized, turned, coloured and shaded by the Crazy page's sliders and the picture under it.
// The automatic run covers the picture with a jittered grid; the mouse strokes of
// crazy_painting.h add to the same drawing until it is cleared.
//
// The drawing lives in ws.crazy (app/crazy_state.h). Its characters collect in
// ws.result(Engine::Crazy).placed across runs and strokes until ClearCrazyText or a new
// picture; its picture, ws.result(Engine::Crazy).picture, is the canvas as the viewer shows
// it: the drawing layer at its TransBar opacity over the picture.
#pragma once

#include <optional>
#include <string>

#include "app/panel.h"
#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/crazy_filters.h"
#include "engines/engine_run.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

// The Crazy page's controls, read when a run or a painting step starts.
struct CrazySettings {
  enum class ColorSource { Select, Random, Picture };

  int BaseFontSize = 24;    // FontSizeBar4: B, also the eraser's width
  int SizeVariation = 0;    // SizeVariationBar: V
  int FontAngle = 0;        // FontAngleBar: A, degrees
  int AngleVariation = 0;   // AngleVariationBar
  bool Shade = false;       // CBShade
  int ShadeAngle = 180;     // ShadeAngleBar, degrees
  int ShadeSize = 5;        // ShadeSizeBar, percent of the character size
  int Lumen = 0;            // SensitivityBar: L
  int FontChange = 0;       // FontChangeBar3, chance in tenths
  int Kern = 0;             // KernBar
  bool ConstantKerning = true;  // CBKern
  int Amount = 75;          // AmountBar: D
  CrazyFilter Filter = CrazyFilter::None;
  int Intensity = 3;        // IntensityBar
  int LumLimit = 0;         // LumLimitBar
  int SatLimit = 0;         // SatLimitBar
  bool InvertLimits = false;
  ColorSource Source = ColorSource::Picture;
  WinColor SelectColor = 0;  // HSVBox

  static CrazySettings fromPanel(const Panel& panel);
};

// Opacity of the drawing layer for a TransBar position: 255 - Round(TransBar x 2.55).
int crazyLayerOpacity(int transBar);

// The automatic run's grid over a W x H picture: nx + 1 columns dx apart and ny + 1 rows
// dy apart, at least one step each way however small the picture and large the font.
struct CrazyGrid {
  int nx = 1;
  int ny = 1;
  int dx = 0;
  int dy = 0;
};
CrazyGrid crazyGrid(int width, int height, int baseFontSize, int amount);

// The characters of the drawing (the crazy result's placed list).
PlacedList& crazyPlaced(Workspace& ws);

// UpdateCrazyImgEn: the canvas rebuilt for the current picture, the drawing layer empty
// (BackgroundColor) at its TransBar opacity, the undo state gone.
void UpdateCrazyImgEn(Workspace& ws);
// Rebuilds the canvas when it does not match the picture; false when there is no picture.
bool ensureCrazyCanvas(Workspace& ws);
// TransBarChange: the drawing layer's opacity follows TransBar; the result picture too.
void TransBarChange(Workspace& ws);
// ClearCrazyText: an empty drawing and placed list; nothing left to undo or reload.
void ClearCrazyText(Workspace& ws);
// The result picture: the canvas composite.
void refreshCrazyResult(Workspace& ws);

// The font change: with a chance of fontChange in ten, ArtFont itself takes a random face
// for all later drawing.
void changeFontByChance(Workspace& ws, int fontChange);

// DrawCrazyCharacter: one character at (PenX, PenY) with tool 0, the next character of
// WordEdit along the mouse path with any other tool. Nothing happens unless CrazyMouseDown
// is set. Every character and shade is recorded in crazyPlaced (a shade before its
// character).
void DrawCrazyCharacter(Workspace& ws, TextRenderer& text, const CrazySettings& s, int tool);

// RunCrazyAutomation: DrawCrazyCharacter on the jittered grid where the picture is opaque
// and its saturation and brightness pass the limits. Saves an undo state first. The
// generator is reseeded from the clock unless it was given a fixed seed. False when cancelled.
bool RunCrazyAutomation(Workspace& ws, TextRenderer& text, RunContext& run,
                        const CrazySettings& s);

// The Start command of the Crazy page: the colour picture decoded from PictureFile,
// colour-corrected and filtered, then the automatic run over the drawing kept so far
// (reloaded from outputs.tempResultFile after an earlier run), the drawing layer saved to
// that file again.
Result<EngineRun> StartCrazyArt(Workspace& ws, RunContext& run, TextRenderer& text,
                                const EngineOutputs& outputs);

// A textured drawing from "Apply" replaces the drawing layer; refused (false) unless an
// automatic run made the temporary file the drawing on show (a cleared canvas or a new
// picture leaves an older drawing in the file).
bool takeTexturedDrawing(Workspace& ws, Bitmap32&& textured);

// Writes the drawing layer to the crazy temporary file when an automatic run has made it
// the file the next run reloads, so strokes and undos since are not lost; when it cannot be
// written the next run keeps the canvas as it is instead.
void keepCrazyTempFile(Workspace& ws, const std::string& path);

}  // namespace rw
