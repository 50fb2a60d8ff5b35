#include "movie/frame_renderer.h"

#include "engines/engine.h"
#include "movie/fx_file.h"

namespace rw {

std::uint64_t frameSeed(std::uint64_t movieSeed, int frame) {
  // splitmix64 of the pair: neighbouring frames get unrelated sequences.
  std::uint64_t z = movieSeed + 0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(frame) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

FrameRenderer::FrameRenderer(const Workspace& ws, std::uint64_t movieSeed, bool applyFx)
    : movieSeed_(movieSeed), applyFx_(applyFx) {
  ws_.folders = ws.folders;
  ws_.panel = ws.panel;
  ws_.panel.setListener(nullptr);
  // The text is read once for the whole movie, not once per frame.
  ws_.panel.setValue("URLBox", 0);
  ws_.TextEdited = true;
  ws_.TextFile = ws.TextFile;
  ws_.TextLines = ws.TextLines;
  ws_.LinesByLength = ws.LinesByLength;
  ws_.TextCharCount = ws.TextCharCount;
  ws_.ArtFont = ws.ArtFont;
  ws_.LanguageText = ws.LanguageText;
  ws_.DensityMaskBitmap = ws.DensityMaskBitmap;
  ws_.CircleCenterX = ws.CircleCenterX;
  ws_.CircleCenterY = ws.CircleCenterY;
  ws_.KeepPreview = false;
  ws_.movie.FX = ws.movie.FX;
  // A movie is its source's size: the picture pages' size multipliers, in tenths, stay at 1.0.
  ws_.panel.setValue("SizeBar", 10);
  ws_.panel.setValue("SizeBar2", 10);
}

Result<Bitmap32> FrameRenderer::RenderMovieFrame(int frame, Bitmap32&& picture) {
  const Engine engine = ws_.panel.checked("VidRadio2") ? Engine::Ascii : Engine::TextMosaic;
  const EngineDef* def = findEngine(engine);
  if (def == nullptr || def->start == nullptr) return Status::error("No engine renders movie frames.");
  // ASCII art starts every frame from the movie's seed and draws per cell, so a still scene
  // keeps its letters; the mosaic's rows flow with the picture, and it gets a seed per frame.
  ws_.random.seed(engine == Engine::Ascii ? movieSeed_ : frameSeed(movieSeed_, frame));
  ws_.SourceBitmap = std::move(picture);
  if (applyFx_ && ws_.movie.FX.FXCount > 0) {
    const FxValues fx = ApplyFX(ws_.movie.FX, frame);
    ws_.panel.setValue("FontSizeBar", fx.BaseFontSize);
    ws_.panel.setValue("FontSizeBar2", fx.BaseFontSize);
    ws_.panel.setValue("ChaoticBar", fx.Chaoticness);
    ws_.ArtFont.size = fx.BaseFontSize;
    ws_.CharAngle = fx.CharAngle;
    ws_.Chaoticness = fx.Chaoticness;
  }
  EngineOutputs outputs;
  outputs.htmlRows = [](std::string_view) {};  // movies leave no text or HTML result
  outputs.drawsPerCell = true;
  Result<EngineRun> run = def->start(ws_, run_, text_, outputs);
  if (!run) return run.status();
  if (run->declined) return Status::error(*run->declined);
  EngineResult& result = ws_.result(engine);
  result.textLines.clear();
  result.htmlLines.clear();
  result.rowTexts.clear();
  Bitmap32 out = std::move(result.picture);
  result.picture = Bitmap32();
  return out;
}

}  // namespace rw
