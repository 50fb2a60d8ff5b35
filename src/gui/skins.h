// The skins of the Skin menu: the core's skin list (names, player glyph colours), each with
// a light or dark palette of our own and a button-face colour that becomes the workspace
// colour.
#pragma once

#include <QColor>
#include <QPalette>

#include <span>

#include "app/settings_file.h"

namespace rw {

using PlayerGlyphs = SkinInfo::Glyphs;

struct Skin {
  const char* name;
  bool dark;
  PlayerGlyphs glyphs;
  QRgb buttonFace;
  QRgb highlight;
};

inline constexpr int kDefaultSkin = Settings{}.SkinNumber;

// One entry per entry of skinList(), in its order.
std::span<const Skin> skins();
QPalette paletteFor(const Skin& skin);

}  // namespace rw
