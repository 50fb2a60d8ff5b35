// What the main window's files share: the panel buttons and viewer pages in their order, and
// the icons drawn for them.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <string>

#include "gui/main_window.h"

namespace rw {

inline constexpr int kPanelCount = 8;

// Caption text, object name and icon glyph of the panel buttons, in ActivePanel order.
struct PanelButtonDef {
  const char* name;
  int text;
  const char* glyph;
};
inline constexpr PanelButtonDef kPanelButtons[kPanelCount] = {
    {"MosaicBtn", 156, "Aa"}, {"ASCIIBtn", 157, "#@"}, {"WordBtn", 158, "W"},
    {"CrazyBtn", 159, "\u2736"}, {"DrawBtn", 160, "\u270E"}, {"TextBtn", 141, "T"},
    {"VideoBtn", 187, "\u25B6"}, {"ToolsBtn", 142, "\u2699"},
};

// Tab name, caption text and viewer name of the viewer pages, in tab order.
struct ViewerPageDef {
  const char* name;
  int text;
  const char* viewer;
};
inline constexpr ViewerPageDef kViewerPages[kViewerPageCount] = {
    {"MosViewerTab", 151, "MosaicViewer32"}, {"ASCIIViewerTab", 152, "ASCIIViewer32"},
    {"WordViewerTab", 98, "WordViewer32"},   {"TextViewerTab", 36, "TextViewer32"},
    {"CrazyViewerTab", 114, "CrazyImgEn"},   {"DrawViewerTab", 115, "DrawImgEn"},
    {"VideoTab", 187, "VideoView"},          {"MaskTab", 121, "DensMask"},
};

QIcon panelIcon(const char* glyph, const QColor& ink);
QIcon playIcon(const QColor& ink);
QString trimmed(const std::string& s);

}  // namespace rw
