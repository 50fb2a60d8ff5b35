/*
 * Turns panel settings, a picture and a text into a raster of placed characters. StartTextMosaic
 * wraps runTextMosaic, which checks the inputs, makes the colour map, glyph ink and result raster,
 * and hands them to RowEngine or the circular renderer. RowEngine moves a pen over the picture,
 * samples the colour map there and has MosaicGlyphs size, draw and record each character. The two
 * share the font inside MosaicGlyphs: the size left by one character sets the next pen advance.
 * For Blend the row engine leaves weights in the result's alpha, so BlendWithColorMap has to run
 * after it.
 */
#include "engines/text_mosaic.h"

#include <algorithm>
#include <new>
#include <optional>
#include <cstdio>

#include "engines/circular_mosaic.h"
#include "engines/colors.h"
#include "engines/engine_run.h"
#include "engines/font_names.h"
#include "engines/raster_helpers.h"
#include "platform/bitmap32.h"
#include "platform/file_io.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/system_folders.h"
#include "sources/density_mask.h"
#include "sources/color_correction.h"
#include "sources/text_source.h"

namespace rw {

// CharAngle is not a panel value and stays 0 here; runTextMosaic sets it from the workspace.
// Emboss is tested before Blend, and Normal is what remains when neither is checked.
MosaicSettings MosaicSettings::fromPanel(const Panel& panel) {
  MosaicSettings s;
  s.BaseFontSize = panel.value("FontSizeBar");
  s.LineDistance = panel.value("LineDistBar");
  s.SizeFactor = panel.value("SizeBar");
  s.Chaoticness = panel.value("ChaoticBar");
  s.Dynamics = panel.value("DynamicBar");
  s.KernPercent = panel.value("MosKernBar");
  s.FontChange = panel.value("FontChangeBar");
  s.MatchEngine = panel.value("MatchBox");
  s.MaskRange = panel.value("MaskRangeBar");
  s.DynamicWords = panel.checked("DynWordBox");
  s.RandomChars = panel.checked("RandCharBox");
  s.KeepWords = panel.checked("WordBox");
  s.HighQuality = panel.checked("HQBox");
  s.colourEngine = panel.checked("EmbossBtn")  ? ColourEngine::Emboss
                   : panel.checked("BlendBtn") ? ColourEngine::Blend
                                               : ColourEngine::Normal;
  s.Circular = panel.checked("CircBox");
  s.CircleDensity = panel.value("CircRadBar");
  s.CircleKerning = panel.value("CircKernBar");
  s.DontRotate = panel.checked("CircRotBox");
  return s;
}

// The division by 5 is on integers and drops the fraction: -50 percent of size 16 gives -8, and -1
// for the density mask.
int MosaicSettings::kerning() const {
  const int k = Round(KernPercent / 100.0 * BaseFontSize);
  return MatchEngine == 3 ? k / 5 : k;
}

int DensityScaledSize(int x, int y, int baseFontSize, int maskRange, int resultWidth,
                      int resultHeight, const Bitmap32& densityMask) {
  int v = 255;  // no mask painted yet reads as white
  if (!densityMask.empty() && resultWidth > 0 && resultHeight > 0) {
    // The pen position is scaled to the mask's own size. Rounding near the right or bottom edge
    // can give an index equal to the width or height, so both are clamped to the last pixel.
    const int mx = std::clamp(Round(static_cast<double>(x) / resultWidth * densityMask.width()), 0,
                              densityMask.width() - 1);
    const int my = std::clamp(Round(static_cast<double>(y) / resultHeight * densityMask.height()),
                              0, densityMask.height() - 1);
    v = blueOf(densityMask.pixel(mx, my));
  }
  // k sets how much size is left on white. With maskRange 3, k is 0.19: at base size 16 black
  // gives 0.81 * 1.19 * 16, rounded to 15, while white gives 0.81 * 0.19 * 16, rounded to 2 and
  // raised to the minimum of 4. A larger maskRange lowers k and widens the spread.
  const float k = static_cast<float>((10 - maskRange) * 0.02 + 0.05);
  return std::max(4, Round((1.0 - k) * (k + (255 - v) / 255.0) * baseFontSize));
}

// Works in place on the area the two rasters share. The alpha of a result pixel is the share its
// drawn colour keeps, so the weights must be in place before this runs, and a second pass would
// read alphas that no longer hold them.
void BlendWithColorMap(Bitmap32& result, const ColorMap& colorMap) {
  const int w = std::min(result.width(), colorMap.width());
  const int h = std::min(result.height(), colorMap.height());
  for (int y = 0; y < h; ++y) {
    Color32* p = result.row(y);
    const Color32* m = colorMap.row(y);
    for (int x = 0; x < w; ++x) {
      const Color32 pc = p[x];
      // Opaque white is left as it is, so a white background does not fill up with the picture.
      if (pc == 0xFFFFFFFFu) continue;
      const Color32 mc = m[x];
      const int weight = Round(alphaOf(pc) * alphaOf(mc) / 255.0);
      // Weight 0 takes the map pixel whole and 255 keeps the drawn one. Between them the colours
      // mix: weight 55 with a drawn level of 200 over a map level of 100 gives 43 + 78 = 121.
      if (weight == 0) {
        p[x] = mc;
      } else if (weight != 255) {
        auto mix = [weight](int a, int b) {
          return Round(weight * a / 255.0) + Round((255 - weight) * b / 255.0);
        };
        p[x] = argb(alphaOf(mc), mix(redOf(pc), redOf(mc)), mix(greenOf(pc), greenOf(mc)),
                    mix(blueOf(pc), blueOf(mc)));
      }
    }
  }
}

// font_ starts as a copy of the art font, so changes of size, face and colour during the run do
// not reach the caller's font. The inputs and their settings are held by reference and must
// outlive this object.
MosaicGlyphs::MosaicGlyphs(Bitmap32& result, const MosaicInputs& in, PlacedList& placed,
                           RandomGenerator& random, TextRenderer& text)
    : result_(result), in_(in), s_(in.settings), placed_(placed), random_(random), text_(text),
      font_(in.artFont) {
  font_.size = s_.BaseFontSize;
}

// Dark cells get large characters: with Dynamics 0, lightness 0 gives 2.0, 170 gives 1.0 and 255
// gives 0.5. Dynamics 5 multiplies each of these by 1.25.
float MosaicGlyphs::sizeFactor(int lightness) const {
  return static_cast<float>((2.0 - lightness / 170.0) * (1.0 + s_.Dynamics / 20.0));
}

int MosaicGlyphs::luminanceSize(float sizeFactorL) const {
  return Round(s_.BaseFontSize * static_cast<double>(sizeFactorL));
}

void MosaicGlyphs::beginCharacter(const std::u32string& current) {
  // paint leaves the size of the last character in the font, so it is put back before anything is
  // measured for the next one.
  font_.size = s_.BaseFontSize;
  if (s_.FontChange <= 0) return;
  if (s_.DynamicWords && current != U" ") return;  // faces change only at word gaps
  // The higher FontChange is, the more draws fall below it; from 10 up the face changes at each
  // chance. A new face stays until the next change.
  if (random_(10) < s_.FontChange) {
    font_.face = randomFontFace(random_);
  }
}

int MosaicGlyphs::fitSize(int x, int y, char32_t character) {
  FitInput fit;
  fit.x = x;
  fit.y = y;
  fit.character = character;
  fit.baseFontSize = s_.BaseFontSize;
  fit.lineDistance = s_.LineDistance;
  // The text height is measured at the base size, which holds only if beginCharacter has run for
  // this character first.
  fit.textHeight = text_.textHeight(font_);
  return Round((1.0 + s_.Dynamics / 20.0) * DynamicFitSize(result_, in_.ink, fit));
}

void MosaicGlyphs::paint(const std::u32string& current, const CellSample& cell,
                         float sizeFactorL, GlyphPlacement at) {
  // Emboss draws in black and shows the tone by size alone, so the cell colour is not used. At
  // lightness 170 and Dynamics 0 a size of 16 becomes 16 * 1.0 * 1.5 = 24.
  if (s_.colourEngine == ColourEngine::Emboss) {
    at.CharSize = Round(at.CharSize * static_cast<double>(sizeFactorL) *
                        ((5 - s_.Dynamics) / 10.0 + 1.0));
    // The enlarged character has to stand on the same line as before, so its top is worked out
    // again from standLine and replaces the DrawY passed in; DrawX is kept.
    at.DrawY = Round(at.standLine - at.CharSize);
    font_.size = at.CharSize;
    font_.color = 0;
    draw(result_, current, at, 0xFF000000u, s_.HighQuality);
  } else {
    font_.size = at.CharSize;
    // The colour goes into the font as well as into the draw call, because aliased and rotated
    // drawing get it from the font alone.
    font_.color = Color32ToColor(cell.CellColor);
    draw(result_, current, at, cell.CellColor, s_.HighQuality);
    // The scratch gets the same glyph at the same place, so that its pixels line up with the
    // result when writeBlendWeights reads them. Without a scratch this step is skipped.
    if (scratch_ != nullptr && s_.colourEngine == ColourEngine::Blend) {
      draw(*scratch_, current, at, cell.CellColor, false);
    }
  }
  // Recorded after drawing, so the list holds the final position, size and colour, with angle 0
  // for characters that are not rotated.
  placed_.RecordPlaced(at.DrawX, at.DrawY, at.pose == GlyphPose::Rotated ? at.angle : 0, current,
                       font_.size, font_.color);
}

void MosaicGlyphs::draw(Bitmap32& target, const std::u32string& s, const GlyphPlacement& at,
                        Color32 color, bool antialiased) {
  switch (at.pose) {
    case GlyphPose::Rotated:
      DrawRotatedText(target, text_, font_, at.angle, at.DrawX, at.DrawY, s_.HighQuality, s,
                      in_.artFont.italic, in_.artFont.bold);
      break;
    case GlyphPose::Upright:
      if (antialiased) {
        text_.drawAntialiased(target, font_, at.DrawX, at.DrawY, s, color);
      } else {
        text_.drawAliased(target, font_, at.DrawX, at.DrawY, s);
      }
      break;
    case GlyphPose::UprightAliased:
      text_.drawAliased(target, font_, at.DrawX, at.DrawY, s);
      break;
  }
}

namespace {

// Every byte of the scratch inverted, then its intensity becomes the result's alpha: the
// weight the blend pass gives the drawn colour.
void writeBlendWeights(Bitmap32& result, const Bitmap32& scratch) {
  const std::size_t n = std::min(result.pixelCount(), scratch.pixelCount());
  Color32* p = result.data();
  const Color32* s = scratch.data();
  for (std::size_t i = 0; i < n; ++i) {
    const Color32 inv = ~s[i];
    // The three factors add up to 256, so the shift by 8 keeps the full range. An untouched
    // scratch pixel of 0 inverts to 255 and gives alpha 255, a white glyph gives 0, and a grey
    // glyph of 200 gives 55.
    const unsigned intensity = (61u * redOf(inv) + 174u * greenOf(inv) + 21u * blueOf(inv)) >> 8;
    p[i] = (p[i] & 0x00FFFFFFu) | (intensity << 24);
  }
}

// Runs the rows for one mosaic. The references must stay valid until run() returns, and glyphs_
// may hold a pointer to scratch_, so the object must not be moved.
class RowEngine {
 public:
  RowEngine(Bitmap32& result, const ColorMap& colorMap, const MosaicInputs& in, PlacedList& placed,
            RandomGenerator& random, TextRenderer& text, RunContext& run)
      : result_(result), colorMap_(colorMap), in_(in), s_(in.settings), random_(random),
        text_(text), run_(run), glyphs_(result, in, placed, random, text) {}

