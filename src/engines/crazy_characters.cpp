/*
 * Scatters randomly chosen characters over a picture, or lays typed text along the pen's path, on
 * the drawing layer of a layered canvas. A run prepares a filtered copy of the picture for its
 * colours, walks a jittered grid, and passes the spots that pass the limits to the same drawing
 * routine that handles the pen. What is drawn is also recorded in the placed list, so layer and
 * list must be changed together. The workspace carries the pen position, stroke state and flags
 * from call to call; the canvas must fit the picture before drawing starts.
 */
#include "engines/crazy_characters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engines/colors.h"
#include "engines/font_names.h"
#include "engines/glyph_helpers.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/utf.h"
#include "sources/color_correction.h"

namespace rw {

namespace {

constexpr int kDrawing = CrazyState::kDrawingLayer;
constexpr int kProgressStatus = 234, kAutomationStatus = 239;

// Characters from "!" up to "}".
constexpr int kFirstCharacter = 33, kCharacterCount = 93;

// Draws on the drawing layer and marks what changed for the next repaint.
void drawOnCanvas(Workspace& ws, TextRenderer& text, const FontSpec& font, int angle, int x,
                  int y, std::u32string_view s) {
  // Called first with an empty rectangle just to get the pixels, since the touched area is known
  // only after drawing. The second call reports that area.
  Bitmap32* layer = ws.crazy.canvas.editLayer(kDrawing, {});
  if (layer == nullptr) return;
  const CanvasRect touched =
      DrawRotatedCanvasText(*layer, text, font, angle, x, y, s, ws.ArtFont.italic, ws.ArtFont.bold);
  ws.crazy.canvas.editLayer(kDrawing, touched);
}

// Picks a size at random from a range that widens as the pixel darkens. With base 20, variation 50
// and Lumen 100, black (d = 99) gives lo 3 and hi 40, white (d = 0) gives 5 and 20.
int characterSize(Workspace& ws, const CrazySettings& s, Color32 p) {
  if (s.SizeVariation == 0) return s.BaseFontSize;
  const int d = 99 - hsv99Of(p).V;
  const double b = s.BaseFontSize, v = s.SizeVariation;
  const int lo = Round((1.0 - d * s.Lumen / 20000.0) * b * v / 200.0);
  const int hi = Round((1.0 + d * s.Lumen / 10000.0) * b * v / 50.0);
  // A small variation rounds the range down to nothing; a font needs at least one point.
  return std::max(1, lo + ws.random(hi - lo));
}

WinColor characterColor(Workspace& ws, const CrazySettings& s, Color32 p) {
  switch (s.Source) {
    case CrazySettings::ColorSource::Select:
      return s.SelectColor;
    case CrazySettings::ColorSource::Random: {
      // Separate declarators fix the order of the three draws. As arguments of one call their
      // order would be unspecified, and a fixed seed could give other colours.
      const int r = ws.random(255), g = ws.random(255), b = ws.random(255);
      return static_cast<WinColor>(r | (g << 8) | (b << 16));
    }
    case CrazySettings::ColorSource::Picture:
      break;
  }
  return Color32ToColor(p);
}

// WriteTextAlongPath: one tick of the text of WordEdit along the mouse path.
void writeTextAlongPath(Workspace& ws, TextRenderer& text, const CrazySettings& s,
                        const FontSpec& font) {
  CrazyState& cz = ws.crazy;
  const std::u32string t = toUtf32(ws.panel.text("WordEdit"));
  // PathCharIndex counts from 1, in whole code points. An index outside the text, or an empty
  // text, ends the stroke.
  if (cz.PathCharIndex < 1 || cz.PathCharIndex > static_cast<int>(t.size())) {
    cz.CrazyMouseDown = false;
    return;
  }
  const std::u32string c(1, t[static_cast<std::size_t>(cz.PathCharIndex - 1)]);
  const int dx = ws.PenX - cz.PathLastX, dy = ws.PenY - cz.PathLastY;
  // The first tick only marks where the stroke starts, wherever the last one ended.
  if (s.ConstantKerning && cz.PathStep > 0) {
    // Kern shortens the measured distance: at 5 it counts two thirds, so a character 20 wide waits
    // for a move of 30. Returning before PathLastX/Y are updated lets short moves add up.
    const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) *
                        (1.0 - s.Kern / 15.0);
    if (dist < text.textWidth(font, c)) return;
  }
  // In tenths of a degree, as the drawing and the placed list take it: a move of 10 right and 10
  // down gives 450.
  const double direction = dx == 0 ? 900.0 : std::atan2(dy, dx) * 1800.0 / std::numbers::pi;
  if (cz.PathStep > 0) {
    drawOnCanvas(ws, text, font, Round(direction), ws.PenX, ws.PenY, c);
    // Recorded too, so that the exports keep the path text the canvas shows.
    crazyPlaced(ws).RecordPlaced(ws.PenX, ws.PenY, Round(direction), c, font.size, font.color);
  }
  cz.PathLastX = ws.PenX;
  cz.PathLastY = ws.PenY;
  ++cz.PathStep;
  // The first tick has drawn nothing, so the index stays on the same character for the second.
  if (cz.PathStep < 2) return;
  ++cz.PathCharIndex;
  if (cz.PathCharIndex > static_cast<int>(t.size())) cz.CrazyMouseDown = false;
}

// Returns a picture of its own because the caller corrects and filters it in place, while
// SourceBitmap must stay as opened.
Bitmap32 colourPicture(const Workspace& ws) {
  // The file is read again, as the canvas's own picture; a file gone or changed in size
  // since it was opened must not leave the run without colours that fit the canvas.
  if (Result<Bitmap32> decoded = readImageFile(ws.PictureFile);
      decoded && decoded->width() == ws.SourceBitmap.width() &&
      decoded->height() == ws.SourceBitmap.height()) {
    return std::move(*decoded);
  }
  return ws.SourceBitmap;
}

// When the file can't be read, the layer keeps what it holds.
void reloadDrawing(Workspace& ws, const std::string& path) {
  Result<Bitmap32> saved = readImageFile(path);
  if (saved) ws.crazy.canvas.setLayer(kDrawing, std::move(*saved));
}

// Black in the mask means transparent; its alpha byte is ignored. Without a mask no spot counts as
// transparent.
bool transparentAt(const Workspace& ws, int x, int y) {
  return !ws.AlphaMaskBitmap.empty() && (ws.AlphaMaskBitmap.pixel(x, y) & 0x00FFFFFFu) == 0;
}

Result<EngineRun> runCrazyArt(Workspace& ws, RunContext& run, TextRenderer& text,
                              const EngineOutputs& outputs) {
  if (ws.SourceBitmap.empty()) return Status::error("Open a picture first.");
  CrazyState& cz = ws.crazy;
  ws.ActiveEngine = Engine::Crazy;
  // Only the first run after a clear empties the list. Later runs add to the same drawing, so
  // their characters join those already recorded.
  if (!cz.CrazyDrawingActive) {
    crazyPlaced(ws).clear();
    cz.CrazyDrawingActive = true;
  }
  ensureCrazyCanvas(ws);
  cz.canvas.setCurrentLayer(kDrawing);
  cz.canvas.setOpacity(kDrawing, crazyLayerOpacity(ws.panel.value("TransBar")));
  // The file holds the drawing without a texture laid over it.
  if (cz.CrazyStarted && outputs.tempResultFile) reloadDrawing(ws, *outputs.tempResultFile);

  const CrazySettings s = CrazySettings::fromPanel(ws.panel);
  cz.CrazySourceView = colourPicture(ws);
  run.setStatus(ws.LanguageText[kProgressStatus] + "...");
  run.processEvents();
  PreProcess(cz.CrazySourceView, ws.panel);
  ApplyCrazyFilter(cz.CrazySourceView, s.Filter, s.Intensity);

  run.setStatus(ws.LanguageText[kAutomationStatus] + "...");
  EngineRun out;
  // A cancelled run goes on through the steps below too, so the characters drawn so far are saved
  // and shown.
  out.completed = RunCrazyAutomation(ws, text, run, s);

  RunFiles files;
  files.picture(cz.canvas.layer(kDrawing), outputs.tempResultFile);
  out.warning = files.warning();
  // Set only when the file was asked for and written without a warning, because the next run
  // reloads the drawing from it.
  cz.CrazyStarted = outputs.tempResultFile && out.warning.empty();
  refreshCrazyResult(ws);
  ws.ReleaseMemory();
  ws.ResultMade = true;
  return out;
}

}  // namespace

