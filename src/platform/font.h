// Fonts and text drawing on 32-bit rasters, with the metrics the engines are written for:
// a font of P points has an em of P * 96 / 72 pixels, text width is the sum of glyph
// advances (no kerning pairs), text height is ascent + descent, and text drawn at (x, y)
// has the top-left of its text cell there. Angles are tenths of a degree, clockwise.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap32.h"

namespace rw {

struct FontSpec {
  std::string face = "Arial";
  int size = 24;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  WinColor color = 0;  // 0x00BBGGRR, the colour aliased drawing uses

  bool operator==(const FontSpec&) const = default;
};

// Renders and measures text. Not thread-safe: each thread that draws or measures owns its
// own renderer (faces and glyph caches are per renderer).
class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  int textWidth(const FontSpec& font, std::u32string_view text);
  int textHeight(const FontSpec& font);
  int ascent(const FontSpec& font);

  // Monochrome glyphs; every inked pixel becomes the font colour with alpha 0.
  void drawAliased(Bitmap32& target, const FontSpec& font, int x, int y, std::u32string_view text);
  // Grey coverage blended in `color` (its alpha scales the coverage); target alpha is kept.
  void drawAntialiased(Bitmap32& target, const FontSpec& font, int x, int y,
                       std::u32string_view text, Color32 color);
  // Text turned clockwise by `angleTenths` about the top-left point (x, y). Touched pixels
  // get alpha 0, as aliased drawing does; `antialiased` blends the colour by coverage.
  void drawRotated(Bitmap32& target, const FontSpec& font, int x, int y, std::u32string_view text,
                   int angleTenths, bool antialiased, Color32 color);

  // From here on, antialiased upright text drawn into `target` is painted on another core,
  // in the order it was drawn, while the caller goes on measuring and laying out. Other
  // drawing into `target` through this renderer waits for that painting first; the caller
  // must not read `target`, or draw into it otherwise, until finishBackgroundDrawing() or
  // endBackgroundDrawing() returned, which wait until everything is painted (the renderer's
  // destruction does too). Without a
  // second core, drawing stays on the caller's thread. With `fillAhead`, the target's pixels
  // are not set yet: the painting fills them with that colour as it reaches them (while they
  // are in the cache), and whole by the time it finishes; without a second core, at once.
  void beginBackgroundDrawing(Bitmap32& target, std::optional<Color32> fillAhead = std::nullopt);
  // Returns once everything drawn so far is painted; background drawing goes on.
  void finishBackgroundDrawing();
  void endBackgroundDrawing();

  // Where the face of `font` comes from (file path), for diagnostics and the vector exports.
  std::string faceFile(const FontSpec& font);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Background drawing for the life of a scope.
class BackgroundDrawing {
 public:
  BackgroundDrawing(TextRenderer& text, Bitmap32& target,
                    std::optional<Color32> fillAhead = std::nullopt)
      : text_(text) {
    text_.beginBackgroundDrawing(target, fillAhead);
  }
  ~BackgroundDrawing() { text_.endBackgroundDrawing(); }
  BackgroundDrawing(const BackgroundDrawing&) = delete;
  BackgroundDrawing& operator=(const BackgroundDrawing&) = delete;

 private:
  TextRenderer& text_;
};

// Every installed font family, sorted, without duplicates.
std::vector<std::string> installedFontFamilies();
// Whether an installed face of `family` is a TrueType (or OpenType) font.
bool IsTrueTypeFont(const std::string& family);

// Pixel em height of a point size on the 96 dpi canvas (GDI's MulDiv rounding).
int emPixels(int points);

}  // namespace rw