  LineMosaicOutcome run() {
    LineMosaicOutcome out;
    const int kerning = s_.kerning();
    // A row is started only while its foot, y + LineDistance, lies inside the picture. With height
    // 400 and LineDistance 38 the bottom is 362 and the rows start at 0, 38 and so on to 342, ten
    // in all. A picture no higher than LineDistance gets no row. LineDistance must be positive, as
    // it alone moves y.
    const int bottom = colorMap_.height() - s_.LineDistance;
    if (in_.reportProgress) run_.setMaximum(std::max(0, bottom));
    if (s_.colourEngine == ColourEngine::Blend) {
      // Zero pixels mean nothing drawn, and they become full weight once inverted, so the scratch
      // must start out cleared.
      scratch_.setSize(result_.width(), result_.height(), 0x00000000u);
      glyphs_.setBlendScratch(&scratch_);
    }
    // Fitting reads the result back while it is drawn, so it draws on this thread only.
    std::optional<BackgroundDrawing> background;
    if (s_.MatchEngine != 1) {
      background.emplace(text_, result_, in_.fillResult);
    } else if (in_.fillResult) {
      // The fit looks for free space in the raster, so the whole background has to be there before
      // the first character.
      result_.clear(*in_.fillResult);
    }
    // lineIndex and charIndex live outside the row loop, so the text runs on from row to row.
    // charIndex counts from 1; 0 stands for the blank between two text lines.
    int lineIndex = 0;
    int charIndex = 0;
    int y = 0;
    while (y < bottom) {
      int x = s_.BaseFontSize / 3;
      std::u32string current;
      std::u32string rowText;
      ++out.RowCount;
      // The limit leaves about one base-size character free at the right edge: width 400, size 16
      // and kerning 4 stop the row once x reaches 388.
      while (x < colorMap_.width() - s_.BaseFontSize + kerning) {
        ++charIndex;
        if (current.empty()) {
          x += kerning;
        } else {
          // A strongly negative kerning must not stall the pen.
          x += std::max(1, text_.textWidth(glyphs_.font(), current) + kerning);
        }
        const std::u32string& line = in_.lines[static_cast<std::size_t>(lineIndex)];
        if (charIndex > static_cast<int>(line.size())) {
          // The text starts over after its last line, so a short text fills the whole picture. For
          // a line "ab", charIndex goes 1, 2, then 3, which is past the end: the next line is
          // chosen, charIndex becomes 0 and a blank is placed. An empty line adds just such a
          // blank.
          lineIndex = (lineIndex + 1) % static_cast<int>(in_.lines.size());
          charIndex = 0;
        }
        const std::u32string& now = in_.lines[static_cast<std::size_t>(lineIndex)];
        char32_t ch = U' ';
        if (s_.RandomChars) {
          // Random characters start at code 33, the first one after the space. The position in the
          // text still moves on, so the blanks between text lines are kept.
          ch = static_cast<char32_t>(33 + random_(93));
        } else if (charIndex >= 1) {
          ch = now[static_cast<std::size_t>(charIndex - 1)];
        }
        // Tested at each character and not only at word starts, because the sizes change along the
        // word and the rest may no longer fit.
        if (s_.KeepWords && wordOverrunsRow(now, charIndex, x)) {
          // The word goes to a row of its own; with no row left inside the picture the
          // run ends here.
          if (y + s_.LineDistance >= bottom) break;
          if (!endRow(out, rowText, y)) return out;
          // The row is opened inside the inner loop, where the count at the top of the outer loop
          // does not see it.
          ++out.RowCount;
          x = s_.BaseFontSize;
        }
        // charIndex can be -1 for a moment when the blank between lines falls on a skipped cell;
        // the next pass brings it back to 0 and tries the blank again.
        if (charIndex <= 0) ch = U' ';
        current.assign(1, ch);

        const CellSample cell = SampleCell(colorMap_, x, y, s_.BaseFontSize, s_.LineDistance,
                                           in_.backgroundColor);
        if (cell.Skip) {
          --charIndex;  // the same character is tried again one advance further on
          continue;
        }
        // Unlike a skipped cell, a character dropped at the top edge is used up: charIndex stays
        // advanced, and the character is neither counted nor added to the row text.
        if (!placeCharacter(current, cell, x, y)) continue;
        rowText += ch;
        ++out.CharCount;
      }
      if (!endRow(out, rowText, y)) return out;
    }
    // The background drawing has to end before the weights are written, since both work on the
    // same raster.
    background.reset();
    if (s_.colourEngine == ColourEngine::Blend) writeBlendWeights(result_, scratch_);
    out.completed = true;
    // Columns is the average row length, blanks included: 1000 characters in 30 rows give 33. No
    // rows give 0 instead of a division by zero.
    out.Columns = out.RowCount == 0 ? 0 : Round(static_cast<double>(out.CharCount) / out.RowCount);
    char buffer[64];
    std::vector<std::u32string> header;
    std::snprintf(buffer, sizeof buffer, "Number of characters: %d", out.CharCount);
    header.emplace_back(buffer, buffer + std::char_traits<char>::length(buffer));
    std::snprintf(buffer, sizeof buffer, "Number of columns: %d", out.Columns);
    header.emplace_back(buffer, buffer + std::char_traits<char>::length(buffer));
    std::snprintf(buffer, sizeof buffer, "Number of rows: %d", out.RowCount);
    header.emplace_back(buffer, buffer + std::char_traits<char>::length(buffer));
    // The statistics go in front only here, so a cancelled run, which returns earlier, has plain
    // row texts and completed still false.
    out.RowTexts.insert(out.RowTexts.begin(), header.begin(), header.end());
    return out;
  }