CrazySettings CrazySettings::fromPanel(const Panel& panel) {
  CrazySettings s;
  s.BaseFontSize = panel.value("FontSizeBar4");
  s.SizeVariation = panel.value("SizeVariationBar");
  s.FontAngle = panel.value("FontAngleBar");
  s.AngleVariation = panel.value("AngleVariationBar");
  s.Shade = panel.checked("CBShade");
  s.ShadeAngle = panel.value("ShadeAngleBar");
  s.ShadeSize = panel.value("ShadeSizeBar");
  s.Lumen = panel.value("SensitivityBar");
  s.FontChange = panel.value("FontChangeBar3");
  s.Kern = panel.value("KernBar");
  s.ConstantKerning = panel.checked("CBKern");
  s.Amount = panel.value("AmountBar");
  // Clamped before the cast, so a panel value beyond 0..4 becomes the nearest end.
  s.Filter = static_cast<CrazyFilter>(std::clamp(panel.value("FilterBox"), 0, 4));
  s.Intensity = panel.value("IntensityBar");
  s.LumLimit = panel.value("LumLimitBar");
  s.SatLimit = panel.value("SatLimitBar");
  s.InvertLimits = panel.checked("InvertBox");
  // RB1 wins over RB2, and with neither checked the colours come from the picture.
  s.Source = panel.checked("RB1")   ? ColorSource::Select
             : panel.checked("RB2") ? ColorSource::Random
                                    : ColorSource::Picture;
  s.SelectColor = static_cast<WinColor>(panel.value("HSVBox"));
  return s;
}

