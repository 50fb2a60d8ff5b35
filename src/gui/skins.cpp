#include "gui/skins.h"

namespace rw {
namespace {

using enum PlayerGlyphs;

constexpr Skin kSkins[] = {
    {"Bionix", false, Black, 0xFFD6DCE4, 0xFF3B7DD8},
    {"Gamestyle", true, White, 0xFF3A3F47, 0xFFE0A030},
    {"iMetal dark", true, White, 0xFF4A4D52, 0xFF6FA8DC},
    {"IPX", false, Black, 0xFFE4E6EA, 0xFF2F6FBF},
    {"Snow leopard", false, Black, 0xFFE8E8E8, 0xFF5A8FD6},
    {"Optima", true, White, 0xFF2F3640, 0xFF4CB5AE},
    {"FineVector", true, White, 0xFF363A45, 0xFF8E7CC3},
    {"VisionEx", false, Black, 0xFFDDE3EA, 0xFF2E8B57},
    {"Cooller", false, Unchanged, 0xFFD7E3EE, 0xFF1F7AB8},
    {"2010 Black", true, Unchanged, 0xFF2B2B2B, 0xFFC9A227},
    {"iMetal", false, Unchanged, 0xFFCDD1D6, 0xFF4A6FA5},
    {"Mercury", false, Unchanged, 0xFFD9DCDF, 0xFF7A8B99},
    {"Smart style", false, Unchanged, 0xFFEEF1F4, 0xFF3A8DDE},
};

}  // namespace

std::span<const Skin> skins() { return kSkins; }

QPalette paletteFor(const Skin& skin) {
  const QColor face(skin.buttonFace);
  const QColor accent(skin.highlight);
  QPalette p;
  if (skin.dark) {
    const QColor base = face.darker(135);
    const QColor text(0xEE, 0xEE, 0xEE);
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, face.darker(115));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, face.lighter(115));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, face.lighter(130));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, face.lighter(150));
    p.setColor(QPalette::Midlight, face.lighter(125));
    p.setColor(QPalette::Mid, face.darker(110));
    p.setColor(QPalette::Dark, face.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, accent.lighter(130));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  } else {
    const QColor text(0x1E, 0x1E, 0x1E);
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, face.lighter(106));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, face.lighter(104));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xF0));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, face.lighter(110));
    p.setColor(QPalette::Mid, face.darker(125));
    p.setColor(QPalette::Dark, face.darker(150));
    p.setColor(QPalette::Shadow, face.darker(250));
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x90, 0x90));
  }
  p.setColor(QPalette::Highlight, accent);
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

}  // namespace rw