 private:
  // Draws one character; false when it was dropped above the top edge.
  bool placeCharacter(const std::u32string& current, const CellSample& cell, int x, int y) {
    const float sizeFactorL = glyphs_.sizeFactor(cell.Lightness);
    glyphs_.beginCharacter(current);
    GlyphPlacement at;
    at.DrawX = x;
    at.DrawY = y;
    at.CharSize = s_.BaseFontSize;
    at.standLine = y + s_.LineDistance;
    switch (s_.MatchEngine) {
      case 1:
        at.CharSize = glyphs_.fitSize(x, y, current[0]);
        // Sizes differ, but the feet share one line: with LineDistance 38 a size of 16 starts at y
        // + 22 and one of 30 at y + 8.
        at.DrawY = y + s_.LineDistance - at.CharSize;
        break;
      // The fixed size keeps the base size and puts the top of the character at y, not its foot on
      // the row's line.
      case 2:
        break;
      case 3:
        at.CharSize = DensityScaledSize(x, y, s_.BaseFontSize, s_.MaskRange, result_.width(),
                                        result_.height(), in_.densityMask);
        at.DrawY = y + s_.LineDistance - at.CharSize;
        break;
      default:
        at.CharSize = glyphs_.luminanceSize(sizeFactorL);
        at.DrawY = y + s_.LineDistance - at.CharSize;
        break;
    }
    const int chaos = s_.Chaoticness;
    if (chaos > 0) {
      // The shift starts at the chaos value and shrinks with the random draw and the size. With
      // chaos 10, size 16 and both draws 4, x moves by Round(10 - 3.2) = 7 and y by Round(10 -
      // 6.4) = 4.
      const int h = random_(chaos / 2);
      at.DrawX = x + Round(chaos - h * at.CharSize / 20.0);
      const int k = random_(chaos / 2);
      at.DrawY = at.DrawY + Round(chaos - k * at.CharSize / 10.0);
    }
    // A character taller than the space above its line starts above the raster: in the first row,
    // with LineDistance 38, a size of 40 gives -2 and is dropped.
    if (at.DrawY < 0) return false;
    if (s_.CharAngle != 0) {
      at.pose = GlyphPose::Rotated;
      at.angle = s_.CharAngle;
    }
    glyphs_.paint(current, cell, sizeFactorL, at);
    return true;
  }

