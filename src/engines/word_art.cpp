#include "engines/word_art.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <optional>

#include "app/readouts.h"
#include "engines/colors.h"
#include "engines/engine_run.h"
#include "engines/font_names.h"
#include "engines/glyph_helpers.h"
#include "engines/raster_helpers.h"
#include "engines/tone_map.h"
#include "engines/word_room.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/resample.h"
#include "platform/system_folders.h"
#include "sources/sample_text.h"
#include "sources/text_source.h"

namespace rw {

WordArtSettings WordArtSettings::fromPanel(const Panel& panel) {
  WordArtSettings s;
  s.SizeFactor = panel.value("SizeBar3");
  s.BaseFontSize = panel.value("FontSizeBar3");
  s.FontChange = panel.value("FontChangeBar2");
  s.Contrast = panel.value("ContrastBar2");
  s.Threshold = panel.value("ThresholdBar");
  s.Density = panel.value("DensityBar");
  s.LineDistance = panel.value("LineDistBar2");
  return s;
}

int WordArtSettings::chance() const { return Round(Density / 2.0); }

int WordArtSettings::gridStep() const { return std::max(1, Round(LineDistance / 4.0)); }

WordArtPreparation ReadBasicWordData(Workspace& ws, TextRenderer& text) {
  WordArtPreparation prep;
  prep.settings = WordArtSettings::fromPanel(ws.panel);
  // Multiply before dividing so that exact halves stay exact.
  const int width = Round(static_cast<double>(prep.settings.SizeFactor) *
                          ws.SourceBitmap.width() / 10.0);
  const int height = Round(static_cast<double>(prep.settings.SizeFactor) *
                           ws.SourceBitmap.height() / 10.0);
  ws.ResultBitmap.setSize(width, height, ColorToColor32(ws.BackgroundColor()));
  prep.font = ws.ArtFont;
  prep.font.size = prep.settings.BaseFontSize;
  const int mWidth = std::max(1, text.textWidth(prep.font, U"M"));
  const int mHeight = std::max(1, text.textHeight(prep.font));
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, ": %d x %d", Round(static_cast<double>(width) / mWidth),
                Round(static_cast<double>(height) / mHeight));
  prep.sizeReadout = ws.LanguageText[71] + buffer;
  return prep;
}

namespace {

std::uint64_t rowSeed(std::uint64_t runSeed, int y) {
  return runSeed ^ (static_cast<std::uint64_t>(y) * 0x9E3779B97F4A7C15ull);
}

// Paints [x0, x1) x [y0, y1) white, clipped to the raster.
void paintWhite(Bitmap32& raster, int x0, int y0, int x1, int y1) {
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(raster.width(), x1);
  y1 = std::min(raster.height(), y1);
  for (int y = y0; y < y1; ++y) {
    Color32* row = raster.row(y);
    std::fill(row + x0, row + std::max(x0, x1), 0xFFFFFFFFu);
  }
}

}  // namespace