// Turns transparency in percent into opacity: 0 gives 255, 40 gives 153, 100 gives 0.
int crazyLayerOpacity(int transBar) { return 255 - Round(transBar * 2.55); }

// Sets the number of steps and their length in pixels. For 800 x 600, base size 20 and amount 50,
// nx = 40, ny = 30 and both steps are 20. The lower bounds of 1 keep the divisions away from zero
// on tiny pictures or amounts.
CrazyGrid crazyGrid(int width, int height, int baseFontSize, int amount) {
  CrazyGrid g;
  const double b = std::max(1, baseFontSize);
  g.nx = std::max(1, Round(2.0 * width / b * amount / 100.0));
  g.ny = std::max(1, Round(2.0 * height / b * amount / 100.0));
  g.dx = Round(static_cast<double>(width) / g.nx);
  g.dy = Round(static_cast<double>(height) / g.ny);
  return g;
}

PlacedList& crazyPlaced(Workspace& ws) { return ws.result(Engine::Crazy).placed; }

void changeFontByChance(Workspace& ws, int fontChange) {
  // The new face is stored in ArtFont, so it stays for the following characters until chance
  // changes it again. At 0 no random number is used up.
  if (fontChange > 0 && ws.random(10) < fontChange) ws.ArtFont.face = randomFontFace(ws.random);
}

void UpdateCrazyImgEn(Workspace& ws) {
  LayeredCanvas& canvas = ws.crazy.canvas;
  canvas.reset(ws.SourceBitmap.width(), ws.SourceBitmap.height(),
               ColorToColor32(ws.BackgroundColor()));
  canvas.setLayer(CrazyState::kPictureLayer, ws.SourceBitmap);
  canvas.setCurrentLayer(kDrawing);
  canvas.setOpacity(kDrawing, crazyLayerOpacity(ws.panel.value("TransBar")));
}

