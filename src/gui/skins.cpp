/*
 * Joins the core's skin list with a colour table kept here, and turns a skin into a complete Qt
 * palette. skins() builds the joined array on its first call and afterwards hands out a view of
 * that same array. paletteFor needs only the dark flag and the two colours of the skin it is
 * given. Row i of the table belongs to entry i of skinList(), so the two must change together.
 */
#include "gui/skins.h"

#include <array>
#include <iterator>
#include <type_traits>

namespace rw {
namespace {

// The look of each skin of skinList(), in its order.
struct SkinLook {
  bool dark;
  QRgb buttonFace;
  QRgb highlight;
};
constexpr SkinLook kLooks[] = {
    {false, 0xFFD6DCE4, 0xFF3B7DD8},  // Bionix
    {true, 0xFF3A3F47, 0xFFE0A030},   // Gamestyle
    {true, 0xFF4A4D52, 0xFF6FA8DC},   // iMetal dark
    {false, 0xFFE4E6EA, 0xFF2F6FBF},  // IPX
    {false, 0xFFE8E8E8, 0xFF5A8FD6},  // Snow leopard
    {true, 0xFF2F3640, 0xFF4CB5AE},   // Optima
    {true, 0xFF363A45, 0xFF8E7CC3},   // FineVector
    {false, 0xFFDDE3EA, 0xFF2E8B57},  // VisionEx
    {false, 0xFFD7E3EE, 0xFF1F7AB8},  // Cooller
    {true, 0xFF2B2B2B, 0xFFC9A227},   // 2010 Black
    {false, 0xFFCDD1D6, 0xFF4A6FA5},  // iMetal
    {false, 0xFFD9DCDF, 0xFF7A8B99},  // Mercury
    {false, 0xFFEEF1F4, 0xFF3A8DDE},  // Smart style
};
// Stops the build when a skin is added without its row here. It compares the lengths only; rows in
// the wrong order would still compile.
static_assert(std::size(kLooks) == std::tuple_size_v<std::decay_t<decltype(skinList())>>);

}  // namespace

std::span<const Skin> skins() {
  // A static local, so the returned span stays valid for the rest of the program and the loop runs
  // once.
  static const std::array<Skin, std::size(kLooks)> all = [] {
    std::array<Skin, std::size(kLooks)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      const SkinInfo& info = skinList()[i];
      out[i] = Skin{info.name, kLooks[i].dark, info.glyphs, kLooks[i].buttonFace, kLooks[i].highlight};
    }
    return out;
  }();
  return all;
}

QPalette paletteFor(const Skin& skin) {
  const QColor face(skin.buttonFace);
  const QColor accent(skin.highlight);
  QPalette p;
  if (skin.dark) {
    // darker(135) divides the HSV value by 1.35: a face of 0xFF3A3F47 has value 71, which gives
    // about 53. Input fields thus lie darker than the window, while buttons at lighter(115) rise
    // to about 82.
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
    // Styles draw bevels from these roles, so they must keep running from Light down to Shadow,
    // with Midlight above the button colour and Mid below it.
    p.setColor(QPalette::Light, face.lighter(150));
    p.setColor(QPalette::Midlight, face.lighter(125));
    p.setColor(QPalette::Mid, face.darker(110));
    p.setColor(QPalette::Dark, face.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, accent.lighter(130));
    // setColor without a group fills every group, so the Disabled colours have to come after the
    // general ones or they would be overwritten.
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
    // The steps are small because light faces have little room upwards: 0xFFEEF1F4 has value 244,
    // and 104 percent of that is already about 254.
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