WordArtOutcome RenderWordArt(Bitmap32& result, Bitmap32& toneMap, const WordArtInputs& in,
                             PlacedList& placed, RandomGenerator& random, TextRenderer& text,
                             RunContext& run) {
  WordArtOutcome out;
  const WordArtSettings& s = in.settings;
  const int chance = s.chance();
  const int step = s.gridStep();
  const int level = s.level();
  const int width = toneMap.width();
  const int height = toneMap.height();
  if (in.reportProgress) run.setMaximum(std::max(0, height - 2 * step));
  if (in.lines.empty() || toneMap.empty()) {
    out.completed = true;
    return out;
  }
  FontSpec font = in.artFont;
  font.size = s.BaseFontSize;
  const Color32 ink = ColorToColor32(in.artFont.color);
  WordRoom room(toneMap, level);
  // Where a dark area is too small for a word of its darkness, smaller words fill it, down
  // to half the base size: the outlines of the picture's shapes come out in small words.
  const int smallestSize = std::max(6, s.BaseFontSize / 2);

  // The word at (px, py) in the largest size from `size` down that leaves room for one,
  // with space around it that grows with the level v: dark areas are packed tight, lighter
  // ones get more paper between their words, so the words' ink follows the tone.
  auto writeFittingWord = [&](int px, int py, int size, int v) -> bool {
    const double lightness = static_cast<double>(v) / std::max(1, level);
    for (;;) {
      font.size = size;
      const int h = std::max(1, text.textHeight(font));
      const int gap = std::max(1, Round(h * (0.1 + 0.5 * lightness)));
      const int below = Round(h * 0.6 * lightness);
      const int usable = room.widthAt(px, py, h) - gap;
      // A room too short for a real word at this size takes a smaller size first; single
      // letters scattered over the dark areas would not read as words.
      const bool roomForAWord = usable >= (size > smallestSize ? 3 * h : 1);
      std::u32string word;
      int wordWidth = 0;
      if (roomForAWord) {
        word = PickWordByWidth(in.lines, in.linesByLength, usable, text, font, random);
        wordWidth = text.textWidth(font, word);
        if (wordWidth > usable) {
          word = PickWordWithin(in.lines, in.linesByLength, usable, text, font, random);
          wordWidth = text.textWidth(font, word);
        }
      }
      if (!word.empty()) {
        const int right = px + wordWidth + gap;
        text.drawAntialiased(result, font, px, py, word, ink);
        paintWhite(toneMap, px, py, right, py + h);
        room.cover(px, py, right, py + h + below);
        placed.RecordPlaced(px, py, in.charAngle, word, size, in.artFont.color);
        ++out.words;
        out.faces.push_back(font.face);
        return true;
      }
      if (size <= smallestSize) return false;
      size = std::max(smallestSize, size * 4 / 5);
    }
  };

  auto placeWordAt = [&](int x, int y) {
    const int v = blueOf(toneMap.pixel(x, y));
    if (v >= level) return;
    if (random(100) >= chance) return;
    const int size = Round((2.5 - v * 2.3 / 255.0) * s.BaseFontSize);
    if (s.FontChange > 0 && random(10) < s.FontChange) {
      font.face = randomFontFace(random);
    }
    font.size = size;
    const int h = std::max(1, text.textHeight(font));
    const int px = std::min(width - 1, h / 2 + std::max(x, h) - random(h));
    const int py = std::min(height - 1, h / 2 + std::max(y, h) - random(h));
    // The jitter can reach into a word of the rows above; the word then starts below it.
    const int top = room.firstFreeRow(px, py);
    if (top - py <= h && writeFittingWord(px, top, size, v)) return;
    // Where the jittered place has no room, the dark grid point itself may; it keeps the
    // same distance from the left and top edges.
    writeFittingWord(std::max(x, h / 2 + 1), std::max(y, h / 2 + 1), size, v);
  };

  for (int y = step; y < height - 2 * step; y += step) {
    random.seed(rowSeed(in.runSeed, y));
    // The column test is made after each point, on that point: the last one lies at
    // width - 2s or just beyond it.
    for (int x = step;; x += step) {
      if (x < width) placeWordAt(x, y);
      if (x >= width - 2 * step) break;
    }
    if (in.reportProgress) run.setPosition(y + step);
    if (!run.continueFlag()) {
      if (in.reportProgress) run.setPosition(0);
      return out;
    }
    run.processEvents();
  }
  out.completed = true;
  return out;
}

namespace {

std::string tooFewLinesMessage(const Workspace& ws) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " (%d) ", ws.TextLastIndex());
  return ws.LanguageText[244] + buffer + ws.LanguageText[246];
}

// The result and the tone map are both of the result size; refusing up front beats failing
// half-way through.
Status checkMemoryFor(int width, int height) {
  if (width <= 0 || height <= 0) {
    return Status::error("The picture is too small for this size multiplier.");
  }
  const double neededMB = static_cast<double>(width) * height * 4.0 * 3.0 / 1048576.0;
  const MemoryStatus memory = ReadMemoryStatus();
  if (memory.AvailableMB > 0 && neededMB > memory.AvailableMB) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer,
                  "The word art of %d x %d pixels needs about %.0f MB, but only %d MB are free. "
                  "Choose a smaller size multiplier.",
                  width, height, neededMB, memory.AvailableMB);
    return Status::error(buffer);
  }
  return Status::ok();
}

std::uint64_t drawRunSeed(RandomGenerator& random) {
  const auto high = static_cast<std::uint64_t>(random(INT_MAX));
  const auto low = static_cast<std::uint64_t>(random(INT_MAX));
  return (high << 32) ^ low;
}