bool ensureCrazyCanvas(Workspace& ws) {
  if (ws.SourceBitmap.empty()) return false;
  const LayeredCanvas& canvas = ws.crazy.canvas;
  // Only the sizes are compared, so a canvas that already fits keeps its drawing from run to run.
  if (canvas.width() != ws.SourceBitmap.width() || canvas.height() != ws.SourceBitmap.height()) {
    UpdateCrazyImgEn(ws);
  }
  return true;
}

void TransBarChange(Workspace& ws) {
  ws.crazy.canvas.setOpacity(kDrawing, crazyLayerOpacity(ws.panel.value("TransBar")));
  refreshCrazyResult(ws);
}

void ClearCrazyText(Workspace& ws) {
  CrazyState& cz = ws.crazy;
  // The flags and the list are reset before the canvas check, so they are cleared even when no
  // picture is open. With CrazyStarted false, the next run does not reload the old drawing from
  // its file.
  cz.CrazyDrawingActive = false;
  crazyPlaced(ws).clear();
  cz.CrazyStarted = false;
  if (!ensureCrazyCanvas(ws)) return;
  cz.canvas.fillLayer(kDrawing, ColorToColor32(ws.BackgroundColor()));
  // An undo would bring back characters the placed list no longer has.
  cz.canvas.clearUndo();
  cz.placedAtUndo = 0;
  refreshCrazyResult(ws);
}

void refreshCrazyResult(Workspace& ws) {
  if (ws.crazy.canvas.empty()) return;
  ws.crazy.canvas.composite(ws.result(Engine::Crazy).picture);
}

// Draws one character at the pen, or with a nonzero tool one tick of path text. Size, font,
// colour, character and angle use the random generator in that order; reordering them changes what
// a fixed seed produces.
void DrawCrazyCharacter(Workspace& ws, TextRenderer& text, const CrazySettings& s, int tool) {
  CrazyState& cz = ws.crazy;
  if (!cz.CrazyMouseDown) return;
  const Color32 p = cz.CrazySourceView.pixelOr(ws.PenX, ws.PenY, 0);
  const int size = characterSize(ws, s, p);
  changeFontByChance(ws, s.FontChange);
  // Size and colour go into a copy; of ArtFont only the face changes here.
  FontSpec font = ws.ArtFont;
  font.size = size;
  const double a = s.ShadeAngle * std::numbers::pi / 180.0;
  // The shadow's distance is a percentage of the character's size. Size 20 with ShadeSize 50 gives
  // 10, and at angle 90 that shifts the shadow 10 pixels left.
  const double shade = s.ShadeSize * size / 100.0;
  cz.ShadowOffsetX = Round(std::sin(a) * shade);
  cz.ShadowOffsetY = Round(std::cos(a) * shade);
  font.color = characterColor(ws, s, p);
  if (tool != 0) {
    writeTextAlongPath(ws, text, s, font);
    return;
  }
  const std::u32string c(1, static_cast<char32_t>(kFirstCharacter + ws.random(kCharacterCount)));
  int angle = s.FontAngle;
  if (s.AngleVariation != 0) {
    // The variation in percent becomes a spread of up to 180 degrees either way: 50 gives w = 90,
    // so the angle starts at FontAngle - 90.
    const int w = Round(s.AngleVariation * 1.8);
    angle = s.FontAngle - w + ws.random(2 * w);
  }
  PlacedList& placed = crazyPlaced(ws);
  // The shadow is drawn and recorded before its character, so the character lies on top and the
  // list keeps the same order.
  if (s.Shade) {
    FontSpec shadeFont = font;
    shadeFont.color = ws.ShadowColor();
    const int x = ws.PenX - cz.ShadowOffsetX, y = ws.PenY - cz.ShadowOffsetY;
    drawOnCanvas(ws, text, shadeFont, angle * 10, x, y, c);
    placed.RecordPlaced(x, y, angle * 10, c, size, shadeFont.color);
  }
  drawOnCanvas(ws, text, font, angle * 10, ws.PenX, ws.PenY, c);
  placed.RecordPlaced(ws.PenX, ws.PenY, angle * 10, c, size, font.color);
}