  // Moves the pen to the next row when the word starting here would cross the right edge.
  // Keep words: whether the word from character `charIndex` on (up to and including its
  // space) would run past the right edge from the pen at x.
  bool wordOverrunsRow(const std::u32string& line, int charIndex, int x) {
    const int from = std::max(1, charIndex);
    if (charIndex >= 1 && charIndex <= static_cast<int>(line.size()) &&
        line[static_cast<std::size_t>(charIndex - 1)] == U' ') {
      return false;
    }
    if (from > static_cast<int>(line.size())) return false;
    // In "to be on" with charIndex 4 the search starts at index 3, finds the space at 5, and the
    // word is "be " with its space. The last word runs to the end of the line.
    std::size_t end = line.find(U' ', static_cast<std::size_t>(from - 1));
    end = end == std::u32string::npos ? line.size() : end + 1;
    const std::u32string_view word(line.data() + from - 1, end - static_cast<std::size_t>(from - 1));
    processEvents();
    // The width is measured in the font as the previous character left it, so it is an estimate;
    // the characters still to come get their own sizes.
    return x + text_.textWidth(glyphs_.font(), word) >= result_.width();
  }

  // Closes the row at y: its text becomes one row entry and y moves to the next row. False
  // when the user has cancelled.
  bool endRow(LineMosaicOutcome& out, std::u32string& rowText, int& y) {
    y += s_.LineDistance;
    out.RowTexts.push_back(std::move(rowText));
    // A moved-from string has no defined content, so it is cleared before the next row adds to it.
    rowText.clear();
    if (in_.reportProgress) run_.setPosition(y);
    // The cancel flag is read after the row text is stored, so a cancelled run still returns the
    // row it was on.
    if (!run_.continueFlag()) {
      if (in_.reportProgress) run_.setPosition(0);
      return false;
    }
    processEvents();
    return true;
  }

