// The skins of the Skin menu: each maps to a light or dark palette, a button-face colour
// (which becomes the workspace colour) and the glyph colour of the movie players.
#pragma once

#include <QColor>
#include <QPalette>

#include <span>

namespace rw {

enum class PlayerGlyphs { Black, White, Unchanged };

struct Skin {
  const char* name;
  bool dark;
  PlayerGlyphs glyphs;
  QRgb buttonFace;
  QRgb highlight;
};

inline constexpr int kDefaultSkin = 3;

std::span<const Skin> skins();
QPalette paletteFor(const Skin& skin);

}  // namespace rw
