/*
 * Sets up random runs of the engines: a randomize function draws values and puts them into panel
 * controls and workspace fields, and a matching describe function reads them back as log lines, so
 * describe has to run after randomize. The pairs are joined in the kTesters table, which testerFor
 * searches; its movie row has no functions until bindMovieTester fills it. The draws come from the
 * one generator in the workspace, so adding, dropping or moving a draw shifts the values that
 * later draws get from the same generator state.
 */
#include "selftest/testers.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "app/readouts.h"
#include "app/utilities.h"
#include "engines/crazy_characters.h"
#include "engines/draw_canvas.h"
#include "engines/font_names.h"
#include "platform/numbers.h"
#include "platform/utf.h"
#include "selftest/self_test.h"
#include "sources/density_mask.h"

namespace rw {

namespace {

// The MatchBox index is added to this base, so item 3 reads the text at 121. The items must stay
// consecutive and in the order of the list.
constexpr int kMatchItemsFirst = 118;  // language texts of the MatchBox items
constexpr int kDensityMaskMatch = 3;
constexpr float kMemoryGuardMB = 250.0f;
// A font list in which no family is TrueType would otherwise be searched for ever.
constexpr int kFontTries = 200;

int digit(const Workspace& ws, const char* control) { return ws.panel.checked(control) ? 1 : 0; }

// A slider's change handler runs only when its position changes, as a user's move would.
bool setChanged(Workspace& ws, const char* control, int value) {
  // The old position is read first because setValue replaces it. The comparison uses what setValue
  // returns, not the value that was asked for.
  const int before = ws.panel.value(control);
  return ws.panel.setValue(control, value) != before;
}

// Lowers the size slider when the estimated memory exceeds the limit. The slider is scaled by the
// square of limit over estimate: at 500 MB and a slider of 20, the factor is 0.5 x 0.5 and the
// slider goes to 5. It needs the slider already set, and SourceBitmap supplies the picture size.
void memoryGuard(Workspace& ws, const char* sizeSlider) {
  const float estimate =
      EstimatedMB(ws.SourceBitmap.width(), ws.SourceBitmap.height(), ws.panel.value(sizeSlider));
  if (estimate <= kMemoryGuardMB) return;
  const double u = estimate;
  ws.panel.setValue(sizeSlider, Round(kMemoryGuardMB / u * kMemoryGuardMB / u *
                                      ws.panel.value(sizeSlider)));
}

std::string commonLine(const Workspace& ws) {
  return formatted("  * %d %d %d %s", ws.panel.value("BrightnessBar"),
                   ws.panel.value("ContrastBar"), ws.panel.value("SaturationBar"),
                   ws.ArtFont.face.c_str());
}

// Without text lines the result is empty and no number is drawn, so the later draws then start one
// step earlier in the generator's sequence.
std::string randomTextLine(Workspace& ws) {
  if (ws.TextLines.empty()) return {};
  return toUtf8(ws.TextLines[static_cast<std::size_t>(ws.random(static_cast<int>(ws.TextLines.size())))]);
}

std::string stockMaskPath(const Workspace& ws, std::string_view name) {
  const std::string own = ws.folders.MasksFolder + "/" + std::string(name) + ".jpg";
  // With the error code, a folder that cannot be examined counts as a missing file instead of
  // throwing.
  std::error_code ec;
  if (std::filesystem::exists(own, ec)) return own;
  // Where the stock masks were never installed, the program's own copies serve.
  return ws.folders.ShippedDataFolder + "/Masks/" + std::string(name) + ".jpg";
}

// --- Text mosaic ---------------------------------------------------------------------------

void randomizeMosaic(Workspace& ws, TextRenderer& /*text*/) {
  Panel& p = ws.panel;
  RandomGenerator& r = ws.random;
  p.setValue("MatchBox", r(4));
  p.setValue("SizeBar", r(20) + 5);
  // The spread is drawn in a statement of its own: two draws within one expression may be
  // evaluated in either order, which would make the result depend on the compiler.
  const int spread = r(20) + 100;
  // The line distance is 81 to 119 percent of the SizeBar value just set, and at least 5. With a
  // size of 20, a spread of 110 and a second draw of 15, it is 95 percent, which gives 19.
  p.setValue("LineDistBar", std::max(5, Round((spread - r(20)) * p.value("SizeBar") / 100.0)));
  p.setValue("FontSizeBar", r(200) + 5);
  p.setValue("ChaoticBar", r(25));
  p.setValue("DynamicBar", r(10));
  p.setValue("FontChangeBar", r(10));
  p.setValue("DynWordBox", r(2) == 1);
  p.setValue("RandCharBox", r(2) == 1);
  p.setText("QuickEdit", randomTextLine(ws));
  p.setValue("QuickBox", r(100) < 10);
  p.setValue("CircBox", r(100) < 20);
  // Both centre coordinates are fractions from 0.2 to 0.7 in steps of 0.1, which keeps the centre
  // away from the borders.
  ws.CircleCenterX = r(6) / 10.0 + 0.2;
  ws.CircleCenterY = r(6) / 10.0 + 0.2;
  p.setValue("CircRadBar", r(50) + 4);
  // The difference of two draws lies between -49 and 49 and favours values near 0. The number to
  // subtract is drawn first, in its own statement, to fix the order of the draws.
  const int kernFirst = r(50);
  p.setValue("CircKernBar", r(50) - kernFirst);
  p.setValue("CircRotBox", r(2) == 1);
  const int kern = r(16);
  p.setValue("MosKernBar", kern - r(16));
  static constexpr std::array<const char*, 3> kStyles = {"NormalBtn", "EmbossBtn", "BlendBtn"};
  p.setValue(kStyles[static_cast<std::size_t>(r(3))], 1);
  // The mask is picked for every match kind, so this draw takes place even when the mask is not
  // loaded. The range of 10 must match the length of kStockMaskNames.
  ws.MaskFile = stockMaskPath(ws, kStockMaskNames[static_cast<std::size_t>(r(10))]);
  if (p.value("MatchBox") == kDensityMaskMatch) {
    // A mask that cannot be read leaves the last one, as opening it by hand would.
    (void)LoadNewMask(ws, ws.MaskFile);
    // These two draws happen just for the density mask match, so the settings after them depend on
    // the MatchBox value as well as on the generator.
    p.setValue("FuzzyBar", r(10));
    p.setValue("MaskRangeBar", r(10));
  }
  RandomizeCommonSettings(ws);
  // The guard comes last because it makes its estimate from the SizeBar value set above.
  memoryGuard(ws, "SizeBar");
}

// Gives four lines, or five when the density mask match is selected. The numbers have no labels,
// so their order is the sole key to reading the log.
std::vector<std::string> describeMosaic(const Workspace& ws, int run) {
  const Panel& p = ws.panel;
  std::vector<std::string> lines = {
      formatted("Text mosaiek index = %d", run),
      formatted("  * %d %d %d %s %s", p.value("BrightnessBar"), p.value("ContrastBar"),
                p.value("SaturationBar"), ws.ArtFont.face.c_str(),
                ws.LanguageText[kMatchItemsFirst + p.value("MatchBox")].c_str()),
      formatted("  * %d %d %d %d %d %d %d %d", digit(ws, "DynWordBox"), digit(ws, "RandCharBox"),
                digit(ws, "RandCharBox"), digit(ws, "CircBox"), digit(ws, "CircRotBox"),
                digit(ws, "NormalBtn"), digit(ws, "EmbossBtn"), digit(ws, "BlendBtn")),
      formatted("  * %d %d %d %d %d %d %d %d", p.value("SizeBar"), p.value("LineDistBar"),
                p.value("FontSizeBar"), p.value("ChaoticBar"), p.value("DynamicBar"),
                p.value("FontChangeBar"), p.value("CircRadBar"), p.value("CircKernBar"))};
  if (p.value("MatchBox") == kDensityMaskMatch) {
    // The folder is left out, so the line reads the same whether the mask came from MasksFolder or
    // from the shipped data.
    lines.push_back(formatted("  * %s %d %d",
                              std::filesystem::path(ws.MaskFile).filename().string().c_str(),
                              p.value("FuzzyBar"), p.value("MaskRangeBar")));
  }
  return lines;
}

// --- ASCII art -----------------------------------------------------------------------------

void randomizeAscii(Workspace& ws, TextRenderer& /*text*/) {
  Panel& p = ws.panel;
  RandomGenerator& r = ws.random;
  p.setValue("SizeBar2", r(20) + 5);
  p.setValue("FontSizeBar2", r(200) + 8);
  p.setValue("CoverBar", r(50));
  p.setValue("VarianceBar", r(50));
  // The mosaic uses this same slider with a range of 0 to 9; here it runs from 0 to 99, so each of
  // the two testers must set it afresh.
  p.setValue("FontChangeBar", r(100));
  p.setValue("CutOffBar", r(100));
  p.setValue("TypeWriterBox", r(100) < 20);
  p.setValue("BlokBox", r(100) < 20);
  p.setValue("BWHTMLBox", r(2) == 1);
  RandomizeCommonSettings(ws);
  memoryGuard(ws, "SizeBar2");
}

std::vector<std::string> describeAscii(const Workspace& ws, int run) {
  const Panel& p = ws.panel;
  return {formatted("ASCII art index = %d", run), commonLine(ws),
          formatted("  * %d %d %d", digit(ws, "TypeWriterBox"), digit(ws, "BlokBox"),
                    digit(ws, "BWHTMLBox")),
          formatted("  * %d %d %d %d %d", p.value("SizeBar2"), p.value("FontSizeBar2"),
                    p.value("CoverBar"), p.value("VarianceBar"), p.value("CutOffBar"))};
}

// --- Word art ------------------------------------------------------------------------------

void randomizeWord(Workspace& ws, TextRenderer& /*text*/) {
  Panel& p = ws.panel;
  RandomGenerator& r = ws.random;
  p.setValue("SizeBar3", r(20) + 5);
  p.setValue("LineDistBar2", r(127) + 1);
  p.setValue("FontSizeBar3", r(248) + 8);
  p.setValue("FontChangeBar2", r(10));
  p.setValue("DensityBar", r(90) + 10);
  // The range is 20 to 234, which leaves out both ends of the 8-bit scale.
  p.setValue("ThresholdBar", r(215) + 20);
  const int first = r(100);
  p.setValue("ContrastBar2", r(100) - first);
  RandomizeCommonSettings(ws);
  memoryGuard(ws, "SizeBar3");
}

std::vector<std::string> describeWord(const Workspace& ws, int run) {
  const Panel& p = ws.panel;
  return {formatted("Word art index = %d", run), commonLine(ws),
          formatted("  * %d %d %d %d %d %d %d", p.value("SizeBar3"), p.value("LineDistBar2"),
                    p.value("FontSizeBar3"), p.value("FontChangeBar2"), p.value("DensityBar"),
                    p.value("ThresholdBar"), p.value("ContrastBar2"))};
}

// --- Crazy characters ----------------------------------------------------------------------

void randomizeCrazy(Workspace& ws, TextRenderer& /*text*/) {
  // The crazy text is cleared before the new settings are drawn. The draw art tester begins with
  // the same call.
  ClearCrazyText(ws);
  Panel& p = ws.panel;
  RandomGenerator& r = ws.random;
  p.setValue("FontSizeBar4", r(100) + 12);
  p.setValue("SizeVariationBar", r(99) + 1);
  p.setValue("SensitivityBar", r(99) + 1);
  const int angle = r(180);
  p.setValue("FontAngleBar", r(180) - angle);
  p.setValue("AngleVariationBar", r(100));
  p.setValue("FontChangeBar3", r(10));
  p.setValue("AmountBar", r(95) + 5);
  p.setValue("LumLimitBar", r(100));
  p.setValue("SatLimitBar", r(100));
  p.setValue("IntensityBar", r(7) + 1);
  p.setValue("ShadeSizeBar", r(25));
  p.setValue("ShadeAngleBar", r(360));
  p.setValue("CBShade", r(100) < 10);
  // The value chosen here also decides in crazyEngineRuns how often the engine runs.
  p.setValue("FilterBox", r(4));
  p.setValue("InvertBox", r(2) == 1);
  static constexpr std::array<const char*, 3> kColourSources = {"RB1", "RB2", "RB3"};
  p.setValue(kColourSources[static_cast<std::size_t>(r(3))], 1);
  // Declarators are initialised from left to right, so blue is drawn first and red last. As three
  // arguments of one call, their order would be open.
  const int blue = r(255), green = r(255), red = r(255);
  // Red goes into the low byte and blue into the third: red 16, green 32 and blue 64 give 16 +
  // 8192 + 4194304 = 4202512.
  p.setValue("HSVBox", red | (green << 8) | (blue << 16));
  RandomizeCommonSettings(ws);
}

std::vector<std::string> describeCrazy(const Workspace& ws, int run) {
  const Panel& p = ws.panel;
  return {formatted("Crazy art index = %d", run),
          formatted("  * %d %d %d %d %d %d", p.value("FontSizeBar4"), p.value("SizeVariationBar"),
                    p.value("SensitivityBar"), p.value("FontAngleBar"),
                    p.value("AngleVariationBar"), p.value("FontChangeBar3")),
          formatted("  * %d %d %d %d %d %d %d %d %d", p.value("AmountBar"), p.value("LumLimitBar"),
                    p.value("SatLimitBar"), p.value("IntensityBar"), p.value("FilterBox"),
                    digit(ws, "RB1"), digit(ws, "RB2"), digit(ws, "RB3"), digit(ws, "InvertBox")),
          formatted("  * %d %d %d", p.value("ShadeSizeBar"), p.value("ShadeAngleBar"),
                    digit(ws, "CBShade"))};
}

// With filter 0 the engine runs once and nothing is drawn; with the others it runs 5 to 9 times.
// This draw is made when the function is called, after those of randomizeCrazy.
int crazyEngineRuns(Workspace& ws) {
  return ws.panel.value("FilterBox") == 0 ? 1 : ws.random(5) + 5;
}

// --- Draw art ------------------------------------------------------------------------------

void randomizeDraw(Workspace& ws, TextRenderer& text) {
  ClearCrazyText(ws);
  RandomGenerator& r = ws.random;
  // The grid follows its font size at once, which also clears the drawing.
  if (setChanged(ws, "FontSizeBar5", r(48) + 8)) SetGridFontSize(ws, text);
  ws.panel.setValue("PenThickBar", r(63) + 2);
  ws.panel.setValue("CutOffBar2", r(15));
  RandomizeCommonSettings(ws);
}

std::vector<std::string> describeDraw(const Workspace& ws, int run) {
  const Panel& p = ws.panel;
  return {formatted("Draw art index = %d", run),
          formatted("  * %d %d %d", p.value("FontSizeBar5"), p.value("PenThickBar"),
                    p.value("CutOffBar2"))};
}

// Lines by hand on the drawing, and a random set of candidate characters (often none, so
// that the engine's own set is used).
void drawByHand(Workspace& ws, TextRenderer& text) {
  // Without a canvas there is nothing to draw on, so SignEdit keeps its text and no numbers are
  // drawn.
  if (!ensureDrawCanvas(ws, text)) return;
  RandomGenerator& r = ws.random;
  const int w = ws.draw.canvas.width(), h = ws.draw.canvas.height();
  // One press, 25 moves and one release form a single connected stroke from (100, 100) through
  // random points inside the canvas.
  DrawImgEnMouseDown(ws, 100, 100);
  for (int segment = 0; segment < 25; ++segment) {
    // The vertical position is drawn before the horizontal one; swapping the lines would give
    // another drawing from the same generator state.
    const int y = r(h);
    const int x = r(w);
    DrawImgEnMouseMove(ws, x, y, false);
  }
  DrawImgEnMouseUp(ws);
  std::u32string signs;
  const int count = r(25);
  // A count of 0 to 3 gives no characters, and a count of 24 gives 21. The codes run from 32, the
  // space, to 94.
  for (int i = 0; i < count - 3; ++i) signs += static_cast<char32_t>(r(63) + 32);
  // The text is set even when it is empty, which removes the characters of an earlier run.
  ws.panel.setText("SignEdit", toUtf8(signs));
}

// --- Text art ------------------------------------------------------------------------------

std::string randomTrueTypeFace(Workspace& ws, const char* list) {
  const int count = static_cast<int>(ws.TextArtFonts.size());
  // With one font the range passed to random below would be 0, so short lists are answered here,
  // without a draw and without touching the list's selection.
  if (count < 2) return ws.TextArtFonts.empty() ? std::string() : ws.TextArtFonts.front();
  for (int tries = 0; tries < kFontTries; ++tries) {
    const int index = ws.random(count - 1);
    // The selection is made before the font is tested, so when the tries run out, the last font
    // tried stays selected, TrueType or not.
    ws.panel.setValue(list, index);
    if (IsTrueTypeFont(ws.TextArtFonts[static_cast<std::size_t>(index)])) break;
  }
  return ws.TextArtFonts[static_cast<std::size_t>(ws.panel.value(list))];
}

// The shared settings are not drawn here, so the font face and the brightness, contrast and
// saturation sliders keep their values.
void randomizeTextArt(Workspace& ws, TextRenderer& /*text*/) {
  Panel& p = ws.panel;
  RandomGenerator& r = ws.random;
  p.setText("ASCIIText", randomTextLine(ws));
  p.setValue(r(2) == 1 ? "OwnChrRadio" : "UseXChrRadio", 1);
  p.setValue("ItalicBox", r(2) == 1);
  p.setValue("BoldBox", r(2) == 1);
  p.setValue("ASCIIVwBox", r(2) == 1);
  // The returned face is not needed: the call works through the selection it leaves in the list,
  // which listedFace reads for the log.
  randomTrueTypeFace(ws, "MacroBox");
  randomTrueTypeFace(ws, "MicroBox");
  p.setValue("MacroSizeBar", r(48) + 8);
  p.setValue("MicroSizeBar", r(24) + 8);
  // An 8-bit character, read as Latin-1.
  p.setText("CharEdit", toUtf8(static_cast<char32_t>(r(255))));
}

// An index outside the font list, negative ones included, gives an empty name instead of an access
// out of range.
std::string listedFace(const Workspace& ws, const char* list) {
  const int index = ws.panel.value(list);
  return index >= 0 && index < static_cast<int>(ws.TextArtFonts.size())
             ? ws.TextArtFonts[static_cast<std::size_t>(index)]
             : std::string();
}

std::vector<std::string> describeTextArt(const Workspace& ws, int run) {
  const Panel& p = ws.panel;
  return {formatted("Text art index = %d", run), p.text("ASCIIText"),
          formatted("  * %d %d %d %d %d", digit(ws, "BoldBox"), digit(ws, "ItalicBox"),
                    digit(ws, "UseXChrRadio"), digit(ws, "OwnChrRadio"), digit(ws, "ASCIIVwBox")),
          formatted("  * [%s] %s %s %d %d", p.text("CharEdit").c_str(),
                    listedFace(ws, "MacroBox").c_str(), listedFace(ws, "MicroBox").c_str(),
                    p.value("MacroSizeBar"), p.value("MicroSizeBar"))};
}

// The movie row's steps come from the movie layer, bound at program start (bindMovieTester).
std::array kTesters = {
    Tester{Engine::TextMosaic, "Mosaic", &randomizeMosaic, &describeMosaic, nullptr, nullptr, nullptr},
    Tester{Engine::Ascii, "ASCII", &randomizeAscii, &describeAscii, nullptr, nullptr, nullptr},
    Tester{Engine::Word, "Word", &randomizeWord, &describeWord, nullptr, nullptr, nullptr},
    Tester{Engine::Crazy, "Crazy", &randomizeCrazy, &describeCrazy, nullptr, &crazyEngineRuns, nullptr},
    Tester{Engine::Draw, "Draw", &randomizeDraw, &describeDraw, &drawByHand, nullptr, nullptr},
    Tester{Engine::TextArt, "Text", &randomizeTextArt, &describeTextArt, nullptr, nullptr, nullptr},
    Tester{Engine::Movie, "Movie", nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Returns null for an engine without a row and for a row whose randomize is not bound, as with the
// movie before bindMovieTester. The pointer leads into the static table, so the caller must not
// free it, and a later binding shows through it.
const Tester* testerFor(Engine engine) {
  // The density mask page stands for the text art, whose page has no engine of its own.
  if (engine == Engine::DensityMask) engine = Engine::TextArt;
  for (const Tester& t : kTesters) {
    if (t.engine == engine) return t.randomize != nullptr ? &t : nullptr;
  }
  return nullptr;
}

// Writes into the movie row in place. The randomize pointer is what makes the row visible to
// testerFor, so passing null there hides it again.
void bindMovieTester(void (*randomize)(Workspace&, TextRenderer&),
                     std::vector<std::string> (*describe)(const Workspace&, int),
                     Status (*check)(Workspace&)) {
  for (Tester& t : kTesters) {
    if (t.engine != Engine::Movie) continue;
    t.randomize = randomize;
    t.describe = describe;
    t.check = check;
  }
}

// The ranges lean to different sides: brightness -63 to 127, contrast -79 to 9, saturation -99 to
// 99. In each pair the number to subtract is drawn first, to fix the order. The font size and
// other font fields are left alone.
void RandomizeCommonSettings(Workspace& ws) {
  RandomGenerator& r = ws.random;
  ws.ArtFont.face = randomFontFace(r);
  const int a = r(64);
  ws.panel.setValue("BrightnessBar", r(128) - a);
  const int c = r(80);
  ws.panel.setValue("ContrastBar", r(10) - c);
  const int e = r(100);
  ws.panel.setValue("SaturationBar", r(100) - e);
}

}  // namespace rw