  void processEvents() {
    // Characters may still be waiting to be drawn in the background; they are finished first when
    // the raster is wanted, so that event handling finds them on it.
    if (run_.wantsRasterNow()) text_.finishBackgroundDrawing();
    run_.processEvents();
  }

  Bitmap32& result_;
  const ColorMap& colorMap_;
  const MosaicInputs& in_;
  const MosaicSettings& s_;
  RandomGenerator& random_;
  TextRenderer& text_;
  RunContext& run_;
  MosaicGlyphs glyphs_;
  Bitmap32 scratch_;
};

}  // namespace

LineMosaicOutcome RenderLineMosaic(Bitmap32& result, const ColorMap& colorMap,
                                   const MosaicInputs& in, PlacedList& placed,
                                   RandomGenerator& random, TextRenderer& text, RunContext& run) {
  // The row engine indexes lines and takes a remainder by their number, so an empty text must stop
  // here. The background is still filled, and completed stays false.
  if (in.lines.empty()) {
    if (in.fillResult) result.clear(*in.fillResult);
    return {};
  }
  return RowEngine(result, colorMap, in, placed, random, text, run).run();
}

namespace {

// The run's text; a web page that could not be read leaves the file's text in place and
// its reason on the status line.
Status prepareText(Workspace& ws, RunContext& run) {
  if (ws.panel.checked("QuickBox")) return UseQuickText(ws);
  if (ws.TextFile.empty() && !ws.panel.checked("URLBox")) {
    return Status::error("No text file is chosen.");
  }
  std::string webMessage;
  // Without a file name this is reached only with the URL box checked.
  Status read = ReadText(ws, ws.TextFile, &webMessage);
  if (!webMessage.empty()) run.setStatus(webMessage);
  return read;
}

// Refuses a run whose rasters cannot fit in the memory that is free, instead of failing
// half-way through.
Status checkMemoryFor(int width, int height, const MosaicSettings& settings) {
  if (width <= 0 || height <= 0) return Status::error("The picture is too small for this size multiplier.");
  // Two rasters are the result and the colour map; Blend adds the scratch. At 4 bytes a pixel,
  // 4000 x 3000 with Blend needs about 137 MB. The product is formed in double, so large sizes do
  // not overflow an int.
  const double rasters = settings.colourEngine == ColourEngine::Blend ? 3.0 : 2.0;
  const double neededMB = static_cast<double>(width) * height * 4.0 * rasters / 1048576.0;
  const MemoryStatus memory = ReadMemoryStatus();
  // A reading of 0 or less says nothing about free memory, so the run is let through.
  if (memory.AvailableMB > 0 && neededMB > memory.AvailableMB) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer,
                  "The mosaic of %d x %d pixels needs about %.0f MB, but only %d MB are free. "
                  "Choose a smaller size multiplier.",
                  width, height, neededMB, memory.AvailableMB);
    return Status::error(buffer);
  }
  return Status::ok();
}

