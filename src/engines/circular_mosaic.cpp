#include "engines/circular_mosaic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "engines/colors.h"
#include "engines/glyph_helpers.h"
#include "engines/raster_helpers.h"
#include "platform/numbers.h"

namespace rw {
namespace {

constexpr double kPi = std::numbers::pi;

// Half the diagonal plus the centre's distance from the middle: the spiral reaches every
// corner wherever the centre is.
float maxRadiusFor(float width, float height, float cx, float cy) {
  const double dx = width / 2.0 - cx;
  const double dy = height / 2.0 - cy;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy) +
                            std::sqrt(width * width / 4.0 + height * height / 4.0));
}

// Text width for the angle a character takes on the spiral. Characters without advance
// (zero-width marks, glyphs the fonts lack) still count one pixel: a text made only of them
// would otherwise never turn the spiral, and its radius would never grow.
int spiralWidth(TextRenderer& text, const FontSpec& font, const std::u32string& s) {
  return std::max(1, text.textWidth(font, s));
}

}  // namespace

int spiralRotation(double angle) {
  // The angle winds down by 2 pi per turn; tenths of a degree are kept within one turn so
  // that 16-bit records of many turns still carry the true angle.
  const int tenths = Round((kPi - angle) * 1800.0 / kPi);
  const int r = tenths % 3600;
  return r < 0 ? r + 3600 : r;
}

CircularOutcome RenderCircularMosaic(Bitmap32& result, const ColorMap& colorMap,
                                     const MosaicInputs& in, CircleCentre centre,
                                     PlacedList& placed, RandomGenerator& random,
                                     TextRenderer& text, RunContext& run) {
  CircularOutcome out;
  const MosaicSettings& s = in.settings;
  if (in.lines.empty() || colorMap.empty()) {
    out.completed = true;
    return out;
  }
  MosaicGlyphs glyphs(result, in, placed, random, text);
  const int mw = std::max(1, text.textWidth(glyphs.font(), U"M"));
  const int mh = std::max(1, text.textHeight(glyphs.font()));
  const int width = colorMap.width();
  const int height = colorMap.height();
  if (in.reportProgress) {
    const double cells = static_cast<double>(width) * height / (static_cast<double>(mw) * mw);
    run.setMaximum(static_cast<int>(std::min<double>(Round(std::min(cells, 2e9)), INT_MAX)));
  }

  const float cx = static_cast<float>(width * centre.x);
  const float cy = static_cast<float>(height * centre.y);
  const float step = static_cast<float>(s.BaseFontSize) / std::max(1, s.CircleDensity);
  const float maxRadius = maxRadiusFor(static_cast<float>(width), static_cast<float>(height), cx, cy);
  const float turn = static_cast<float>(s.CircleKerning + 100) / 100.0f;
  float radius = s.BaseFontSize / 2.0f;
  float angle = 0.0f;
  std::size_t lineIndex = 0;
  int charIndex = 0;
  std::u32string current;

  const std::u32string& first = in.lines[0];
  current.assign(1, first.empty() ? U' ' : first[0]);
  float prevRatio = spiralWidth(text, glyphs.font(), current) / radius;
  float ratio = 0.0f;

  while (radius < maxRadius) {
    ++out.StepCount;
    ++charIndex;
    if (charIndex > static_cast<int>(in.lines[lineIndex].size())) {
      lineIndex = (lineIndex + 1) % in.lines.size();
      charIndex = 0;
    }
    const std::u32string& line = in.lines[lineIndex];
    current.assign(1, charIndex >= 1 ? line[static_cast<std::size_t>(charIndex - 1)] : U' ');

    radius += step;
    if (radius > 0) ratio = spiralWidth(text, glyphs.font(), current) / radius;
    const float advance = std::min((prevRatio + ratio) / 2.0f, 1.0f);
    angle -= turn * advance;
    // An Archimedean spiral whose turns lie 2 pi * 5 * step apart.
    radius = std::fabs(step / 0.2f * angle);
    const float x = std::sin(angle) * radius + cx;
    const float y = std::cos(angle) * radius + cy;
    if (x < 0 || x > width || y < 0 || y > height) continue;

    const int rotation = spiralRotation(angle);
    const int rx = Round(x);
    const int ry = Round(y);
    const CellSample cell = SampleCell(colorMap, rx, ry, mw, mh, in.backgroundColor);
    if (cell.Skip) {
      --charIndex;  // the same character is tried at the next spiral position
    } else {
      const float sizeFactorL = glyphs.sizeFactor(cell.Lightness);
      glyphs.beginCharacter(current);
      GlyphPlacement at;
      at.DrawX = rx;
      at.standLine = mh + static_cast<double>(y);
      switch (s.MatchEngine) {
        case 1:
          at.CharSize = glyphs.fitSize(rx, ry, current[0]);
          at.DrawY = Round(at.standLine - at.CharSize);
          break;
        case 2:
          at.CharSize = s.BaseFontSize;
          at.DrawY = ry;
          break;
        case 3: {
          // Luminance sizing with the chaos offsets; the density mask is not used here.
          at.CharSize = glyphs.luminanceSize(sizeFactorL);
          const int h = random(s.Chaoticness / 2);
          const int k = random(s.Chaoticness / 2);
          at.DrawX = Round(s.Chaoticness + x - h / 20.0 * at.CharSize);
          at.DrawY = Round(s.Chaoticness + y - k / 10.0 * at.CharSize);
          break;
        }
        default:
          at.CharSize = glyphs.luminanceSize(sizeFactorL);
          at.DrawY = Round(at.standLine - at.CharSize);
          break;
      }
      if (s.DontRotate) {
        at.pose = GlyphPose::UprightAliased;
      } else {
        at.pose = GlyphPose::Rotated;
        at.angle = rotation;
      }
      glyphs.paint(current, cell, sizeFactorL, at);
      ++out.CharCount;
    }
    if (radius > 0) prevRatio = spiralWidth(text, glyphs.font(), current) / radius;
    if (in.reportProgress) run.setPosition(out.StepCount);
    if (!run.continueFlag()) {
      if (in.reportProgress) run.setPosition(0);
      return out;
    }
    run.processEvents();
  }
  out.completed = true;
  return out;
}