bool RunCrazyAutomation(Workspace& ws, TextRenderer& text, RunContext& run,
                        const CrazySettings& s) {
  CrazyState& cz = ws.crazy;
  // Events are processed during the run, so another call could arrive while one is under way; the
  // busy flag turns it back.
  if (cz.CrazyRunBusy || !ensureCrazyCanvas(ws)) return true;
  cz.CrazyRunBusy = true;
  const int w = ws.SourceBitmap.width(), h = ws.SourceBitmap.height();
  const int b = s.BaseFontSize;
  const CrazyGrid grid = crazyGrid(w, h, b, s.Amount);
  // DrawCrazyCharacter does nothing unless the mouse counts as down, so the run holds it down
  // until the end.
  cz.CrazyMouseDown = true;
  cz.canvas.setCurrentLayer(kDrawing);
  // The undo copy and the list length are taken at the same moment, so they describe the same
  // drawing.
  cz.canvas.saveUndo();
  cz.placedAtUndo = crazyPlaced(ws).PlacedCount();
  run.setMaximum(grid.nx);
  if (!ws.random.seededFixed()) ws.random.seedFromClock();

  bool completed = true;
  // Both loops include their upper end, so a 40 x 30 grid tries 41 x 31 spots.
  for (int i = 0; i <= grid.nx && completed; ++i) {
    for (int j = 0; j <= grid.ny; ++j) {
      // Two draws, one subtracted and one added, scatter the spot to both sides of its grid point,
      // mostly close to it.
      ws.PenX = i * grid.dx - ws.random(2 * b);
      ws.PenX += ws.random(2 * b);
      ws.PenY = j * grid.dy - ws.random(2 * b);
      ws.PenY += ws.random(2 * b);
      // The jitter can leave the picture, so this check must come before the mask is read.
      if (ws.PenX < 0 || ws.PenY < 0 || ws.PenX > w - 1 || ws.PenY > h - 1) continue;
      if (transparentAt(ws, ws.PenX, ws.PenY)) continue;
      const Hsv99 hsv = hsv99Of(cz.CrazySourceView.pixelOr(ws.PenX, ws.PenY, 0));
      const bool inside = hsv.S < s.SatLimit && hsv.V < s.LumLimit;
      // Without InvertLimits, a spot is skipped when saturation and brightness are both below
      // their limits; with it, only those spots are drawn.
      if (inside != s.InvertLimits) continue;
      DrawCrazyCharacter(ws, text, s, 0);
      if (j == grid.ny) run.setPosition(i);
      if (!run.continueFlag()) {
        run.setPosition(0);
        completed = false;
        break;
      }
      run.processEvents();
    }
  }
  cz.CrazyMouseDown = false;
  cz.CrazyRunBusy = false;
  return completed;
}

Result<EngineRun> StartCrazyArt(Workspace& ws, RunContext& run, TextRenderer& text,
                                const EngineOutputs& outputs) {
  return runExclusively(ws, Result<EngineRun>(busyRefusal()),
                        "Not enough memory for crazy characters on this picture.",
                        [&] { return runCrazyArt(ws, run, text, outputs); });
}

// Accepts a textured picture only while the saved drawing is valid. The file is not rewritten, so
// the next run continues from the drawing without texture.
bool takeTexturedDrawing(Workspace& ws, Bitmap32&& textured) {
  CrazyState& cz = ws.crazy;
  if (!cz.CrazyStarted || !cz.canvas.setLayer(kDrawing, std::move(textured))) return false;
  cz.canvas.setCurrentLayer(kDrawing);
  refreshCrazyResult(ws);
  return true;
}

void keepCrazyTempFile(Workspace& ws, const std::string& path) {
  if (!ws.crazy.CrazyStarted || ws.crazy.canvas.empty()) return;
  // After a failed write the flag is dropped, so the next run draws on over the canvas instead of
  // reading that file.
  if (!writeBmp32(ws.crazy.canvas.layer(kDrawing), path)) ws.crazy.CrazyStarted = false;
}

}  // namespace rw