Result<EngineRun> runWordArt(Workspace& ws, RunContext& run, TextRenderer& text,
                             const EngineOutputs& outputs) {
  if (std::optional<std::string> why = WordArtDeclines(ws)) {
    EngineRun declined;
    declined.declined = std::move(why);
    return declined;
  }
  if (ws.SourceBitmap.empty()) return Status::error("Open a picture first.");
  // The tone map comes from the file, not from the (possibly reduced or corrected) picture
  // in memory; a file that went away must not leave the run without one.
  Result<Bitmap32> decoded = readImageFile(ws.PictureFile);
  if (!decoded) {
    return Status::error("The picture file '" + ws.PictureFile +
                         "' can no longer be read; open the picture again. (" +
                         decoded.message() + ")");
  }
  const WordArtSettings settings = WordArtSettings::fromPanel(ws.panel);
  const int width = Round(static_cast<double>(settings.SizeFactor) * ws.SourceBitmap.width() / 10.0);
  const int height =
      Round(static_cast<double>(settings.SizeFactor) * ws.SourceBitmap.height() / 10.0);
  if (Status s = checkMemoryFor(width, height); !s) return s;

  // The sample text is sentences, not words: while it is the text, the words come from the
  // word list that ships beside it.
  std::optional<WordList> sampleWords;
  if (textIsSample(ws)) {
    Result<WordList> list = readSampleWordList(ws);
    if (!list) return list.status();
    sampleWords = std::move(*list);
  }

  ws.placed.clear();
  ws.ActiveEngine = Engine::Word;
  run.setStatus(ws.LanguageText[241] + "...");
  run.processEvents();
  if (ws.LinesByLength.size() != ws.TextLines.size()) BuildLinesByLength(ws);

  WordArtPreparation prep = ReadBasicWordData(ws, text);
  Bitmap32 toneMap = std::move(*decoded);
  BuildToneMap(toneMap, settings.Contrast, settings.level());
  if (!resampleLanczos(toneMap, ws.ResultBitmap.width(), ws.ResultBitmap.height())) {
    ws.ReleaseMemory();
    return Status::error("Not enough memory for this word art; choose a smaller size multiplier.");
  }

  WordArtInputs in{prep.settings, sampleWords ? sampleWords->lines : ws.TextLines,
                   sampleWords ? sampleWords->byLength : ws.LinesByLength, ws.ArtFont};
  in.charAngle = ws.CharAngle;
  in.runSeed = drawRunSeed(ws.random);
  const WordArtOutcome outcome =
      RenderWordArt(ws.ResultBitmap, toneMap, in, ws.placed, ws.random, text, run);
  toneMap.release();

  EngineRun out;
  out.sizeReadout = prep.sizeReadout;
  out.completed = outcome.completed;
  RunFiles files;
  files.picture(ws.ResultBitmap, outputs.tempResultFile);
  out.warning = files.warning();
  keepResult(ws, Engine::Word, std::move(ws.ResultBitmap));
  ws.ReleaseMemory();
  ws.ResultMade = true;
  return out;
}

}  // namespace

std::optional<std::string> WordArtDeclines(const Workspace& ws) {
  if (ws.TextLastIndex() >= kWordArtMinimumLines - 1 || textIsSample(ws)) return std::nullopt;
  return tooFewLinesMessage(ws);
}

Result<EngineRun> StartWordArt(Workspace& ws, RunContext& run, TextRenderer& text,
                               const EngineOutputs& outputs) {
  return runExclusively(ws, Result<EngineRun>(busyRefusal()),
                        "Not enough memory for this word art; choose a smaller size multiplier.",
                        [&] { return runWordArt(ws, run, text, outputs); });
}

WordArtTuningView WordArtTuning(const Workspace& ws) {
  WordArtTuningView view;
  const Panel& panel = ws.panel;
  auto readout = [&](const char* control) {
    const ReadoutDef* def = findReadout(control);
    return def != nullptr ? readoutText(*def, panel.value(control), ws.LanguageText)
                          : std::string();
  };
  view.LineDistLbl2 = readout("LineDistBar2");
  view.ContrastLbl2 = readout("ContrastBar2");
  view.ThresholdLbl = readout("ThresholdBar");
  view.DensityLbl = readout("DensityBar");
  view.preview = ws.PreviewView.empty() ? ws.SourceBitmap : ws.PreviewView;
  BuildToneMap(view.preview, panel.value("ContrastBar2"), 255 - panel.value("ThresholdBar"));
  return view;
}

}  // namespace rw