Result<EngineRun> runTextMosaic(Workspace& ws, RunContext& run, TextRenderer& text,
                                const EngineOutputs& outputs);

std::string sizeReadout(const Workspace& ws, const LineMosaicOutcome& o) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, ": %d x %d", o.Columns, o.RowCount);
  return ws.LanguageText[71] + buffer;
}

}  // namespace

Result<EngineRun> StartTextMosaic(Workspace& ws, RunContext& run, TextRenderer& text,
                                  const EngineOutputs& outputs) {
  return runExclusively(ws, Result<EngineRun>(busyRefusal()),
                        "Not enough memory for this mosaic; choose a smaller size multiplier.",
                        [&] { return runTextMosaic(ws, run, text, outputs); });
}

namespace {

Result<EngineRun> runTextMosaic(Workspace& ws, RunContext& run, TextRenderer& text,
                                const EngineOutputs& outputs) {
  // Set before the checks, so a refused run also leaves the text mosaic as the active engine.
  ws.ActiveEngine = Engine::TextMosaic;

  if (ws.SourceBitmap.empty()) return Status::error("Open a picture first.");
  run.setStatus(ws.LanguageText[256] + "...");
  run.processEvents();

  // ReadBasicTextData
  MosaicSettings settings = MosaicSettings::fromPanel(ws.panel);
  settings.CharAngle = ws.CharAngle;
  ws.Chaoticness = settings.Chaoticness;
  if (Status s = prepareText(ws, run); !s) return s;
  if (ws.TextLines.empty()) {
    return Status::error("The text has no characters to write; choose a text with at least one line.");
  }
  // SizeFactor counts tenths: 10 keeps the picture's size, and 25 makes a width of 800 into 2000.
  const int width = Round(ws.SourceBitmap.width() * settings.SizeFactor / 10.0);
  const int height = Round(ws.SourceBitmap.height() * settings.SizeFactor / 10.0);
  if (Status s = checkMemoryFor(width, height, settings); !s) return s;
  const Color32 background = ColorToColor32(ws.BackgroundColor());
  // A local copy, because events are handled during the run and a change to the workspace font
  // must not reach characters still to be drawn.
  FontSpec font = ws.ArtFont;
  GlyphInkTable ink;
  // At the picture's own size and without colour correction the colour map is the picture.
  const bool mapIsPicture = width == ws.SourceBitmap.width() &&
                            height == ws.SourceBitmap.height() &&
                            colorCorrectionIsNeutral(ws.panel);
  ws.ColorMapBitmap.release();
  std::optional<ColorMap> colorMap;
  // The rows engine fills the result as it paints, each band just before its characters,
  // which saves a pass over memory; the spiral goes all over the raster.
  const std::optional<Color32> fillAtOnce =
      settings.Circular ? std::optional<Color32>(background) : std::nullopt;
  // Handed to setSizeWhile to run during the sizing of the result raster, so it must not touch
  // ws.ResultBitmap. The colour map and ink it fills are read only after that call has returned.
  const auto prepare = [&] {
    if (mapIsPicture) {
      colorMap.emplace(ws.SourceBitmap);
    } else {
      colorMap.emplace(ws.SourceBitmap, width, height, PreProcessPixels(ws.panel));
    }
    // The row engine stops only at multiples of LineDistance, so its rows are known beforehand;
    // the spiral's are not.
    if (!settings.Circular) {
      colorMap->makeAhead(SampledRows(settings.LineDistance, settings.LineDistance,
                                      height - settings.LineDistance));
    }
    ink = MeasureGlyphInk(text, font);
  };
  // The map's weights and its rows made ahead start while the result raster is made.
  ws.ResultBitmap.setSizeWhile(width, height, fillAtOnce, prepare);
  if (settings.MatchEngine == 3) PrepareDensityMask(ws);

  // Settings, font and ink are locals held by reference here, so they must last until the renderer
  // has returned.
  const MosaicInputs inputs{settings,
                            ws.TextLines,
                            font,
                            ink,
                            ws.DensityMaskBitmap,
                            ws.BackgroundColor(),
                            true,
                            fillAtOnce ? std::nullopt : std::optional<Color32>(background)};
  LineMosaicOutcome outcome;
  // A refused run never gets here: the last mosaic stays the result the exports draw.
  ws.placed.clear();
  if (settings.Circular) {
    // The spiral has no rows: no row texts, statistics or size read-out.
    run.setStatus(ws.LanguageText[238] + "...");
    const CircularOutcome spiral =
        RenderCircularMosaic(ws.ResultBitmap, *colorMap, inputs,
                             CircleCentre{ws.CircleCenterX, ws.CircleCenterY}, ws.placed,
                             ws.random, text, run);
    outcome.completed = spiral.completed;
    outcome.CharCount = spiral.CharCount;
  } else {
    outcome = RenderLineMosaic(ws.ResultBitmap, *colorMap, inputs, ws.placed, ws.random, text, run);
  }
  run.setStatus(ws.LanguageText[235] + "...");
  if (settings.colourEngine == ColourEngine::Blend) {
    BlendWithColorMap(ws.ResultBitmap, *colorMap);
  }
  EngineRun out;
  out.completed = outcome.completed;
  if (outcome.completed && !settings.Circular) out.sizeReadout = sizeReadout(ws, outcome);

  RunFiles files;
  // The picture is written for a cancelled run too; the row texts and the size read-out need a
  // full one.
  files.picture(ws.ResultBitmap, outputs.tempResultFile);
  if (outcome.completed && !settings.Circular) {
    files.bytes(joinCrLf(outcome.RowTexts.data(), outcome.RowTexts.size()), outputs.rowTextFile);
  }
  out.warning = files.warning();
  // The raster and the row texts are moved away here, so the files must be written before this
  // point.
  keepResult(ws, Engine::TextMosaic, std::move(ws.ResultBitmap));
  ws.result(Engine::TextMosaic).rowTexts = std::move(outcome.RowTexts);
  ws.ReleaseMemory();
  ws.ResultMade = true;
  return out;
}

}  // namespace

}  // namespace rw