Bitmap32 DrawCirclePreview(Workspace& ws, TextRenderer& text) {
  const int width = ws.SourceBitmap.width();
  const int height = ws.SourceBitmap.height();
  Bitmap32 preview;
  if (ws.SourceBitmap.empty()) return preview;
  preview.setSize(width, height, 0xFFFFFFFFu);
  const Panel& panel = ws.panel;
  FontSpec font = ws.ArtFont;
  font.bold = false;
  font.italic = false;
  font.underline = false;
  // The font size as it will look at the source scale. At least one point: a size of 0
  // (a small font at a large multiplier) would give a step of 0 and a spiral that never grows.
  const int previewSize =
      std::max(1, Round(panel.value("FontSizeBar") / (panel.value("SizeBar") / 10.0)));
  font.size = previewSize;
  const bool randomChars = panel.checked("RandCharBox");
  const bool upright = panel.checked("CircRotBox");
  const bool highQuality = panel.checked("HQBox");
  const float turn = static_cast<float>(panel.value("CircKernBar") + 100) / 100.0f;

  const float cx = static_cast<float>(width * ws.CircleCenterX);
  const float cy = static_cast<float>(height * ws.CircleCenterY);
  const float step = static_cast<float>(previewSize) / std::max(1, panel.value("CircRadBar"));
  const float maxRadius = maxRadiusFor(static_cast<float>(width), static_cast<float>(height), cx, cy);
  float radius = previewSize / 2.0f;
  float angle = 0.0f;
  float ratio = 0.2f;
  std::u32string glyph;
  while (radius < maxRadius) {
    radius += step;
    if (randomChars) {
      glyph.assign(1, static_cast<char32_t>(33 + ws.random(93)));
    } else {
      glyph = U". ";
    }
    if (radius > 0) ratio = spiralWidth(text, font, glyph) / radius;
    const float advance = std::min(ratio, 1.0f);
    angle -= turn * advance;
    radius = std::fabs(step / 0.2f * angle);
    const int x = Round(std::sin(angle) * radius + cx);
    const int y = Round(std::cos(angle) * radius + cy);
    if (x < 0 || x > width || y < 0 || y > height) continue;
    if (upright) {
      text.drawAliased(preview, font, x, y, glyph);
    } else {
      DrawRotatedText(preview, text, font, spiralRotation(angle), x, y, highQuality, glyph,
                      ws.ArtFont.italic, ws.ArtFont.bold);
    }
  }
  // Glyph drawing marks its pixels with alpha 0 (for the blend pass); a picture for the
  // viewer must be opaque.
  Color32* p = preview.data();
  for (std::size_t i = 0; i < preview.pixelCount(); ++i) p[i] |= 0xFF000000u;
  return preview;
}

}  // namespace rw
