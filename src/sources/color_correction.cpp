/*
 * Corrects pixel colours in place: saturation moves each channel away from or towards the pixel's
 * mean, then a table built once per call applies brightness and contrast. PreProcess and
 * PreProcessPixels take the slider values from the panel, while PreProcessBarChange does the same
 * on a copy of the preview picture.
 */
#include "sources/color_correction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/numbers.h"

namespace rw {
namespace {

int clampLevel(long v) { return static_cast<int>(std::clamp<long>(v, 0, 255)); }

// Brightness and contrast act on each level alone, so they fold into one lookup table.
std::array<std::uint8_t, 256> levelTable(int brightness, int contrast) {
  // A factor with 8 fraction bits, where 256 means unchanged: brightness 50 gives 384.
  const long g = static_cast<long>(std::trunc((brightness / 100.0 + 1.0) * 256.0));
  // At 100 the cosine would be practically 0 and the division below would explode, so 99 is the
  // top. Contrast 50 gives a factor of about 1.414, and -50 about 0.707.
  const int c = std::min(contrast, 99);
  const double k = contrast >= 1 ? 1.0 / std::cos(c * std::numbers::pi / 200.0)
                                 : std::cos(contrast * std::numbers::pi / 200.0);
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int level = v;
    // With brightness 50, level 100 becomes (38400 - 384 + 256) >> 8 = 149. Level 0 would go below
    // zero, hence the maximum before the shift.
    if (brightness != 0) level = clampLevel(std::max(0L, level * g - g + 256) >> 8);
    // Level 170 is the fixed point: at contrast 50, level 100 moves down to 71. Contrast works on
    // the level that brightness has already changed.
    if (contrast != 0) level = clampLevel(Round((level - 170) * k + 170));
    table[v] = static_cast<std::uint8_t>(level);
  }
  return table;
}

}  // namespace

void AdjustBrightnessContrastSaturation(Bitmap32& raster, int brightness, int contrast,
                                        int saturation) {
  AdjustBrightnessContrastSaturation(raster.data(), raster.pixelCount(), brightness, contrast,
                                     saturation);
}

void AdjustBrightnessContrastSaturation(Color32* p, std::size_t n, int brightness, int contrast,
                                        int saturation) {
  const auto table = levelTable(brightness, contrast);
  const long f = static_cast<long>(std::trunc((saturation / 100.0 + 1.0) * 256.0));
  for (std::size_t i = 0; i < n; ++i) {
    const Color32 c = p[i];
    int r = redOf(c), g = greenOf(c), b = blueOf(c);
    if (saturation != 0) {
      const long m = (r + g + b) / 3;
      // For (200, 100, 60) and saturation 100, f is 512, the mean 120 and base -122, so the
      // channels become 280, 80 and 0, and the first is clamped to 255. At -100, f is 0 and each
      // channel becomes the mean.
      const long base = m - ((f * (m + 1)) >> 8);
      r = clampLevel(base + ((f * (r + 1)) >> 8));
      g = clampLevel(base + ((f * (g + 1)) >> 8));
      b = clampLevel(base + ((f * (b + 1)) >> 8));
    }
    p[i] = argb(alphaOf(c), table[r], table[g], table[b]);
  }
}

int effectiveSaturation(int saturationBar) {
  return saturationBar > 0 ? 5 * saturationBar : saturationBar;
}


Bitmap32 PreProcessBarChange(Workspace& ws, bool reset) {
  if (reset) {
    ws.panel.setValue("BrightnessBar", 0);
    ws.panel.setValue("ContrastBar", 0);
    ws.panel.setValue("SaturationBar", 0);
  }
  Bitmap32 shown = ws.PreviewView;
  AdjustBrightnessContrastSaturation(shown, ws.panel.value("BrightnessBar"),
                                     ws.panel.value("ContrastBar"),
                                     effectiveSaturation(ws.panel.value("SaturationBar")));
  return shown;
}

bool colorCorrectionIsNeutral(const Panel& panel) {
  return panel.value("BrightnessBar") == 0 && panel.value("ContrastBar") == 0 &&
         panel.value("SaturationBar") == 0;
}

void PreProcess(Bitmap32& raster, const Panel& panel) {
  if (const auto correct = PreProcessPixels(panel)) correct(raster.data(), raster.pixelCount());
}

std::function<void(Color32*, std::size_t)> PreProcessPixels(const Panel& panel) {
  // The empty function must be tested before use, as calling it throws std::bad_function_call.
  if (colorCorrectionIsNeutral(panel)) return {};
  const int b = panel.value("BrightnessBar");
  const int c = panel.value("ContrastBar");
  const int s = effectiveSaturation(panel.value("SaturationBar"));
  // The values are captured as plain numbers, so the function neither needs the panel to stay
  // alive nor follows later slider moves.
  return [b, c, s](Color32* pixels, std::size_t count) {
    AdjustBrightnessContrastSaturation(pixels, count, b, c, s);
  };
}

void ConvertToGray(Bitmap32& raster) {
  Color32* p = raster.data();
  const std::size_t n = raster.pixelCount();
  for (std::size_t i = 0; i < n; ++i) {
    const Color32 c = p[i];
    // The weights add up to 100, so white stays 255; pure red gives 5355 / 100 = 53.
    const unsigned g = (21u * redOf(c) + 71u * greenOf(c) + 8u * blueOf(c)) / 100u;
    p[i] = (c & 0xFF000000u) | (g << 16) | (g << 8) | g;
  }
}

}  // namespace rw
