// Text art: a short text written in a large (macro) font whose every inked pixel becomes one
// small character in a second (micro) font, as a picture, plain-text rows and HTML rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/panel.h"
#include "app/random.h"
#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/engine_run.h"
#include "platform/bitmap32.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

// Positions in the text are kept in one byte of the index raster, hence the limit.
inline constexpr int kTextArtMaxCharacters = 255;

// Shown instead of drawing when the result would be too large (\r separates the two lines).
inline constexpr const char* kTextArtTooLarge = "Bitmap too large.\rPlease try smaller values.";

// Fills the MacroBox and MicroBox lists with `families` (their ranges on the panel) and
// selects in each a random item among all but the last, as the program does at start-up.
// Gives the list the two controls index into.
std::vector<std::string> FillTextArtFontLists(Panel& panel, RandomGenerator& random,
                                              std::vector<std::string> families);
// The same with every installed font family.
std::vector<std::string> FillTextArtFontLists(Panel& panel, RandomGenerator& random);

// The face a font list selects; `fallback` when nothing valid is selected.
std::string selectedFace(const Panel& panel, const char* list,
                         const std::vector<std::string>& families, const std::string& fallback);

struct TextArtStyle {
  bool OwnCharacters = false;  // OwnChrRadio: each pixel shows its own macro letter
  char32_t fixedCharacter = U'x';  // the first character of CharEdit
  bool Italic = false;             // the macro writing gets two spaces of room at its end
  bool AsciiView = false;          // rows as high as a micro line, not pressed by 1.4
  int charAngle = 0;               // recorded with every character
  WinColor textColor = 0;          // HtmlTextColor
  WinColor backgroundColor = 0xFFFFFF;
};

struct TextArtLines {
  std::vector<std::string> text;  // W characters per row, H rows
  std::vector<std::string> html;  // the same rows with &, < and > escaped
};

// The engine. Draws into `result` and appends one row per index-raster row to `lines`, or
// returns kTextArtTooLarge and draws nothing when the result would pass the size guard.
Status RenderTextArt(Bitmap32& result, std::u32string_view text, const FontSpec& macro,
                     const FontSpec& micro, const TextArtStyle& style, TextArtLines& lines,
                     PlacedList& placed, TextRenderer& renderer);

// The text art's run, made after every change of its text or settings: the writing of
// ASCIIText in the fonts chosen from Workspace::TextArtFonts. Declines quietly while CharEdit
// is empty or the text is longer than kTextArtMaxCharacters, and with kTextArtTooLarge
// (leaving the bare page as the text results) when the result would be too large.
Result<EngineRun> StartWordText(Workspace& ws, RunContext& run, TextRenderer& text,
                                const EngineOutputs& outputs);

}  // namespace rw
